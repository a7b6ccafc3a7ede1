// The tick count by the shortest way, for the input hooks, which read it on
// every counted message: the system's tick call inline while no platform
// replaces the system's, the replacement's tickCount() otherwise. The
// system platform's tickCount() returns the same, so that an interval
// between two tick counts is never negative. The one way past the Host
// interface, and so the one platform header that brings in a system's
// declaration: only the exports and the benchmarks of the hooks include it.
#pragma once

#include <stdint.h>

#include "platform/platform.h"
#ifdef _WIN32
#include "platform/win32/tick_count.h"
#else
#include "platform/posix/tick_count.h"
#endif

namespace ruvoreviv {

__attribute__((always_inline)) inline uint32_t currentTickCount() {
  return platformReplacement != nullptr ? platformReplacement->host->tickCount()
                                        : systemTickCount();
}

// currentTickCount() as a function object, for code that reads the clock
// only when it needs the time (the input counting).
struct CurrentTickCount {
  __attribute__((always_inline)) uint32_t operator()() const {
    return currentTickCount();
  }
};

}  // namespace ruvoreviv
