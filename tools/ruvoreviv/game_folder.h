// A game's folder, where its library lies, as the tool reads it: the file
// the library installed there would read, the per-user folder's when that
// holds a valid one (storage/data_folders.h), else the folder's own.
#pragma once

#include <string>

namespace ruvoreviv::tools {

// The table file the library in folder reads, or, with a player given,
// that player's saved game.
std::string fileTheLibraryReads(const std::string& folder,
                                const std::string* player);

}  // namespace ruvoreviv::tools
