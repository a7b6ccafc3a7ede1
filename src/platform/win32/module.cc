#include <windows.h>

#include "platform/win32/win32_platform.h"

namespace ruvoreviv {
namespace {
HMODULE libraryModule = nullptr;
}  // namespace

void setModuleHandle(void* module) {
  libraryModule = static_cast<HMODULE>(module);
}

void* moduleHandle() { return libraryModule; }

Platform& systemPlatform() {
  static Win32Platform instance;
  return instance;
}

bool Win32Platform::libraryFileName(char* out, uint32_t size) {
  DWORD length = GetModuleFileNameA(libraryModule, out, size);
  return length > 0 && length < size;
}

char Win32Platform::pathSeparator() { return '\\'; }

}  // namespace ruvoreviv
