// The plausibility rules of a game's configuration, applied to one posted
// score: an entry that breaks one is stored held, with the reason.
#pragma once

#include <string>

#include "portal/payload_check.h"
#include "portal/receiver/config.h"

namespace ruvoreviv::portal {

// The first rule that the score breaks, in words with its name first
// ("maxPointsPerSecond: ..."), or the empty text when it breaks none.
std::string brokenRule(const Rules& rules, const PortalScore& score);

}  // namespace ruvoreviv::portal
