#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/text_field.h"
#include "platform/posix/file_status.h"
#include "platform/posix/posix_platform.h"

namespace ruvoreviv {
namespace {

constexpr PlatformCall kCall = PlatformCall::TempDirectory;

// A directory of our own, owned by us and closed to everybody else; one
// that is not is refused as access to it would be.
PlatformResult privateDirectory(const char* path) {
  struct stat status;
  if (linkStatus(path, &status) != 0) return failedWithErrno(kCall);
  return S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
                 (status.st_mode & 077) == 0
             ? kSucceeded
             : callFailed(kCall, EACCES);
}

}  // namespace

// A fixed page name in a shared directory would let another user plant a
// link there, so pages go into a directory of the user's own:
// $XDG_RUNTIME_DIR, or ruvoreviv-<uid> in the temporary directory, made
// with mode 0700 and checked for owner and mode before every use.
PlatformResult SystemHost::tempDirectory(char* out, uint32_t size) {
  char directory[kPathSize];
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    if (!copyText(directory, sizeof directory, runtime)) {
      return callFailed(kCall, ENAMETOOLONG);
    }
  } else {
    const char* base = getenv("TMPDIR");
    if (base == nullptr || base[0] != '/') base = "/tmp";
    int length = snprintf(directory, sizeof directory, "%s/ruvoreviv-%u", base,
                          static_cast<unsigned>(geteuid()));
    if (length < 0 || length >= static_cast<int>(sizeof directory)) {
      return callFailed(kCall, ENAMETOOLONG);
    }
    if (mkdir(directory, 0700) != 0 && errno != EEXIST) {
      return failedWithErrno(kCall);
    }
  }
  PlatformResult usable = privateDirectory(directory);
  if (!usable.ok) return usable;
  int length = snprintf(out, size, "%s/", directory);
  return length > 0 && length < static_cast<int>(size)
             ? kSucceeded
             : callFailed(kCall, ENAMETOOLONG);
}

}  // namespace ruvoreviv
