/*
 * Tests a posted score against the thresholds of one Rules. Each test returns its reason in words,
 * or the empty text when the score keeps the rule; a score exactly at the threshold keeps it.
 * brokenRule walks kRules in order, reads each threshold through the row's member pointer and
 * stops at the first reason, so the order of the rows decides which one is reported.
 */
#include "portal/receiver/rules.h"

#include <sstream>

namespace ruvoreviv::portal {
namespace {

// A threshold as the configuration gave it: a whole one without exponent.
std::string shown(double threshold) {
  // Whole values are printed as integers because the stream below would write 1000000 as 1e+06.
  // The largest bound in kRules, 1e12, fits int64_t.
  if (threshold == static_cast<double>(static_cast<int64_t>(threshold))) {
    return std::to_string(static_cast<int64_t>(threshold));
  }
  std::ostringstream text;
  text << threshold;
  return text.str();
}

std::string maxPoints(double most, const PortalScore& score) {
  std::ostringstream reason;
  if (score.points > most) {
    reason << score.points << " points, more than " << shown(most);
  }
  return reason.str();
}

std::string minPlayTime(double least, const PortalScore& score) {
  std::ostringstream reason;
  if (score.playTimeMs < least) {
    reason << "played " << score.playTimeMs << " ms, less than "
           << shown(least);
  }
  return reason.str();
}

std::string maxPointsPerSecond(double most, const PortalScore& score) {
  std::ostringstream reason;
  // Multiplied out instead of divided, so a play time of 0 needs no special case: there, any
  // points above 0 break the rule. At 50 a second, 3000 points in 60000 ms are kept and 3001 are
  // not.
  if (score.points > 0 && static_cast<double>(score.points) * 1000.0 >
                              most * static_cast<double>(score.playTimeMs)) {
    reason << score.points << " points in " << score.playTimeMs
           << " ms, more than " << shown(most) << " a second";
  }
  return reason.str();
}

std::string pointsPerInputEvent(double per, const PortalScore& score) {
  std::ostringstream reason;
  // The cast comes before the addition, so the sum is made in 64 bits and two large counts do not
  // wrap.
  uint64_t events =
      static_cast<uint64_t>(score.mouseClickCount) + score.keyboardCount;
  // With per at 100, 1000 points need 10 events: 9 give 900, which is too few.
  if (score.points > 0 &&
      static_cast<double>(events) * per < static_cast<double>(score.points)) {
    reason << score.points << " points with " << events
           << " clicks and keys, fewer than one per " << shown(per)
           << " points";
  }
  return reason.str();
}

}  // namespace

// In the order they are checked: the first broken one holds the entry.
const Rule kRules[4] = {
    {"maxPoints", &Rules::maxPoints, true, -2147483648.0, 2147483647.0,
     maxPoints},
    {"minPlayTimeMs", &Rules::minPlayTimeMs, true, 0, 4294967295.0,
     minPlayTime},
    {"maxPointsPerSecond", &Rules::maxPointsPerSecond, false, 0, 1e12,
     maxPointsPerSecond},
    {"pointsPerInputEvent", &Rules::pointsPerInputEvent, true, 1, 4294967295.0,
     pointsPerInputEvent},
};

std::string brokenRule(const Rules& rules, const PortalScore& score) {
  for (const Rule& rule : kRules) {
    // An unset threshold turns the rule off; a threshold of 0 is set and is tested.
    const std::optional<double>& threshold = rules.*rule.threshold;
    if (!threshold) continue;
    std::string reason = rule.broken(*threshold, score);
    if (!reason.empty()) return std::string(rule.name) + ": " + reason;
  }
  return "";
}

}  // namespace ruvoreviv::portal
