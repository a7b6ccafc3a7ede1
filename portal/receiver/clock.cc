#include "portal/receiver/clock.h"

#include <time.h>

#include <chrono>

namespace ruvoreviv::portal {
namespace {

// Floor division, so that times before 1970 fall into their own day.
int64_t floorDiv(int64_t a, int64_t b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

}  // namespace

int64_t systemNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int64_t periodStartMs(int64_t nowMs, Period period) {
  int64_t day = floorDiv(nowMs, kDayMs);
  switch (period) {
    case Period::Day:
      return day * kDayMs;
    case Period::Week:
      // 1 January 1970 was a Thursday: day 0 is weekday 3 counted from
      // Monday.
      return (day - ((day % 7 + 7 + 3) % 7)) * kDayMs;
    default:
      return INT64_MIN;
  }
}

std::string isoTime(int64_t ms) {
  time_t seconds = static_cast<time_t>(floorDiv(ms, 1000));
  struct tm parts;
  gmtime_r(&seconds, &parts);
  char text[64];
  snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ",
           parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
           parts.tm_min, parts.tm_sec,
           static_cast<int>(ms - floorDiv(ms, 1000) * 1000));
  return text;
}

}  // namespace ruvoreviv::portal
