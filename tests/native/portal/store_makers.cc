#include "store_makers.h"

#include <stdlib.h>

#include "portal/store/postgresql_store.h"
#include "portal/store/sqlite_store.h"
#include "postgresql_test_support.h"

namespace ruvoreviv::portal::testing {
namespace {

std::unique_ptr<Store> migrated(std::unique_ptr<Store> store,
                                std::string* why) {
  if (store) {
    StoreStatus status = store->migrate();
    if (!status.ok()) {
      *why = status.message;
      return nullptr;
    }
  }
  return store;
}

std::unique_ptr<Store> makeSqlite(const std::string& folder, std::string* why) {
  return migrated(openSqliteStore(folder + "/store.db", why), why);
}

// A schema of its own in the tests' server.
std::unique_ptr<Store> makePostgresql(const std::string&, std::string* why) {
  std::string server = testPostgresqlUri();
  if (server.empty()) {
    *why = "RUVOREVIV_TEST_POSTGRESQL names no PostgreSQL server";
    return nullptr;
  }
  std::string uri = freshSchemaUri(server, why);
  return uri.empty() ? nullptr : migrated(openPostgresqlStore(uri, why), why);
}

}  // namespace

std::vector<StoreMaker> storeMakers() {
  // A server named but not reachable fails the tests; none named skips.
  return {{"Sqlite", makeSqlite, false},
          {"Postgresql", makePostgresql, testPostgresqlUri().empty()}};
}

}  // namespace ruvoreviv::portal::testing
