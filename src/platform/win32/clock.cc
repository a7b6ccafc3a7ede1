#include <windows.h>

#include "platform/win32/win32_platform.h"

namespace ruvoreviv {

uint32_t Win32Platform::tickCount() { return systemTickCount(); }

SystemTime Win32Platform::systemTimeUtc() {
  SYSTEMTIME now;
  GetSystemTime(&now);
  return SystemTime{now.wYear, now.wMonth,  now.wDayOfWeek, now.wDay,
                    now.wHour, now.wMinute, now.wSecond,    now.wMilliseconds};
}

bool Win32Platform::userName(char out[32]) {
  DWORD size = 32;
  return GetUserNameA(out, &size) != 0;
}

}  // namespace ruvoreviv
