// The system's tick count from its cheapest source: the coarse monotonic
// clock, which reads the kernel's last timer tick instead of a hardware
// counter (its resolution of a few milliseconds is finer than the Windows
// tick count's). Inline, because the input hooks read it on every counted
// message (platform/current_tick_count.h).
#pragma once

#include <stdint.h>
#include <time.h>

namespace ruvoreviv {

// Milliseconds since system start, wrapping at 32 bits.
inline uint32_t systemTickCount() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u +
                static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

}  // namespace ruvoreviv
