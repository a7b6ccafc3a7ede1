#include <dlfcn.h>
#include <string.h>
#include <unistd.h>

#include "platform/posix/posix_platform.h"

namespace ruvoreviv {

// The shared object that holds this function is the library itself. The
// loader keeps the name it was given, so a library found through a relative
// path ("./libruvoreviv.so", LD_LIBRARY_PATH=.) gets a relative name; the
// load handling asks while the current directory is still the one that name
// is relative to, and the name is made absolute then, so that the files go
// beside the library wherever the game moves later.
bool SystemHost::libraryFileName(char* out, uint32_t size) {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&systemPlatform), &info) == 0 ||
      info.dli_fname == nullptr) {
    return false;
  }
  const char* name = info.dli_fname;
  size_t used = 0;
  if (name[0] != '/') {
    if (getcwd(out, size) == nullptr) return false;
    used = strlen(out);
    if (used == 0 || out[used - 1] != '/') {
      if (used + 1 >= size) return false;
      out[used++] = '/';
    }
    while (name[0] == '.' && name[1] == '/') name += 2;
  }
  size_t length = strlen(name);
  if (used + length >= size) return false;
  memcpy(out + used, name, length + 1);
  return true;
}

char SystemHost::pathSeparator() { return kPathSeparator; }

}  // namespace ruvoreviv
