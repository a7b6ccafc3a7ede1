// The title of every error box the library shows.
#pragma once

namespace ruvoreviv {

inline constexpr char kErrorBoxTitle[] = "Korvella VOvora error";

}  // namespace ruvoreviv
