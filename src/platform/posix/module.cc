#include <link.h>
#include <string.h>
#include <unistd.h>

#include "platform/posix/posix_platform.h"

namespace ruvoreviv {
namespace {

// The loaded object whose segments hold an address, and its name.
struct ObjectSearch {
  uintptr_t address;
  const char* name;
};

int findObject(dl_phdr_info* object, size_t, void* data) {
  ObjectSearch* search = static_cast<ObjectSearch*>(data);
  for (ElfW(Half) i = 0; i < object->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = object->dlpi_phdr[i];
    uintptr_t start = object->dlpi_addr + segment.p_vaddr;
    if (segment.p_type == PT_LOAD && search->address >= start &&
        search->address - start < segment.p_memsz) {
      search->name = object->dlpi_name;
      return 1;
    }
  }
  return 0;
}

}  // namespace

// The shared object that holds this function is the library itself, found
// among the loaded objects by the loader's own list (dl_iterate_phdr, where
// dladdr would need a newer C library). The loader keeps the name it was
// given, so a library found through a relative path ("./libruvoreviv.so",
// LD_LIBRARY_PATH=.) gets a relative name; the load handling asks while the
// current directory is still the one that name is relative to, and the name
// is made absolute then, so that the files go beside the library wherever
// the game moves later. Linked into a program instead, the code is the
// program's, which the loader lists without a name.
PlatformResult SystemHost::libraryFileName(char* out, uint32_t size) {
  constexpr PlatformCall kCall = PlatformCall::LibraryFileName;
  const PlatformResult tooLong = callFailed(kCall, ENAMETOOLONG);
  ObjectSearch search{reinterpret_cast<uintptr_t>(&systemPlatform), nullptr};
  if (dl_iterate_phdr(findObject, &search) == 0 || search.name == nullptr) {
    return callFailed(kCall, ENOENT);
  }
  if (search.name[0] == '\0') {
    ssize_t length = readlink("/proc/self/exe", out, size);
    if (length < 0) return failedWithErrno(kCall);
    if (length == 0 || static_cast<size_t>(length) >= size) return tooLong;
    out[length] = '\0';
    return kSucceeded;
  }
  const char* name = search.name;
  size_t used = 0;
  if (name[0] != '/') {
    if (getcwd(out, size) == nullptr) return failedWithErrno(kCall);
    used = strlen(out);
    if (used == 0 || out[used - 1] != '/') {
      if (used + 1 >= size) return tooLong;
      out[used++] = '/';
    }
    while (name[0] == '.' && name[1] == '/') name += 2;
  }
  size_t length = strlen(name);
  if (used + length >= size) return tooLong;
  memcpy(out + used, name, length + 1);
  return kSucceeded;
}

}  // namespace ruvoreviv
