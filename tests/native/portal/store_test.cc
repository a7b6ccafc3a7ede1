// Every store implementation against the same expectations: each entry
// kept once whatever field differs, the leaderboards' ranking and filters,
// moderation, redirect counts, and concurrent inserts that share commits.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <thread>

#include "portal/store/schema.h"
#include "portal_test_support.h"
#include "store_makers.h"

namespace ruvoreviv::portal::testing {
namespace {

// Posts entries through the Store interface and reads them back as outcomes, leaderboard lines or
// stored rows, so the same checks hold for every kind of store. The fixture hands each test an
// empty, migrated store, which is why exact counts and orders can be expected. Entries built here
// share all fields but the arguments, so two calls with the same name, points, machine and level
// describe the same entry even when their receipt times differ. The suite is bound to the list of
// store makers at the end.
NewEntry entry(const std::string& name, int64_t points, int64_t receivedAtMs,
               const std::string& machine = kMachine, uint32_t level = 0) {
  NewEntry e;
  e.game = "puzzle_demo";
  e.machineId = machine;
  e.level = level;
  e.name = name;
  e.points = points;
  e.playTimeMs = 60000;
  e.mouseClickCount = 40;
  e.keyboardCount = 10;
  e.mousePathLength = 5000;
  e.mark = "partner-42";
  e.gameVersion = "1.0.3";
  e.receivedAtMs = receivedAtMs;
  return e;
}

// Has to differ from kMachine: the ranking test needs two Annas who are separate players, and the
// moderation test needs Ben to stay visible while kMachine is hidden.
const std::string kOtherMachine = "FFEEDDCCBBAA99887766554433221100";

class StoreTest : public EveryStoreTest {
 protected:
  // Gives one outcome per entry, in the order posted. A failure is recorded with EXPECT because
  // gtest's ASSERT macros cannot be used in a function that returns a value.
  std::vector<InsertOutcome> insert(const std::vector<NewEntry>& entries) {
    std::vector<InsertOutcome> outcomes;
    StoreStatus status = store_->insertEntries(entries, &outcomes);
    EXPECT_TRUE(status.ok()) << status.message;
    return outcomes;
  }

  // "rank name:points" of each row, in rank order.
  std::vector<std::string> board(uint32_t level = 0, uint32_t limit = 10,
                                 uint32_t offset = 0) {
    LeaderboardQuery query;
    query.game = "puzzle_demo";
    query.level = level;
    query.limit = limit;
    query.offset = offset;
    return lines(query);
  }

