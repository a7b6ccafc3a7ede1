/*
 * Moves elapsed ticks into play time and restarts the interval.
 */
#include "scores/current_game.h"

namespace ruvoreviv {

void accumulatePlayTime(CurrentGame& game, uint32_t now) {
  game.record.playTimeMs += now - game.tickBase;
  game.tickBase = now;
}

}  // namespace ruvoreviv
