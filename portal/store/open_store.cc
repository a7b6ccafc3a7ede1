#include "portal/store/open_store.h"

#include "portal/store/sqlite_store.h"

namespace ruvoreviv::portal {

std::unique_ptr<Store> openStore(const std::string& location,
                                 std::string* error) {
  constexpr std::string_view kSqlite = "sqlite:";
  if (location.compare(0, kSqlite.size(), kSqlite) == 0) {
    return openSqliteStore(location.substr(kSqlite.size()), error);
  }
  *error = "the database \"" + location +
           "\" is not one this program knows; it takes sqlite:FILE";
  return nullptr;
}

}  // namespace ruvoreviv::portal
