#include <windows.h>
#include <shellapi.h>

#include "platform/win32/win32_platform.h"

namespace ruvoreviv {

void Win32Platform::showErrorBox(const char* text, const char* title) {
  MessageBoxA(nullptr, text, title, MB_OK | MB_ICONERROR);
}

void Win32Platform::shellOpen(const char* address) {
  ShellExecuteA(nullptr, nullptr, address, nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace ruvoreviv
