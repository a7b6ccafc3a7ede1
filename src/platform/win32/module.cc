#include <windows.h>

#include "platform/win32/win32_platform.h"

namespace ruvoreviv {
namespace {
HMODULE libraryModule = nullptr;
}  // namespace

// Thread notifications are of no use to the library, and would only cost
// the game's threads a call each.
void libraryAttached(void* module) {
  libraryModule = static_cast<HMODULE>(module);
  DisableThreadLibraryCalls(libraryModule);
}

void* moduleHandle() { return libraryModule; }

// A name cut to the buffer comes back as its whole size, with
// ERROR_INSUFFICIENT_BUFFER.
PlatformResult SystemHost::libraryFileName(char* out, uint32_t size) {
  DWORD length = GetModuleFileNameA(libraryModule, out, size);
  return length > 0 && length < size
             ? kSucceeded
             : failedWithLastError(PlatformCall::LibraryFileName);
}

}  // namespace ruvoreviv
