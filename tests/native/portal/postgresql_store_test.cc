// What the PostgreSQL store does beyond the tests of every store: receivers
// that migrate a new database at once, a post whose entry the server
// refuses, copies that deadlock.
#include "portal/store/postgresql_store.h"

#include <gtest/gtest.h>

#include <thread>

#include "portal/store/schema.h"
#include "postgresql_test_support.h"
#include "receiver_load.h"

namespace ruvoreviv::portal::testing {
namespace {

// Receivers that start at the same moment on a new database migrate one
// after the other: each finds the schema made once.
TEST(PostgresqlStore, ReceiversStartingTogetherMigrateOnce) {
  REQUIRE_POSTGRESQL();
  std::string uri = schemaUri();
  constexpr int kReceivers = 6;
  std::vector<std::unique_ptr<Store>> stores(kReceivers);
  for (auto& store : stores) {
    std::string why;
    store = openPostgresqlStore(uri, &why);
    ASSERT_TRUE(store) << why;
  }
  std::vector<StoreStatus> migrated(kReceivers);
  std::vector<std::thread> starts;
  for (int r = 0; r < kReceivers; ++r) {
    starts.emplace_back([&, r] { migrated[r] = stores[r]->migrate(); });
  }
  for (std::thread& start : starts) start.join();
  for (const StoreStatus& status : migrated) {
    EXPECT_TRUE(status.ok()) << status.message;
  }
  int version = 0;
  ASSERT_TRUE(stores[0]->schemaVersion(&version).ok());
  EXPECT_EQ(kSchemaVersion, version);
  std::string report;
  EXPECT_TRUE(stores[0]->checkIntegrity(&report).ok()) << report;
}

// An entry the server refuses in the middle of a post (a name that is not
// UTF-8) fails the whole post: nothing of it is stored, and the store goes
// on working on the same connections.
TEST(PostgresqlStore, AnEntryRefusedMidPostStoresNothingOfThePost) {
  REQUIRE_POSTGRESQL();
  std::string why;
  std::unique_ptr<Store> store = openPostgresqlStore(schemaUri(), &why);
  ASSERT_TRUE(store) << why;
  ASSERT_TRUE(store->migrate().ok());
  auto entry = [](const std::string& name) {
    NewEntry e;
    e.game = "puzzle_demo";
    e.machineId = kMachine;
    e.name = name;
    e.points = static_cast<int64_t>(name.size());
    return e;
  };
  std::vector<InsertOutcome> outcomes;
  for (int round = 0; round < 10; ++round) {
    StoreStatus status = store->insertEntries(
        {entry("Anna"), entry("Bad \xFF name"), entry("Ben")}, &outcomes);
    EXPECT_EQ(StoreCode::Failed, status.code);
    EXPECT_TRUE(outcomes.empty());
  }
  ASSERT_TRUE(
      store->insertEntries({entry("Anna"), entry("Ben")}, &outcomes).ok());
  EXPECT_EQ(
      (std::vector<InsertOutcome>{InsertOutcome::New, InsertOutcome::New}),
      outcomes);
  EXPECT_EQ(2u, allEntries(*store).size());
}

// Copies keep the order they are given in (so that ids follow the
// source's), so two of the same entries in opposite orders at once
// deadlock in the server: the one it breaks off is tried again, and both
// succeed with each entry once.
TEST(PostgresqlStore, CopiesThatDeadlockAreTriedAgain) {
  REQUIRE_POSTGRESQL();
  std::string why;
  std::unique_ptr<Store> store = openPostgresqlStore(schemaUri(), &why);
  ASSERT_TRUE(store) << why;
  ASSERT_TRUE(store->migrate().ok());
  constexpr int kEntries = 200;
  for (int round = 0; round < 2; ++round) {
    std::vector<StoredEntry> forward(kEntries);
    for (int i = 0; i < kEntries; ++i) {
      forward[i].entry.game = "puzzle_demo";
      forward[i].entry.machineId = machine(round * kEntries + i);
      forward[i].entry.name = "Anna";
    }
    std::vector<StoredEntry> backward(forward.rbegin(), forward.rend());
    int64_t added[2] = {0, 0};
    StoreStatus status[2];
    std::thread other(
        [&] { status[1] = store->copyEntries(backward, &added[1]); });
    status[0] = store->copyEntries(forward, &added[0]);
    other.join();
    EXPECT_TRUE(status[0].ok()) << status[0].message;
    EXPECT_TRUE(status[1].ok()) << status[1].message;
    EXPECT_EQ(kEntries, added[0] + added[1]);
  }
  EXPECT_EQ(static_cast<size_t>(2 * kEntries), allEntries(*store).size());
}

}  // namespace
}  // namespace ruvoreviv::portal::testing
