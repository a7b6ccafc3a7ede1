/*
 * Picks the store by the location's prefix: SQLite gets what follows the scheme, PostgreSQL the
 * whole URI.
 */
#include "portal/store/open_store.h"

#include "portal/store/postgresql_store.h"
#include "portal/store/sqlite_store.h"

namespace ruvoreviv::portal {
namespace {

bool startsWith(const std::string& text, std::string_view prefix) {
  // A text shorter than the prefix compares unequal, so it needs no length check.
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool isPostgresql(const std::string& location) {
  return startsWith(location, "postgresql://") ||
         startsWith(location, "postgres://");
}

}  // namespace

std::unique_ptr<Store> openStore(const std::string& location,
                                 std::string* error, bool serving) {
  constexpr std::string_view kSqlite = "sqlite:";
  if (startsWith(location, kSqlite)) {
    // "sqlite:a.db" opens "a.db"; serving is passed on to this store alone.
    return openSqliteStore(location.substr(kSqlite.size()), error, serving);
  }
  if (isPostgresql(location)) return openPostgresqlStore(location, error);
  // Not echoed: a location may carry a password.
  *error =
      "the database is not one this program knows; it takes sqlite:FILE or "
      "postgresql://user@host:port/dbname";
  return nullptr;
}

bool locationHasPassword(const std::string& location) {
  // A SQLite location answers false without being read as a URI.
  return isPostgresql(location) && postgresqlUriHasPassword(location);
}

}  // namespace ruvoreviv::portal
