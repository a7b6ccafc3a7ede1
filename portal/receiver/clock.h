// Time as the receiver counts it: milliseconds since 1970 in UTC, the
// starts of the leaderboards' periods, and the ISO 8601 text of a time.
#pragma once

#include <stdint.h>

#include <string>

#include "portal/store/period.h"

namespace ruvoreviv::portal {

int64_t systemNowMs();

// The first millisecond of the period that holds now: 0 for All, midnight
// UTC for Day, Monday's midnight UTC for Week.
int64_t periodStartMs(int64_t nowMs, Period period);

// "2024-05-01T12:00:00.000Z".
std::string isoTime(int64_t ms);

}  // namespace ruvoreviv::portal
