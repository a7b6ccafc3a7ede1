// CurrentGame is the game in progress, with the clock and cursor state the
// input counting needs. The hook procedures and the game exports share it
// on the game's thread, without locks.
#pragma once

#include <stdint.h>

#include "platform/platform.h"
#include "scores/score_record.h"

namespace ruvoreviv {

struct CurrentGame {
  ScoreRecord record;
  Point lastCursorPos;  // where the mouse was at the last mouse message
  uint32_t tickBase;    // tick count from which play time accumulates next
};

// playTimeMs += now - tickBase (unsigned, so a wrap is harmless);
// tickBase := now.
void accumulatePlayTime(CurrentGame& game, uint32_t now);

// The counting of the mouse hook: a button release (left, right, middle)
// counts a click and accumulates play time; every message adds the larger
// of |dx| and |dy| to the path and moves lastCursorPos.
void countMouseMessage(CurrentGame& game, uint32_t message, int32_t x,
                       int32_t y, Platform& platform);

// The counting of the keyboard hook: a key-down that repeats a key already
// held (bit 31 clear, bit 30 set) counts and accumulates play time.
void countKeyboardMessage(CurrentGame& game, uint32_t flags,
                          Platform& platform);

// Every byte that is not an ASCII letter or digit becomes '_'; at most
// size - 1 bytes are written, then the terminator.
void sanitiseName(char* out, uint32_t size, const char* text);

// "RUvoreViv_%s.sav" with the sanitised name, "RUvoreViv_null.sav" for a
// null or empty name. A name too long for out (size bytes) is cut so that
// the whole file name fits: the same name always gives the same file.
void gameFileName(char* out, uint32_t size, const char* playerName);

}  // namespace ruvoreviv
