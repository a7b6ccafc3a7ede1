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

PlatformResult SystemHost::libraryFileName(char* out, uint32_t size) {
  constexpr PlatformCall kCall = PlatformCall::LibraryFileName;
  DWORD length = GetModuleFileNameA(libraryModule, out, size);
  if (length == 0) return failedWithLastError(kCall);
  return length < size ? kSucceeded
                       : callFailed(kCall, ERROR_INSUFFICIENT_BUFFER);
}

}  // namespace ruvoreviv
