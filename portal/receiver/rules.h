// The plausibility rules, as one table: each rule's name (its setting in a
// game's or a level's "rules", and the first word of its reason), its
// threshold in Rules, the values the setting may take, and the test of a
// posted score against it. An entry that breaks one is stored held, with
// the reason. A new rule is a row here and its threshold in Rules.
#pragma once

#include <optional>
#include <string>

#include "portal/payload_check.h"
#include "portal/receiver/config.h"

namespace ruvoreviv::portal {

struct Rule {
  const char* name;
  std::optional<double> Rules::*threshold;
  bool whole;  // a whole number
  double least;
  double most;
  // Why the score breaks the rule at the threshold, without the name; the
  // empty text when it keeps it.
  std::string (*broken)(double threshold, const PortalScore& score);
};

extern const Rule kRules[4];

// The first rule that the score breaks, in words with its name first
// ("maxPointsPerSecond: ..."), or the empty text when it breaks none.
std::string brokenRule(const Rules& rules, const PortalScore& score);

}  // namespace ruvoreviv::portal
