#include <windows.h>

#include "platform/win32/tick_count.h"
#include "platform/win32/win32_platform.h"

namespace ruvoreviv {

uint32_t SystemHost::tickCount() { return systemTickCount(); }

SystemTime SystemHost::systemTimeUtc() {
  SYSTEMTIME now;
  GetSystemTime(&now);
  return SystemTime{now.wYear, now.wMonth,  now.wDayOfWeek, now.wDay,
                    now.wHour, now.wMinute, now.wSecond,    now.wMilliseconds};
}

PlatformResult SystemHost::userName(char out[32]) {
  DWORD size = 32;
  return GetUserNameA(out, &size) != 0
             ? kSucceeded
             : failedWithLastError(PlatformCall::UserName);
}

}  // namespace ruvoreviv
