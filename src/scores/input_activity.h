// The input counting: what each mouse and keyboard message of the game's
// thread adds to the game in progress.
//
// The hooks run this on every input message, so it is always inline, even
// where the library is built for size, and the tick count `now` may be
// handed in as a function, which is then called only for a message that
// counts: a mouse move reads no clock at all.
#pragma once

#include <stdint.h>

#include <type_traits>

#include "scores/current_game.h"

namespace ruvoreviv {

namespace input_activity {

constexpr uint32_t kLeftButtonUp = 0x0202;
constexpr uint32_t kRightButtonUp = 0x0205;
constexpr uint32_t kMiddleButtonUp = 0x0208;

constexpr uint32_t kPreviousKeyDown = 1u << 30;
constexpr uint32_t kKeyReleased = 1u << 31;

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

// The counting of the mouse hook: a button release (left, right, middle)
// counts a click and accumulates play time up to now (the tick count at the
// message); every message adds the larger of |dx| and |dy| to the path and
// moves lastCursorPos.
template <typename Now>
__attribute__((always_inline)) inline void countMouseMessage(
    CurrentGame& game, uint32_t message, int32_t x, int32_t y, Now now) {
  using namespace input_activity;
  uint32_t dx = distance(x, game.lastCursorPos.x);
  game.lastCursorPos.x = x;
  uint32_t dy = distance(y, game.lastCursorPos.y);
  game.lastCursorPos.y = y;
  game.record.mousePathLength += dx > dy ? dx : dy;
  // Last, so that nothing of the message is still needed after the clock
  // is read.
  if (message == kLeftButtonUp || message == kRightButtonUp ||
      message == kMiddleButtonUp) {
    game.record.mouseClickCount += 1;
    accumulatePlayTime(game, tickOf(now));
  }
}

// The counting of the keyboard hook: a key-down that repeats a key already
// held (bit 31 clear, bit 30 set) counts and accumulates play time up to
// now.
template <typename Now>
__attribute__((always_inline)) inline void countKeyboardMessage(
    CurrentGame& game, uint32_t flags, Now now) {
  using namespace input_activity;
  if ((flags & kKeyReleased) == 0 && (flags & kPreviousKeyDown) != 0) {
    game.record.keyboardCount += 1;
    accumulatePlayTime(game, tickOf(now));
  }
}

}  // namespace ruvoreviv
