/*
 * Tests a score against the optional limits of a game in a fixed order and words the first one
 * broken; a limit that is not set is skipped.
 */
#include "portal/receiver/rules.h"

#include <sstream>

namespace ruvoreviv::portal {

std::string brokenRule(const Rules& rules, const PortalScore& score) {
  std::ostringstream reason;
  if (rules.maxPoints && score.points > *rules.maxPoints) {
    reason << "maxPoints: " << score.points << " points, more than "
           << *rules.maxPoints;
  } else if (rules.minPlayTimeMs && score.playTimeMs < *rules.minPlayTimeMs) {
    reason << "minPlayTimeMs: played " << score.playTimeMs << " ms, less than "
           << *rules.minPlayTimeMs;
  } else if (rules.maxPointsPerSecond && score.points > 0 &&
             static_cast<double>(score.points) * 1000.0 >
                 *rules.maxPointsPerSecond *
                     static_cast<double>(score.playTimeMs)) {
    // The condition multiplies by the play time instead of dividing by it, so a score with points
    // in 0 ms breaks the rule without a division by zero.
    reason << "maxPointsPerSecond: " << score.points << " points in "
           << score.playTimeMs << " ms, more than " << *rules.maxPointsPerSecond
           << " a second";
  } else if (rules.pointsPerInputEvent && score.points > 0) {
    // Widened before adding, so two large 32-bit counts do not wrap.
    uint64_t events =
        static_cast<uint64_t>(score.mouseClickCount) + score.keyboardCount;
    // With 10 points per event, 5 events allow 50 points; 51 break the rule.
    if (events * *rules.pointsPerInputEvent <
        static_cast<uint64_t>(score.points)) {
      reason << "pointsPerInputEvent: " << score.points << " points with "
             << events << " clicks and keys, fewer than one per "
             << *rules.pointsPerInputEvent << " points";
    }
  }
  return reason.str();
}

}  // namespace ruvoreviv::portal
