// Opens the store that a configuration's "database" names: "sqlite:FILE"
// for the embedded default, a "postgresql://" connection URI for a
// database server. A new implementation adds its scheme here.
#pragma once

#include <memory>
#include <string>

#include "portal/store/store.h"

namespace ruvoreviv::portal {

// The store, not yet migrated; nullptr with error set when the location is
// not understood or the database cannot be opened. serving: for `serve`,
// which a SQLite file allows one receiver at a time.
std::unique_ptr<Store> openStore(const std::string& location,
                                 std::string* error, bool serving = false);

// Whether the location carries a password of its own.
bool locationHasPassword(const std::string& location);

}  // namespace ruvoreviv::portal
