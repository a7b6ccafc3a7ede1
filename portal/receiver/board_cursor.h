// The after= token of a leaderboard's next page: the last line's rank and
// its place in the listing order, opaque to clients (URL-safe base64 of
// four numbers). A token made up by a client can only mislabel the ranks
// of its own page.
#pragma once

#include <stdint.h>

#include <string>

#include "portal/store/store.h"

namespace ruvoreviv::portal {

std::string cursorText(const RankedEntry& last);

// False when text is not a token cursorText made.
bool readCursor(const std::string& text, uint32_t* rank, BoardKey* key);

}  // namespace ruvoreviv::portal
