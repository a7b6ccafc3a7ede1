#include <pwd.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "platform/posix/posix_platform.h"
#include "platform/posix/tick_count.h"

namespace ruvoreviv {

uint32_t SystemHost::tickCount() { return systemTickCount(); }

SystemTime SystemHost::systemTimeUtc() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  tm parts;
  gmtime_r(&now.tv_sec, &parts);
  SystemTime time;
  // tm counts years from 1900 and months from 0, so 124 and 2 become 2024 and March (3).
  time.year = static_cast<uint16_t>(parts.tm_year + 1900);
  time.month = static_cast<uint16_t>(parts.tm_mon + 1);
  time.dayOfWeek = static_cast<uint16_t>(parts.tm_wday);
  time.day = static_cast<uint16_t>(parts.tm_mday);
  time.hour = static_cast<uint16_t>(parts.tm_hour);
  time.minute = static_cast<uint16_t>(parts.tm_min);
  time.second = static_cast<uint16_t>(parts.tm_sec);
  // Whole milliseconds, cut rather than rounded: 987654321 ns gives 987.
  time.millisecond = static_cast<uint16_t>(now.tv_nsec / 1000000);
  return time;
}

// The effective user's login name; like the Windows call with a 32-byte
// buffer, a longer name is a failure.
PlatformResult SystemHost::userName(char out[32]) {
  constexpr PlatformCall kCall = PlatformCall::UserName;
  char buffer[1024];
  passwd entry;
  passwd* found = nullptr;
  int error = getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found);
  if (error != 0) return callFailed(kCall, static_cast<uint32_t>(error));
  if (found == nullptr) return callFailed(kCall, ENOENT);
  size_t length = strlen(found->pw_name);
  if (length > 31) return callFailed(kCall, ENAMETOOLONG);
  memcpy(out, found->pw_name, length + 1);
  return kSucceeded;
}

}  // namespace ruvoreviv
