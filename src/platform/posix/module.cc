#include <dlfcn.h>
#include <string.h>

#include "platform/posix/posix_platform.h"

namespace ruvoreviv {

Platform& systemPlatform() {
  static PosixPlatform instance;
  return instance;
}

// The shared object that holds this function is the library itself.
bool PosixPlatform::libraryFileName(char* out, uint32_t size) {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&systemPlatform), &info) == 0 ||
      info.dli_fname == nullptr) {
    return false;
  }
  size_t length = strlen(info.dli_fname);
  if (length >= size) return false;
  memcpy(out, info.dli_fname, length + 1);
  return true;
}

char PosixPlatform::pathSeparator() { return '/'; }

}  // namespace ruvoreviv
