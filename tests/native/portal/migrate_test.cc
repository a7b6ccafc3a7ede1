// ruvoreviv-portal migrate: a populated SQLite store moved to PostgreSQL and
// compared, moved again after it grew, and a password refused on the
// command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "postgresql_test_support.h"
#include "receiver_load.h"

namespace ruvoreviv::portal::testing {
namespace {

// What a store holds, as comparable text: every entry with its state (in
// the order of its identity), the leaderboards of every level, the held
// entries, hidden machines and redirect counts.
std::vector<std::string> contents(Store& store) {
  std::multiset<std::string> entries;
  for (const StoredEntry& stored : allEntries(store)) {
    const NewEntry& e = stored.entry;
    entries.insert(e.game + "|" + e.machineId + "|" + std::to_string(e.level) +
                   "|" + e.name + "|" + std::to_string(e.points) + "|" +
                   std::to_string(e.playTimeMs) + "|" + e.mark + "|" +
                   e.gameVersion + "|" + std::to_string(e.receivedAtMs) + "|" +
                   e.heldRule + "|" + std::to_string(stored.hidden) +
                   std::to_string(stored.entryHidden));
  }
  std::vector<std::string> lines(entries.begin(), entries.end());
  std::vector<uint32_t> levels;
  EXPECT_TRUE(store.levels("puzzle_demo", &levels).ok());
  for (uint32_t level : levels) {
    std::vector<RankedEntry> rows;
    LeaderboardQuery query;
    query.game = "puzzle_demo";
    query.level = level;
    query.limit = 100;
    EXPECT_TRUE(store.leaderboard(query, &rows).ok());
    for (const RankedEntry& row : rows) {
      lines.push_back("level " + std::to_string(level) + " rank " +
                      std::to_string(row.rank) + " " + row.name + "=" +
                      std::to_string(row.points) + "@" +
                      std::to_string(row.receivedAtMs));
    }
  }
  std::vector<StoredEntry> held;
  EXPECT_TRUE(store.heldEntries(&held).ok());
  for (const StoredEntry& stored : held) {
    lines.push_back("held " + stored.entry.name + " " +
                    std::to_string(stored.entry.points));
  }
  std::vector<std::string> machines;
  EXPECT_TRUE(store.hiddenMachines(&machines).ok());
  for (const std::string& id : machines)
    lines.push_back("hidden machine " + id);
  std::vector<RedirectCount> counts;
  EXPECT_TRUE(store.redirectCounts(&counts).ok());
  for (const RedirectCount& count : counts) {
    lines.push_back("redirect " + count.game + "/" + count.mark + "/" +
                    count.event + " " + std::to_string(count.count));
  }
  return lines;
}

// The lines of one that the other lacks, for a failure's message.
std::string difference(const std::vector<std::string>& expected,
                       const std::vector<std::string>& actual) {
  std::multiset<std::string> a(expected.begin(), expected.end());
  std::multiset<std::string> b(actual.begin(), actual.end());
  std::string text;
  for (const std::string& line : a) {
    if (b.count(line) < a.count(line))
      text += "only in the source: " + line + "\n";
  }
  for (const std::string& line : b) {
    if (a.count(line) < b.count(line))
      text += "only in the target: " + line + "\n";
  }
  return text;
}

// A populated SQLite store moved to PostgreSQL holds the same entries,
// states, leaderboards and counts there; moving again, after the source
// grew, adds only what is new.
TEST(PortalMigrate, MovesASqliteStoreToPostgresqlOnceAndAgain) {
  REQUIRE_POSTGRESQL();
  TempFolder folder;
  std::string source = "sqlite:" + folder.file("source.db");
  std::string target = schemaUri();
  std::unique_ptr<Store> from = openOrFail(source);
  ASSERT_TRUE(from && from->migrate().ok());
  const std::string cheater = "FFEEDDCCBBAA99887766554433221100";
  std::vector<NewEntry> entries;
  for (int i = 0; i < 1200; ++i) {
    NewEntry e;
    e.game = "puzzle_demo";
    e.machineId = i % 50 == 7 ? cheater : machine(i % 40);
    e.level = static_cast<uint32_t>(i % 3);
    e.name = i % 2 ? "Zo\xC3\xAB" : "Ben";
    e.points = (i * 7919) % 10000;
    e.playTimeMs = 60000 + i;
    e.mark = i % 5 ? "partner-42" : "";
    e.gameVersion = "1.0.3";
    e.receivedAtMs = 1700000000000 + i * 1000;
    if (i % 97 == 0) e.heldRule = "maxPointsPerSecond: too fast";
    entries.push_back(e);
  }
  std::vector<InsertOutcome> outcomes;
  ASSERT_TRUE(from->insertEntries(entries, &outcomes).ok());
  ASSERT_TRUE(from->setHidden(5, true).ok());
  int64_t affected = 0;
  ASSERT_TRUE(from->setPlayerHidden(cheater, true, &affected).ok());
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(from->countRedirect("puzzle_demo", "partner-42", "look").ok());
  }
  ASSERT_TRUE(from->countRedirect("puzzle_demo", "", "look_empty").ok());

  int status = 0;
  std::string command = "migrate --from '" + source + "' --to '" + target + "'";
  std::string output = runProgram(command, &status);
  ASSERT_EQ(0, status) << output;
  std::unique_ptr<Store> to = openOrFail(target);
  ASSERT_TRUE(to);
  std::vector<std::string> moved = contents(*from);
  EXPECT_EQ("", difference(moved, contents(*to)));
  EXPECT_TRUE(moved == contents(*to)) << "the same, in another order";
  EXPECT_NE(moved.end(), std::find(moved.begin(), moved.end(), "held Ben 0"));
  EXPECT_NE(moved.end(),
            std::find(moved.begin(), moved.end(), "hidden machine " + cheater));
  // The copy's players' bests, which its ranks count, are its entries'.
  std::string report;
  EXPECT_TRUE(to->checkIntegrity(&report).ok()) << report;

  // Again, after the source got one more entry and one more redirect.
  NewEntry late = entries[1];
  late.points += 1;
  ASSERT_TRUE(from->insertEntries({late}, &outcomes).ok());
  ASSERT_TRUE(from->countRedirect("puzzle_demo", "", "look_empty").ok());
  output = runProgram(command, &status);
  ASSERT_EQ(0, status) << output;
  EXPECT_NE(std::string::npos, output.find(": 1 new,")) << output;
  EXPECT_EQ("", difference(contents(*from), contents(*to)));
  EXPECT_TRUE(to->checkIntegrity(&report).ok()) << report;
}

TEST(PortalMigrate, RefusesAPasswordOnTheCommandLine) {
  TempFolder folder;
  int status = 0;
  std::string output =
      runProgram("migrate --from 'sqlite:" + folder.file("a.db") +
                     "' --to 'postgresql://portal:s3cr3t@127.0.0.1:1/portal'",
                 &status);
  EXPECT_EQ(64, status) << output;
  EXPECT_EQ(std::string::npos, output.find("s3cr3t")) << output;
  EXPECT_NE(std::string::npos, output.find("password")) << output;
}

}  // namespace
}  // namespace ruvoreviv::portal::testing
