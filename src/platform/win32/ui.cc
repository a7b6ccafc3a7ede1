/*
 * Shows a modal error box, and hands an address to the shell's default action; neither call's
 * result is kept.
 */
#include <windows.h>
// Needs windows.h first.
#include <shellapi.h>

#include "platform/win32/win32_platform.h"

namespace ruvoreviv {

void SystemHost::showErrorBox(const char* text, const char* title) {
  MessageBoxA(nullptr, text, title, MB_OK | MB_ICONERROR);
}

void SystemHost::openInBrowser(const char* address) {
  ShellExecuteA(nullptr, nullptr, address, nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace ruvoreviv
