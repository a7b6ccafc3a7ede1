/*
 * Drives a score table through its whole life: create lays out a grid of levels by entries, place
 * ranks finished games into the row of their level, and setName, clearAll and release change or
 * drop what is there. The tests share one piece of state besides the grid, lastName, which create
 * and setName write and place gives to the newcomer. Names are checked both as the raw 32-byte
 * field of an entry and through nameAt, whose terminated view has to keep up with that field as
 * entries move.
 */
#include "scores/score_table.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

namespace ruvoreviv {
namespace {

// The table starts zeroed, without a grid, so a test may call place or release before any create.
// TearDown also runs after a failed assertion, so a grid is freed on that path too.
class ScoreTableTest : public ::testing::Test {
 protected:
  void TearDown() override { release(table_); }

  // A table whose row 0 holds these values, each entry named "old".
  void makeRow(const std::vector<uint32_t>& values) {
    // The entry count comes before the level count. The second level stays at zero, so a test can
    // tell whether a change to row 0 spilled over.
    ASSERT_TRUE(create(table_, static_cast<uint32_t>(values.size()), 2, "old",
                       kTick, nullptr));
    for (uint32_t i = 0; i < values.size(); ++i) {
      // Storing directly bypasses the ranking, so the values must already be given from highest to
      // lowest.
      store(*entryAt(table_, 0, i), values[i]);
    }
  }
  std::vector<int32_t> row(uint32_t level) const {
    std::vector<int32_t> values;
    for (uint32_t i = 0; i < table_.entriesPerLevel; ++i) {
      values.push_back(value(*entryAt(table_, level, i)));
    }
    return values;
  }
  ScoreRecord game(uint32_t level, uint32_t score) const {
    ScoreRecord record;
    // This name should never turn up in a table, because place replaces it with lastName. reset
    // has to come before store, as it sets the value to zero.
    reset(record, level, "the game's own", 77);
    store(record, score);
    record.playTimeMs = 1234;
    record.keyboardCount = 5;
    return record;
  }

