// The input counting: what each mouse and keyboard message of the game's
// thread adds to the game in progress.
#pragma once

#include <stdint.h>

#include "scores/current_game.h"

namespace ruvoreviv {

// The counting of the mouse hook: a button release (left, right, middle)
// counts a click and accumulates play time up to now (the tick count at the
// message); every message adds the larger of |dx| and |dy| to the path and
// moves lastCursorPos.
void countMouseMessage(CurrentGame& game, uint32_t message, int32_t x,
                       int32_t y, uint32_t now);

// The counting of the keyboard hook: a key-down that repeats a key already
// held (bit 31 clear, bit 30 set) counts and accumulates play time up to
// now.
void countKeyboardMessage(CurrentGame& game, uint32_t flags, uint32_t now);

}  // namespace ruvoreviv
