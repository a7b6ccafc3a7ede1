#include <windows.h>
// Needs windows.h first.
#include <shellapi.h>

#include "platform/win32/win32_platform.h"

namespace ruvoreviv {

void SystemHost::showErrorBox(const char* text, const char* title) {
  MessageBoxA(nullptr, text, title, MB_OK | MB_ICONERROR);
}

// ShellExecuteA gives a value above 32 on success, an error code at or
// below it.
PlatformResult SystemHost::openInBrowser(const char* address) {
  uintptr_t started = reinterpret_cast<uintptr_t>(ShellExecuteA(
      nullptr, nullptr, address, nullptr, nullptr, SW_SHOWNORMAL));
  return started > 32 ? kSucceeded
                      : callFailed(PlatformCall::OpenInBrowser,
                                   static_cast<uint32_t>(started));
}

}  // namespace ruvoreviv