  static constexpr uint32_t kTick = 1000;
  const SystemTime placedTime_{2024, 5, 3, 17, 8, 9, 10, 11};
  ScoreTable table_{};
};

TEST_F(ScoreTableTest, CreateMakesFreshEntriesAndTakesTheUserName) {
  ASSERT_TRUE(create(table_, 0, 0, nullptr, kTick, "Zoe"));
  // Zero dimensions are raised to one, so even this table has an entry to read.
  EXPECT_EQ(table_.levelCount, 1u);
  EXPECT_EQ(table_.entriesPerLevel, 1u);
  EXPECT_TRUE(isEmpty(*entryAt(table_, 0, 0)));
  EXPECT_STREQ(nameAt(table_, 0, 0), "");
  EXPECT_STREQ(table_.lastName, "Zoe");

  ASSERT_TRUE(create(table_, 4, 3, "Nobody", kTick, nullptr));
  for (uint32_t level = 0; level < 3; ++level) {
    for (uint32_t index = 0; index < 4; ++index) {
      // The level field is 0 in rows 1 and 2 as well: a fresh entry does not record which row it
      // stands in.
      EXPECT_EQ(entryAt(table_, level, index)->level, 0u);
      EXPECT_STREQ(nameAt(table_, level, index), "Nobody");
    }
  }
  // With three levels of four entries the last valid pair is 2, 3. An index outside gives null
  // rather than an entry of a neighbouring row.
  EXPECT_EQ(entryAt(table_, 3, 0), nullptr);
  EXPECT_EQ(entryAt(table_, 0, 4), nullptr);
  EXPECT_EQ(nameAt(table_, UINT32_MAX, 0), nullptr);

  ASSERT_TRUE(create(table_, 1, 1, nullptr, kTick, nullptr));
  EXPECT_STREQ(table_.lastName, "");
}

// Grids whose file would not fit 32 bits are refused, and the table then
// holds no grid at all, whatever it held before.
TEST_F(ScoreTableTest, CreateRefusesDimensionsBeyondThirtyTwoBits) {
  // Products taken in 32 bits would hide some of these: 65536 x 65536 wraps to 0 and UINT32_MAX x
  // UINT32_MAX to 1. In the last case each factor is within kMaxEntries and only the product goes
  // past it.
  struct Case {
    uint32_t entries;
    uint32_t levels;
  } cases[] = {
      {65536, 65536},           {kMaxEntries + 1, 1},     {1, kMaxEntries + 1},
      {UINT32_MAX, UINT32_MAX}, {kMaxEntries / 2 + 1, 2},
  };
  for (const Case& c : cases) {
    // Each refusal starts from a working 2 x 2 grid, so that there is something the failed create
    // must drop.
    ASSERT_TRUE(create(table_, 2, 2, nullptr, kTick, nullptr));
    EXPECT_FALSE(create(table_, c.entries, c.levels, nullptr, kTick, nullptr));
    EXPECT_EQ(table_.grid, nullptr);
    EXPECT_EQ(table_.levelCount, 0u);
    EXPECT_EQ(table_.entriesPerLevel, 0u);
    EXPECT_EQ(entryAt(table_, 0, 0), nullptr);
  }
}

TEST_F(ScoreTableTest, ReleaseKeepsTheLastName) {
  ASSERT_TRUE(create(table_, 3, 3, nullptr, kTick, "Zoe"));
  release(table_);
  EXPECT_EQ(table_.levelCount, 0u);
  EXPECT_EQ(table_.entriesPerLevel, 0u);
  EXPECT_STREQ(table_.lastName, "Zoe");
  release(table_);  // a table without a grid releases nothing
}

TEST_F(ScoreTableTest, PlaceRanksWithTiesToTheNewcomer) {
  // A game takes the first index whose value is not above its score; the entries from there on
  // move down one and the last falls off. For 300 in the first row, 500 is higher and index 1 is
  // equal, so the position is 1 and the final 0 is lost. A score below the last entry gives -1 and
  // changes nothing.
  struct Case {
    std::vector<uint32_t> before;
    uint32_t score;
    int32_t position;
    std::vector<int32_t> after;
  } cases[] = {
      {{500, 300, 300, 100, 0}, 300, 1, {500, 300, 300, 300, 100}},
      {{500, 300, 300, 100, 0}, 50, 4, {500, 300, 300, 100, 50}},
      {{500, 300, 300, 100, 0}, 0, 4, {500, 300, 300, 100, 0}},
      {{500, 300, 300, 100, 40}, 20, -1, {500, 300, 300, 100, 40}},
      {{500, 300, 300, 100, 40}, 600, 0, {600, 500, 300, 300, 100}},
      {{0, 0, 0, 0, 0}, 0, 0, {0, 0, 0, 0, 0}},
      {{10}, 10, 0, {10}},
      {{10}, 11, 0, {11}},
      {{10}, 9, -1, {10}},
  };
  for (const Case& c : cases) {
    makeRow(c.before);
    // This must follow makeRow, whose create gets no user name and so leaves lastName empty.
    memcpy(table_.lastName, "new", 4);
    ScoreRecord offered = game(0, c.score);
    ScoreRecord untouched = offered;

    EXPECT_EQ(place(table_, offered, placedTime_), c.position);
    EXPECT_EQ(row(0), c.after);
    EXPECT_EQ(memcmp(&offered, &untouched, sizeof offered), 0);
    for (uint32_t i = 0; i < c.before.size(); ++i) {
      // The values cannot show which of several equal scores is the new one; the names can.
      const char* expected =
          static_cast<int32_t>(i) == c.position ? "new" : "old";
      EXPECT_STREQ(nameAt(table_, 0, i), expected) << "entry " << i;
      EXPECT_STREQ(entryAt(table_, 0, i)->name, expected);
    }
    EXPECT_EQ(row(1), std::vector<int32_t>(c.before.size(), 0));
    // A refused game has no entry to look at: -1 used as an index lies outside the row.
    if (c.position < 0) continue;

    const ScoreRecord& placed = *entryAt(table_, 0, c.position);
    // Placing stores the score once more, so the entry's key is one turn ahead of the offered one.
    // An offered key of 8 with a score of 5 would give 104.
    EXPECT_EQ(placed.key, rotl3(offered.key ^ c.score));
    EXPECT_EQ(placed.playTimeMs, 1234u);
    EXPECT_EQ(placed.keyboardCount, 5u);
    EXPECT_EQ(placed.placedTime.year, 2024);
    EXPECT_EQ(placed.placedTime.millisecond, 11);
  }
}

TEST_F(ScoreTableTest, PlaceWithoutARowPlacesNothing) {
  ScoreRecord offered = game(2, 100);
  EXPECT_EQ(place(table_, offered, placedTime_), -1);  // no grid
  ASSERT_TRUE(create(table_, 3, 2, nullptr, kTick, nullptr));
  // The game is of level 2, while two levels only have rows 0 and 1.
  EXPECT_EQ(place(table_, offered, placedTime_), -1);
  EXPECT_FALSE(hasScores(table_));
}

TEST_F(ScoreTableTest, EqualScoresStackWithTheLatestOnTop) {
  ASSERT_TRUE(create(table_, 3, 1, nullptr, kTick, nullptr));
  memcpy(table_.lastName, "first", 6);
  EXPECT_EQ(place(table_, game(0, 70), placedTime_), 0);
  // The name is taken at the moment of placing, so changing lastName now leaves the entry already
  // placed as "first".
  memcpy(table_.lastName, "second", 7);
  EXPECT_EQ(place(table_, game(0, 70), placedTime_), 0);
  EXPECT_STREQ(nameAt(table_, 0, 0), "second");
  EXPECT_STREQ(nameAt(table_, 0, 1), "first");
}

TEST_F(ScoreTableTest, HasScoresOnlyOnceAGameScoredAboveZero) {
  ASSERT_TRUE(create(table_, 3, 2, nullptr, kTick, nullptr));
  EXPECT_FALSE(hasScores(table_));
  // A game of zero points does get placed in a row of zeros, but its entry still counts as empty.
  place(table_, game(1, 0), placedTime_);
  place(table_, game(0, 0), placedTime_);
  EXPECT_FALSE(hasScores(table_));
  place(table_, game(1, 5), placedTime_);
  EXPECT_TRUE(hasScores(table_));
  release(table_);
  EXPECT_FALSE(hasScores(table_));
}

TEST_F(ScoreTableTest, SetNameRenamesOneEntryAndTheNextPlacedGame) {
  makeRow({500, 300, 200, 100, 0});
  setName(table_, 0, 2, "Ann");
  EXPECT_EQ(row(0), (std::vector<int32_t>{500, 300, 200, 100, 0}));
  EXPECT_STREQ(nameAt(table_, 0, 2), "Ann");
  EXPECT_STREQ(nameAt(table_, 0, 1), "old");
  EXPECT_STREQ(table_.lastName, "Ann");

  // 400 goes in between 500 and 300, which pushes the entry renamed at index 2 down to index 3.
  EXPECT_EQ(place(table_, game(0, 400), placedTime_), 1);
  EXPECT_STREQ(nameAt(table_, 0, 1), "Ann");
  EXPECT_STREQ(nameAt(table_, 0, 3), "Ann");  // moved down with its entry
}

// A name of 32 characters or more fills the field with no terminator; the
// name views still hand it out as terminated text, through every change.
TEST_F(ScoreTableTest, FullNamesReadBackTerminated) {
  const std::string full(32, 'F');
  const std::string longer = full + "beyond";
  ASSERT_TRUE(create(table_, 2, 1, longer.c_str(), kTick, nullptr));
  EXPECT_EQ(std::string(nameAt(table_, 0, 1)), full);

  setName(table_, 0, 0, longer.c_str());
  EXPECT_EQ(std::string(nameAt(table_, 0, 0)), full);
  // The copy in lastName also stops after 32 characters, so place can hand on a full name without
  // running past it.
  EXPECT_EQ(std::string(table_.lastName), full);

  EXPECT_EQ(place(table_, game(0, 9), placedTime_), 0);
  EXPECT_EQ(std::string(nameAt(table_, 0, 0)), full);
  EXPECT_EQ(std::string(nameAt(table_, 0, 1)), full);

  // A name written into the grid directly, as the file's reader does,
  // reads back through its view.
  memcpy(entryAt(table_, 0, 1)->name, "short", 6);
  // Only six bytes were overwritten, so 26 of the old F characters still follow the terminator,
  // and the view has to stop before them.
  EXPECT_STREQ(nameAt(table_, 0, 1), "short");

  clearAll(table_, nullptr, 5);
  EXPECT_STREQ(nameAt(table_, 0, 0), "");
}

// Names written into the grid directly (the file's reader) leave the views
// behind; a pointer handed out afterwards still reads what its entry holds
// after a placement moves entries under it, full names terminated.
TEST_F(ScoreTableTest, HandedOutNamesFollowTheirEntries) {
  const std::string full(32, 'F');
  makeRow({300, 200, 100});
  memcpy(entryAt(table_, 0, 0)->name, "zero", 5);
  memcpy(entryAt(table_, 0, 1)->name, full.data(), kNameSize);
  memcpy(entryAt(table_, 0, 2)->name, "two", 4);
  // The pointer belongs to position 2, not to the entry standing there now. Asking for it brings
  // that one view up to date; those of positions 0 and 1 have not been asked for since the direct
  // writes.
  const char* third = nameAt(table_, 0, 2);
  EXPECT_STREQ(third, "two");

  memcpy(table_.lastName, "new", 4);
  // 400 takes index 0, "zero" moves to 1, the full name to 2, and "two" drops out with its 100.
  EXPECT_EQ(place(table_, game(0, 400), placedTime_), 0);
  EXPECT_EQ(std::string(third), full);  // moved down from index 1
  EXPECT_STREQ(nameAt(table_, 0, 1), "zero");
  EXPECT_STREQ(nameAt(table_, 0, 0), "new");

  setName(table_, 0, 2, "renamed");
  // The rename is visible through the old pointer, without another call of nameAt.
  EXPECT_STREQ(third, "renamed");
}

TEST_F(ScoreTableTest, ClearAllResetsEveryEntryAndKeepsTheLastName) {
  ASSERT_TRUE(create(table_, 2, 3, nullptr, kTick, nullptr));
  setName(table_, 1, 1, "Ann");
  place(table_, game(2, 50), placedTime_);
  clearAll(table_, "Nobody", 1);
  for (uint32_t level = 0; level < 3; ++level) {
    for (uint32_t index = 0; index < 2; ++index) {
      const ScoreRecord& entry = *entryAt(table_, level, index);
      EXPECT_TRUE(isEmpty(entry));
      EXPECT_EQ(entry.level, 0u);
      EXPECT_STREQ(nameAt(table_, level, index), "Nobody");
    }
  }
  EXPECT_STREQ(table_.lastName, "Ann");
  // The first entry is seeded with the tick passed to clearAll, so its key is 1 turned left by 3
  // bits, or 8.
  EXPECT_EQ(entryAt(table_, 0, 0)->key, rotl3(1));
}

}  // namespace
}  // namespace ruvoreviv
