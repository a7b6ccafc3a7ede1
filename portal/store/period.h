// The leaderboards' periods: all time, the day and the week (from Monday)
// in UTC that hold a moment. The stores index an entry's day and week as
// these numbers, so that a period's board is read from an index of its own.
#pragma once

#include <stdint.h>

namespace ruvoreviv::portal {

enum class Period { All, Day, Week };

constexpr int64_t kDayMs = 24 * 60 * 60 * 1000;

// The number of the day or week that holds ms (days since 1970; weeks
// since the Monday before it, 29 December 1969); 0 for All. Times before
// 1970 are not received.
constexpr int64_t periodBucket(Period period, int64_t ms) {
  return period == Period::Day    ? ms / kDayMs
         : period == Period::Week ? (ms / kDayMs + 3) / 7
                                  : 0;
}

}  // namespace ruvoreviv::portal
