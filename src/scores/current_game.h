// CurrentGame is the game in progress, with the clock and cursor state the
// input counting needs. The hook procedures and the game exports share it
// on the game's thread, without locks.
#pragma once

#include <stdint.h>

#include "common/point.h"
#include "scores/score_record.h"

namespace ruvoreviv {

struct CurrentGame {
  ScoreRecord record;
  Point lastCursorPos;  // where the mouse was at the last mouse message
  uint32_t tickBase;    // tick count from which play time accumulates next
};

// playTimeMs += now - tickBase (unsigned, so a wrap is harmless);
// tickBase := now. Inline: the input hooks run it on every counted message.
inline void accumulatePlayTime(CurrentGame& game, uint32_t now) {
  game.record.playTimeMs += now - game.tickBase;
  game.tickBase = now;
}

}  // namespace ruvoreviv
