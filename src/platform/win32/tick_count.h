// The system's tick count from its cheapest source: GetTickCount, which
// reads shared memory. Inline, and declared here rather than through
// windows.h, because the input hooks read it on every counted message
// (platform/current_tick_count.h).
#pragma once

#include <stdint.h>

extern "C" __declspec(dllimport) unsigned long __stdcall GetTickCount(void);

namespace ruvoreviv {

// Milliseconds since system start, wrapping at 32 bits.
inline uint32_t systemTickCount() { return GetTickCount(); }

}  // namespace ruvoreviv
