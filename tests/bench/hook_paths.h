// The input hook procedures, timed against an empty function called
// through a pointer as the hook trampoline calls them: a mouse move, a
// counted click, a counted key repeat, and beside them the tick count
// alone, the floor under the counted ones. The procedures are the ones
// KVVOvoraInit hands to the platform, taken from a fake that installs no
// hook; they run on the system's platform. Shared by the native benchmarks
// and the DLL's under wine.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "api/exports.h"
#include "bench/paired_rounds.h"
#include "fakes/fake_platform.h"
#include "platform/current_tick_count.h"

namespace bench {

// Keeps the compiler from dropping what nobody reads.
inline void keepMemory() { __asm__ __volatile__("" : : : "memory"); }

__attribute__((noinline)) inline void emptyMouse(int32_t, int32_t, bool) {
  keepMemory();
}
__attribute__((noinline)) inline void emptyKeyboard(bool) { keepMemory(); }
__attribute__((noinline)) inline uint32_t emptyTick() {
  keepMemory();
  return 0;
}

// Each call goes through a pointer the compiler cannot see through. Each
// loop starts a cache line of its own, so that its time, ours and the
// anchor's alike, does not move with the size of the code before it.
__attribute__((noinline, aligned(64))) inline void mouseCalls(
    ruvoreviv::MouseEventProcedure procedure, bool buttonRelease,
    uint64_t count) {
  ruvoreviv::MouseEventProcedure volatile pointer = procedure;
  for (int32_t x = 0; count-- > 0; ++x) pointer(x & 1023, 5, buttonRelease);
}
__attribute__((noinline, aligned(64))) inline void keyboardCalls(
    ruvoreviv::KeyEventProcedure procedure, bool repeat, uint64_t count) {
  ruvoreviv::KeyEventProcedure volatile pointer = procedure;
  while (count-- > 0) pointer(repeat);
}
__attribute__((noinline, aligned(64))) inline void tickCalls(
    uint32_t (*function)(), uint64_t count) {
  uint32_t (*volatile pointer)() = function;
  uint32_t sum = 0;
  while (count-- > 0) sum += pointer();
  __asm__ __volatile__("" : : "r"(sum) : "memory");
}

inline void compareHookProcedures(const RoundOptions& options,
                                  const char* tickLabel) {
  using namespace ruvoreviv;
  FakePlatform catcher;
  setPlatform(&catcher);
  KVVOvoraInit(10, 3, "bench");
  KVVOvoraGameNew(0);
  setPlatform(nullptr);
  MouseEventProcedure mouse = nullptr;
  KeyEventProcedure keyboard = nullptr;
  for (const FakePlatform::Hook& hook : catcher.hooks()) {
    if (hook.mouse != nullptr) mouse = hook.mouse;
    if (hook.keyboard != nullptr) keyboard = hook.keyboard;
  }
  if (mouse == nullptr || keyboard == nullptr) {
    printf("  the hook procedures were not handed over\n");
  } else {
    reportPair(
        "hook: mouse move / empty call", 2.0, options,
        [&](uint64_t count) { mouseCalls(mouse, false, count); },
        [&](uint64_t count) { mouseCalls(emptyMouse, false, count); });
    reportPair(
        "hook: counted click / empty call", 3.0, options,
        [&](uint64_t count) { mouseCalls(mouse, true, count); },
        [&](uint64_t count) { mouseCalls(emptyMouse, true, count); });
    reportPair(
        "hook: counted key repeat / empty call", 3.0, options,
        [&](uint64_t count) { keyboardCalls(keyboard, true, count); },
        [&](uint64_t count) { keyboardCalls(emptyKeyboard, true, count); });
  }
  reportPair(
      tickLabel, kNoGoal, options,
      [](uint64_t count) { tickCalls(systemTickCount, count); },
      [](uint64_t count) { tickCalls(emptyTick, count); });
  setPlatform(&catcher);
  KVVOvoraFInit();
  setPlatform(nullptr);
}

}  // namespace bench
