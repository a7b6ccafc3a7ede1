// Receivers on PostgreSQL, as a portal that outgrew SQLite runs them:
// two on one database posted the same tables at once, one killed under
// load, one given a wrong password. Skipped where no PostgreSQL server
// was started for the tests.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <set>
#include <thread>

#include "portal_test_support.h"
#include "postgresql_test_support.h"
#include "receiver_load.h"

namespace ruvoreviv::portal::testing {
namespace {

// Receivers on different ports, each posted the same growing tables at
// the same moments: every entry is stored once, the answers together call
// each entry new exactly once, and both show the same leaderboards.
TEST(PostgresqlReceivers, TwoReceiversOnOneDatabaseKeepEachEntryOnce) {
  REQUIRE_POSTGRESQL();
  TempFolder folder;
  nlohmann::json config = configOn(schemaUri());
  config["threads"] = 8;
  PortalProcess first(folder, config, "first");
  PortalProcess second(folder, config, "second");

  constexpr int kMachines = 4;
  constexpr int kPostsPerTable = 12;
  // Table k of machine m: its entries 0..k, on two levels.
  auto table = [](int m, int k) {
    std::vector<Score> scores;
    for (int i = 0; i <= k; ++i) {
      scores.push_back(Score{"M" + std::to_string(m), 100 * i + m,
                             static_cast<uint32_t>(i % 2)});
    }
    return signedBody(scoreDocument(scores, machine(m)));
  };
  std::atomic<int> reportedNew{0};
  std::atomic<int> refused{0};
  std::vector<std::thread> posters;
  for (int m = 0; m < kMachines; ++m) {
    for (PortalProcess* portal : {&first, &second}) {
      // Two posters of each table, one at each receiver; each posts every
      // table twice, the second time at the other's first.
      for (int copy = 0; copy < 2; ++copy) {
        posters.emplace_back([&, m, portal] {
          httplib::Client client("127.0.0.1", portal->port());
          for (int k = 0; k < kPostsPerTable; ++k) {
            auto result = client.Post(postTarget(), table(m, k), kFormType);
            if (!result || result->status != 200) {
              ++refused;
              continue;
            }
            reportedNew += newCount(result->body);
          }
        });
      }
    }
  }
  for (std::thread& poster : posters) poster.join();
  EXPECT_EQ(0, refused.load());

  std::unique_ptr<Store> store = openOrFail(config["database"]);
  ASSERT_TRUE(store);
  std::vector<StoredEntry> all = allEntries(*store);
  std::set<std::pair<std::string, int64_t>> distinct;
  for (const StoredEntry& entry : all) {
    distinct.insert({entry.entry.machineId, entry.entry.points});
  }
  EXPECT_EQ(static_cast<size_t>(kMachines * kPostsPerTable), all.size());
  EXPECT_EQ(all.size(), distinct.size());
  EXPECT_EQ(static_cast<int>(all.size()), reportedNew.load());

  for (int level : {0, 1}) {
    std::string path = "/api/v1/games/puzzle_demo/levels/" +
                       std::to_string(level) + "/scores?limit=100";
    httplib::Client a("127.0.0.1", first.port());
    httplib::Client b("127.0.0.1", second.port());
    auto fromFirst = a.Get(path);
    auto fromSecond = b.Get(path);
    ASSERT_TRUE(fromFirst && fromSecond);
    nlohmann::json board = nlohmann::json::parse(fromFirst->body);
    EXPECT_EQ(board, nlohmann::json::parse(fromSecond->body));
    // Each machine's best of the level: its last table's entry there.
    ASSERT_EQ(static_cast<size_t>(kMachines), board["scores"].size());
    int best = (kPostsPerTable - 1) - ((kPostsPerTable - 1 - level) % 2);
    EXPECT_EQ(100 * best + kMachines - 1, board["scores"][0]["points"]);
  }
}

// SIGKILL of a receiver under a load of distinct posts: every post it
// acknowledged is stored, none twice, and it starts again on the same
// database.
TEST(PostgresqlKill, AReceiverKilledUnderLoadLosesNothingAcknowledged) {
  REQUIRE_POSTGRESQL();
  TempFolder folder;
  nlohmann::json config = configOn(schemaUri());
  PortalProcess portal(folder, config);
  std::vector<Posted> posts;
  {
    Load load(portal.port(), 4, true);
    ASSERT_TRUE(load.awaitCount(200, 60));
    int status = portal.stop(SIGKILL);
    EXPECT_TRUE(WIFSIGNALED(status));
    load.finish();
    posts = load.posts();
  }
  portal.start();
  httplib::Client client("127.0.0.1", portal.port());
  auto again = client.Post(
      postTarget(), signedBody(scoreDocument({Score{}}, machine(999999))),
      kFormType);
  ASSERT_TRUE(again);
  EXPECT_EQ(200, again->status);
  std::unique_ptr<Store> store = openOrFail(config["database"]);
  ASSERT_TRUE(store);
  expectAcknowledgedStoredOnce(posts, *store);
  int status = 0;
  std::string output =
      runProgram("check --config '" + portal.configPath() + "'", &status);
  EXPECT_EQ(0, status) << output;
}

// A password in the configuration's URI is used, and never shown: a
// wrong one stops the start with the server's reason alone.
TEST(PostgresqlStore, AWrongPasswordStopsTheStartWithoutShowingIt) {
  REQUIRE_POSTGRESQL();
  std::string uri = testPostgresqlUri();
  size_t at = uri.find('@');
  ASSERT_NE(std::string::npos, at);
  uri.insert(at, ":Wr0ng-Passw0rd");
  TempFolder folder;
  std::string config = folder.file("portal.json");
  writeFile(config, configOn(uri).dump());
  chmod(config.c_str(), 0600);
  int status = 0;
  std::string output = runProgram("serve --config '" + config + "'", &status);
  EXPECT_EQ(1, status) << output;
  EXPECT_NE(std::string::npos, output.find("password authentication failed"))
      << output;
  EXPECT_EQ(std::string::npos, output.find("Wr0ng-Passw0rd")) << output;
}

}  // namespace
}  // namespace ruvoreviv::portal::testing
