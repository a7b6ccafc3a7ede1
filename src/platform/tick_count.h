// The system's tick count from its cheapest source: GetTickCount on
// Windows, which reads shared memory, and on Linux the coarse monotonic
// clock, which reads the kernel's last timer tick instead of a hardware
// counter (its resolution of a few milliseconds is finer than the Windows
// tick count's). The system platform's tickCount() returns the same, so
// that an interval between two tick counts is never negative. The input
// hooks read it through currentTickCount() (platform.h) on every counted
// message, which is why it is inline: the one system call the core makes
// without the platform interface.
#pragma once

#include <stdint.h>

#ifdef _WIN32
extern "C" __declspec(dllimport) unsigned long __stdcall GetTickCount(void);
#else
#include <time.h>
#endif

namespace ruvoreviv {

// Milliseconds since system start, wrapping at 32 bits.
inline uint32_t systemTickCount() {
#ifdef _WIN32
  return GetTickCount();
#else
  timespec now;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u +
                static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
#endif
}

}  // namespace ruvoreviv
