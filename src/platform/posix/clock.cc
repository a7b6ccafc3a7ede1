/*
 * Answers the host's questions about time and user from the C library, converting each result to
 * the form the Host interface promises.
 */
#include <pwd.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "platform/posix/posix_platform.h"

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
bool SystemHost::userName(char out[32]) {
  char buffer[1024];
  passwd entry;
  passwd* found = nullptr;
  // A user without an entry is reported as success with found left null, hence both tests. The
  // name found points into buffer, so it must be copied out before returning.
  if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) != 0 ||
      found == nullptr) {
    return false;
  }
  size_t length = strlen(found->pw_name);
  // 31 bytes and the terminator just fill out; on failure out is left untouched.
  if (length > 31) return false;
  memcpy(out, found->pw_name, length + 1);
  return true;
}

}  // namespace ruvoreviv
