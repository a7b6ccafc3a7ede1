#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "common/text_field.h"
#include "platform/posix/posix_platform.h"

namespace ruvoreviv {

// As the XDG base directories have it: $XDG_DATA_HOME when it is an
// absolute path, otherwise .local/share in the home folder ($HOME, or the
// user's entry when the environment has none).
PlatformResult SystemHost::userDataFolder(char* out, uint32_t size) {
  constexpr PlatformCall kCall = PlatformCall::UserDataFolder;
  const char* data = getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') {
    return copyText(out, size, data) ? kSucceeded
                                     : callFailed(kCall, ENAMETOOLONG);
  }
  const char* home = getenv("HOME");
  struct passwd entry;
  struct passwd* found = nullptr;
  char strings[1024];
  if (home == nullptr || home[0] != '/') {
    int error = getpwuid_r(geteuid(), &entry, strings, sizeof strings, &found);
    if (found == nullptr) {
      return callFailed(kCall, static_cast<uint32_t>(error != 0 ? error : ENOENT));
    }
    home = found->pw_dir;
  }
  int length = snprintf(out, size, "%s/.local/share", home);
  return length > 0 && length < static_cast<int>(size)
             ? kSucceeded
             : callFailed(kCall, ENAMETOOLONG);
}

}  // namespace ruvoreviv