  // Puts rank, name and points into text so that one comparison covers them and the order. The
  // rank is the store's own, not the row's index: with offset 1 the first line starts with 2.
  std::vector<std::string> lines(const LeaderboardQuery& query) {
    std::vector<RankedEntry> rows;
    StoreStatus status = store_->leaderboard(query, &rows);
    EXPECT_TRUE(status.ok()) << status.message;
    std::vector<std::string> lines;
    for (const RankedEntry& row : rows) {
      lines.push_back(std::to_string(row.rank) + " " + row.name + ":" +
                      std::to_string(row.points));
    }
    return lines;
  }
};

using Outcomes = std::vector<InsertOutcome>;
// New and Held both mean the entry was stored, Held keeping it off the boards until released;
// Duplicate means nothing was added.
constexpr InsertOutcome kNew = InsertOutcome::New;
constexpr InsertOutcome kHeld = InsertOutcome::Held;
constexpr InsertOutcome kDuplicate = InsertOutcome::Duplicate;

TEST_P(StoreTest, MigratesToTheCurrentVersionAndAgainChangesNothing) {
  int version = 0;
  // The maker has already migrated this store, so the version is checked before the test calls
  // migrate() itself.
  ASSERT_TRUE(store_->schemaVersion(&version).ok());
  EXPECT_EQ(kSchemaVersion, version);
  insert({entry("Anna", 10, 1)});
  // Runs over a store that holds a row: a migration that made its tables anew would lose Anna.
  ASSERT_TRUE(store_->migrate().ok());
  EXPECT_EQ(std::vector<std::string>{"1 Anna:10"}, board());
  std::string report;
  EXPECT_TRUE(store_->checkIntegrity(&report).ok()) << report;
}

// A grown table posted again stores only what is new; an entry repeated in
// one post is stored once; a held entry counts as held.
TEST_P(StoreTest, KeepsEachEntryOnce) {
  NewEntry held = entry("Cheat", 999999, 1);
  held.heldRule = "maxPoints: too many";
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  // The fourth entry repeats the first within the same call, so repeats must be found inside a
  // batch too.
  EXPECT_EQ((Outcomes{kNew, kNew, kHeld, kDuplicate}),
            insert({entry("Anna", 10, 1), entry("Ben", 20, 1), held,
                    entry("Anna", 10, 1)}));
  // The held entry now comes back as Duplicate, not Held: being stored already takes precedence
  // over its rule.
  EXPECT_EQ((Outcomes{kDuplicate, kDuplicate, kDuplicate, kNew}),
            insert({entry("Anna", 10, 2), entry("Ben", 20, 2), held,
                    entry("Clara", 30, 2)}));
  std::vector<StoredEntry> all;
  ASSERT_TRUE(store_->entriesAfter(0, 100, &all).ok());
  // Anna, Ben, Cheat and Clara: entriesAfter lists held entries as well.
  EXPECT_EQ(4u, all.size());
}

// Each field of an entry's identity makes another entry; the others
// (mark, version, time received) do not.
TEST_P(StoreTest, AnEntrysIdentityIsItsGameMachineLevelNameAndFigures) {
  const NewEntry base = entry("Anna", 10, 1);
  insert({base});
  struct Change {
    const char* field;
    std::function<void(NewEntry&)> apply;
    InsertOutcome expected;
  };
  // The name case changes only a capital letter, so a store whose collation ignores case would
  // fail it.
  const Change changes[] = {
      {"game", [](NewEntry& e) { e.game = "other_game"; }, kNew},
      {"machine", [](NewEntry& e) { e.machineId = kOtherMachine; }, kNew},
      {"level", [](NewEntry& e) { e.level = 1; }, kNew},
      {"name", [](NewEntry& e) { e.name = "anna"; }, kNew},
      {"points", [](NewEntry& e) { e.points = 11; }, kNew},
      {"play time", [](NewEntry& e) { e.playTimeMs += 1; }, kNew},
      {"clicks", [](NewEntry& e) { e.mouseClickCount += 1; }, kNew},
      {"keys", [](NewEntry& e) { e.keyboardCount += 1; }, kNew},
      {"mouse path", [](NewEntry& e) { e.mousePathLength += 1; }, kNew},
      {"mark", [](NewEntry& e) { e.mark = "other"; }, kDuplicate},
      {"version", [](NewEntry& e) { e.gameVersion = "2.0"; }, kDuplicate},
      {"received", [](NewEntry& e) { e.receivedAtMs = 99; }, kDuplicate},
  };
  for (const Change& change : changes) {
    // Starts from base each time, so exactly one field differs. Rows stored by earlier cases
    // differ from this one in their own field and cannot turn it into a duplicate.
    NewEntry changed = base;
    change.apply(changed);
    EXPECT_EQ(Outcomes{change.expected}, insert({changed})) << change.field;
  }
}

// The best entry of each player (machine and name) by points, ties to the
// earlier receipt; other levels and games apart; ranks go on past offset.
TEST_P(StoreTest, RanksEachPlayersBestEntry) {
  // Anna's 80 was received at 20, between Ben's at 15 and Clara's at 25, so she ranks second.
  // Taking the time of her earlier 50, received at 10, would wrongly put her first.
  insert({entry("Anna", 50, 10), entry("Anna", 80, 20), entry("Ben", 80, 15),
          entry("Anna", 70, 5, kOtherMachine), entry("Clara", 80, 25),
          entry("Dora", 99, 1, kMachine, 1)});
  // With 1000 points Eve would lead the board if the game were not filtered.
  NewEntry otherGame = entry("Eve", 1000, 1);
  otherGame.game = "other_game";
  insert({otherGame});
  EXPECT_EQ((std::vector<std::string>{"1 Ben:80", "2 Anna:80", "3 Clara:80",
                                      "4 Anna:70"}),
            board());
  EXPECT_EQ((std::vector<std::string>{"2 Anna:80", "3 Clara:80"}),
            board(0, 2, 1));
  EXPECT_EQ(std::vector<std::string>{"1 Dora:99"}, board(1));
  std::vector<uint32_t> levels;
  ASSERT_TRUE(store_->levels("puzzle_demo", &levels).ok());
  EXPECT_EQ((std::vector<uint32_t>{0, 1}), levels);
}

TEST_P(StoreTest, HeldAndHiddenEntriesLeaveTheBoardsUntilModerated) {
  NewEntry held = entry("Cheat", 500, 1);
  held.heldRule = "maxPointsPerSecond: fast";
  insert({entry("Anna", 10, 1), held, entry("Ben", 20, 1, kOtherMachine)});
  EXPECT_EQ((std::vector<std::string>{"1 Ben:20", "2 Anna:10"}), board());

  std::vector<StoredEntry> listed;
  ASSERT_TRUE(store_->heldEntries(&listed).ok());
  ASSERT_EQ(1u, listed.size());
  EXPECT_EQ("Cheat", listed[0].entry.name);
  EXPECT_EQ("maxPointsPerSecond: fast", listed[0].entry.heldRule);
  int64_t heldId = listed[0].id;
  ASSERT_TRUE(store_->release(heldId).ok());
  // Only a held entry can be released; the entry still exists, but the second call finds it no
  // longer held.
  EXPECT_EQ(StoreCode::NotFound, store_->release(heldId).code);
  ASSERT_TRUE(store_->heldEntries(&listed).ok());
  EXPECT_TRUE(listed.empty());
  EXPECT_EQ((std::vector<std::string>{"1 Cheat:500", "2 Ben:20", "3 Anna:10"}),
            board());

  ASSERT_TRUE(store_->setHidden(heldId, true).ok());
  EXPECT_EQ((std::vector<std::string>{"1 Ben:20", "2 Anna:10"}), board());
  ASSERT_TRUE(store_->setHidden(heldId, false).ok());
  EXPECT_EQ(3u, board().size());
  EXPECT_EQ(StoreCode::NotFound, store_->setHidden(heldId + 100, true).code);

  // A hidden machine's entries go, those it posts later too, and come back.
  int64_t affected = 0;
  ASSERT_TRUE(store_->setPlayerHidden(kMachine, true, &affected).ok());
  // Anna's 10 and the released Cheat; Ben posted from the other machine.
  EXPECT_EQ(2, affected);
  insert({entry("Anna", 900, 2)});
  EXPECT_EQ(std::vector<std::string>{"1 Ben:20"}, board());
  std::vector<StoredEntry> all;
  ASSERT_TRUE(store_->entriesAfter(0, 100, &all).ok());
  ASSERT_EQ(4u, all.size());
  for (const StoredEntry& stored : all) {
    // Hidden through the machine alone; Ben's is on another machine.
    EXPECT_EQ(stored.entry.machineId == kMachine, stored.hidden)
        << stored.entry.name;
    // The machine's hiding shows in hidden but leaves each entry's own flag alone, so lifting it
    // brings back just what it hid.
    EXPECT_FALSE(stored.entryHidden) << stored.entry.name;
  }
  ASSERT_TRUE(store_->setPlayerHidden(kMachine, false, &affected).ok());
  // Three now, since Anna's 900 was posted while the machine was hidden.
  EXPECT_EQ(3, affected);
  EXPECT_EQ("1 Anna:900", board()[0]);
}

TEST_P(StoreTest, CountsRedirectsPerGameMarkAndEvent) {
  for (const char* event : {"look_game", "look_game", "look_game_empty"}) {
    ASSERT_TRUE(store_->countRedirect("puzzle_demo", "partner-42", event).ok());
  }
  // An empty mark is a key of its own, counted apart from partner-42.
  ASSERT_TRUE(store_->countRedirect("puzzle_demo", "", "look_game").ok());
  std::vector<RedirectCount> counts;
  ASSERT_TRUE(store_->redirectCounts(&counts).ok());
  ASSERT_EQ(3u, counts.size());
  // The rows are expected sorted by mark and then event, the empty mark first.
  EXPECT_EQ("", counts[0].mark);
  EXPECT_EQ(1, counts[0].count);
  EXPECT_EQ("look_game", counts[1].event);
  EXPECT_EQ(2, counts[1].count);
  EXPECT_EQ("look_game_empty", counts[2].event);
  EXPECT_EQ(1, counts[2].count);
}

// What a copy from another store brings keeps its state, and copying it
// again changes nothing: entries once, counts raised to the copy's.
TEST_P(StoreTest, CopiesKeepTheirStateAndAreTakenOnce) {
  insert({entry("Anna", 10, 1)});
  ASSERT_TRUE(store_->countRedirect("puzzle_demo", "m", "look").ok());
  ASSERT_TRUE(store_->countRedirect("puzzle_demo", "m", "look").ok());
  std::vector<StoredEntry> copies(3);
  copies[0].entry = entry("Anna", 10, 1);
  copies[1].entry = entry("Ben", 20, 777);
  copies[1].entry.heldRule = "minPlayTimeMs: too short";
  copies[2].entry = entry("Clara", 30, 888, kOtherMachine);
  copies[2].entryHidden = true;
  // Anna is already stored, so the first pass adds Ben and Clara and the second adds none.
  // Starting added at -1 exposes a call that never sets it.
  for (int64_t expected : {2, 0}) {
    int64_t added = -1;
    ASSERT_TRUE(store_->copyEntries(copies, &added).ok());
    EXPECT_EQ(expected, added);
  }
  std::vector<StoredEntry> all;
  ASSERT_TRUE(store_->entriesAfter(0, 100, &all).ok());
  ASSERT_EQ(3u, all.size());
  EXPECT_EQ("minPlayTimeMs: too short", all[1].entry.heldRule);
  EXPECT_EQ(777, all[1].entry.receivedAtMs);
  EXPECT_TRUE(all[2].entryHidden);
  EXPECT_TRUE(all[2].hidden);
  // Ben is still held and Clara still hidden, so neither reaches the board.
  EXPECT_EQ(std::vector<std::string>{"1 Anna:10"}, board());

  // Counts take the larger value and are not summed: look stays at max(2, 1) = 2, and other is 4
  // after both rounds, not 8.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(store_
                    ->copyRedirectCounts({{"puzzle_demo", "m", "look", 1},
                                          {"puzzle_demo", "m", "other", 4}})
                    .ok());
  }
  std::vector<RedirectCount> counts;
  ASSERT_TRUE(store_->redirectCounts(&counts).ok());
  ASSERT_EQ(2u, counts.size());
  EXPECT_EQ(2, counts[0].count);  // more than the copy's 1 already
  EXPECT_EQ(4, counts[1].count);

