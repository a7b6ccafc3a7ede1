// The input counting: what each mouse and keyboard event of the game's
// thread (platform/input.h) adds to the game in progress.
//
// The hooks run this on every input event, so it is always inline, even
// where the library is built for size, and the tick count `now` may be
// handed in as a function, which is then called only for an event that
// counts: a mouse move reads no clock at all.
#pragma once

#include <stdint.h>

#include <type_traits>

#include "scores/current_game.h"

namespace ruvoreviv {

namespace input_activity {

// |a - b| without the signed overflow of a plain subtraction.
inline uint32_t distance(int32_t a, int32_t b) {
  uint32_t difference = static_cast<uint32_t>(a) - static_cast<uint32_t>(b);
  return a < b ? 0u - difference : difference;
}

// The tick count itself, or what the function handed in returns.
template <typename Now>
__attribute__((always_inline)) inline uint32_t tickOf(Now& now) {
  if constexpr (std::is_invocable_v<Now&>) {
    return now();
  } else {
    return static_cast<uint32_t>(now);
  }
}

}  // namespace input_activity

// The counting of a mouse event: a button release counts a click and
// accumulates play time up to now (the tick count at the event); every
// event adds the larger of |dx| and |dy| to the path and moves
// lastCursorPos.
template <typename Now>
__attribute__((always_inline)) inline void countMouseEvent(CurrentGame& game,
                                                           int32_t x, int32_t y,
                                                           bool buttonRelease,
                                                           Now now) {
  using namespace input_activity;
  uint32_t dx = distance(x, game.lastCursorPos.x);
  game.lastCursorPos.x = x;
  uint32_t dy = distance(y, game.lastCursorPos.y);
  game.lastCursorPos.y = y;
  game.record.mousePathLength += dx > dy ? dx : dy;
  // Last, so that nothing of the event is still needed after the clock is
  // read.
  if (buttonRelease) {
    game.record.mouseClickCount += 1;
    accumulatePlayTime(game, tickOf(now));
  }
}

// The counting of a key-down: one that repeats a key already held counts
// and accumulates play time up to now.
template <typename Now>
__attribute__((always_inline)) inline void countKeyEvent(CurrentGame& game,
                                                         bool repeat, Now now) {
  using namespace input_activity;
  if (repeat) {
    game.record.keyboardCount += 1;
    accumulatePlayTime(game, tickOf(now));
  }
}

}  // namespace ruvoreviv
