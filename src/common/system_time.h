// SystemTime is a moment in UTC as the system's clock gives it and as the
// files store it: eight unsigned 16-bit fields in this order.
#pragma once

#include <stdint.h>

namespace ruvoreviv {

struct SystemTime {
  uint16_t year;
  uint16_t month;      // 1 to 12
  uint16_t dayOfWeek;  // 0 for Sunday
  uint16_t day;
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
  uint16_t millisecond;
};
static_assert(sizeof(SystemTime) == 16, "SystemTime is stored byte for byte");

}  // namespace ruvoreviv