  int64_t affected = 0;
  ASSERT_TRUE(store_->setPlayerHidden(kOtherMachine, true, &affected).ok());
  std::vector<std::string> machines;
  ASSERT_TRUE(store_->hiddenMachines(&machines).ok());
  EXPECT_EQ(std::vector<std::string>{kOtherMachine}, machines);
}

// Threads posting overlapping tables at once: every entry stored once,
// and each call told truly which of its entries were new.
TEST_P(StoreTest, ConcurrentInsertsStoreEachEntryOnce) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 25;
  std::atomic<int> reportedNew{0};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is copied because the loop changes it while threads run; the rest is captured by reference
    // and outlives them, as they are joined below.
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        // Round r's table: entries r and r + 1 of a shared sequence, and
        // one of this thread's own.
        std::vector<NewEntry> table = {
            entry("shared", round, 1), entry("shared", round + 1, 1),
            entry("thread" + std::to_string(t), round, 1)};
        std::vector<InsertOutcome> outcomes;
        if (!store_->insertEntries(table, &outcomes).ok() ||
            outcomes.size() != table.size()) {
          ++failures;
          continue;
        }
        for (InsertOutcome outcome : outcomes) {
          reportedNew += outcome == InsertOutcome::New;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(0, failures.load());
  std::vector<StoredEntry> all;
  // The limit exceeds the 8 x 25 x 3 = 600 entries posted, so any stored twice would show up in
  // the count.
  ASSERT_TRUE(store_->entriesAfter(0, 10000, &all).ok());
  // The shared sequence covers points 0 to 25, which is 26 entries, and the threads' own add 8 x
  // 25 = 200: 226 in all.
  size_t expected = (kRounds + 1) + kThreads * kRounds;
  EXPECT_EQ(expected, all.size());
  // A higher sum would mean two calls both claimed the same entry as new; a lower one, that a
  // stored entry was claimed by none.
  EXPECT_EQ(static_cast<int>(expected), reportedNew.load());
  std::set<std::pair<std::string, int64_t>> distinct;
  for (const StoredEntry& stored : all) {
    // Name and points suffice to tell entries apart here, since the other fields are the same
    // throughout.
    distinct.insert({stored.entry.name, stored.entry.points});
  }
  EXPECT_EQ(all.size(), distinct.size());
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::ValuesIn(storeMakers()),
                         [](const ::testing::TestParamInfo<StoreMaker>& info) {
                           // Becomes the suffix of each test's name, which gtest requires to be
                           // unique within the suite.
                           return info.param.name;
                         });

}  // namespace
}  // namespace ruvoreviv::portal::testing
