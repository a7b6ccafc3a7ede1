#include "store_makers.h"

#include "portal/store/sqlite_store.h"

namespace ruvoreviv::portal::testing {
namespace {

std::unique_ptr<Store> makeSqlite(const std::string& folder, std::string* why) {
  std::unique_ptr<Store> store = openSqliteStore(folder + "/store.db", why);
  if (store) {
    StoreStatus migrated = store->migrate();
    if (!migrated.ok()) {
      *why = migrated.message;
      return nullptr;
    }
  }
  return store;
}

}  // namespace

std::vector<StoreMaker> storeMakers() {
  return {{"Sqlite", makeSqlite, false}};
}

}  // namespace ruvoreviv::portal::testing
