// The exports over the fake platform: a clock that tests move, hooks that
// are recorded, and the library's files in a temporary directory.
#include "api/exports.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "api/library_entry.h"
#include "api/library_state.h"
#include "fakes/fake_platform.h"
#include "native/input/input_messages.h"

namespace ruvoreviv {
namespace {

using Names = std::vector<std::string>;

// The exports work on one process-wide libraryState(), so each test begins and ends with a fresh
// one. Tests start loaded but not initialised: the directory is known, while the grid, the hooks
// and the last name wait for KVVOvoraInit.
class ExportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(directory_.path().empty());
    // The file name has to be set before onLibraryLoad, which derives the library's directory from
    // it. No such file is created, so files() lists just what the library wrote.
    fake_.setLibraryFileName(directory_.file("libruvoreviv.so"));
    fake_.setUserName("Zoe");
    freshState();
    onLibraryLoad();
  }
  void TearDown() override {
    // Runs while the directory and the fake platform still exist, since it may write the table and
    // removes the hooks.
    KVVOvoraFInit();
    freshState();
  }
  static void freshState() {
    // The grid is released first, because the assignment below replaces the table that refers to
    // it.
    release(libraryState().table);
    libraryState() = LibraryState{};
  }
  Names files() const { return directory_.entries(); }
  // Takes index before level, as the exports do, while entryAt takes them the other way round. The
  // result is dereferenced unchecked, so the place must lie inside the grid.
  const ScoreRecord& entry(uint32_t index, uint32_t level) {
    return *entryAt(libraryState().table, level, index);
  }
  // Places a game of that level and score.
  int32_t endGame(uint32_t level, int32_t score) {
    // A new game starts at 0, so the amount added is its final score. The result is the place
    // taken, or -1; with a grid, ending the game also writes the table file, which is why several
    // tests remove that file afterwards.
    KVVOvoraGameNew(level);
    KVVOvoraGameScoreAdd(score);
    return KVVOvoraGameEndOk();
  }

  // Declaration order matters: installed_ refers to fake_ and is destroyed before it, and the
  // directory goes last.
  TempDirectory directory_;
  FakePlatform fake_;
  ScopedPlatform installed_{fake_};
};

// A separator in first position is not cut, so "\RUvoreViv.dll" stays whole, as does a name
// without a separator. Both kinds of slash count: in "C:\Games/mixed\lib.dll" the last one is the
// backslash at offset 14, and the earlier slash is kept.
TEST(StripFileName, CutsAtTheLastSeparatorAfterTheFirstCharacter) {
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"C:\\Games\\Puzzle\\RUvoreViv.dll", "C:\\Games\\Puzzle"},
      {"/opt/game/libruvoreviv.so", "/opt/game"},
      {"C:\\Games/mixed\\lib.dll", "C:\\Games/mixed"},
      {"RUvoreViv.dll", "RUvoreViv.dll"},
      {"\\RUvoreViv.dll", "\\RUvoreViv.dll"},
      {"", ""},
  };
  for (const Case& c : cases) {
    // stripFileName shortens the string in place, so each case needs a writable copy.
    char path[kPathSize];
    strcpy(path, c.path);
    stripFileName(path);
    EXPECT_STREQ(path, c.expected) << c.path;
  }
}

TEST_F(ExportsTest, LoadTakesTheDirectoryOfTheLibrary) {
  EXPECT_EQ(std::string(libraryState().libraryDirectory), directory_.path());
}

TEST_F(ExportsTest, InitSetsTheDimensionsWithZeroMadeOne) {
  struct Case {
    uint32_t entries, levels, expectedEntries, expectedLevels;
  } cases[] = {{0, 0, 1, 1}, {10, 3, 10, 3}, {0, 4, 1, 4}, {7, 0, 7, 1}};
  for (const Case& c : cases) {
    // Each round calls KVVOvoraInit over the previous grid, without KVVOvoraFInit between them.
    // The new dimensions replace the old, while the hooks are kept: four rounds would otherwise
    // leave eight.
    KVVOvoraInit(c.entries, c.levels, nullptr);
    EXPECT_EQ(KVVOvoraVOvoraNumbGet(), c.expectedEntries);
    EXPECT_EQ(KVVOvoraComplNumbGet(), c.expectedLevels);
    EXPECT_STREQ(KVVOvoraNameGet(0, 0), "");
    EXPECT_STREQ(KVVOvoraLastNameGet(), "Zoe");
  }
  EXPECT_EQ(fake_.activeHooks(), 2u) << "one pair of hooks, however often";
}

TEST_F(ExportsTest, InitWithoutAUserNameLeavesTheLastNameEmpty) {
  fake_.failUserName();
  KVVOvoraInit(2, 1, "Nobody");
  EXPECT_STREQ(KVVOvoraLastNameGet(), "");
  // A placed game carries the last name, not the default one. With no user name that is empty, so
  // place 0 reads "" although the fresh entries are called "Nobody".
  EXPECT_EQ(endGame(0, 10), 0);
  EXPECT_STREQ(KVVOvoraNameGet(0, 0), "");
}

TEST_F(ExportsTest, BeforeInitTheTableAnswersAsAnEmptyOne) {
  EXPECT_EQ(KVVOvoraVOvoraNumbGet(), 0u);
  EXPECT_EQ(KVVOvoraComplNumbGet(), 0u);
  EXPECT_EQ(KVVOvoraValGet(0, 0), 0);
  EXPECT_STREQ(KVVOvoraNameGet(0, 0), "");
  EXPECT_FALSE(KVVOvoraNameSet(0, "Ann", 0));
  EXPECT_FALSE(KVVOvoraClear("Nobody"));
  // The user's name is fetched by KVVOvoraInit, not at load, so "Zoe" is not there yet.
  EXPECT_STREQ(KVVOvoraLastNameGet(), "");
  EXPECT_EQ(endGame(0, 10), -1);
  KVVOvoraFInit();
  EXPECT_EQ(files(), Names{});
}

TEST_F(ExportsTest, QueriesOutsideTheGridFindNothing) {
  KVVOvoraInit(10, 3, "Bob");
  EXPECT_EQ(endGame(2, 90), 0);
  EXPECT_EQ(KVVOvoraValGet(0, 2), 90);
  EXPECT_STREQ(KVVOvoraNameGet(9, 2), "Bob");
  // Index and level swapped: level 9 does not exist in a table of 3 levels.
  EXPECT_EQ(KVVOvoraValGet(2, 9), 0);
  // Index 10 is one past the end of its level. Flattened without a check, it would land on the
  // first entry of level 1 and answer "Bob".
  EXPECT_STREQ(KVVOvoraNameGet(10, 0), "");
  EXPECT_STREQ(KVVOvoraNameGet(0, UINT32_MAX), "");

  // The placed game wrote this file. With it gone, an empty directory afterwards proves that the
  // refused renames wrote nothing.
  ASSERT_EQ(remove(directory_.file("RUvoreViv.sav").c_str()), 0);
  EXPECT_FALSE(KVVOvoraNameSet(10, "Ann", 0));
  EXPECT_FALSE(KVVOvoraNameSet(0, "Ann", 3));
  EXPECT_STREQ(KVVOvoraLastNameGet(), "Zoe");
  EXPECT_EQ(files(), Names{});
}

TEST_F(ExportsTest, TableExportsWriteTheFileBesideTheLibrary) {
  KVVOvoraInit(5, 2, "Nobody");
  EXPECT_EQ(files(), Names{});
  // The rename reaches the file at once, without waiting for KVVOvoraFInit, and makes "Ann" the
  // last name. The next game therefore enters as "Ann" too, pushing the renamed entry from place 1
  // to place 2.
  EXPECT_TRUE(KVVOvoraNameSet(1, "Ann", 1));
  EXPECT_EQ(files(), Names{"RUvoreViv.sav"});
  EXPECT_STREQ(KVVOvoraLastNameGet(), "Ann");
  EXPECT_EQ(endGame(1, 40), 0);
  KVVOvoraFInit();

  KVVOvoraInit(5, 2, "Other");
  EXPECT_STREQ(KVVOvoraNameGet(0, 1), "Ann");
  EXPECT_EQ(KVVOvoraValGet(0, 1), 40);
  EXPECT_STREQ(KVVOvoraNameGet(2, 1), "Ann");  // renamed, moved down one
  // This name came from the file: the default "Other" applies just to entries the file does not
  // supply.
  EXPECT_STREQ(KVVOvoraNameGet(3, 1), "Nobody");
  EXPECT_STREQ(KVVOvoraLastNameGet(), "Ann");

  EXPECT_TRUE(KVVOvoraClear(nullptr));
  EXPECT_EQ(KVVOvoraValGet(0, 1), 0);
  KVVOvoraFInit();
  KVVOvoraInit(5, 2, nullptr);
  EXPECT_EQ(KVVOvoraValGet(0, 1), 0);
}

// KVVOvoraInit over a table file of the same dimensions, of others, and of
// none that is valid: what the file holds comes back, every other entry is
// fresh.
TEST_F(ExportsTest, InitReadsTheFileOverFreshEntriesOfAnyDimensions) {
  KVVOvoraInit(5, 2, "Nobody");
  KVVOvoraNameSet(0, "Ann", 1);
  EXPECT_EQ(endGame(1, 40), 0);  // Ann with 40 at (0, 1), Ann moved to (1, 1)
  KVVOvoraFInit();
  // The file holds 5 entries on each of 2 levels. 3 x 4 drops places 3 and 4 and gets fresh levels
  // 2 and 3; 8 x 1 loses level 1 and gets fresh places 5 to 7.
  struct Case {
    uint32_t entries, levels;
  } cases[] = {{5, 2}, {3, 4}, {8, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.entries << " x " << c.levels);
    KVVOvoraInit(c.entries, c.levels, "Fresh");
    EXPECT_STREQ(KVVOvoraLastNameGet(), "Ann");
    for (uint32_t level = 0; level < c.levels; ++level) {
      for (uint32_t index = 0; index < c.entries; ++index) {
        bool stored = level < 2 && index < 5;
        const char* expected = !stored                    ? "Fresh"
                               : level == 1 && index <= 1 ? "Ann"
                                                          : "Nobody";
        EXPECT_STREQ(KVVOvoraNameGet(index, level), expected)
            << level << "," << index;
        EXPECT_EQ(KVVOvoraValGet(index, level),
                  level == 1 && index == 0 ? 40 : 0);
      }
    }
    // Not written back: every case reads the file as it was written.
    release(libraryState().table);
    // With the grid released there is nothing to write, but the hooks are still removed.
    KVVOvoraFInit();
  }
  // A damaged file leaves every entry fresh, and the user's name.
  std::string path = directory_.file("RUvoreViv.sav");
  FILE* file = fopen(path.c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  // Mode "r+b" keeps the length and all other bytes, so a single changed byte is enough to have
  // the whole file refused, not just the entry it falls in.
  fseek(file, 100, SEEK_SET);
  fputc('#', file);
  fclose(file);
  KVVOvoraInit(5, 2, "Fresh");
  EXPECT_STREQ(KVVOvoraNameGet(0, 1), "Fresh");
  EXPECT_EQ(KVVOvoraValGet(0, 1), 0);
  // "Ann" was still the last name in memory, yet a start without a valid file goes back to the
  // user's name.
  EXPECT_STREQ(KVVOvoraLastNameGet(), "Zoe");
}

TEST_F(ExportsTest, FInitWritesOnceAndKeepsTheLastName) {
  KVVOvoraInit(3, 3, nullptr);
  KVVOvoraNameSet(0, "Ann", 0);
  KVVOvoraFInit();
  EXPECT_EQ(files(), Names{"RUvoreViv.sav"});
  EXPECT_EQ(KVVOvoraVOvoraNumbGet(), 0u);
  EXPECT_EQ(KVVOvoraComplNumbGet(), 0u);
  EXPECT_STREQ(KVVOvoraLastNameGet(), "Ann");
  EXPECT_EQ(fake_.activeHooks(), 0u);

  // The first call released the grid, so the second has nothing to write and the file must not
  // come back.
  ASSERT_EQ(remove(directory_.file("RUvoreViv.sav").c_str()), 0);
  KVVOvoraFInit();
  EXPECT_EQ(files(), Names{});
}

// Full 32-byte names have no terminator in their field; the exports hand
// them out terminated, and ASan would see a read past the field.
TEST_F(ExportsTest, NameSetStoresFullNamesAndNullAsEmpty) {
  KVVOvoraInit(2, 1, "Nobody");
  const std::string full(32, 'N');
  // 36 characters go in and 32 are kept, in the entry and in the last name alike. The game ended
  // below then copies the full-length last name into its own record.
  EXPECT_TRUE(KVVOvoraNameSet(0, (full + "more").c_str(), 0));
  EXPECT_EQ(std::string(KVVOvoraNameGet(0, 0)), full);
  EXPECT_EQ(std::string(KVVOvoraLastNameGet()), full);
  EXPECT_EQ(endGame(0, 5), 0);
  EXPECT_EQ(std::string(KVVOvoraNameGet(0, 0)), full);

  EXPECT_TRUE(KVVOvoraNameSet(1, nullptr, 0));
  EXPECT_STREQ(KVVOvoraNameGet(1, 0), "");
  EXPECT_STREQ(KVVOvoraLastNameGet(), "");
}

// The pointer NameGet hands out shows the entry's name as it changes.
TEST_F(ExportsTest, NameGetPointerFollowsTheTable) {
  KVVOvoraInit(2, 1, "Nobody");
  // The pointer is read again only while the same grid stands; KVVOvoraFInit or another
  // KVVOvoraInit would replace that grid.
  const char* name = KVVOvoraNameGet(0, 0);
  KVVOvoraNameSet(0, "Ann", 0);
  EXPECT_STREQ(name, "Ann");
  KVVOvoraClear("Cleared");
  EXPECT_STREQ(name, "Cleared");
}

// Refused dimensions leave no grid, so the previous table's file is not
// overwritten by anything and reads back later.
TEST_F(ExportsTest, RefusedDimensionsLeaveNoGrid) {
  KVVOvoraInit(2, 1, nullptr);
  EXPECT_EQ(endGame(0, 300), 0);

  // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits, so a limit tested on the wrapped product
  // would let it through. The earlier 2 x 1 grid is gone as well, not kept as a fallback.
  KVVOvoraInit(65536, 65536, "Nobody");
  EXPECT_EQ(KVVOvoraVOvoraNumbGet(), 0u);
  EXPECT_EQ(KVVOvoraComplNumbGet(), 0u);
  EXPECT_EQ(KVVOvoraValGet(0, 0), 0);
  EXPECT_STREQ(KVVOvoraNameGet(0, 0), "");
  EXPECT_FALSE(KVVOvoraClear(nullptr));
  EXPECT_FALSE(KVVOvoraNameSet(0, "Ann", 0));
  // Without a grid the ended game is neither placed nor written, so the 300 in the file survives
  // for the last check.
  EXPECT_EQ(endGame(0, 500), -1);
  KVVOvoraFInit();

  KVVOvoraInit(2, 1, nullptr);
  EXPECT_EQ(KVVOvoraValGet(0, 0), 300);
}

TEST_F(ExportsTest, HooksAreInstalledOnceAndCountIntoTheGame) {
  KVVOvoraInit(1, 1, nullptr);
  KVVOvoraInit(1, 1, nullptr);
  ASSERT_EQ(fake_.hooks().size(), 2u);
  EXPECT_NE(fake_.hooks()[0].keyboard, nullptr) << "keyboard first";
  EXPECT_NE(fake_.hooks()[1].mouse, nullptr);

  KVVOvoraGameNew(0);
  // One message can count twice: this one adds a click and also the path from the previous cursor
  // position.
  sendMouseMessage(fake_, 0x0202, 3, 4);
  sendKeyMessage(fake_, 0x40000001);
  const ScoreRecord& game = libraryState().game.record;
  EXPECT_EQ(game.mouseClickCount, 1u);
  EXPECT_EQ(game.mousePathLength, 4u);
  EXPECT_EQ(game.keyboardCount, 1u);

  KVVOvoraFInit();
  EXPECT_EQ(fake_.activeHooks(), 0u);
  // The handles must return to 0, since KVVOvoraInit takes 0 to mean that a hook is still to be
  // installed.
  EXPECT_EQ(libraryState().keyboardHook, 0u);
  EXPECT_EQ(libraryState().mouseHook, 0u);
}

TEST_F(ExportsTest, HooksThatFailAreTriedAgainByTheNextInit) {
  // A failed hook leaves its handle at 0 and does not stop the start, so the next KVVOvoraInit can
  // try again.
  fake_.failHooks();
  KVVOvoraInit(1, 1, nullptr);
  EXPECT_EQ(libraryState().keyboardHook, 0u);
  EXPECT_EQ(libraryState().mouseHook, 0u);
  fake_.failHooks(false);
  KVVOvoraInit(1, 1, nullptr);
  EXPECT_EQ(fake_.activeHooks(), 2u);
}

TEST_F(ExportsTest, InitTakesTheCursorAndTheClock) {
  fake_.setCursorPosition({100, 100});
  fake_.setTickCount(5000);
  KVVOvoraInit(1, 1, nullptr);
  EXPECT_EQ(libraryState().game.tickBase, 5000u);
  // The cursor goes 3 across and 4 up from the position taken at the start. The expected 4 is the
  // longer of the two, not the straight line of 5 or the sum of 7.
  sendMouseMessage(fake_, 0x0200, 103, 96);
  EXPECT_EQ(libraryState().game.record.mousePathLength, 4u);
}

TEST_F(ExportsTest, UnloadWritesTheTableAndRemovesHooksUnlessExiting) {
  // Both ways of unloading write the table and release it; at process exit the hooks are left in
  // place.
  struct Case {
    bool processExit;
    size_t hooksLeft;
  } cases[] = {{false, 0}, {true, 2}};
  for (const Case& c : cases) {
    KVVOvoraInit(2, 1, nullptr);
    endGame(0, 60);
    // Ending the game already wrote the file, so it is removed to show that the unload writes it
    // again.
    ASSERT_EQ(remove(directory_.file("RUvoreViv.sav").c_str()), 0);
    onLibraryUnload(c.processExit);
    EXPECT_EQ(files(), Names{"RUvoreViv.sav"});
    EXPECT_EQ(KVVOvoraVOvoraNumbGet(), 0u);
    EXPECT_EQ(fake_.activeHooks(), c.hooksLeft);

    KVVOvoraInit(2, 1, nullptr);
    EXPECT_EQ(KVVOvoraValGet(0, 0), 60);
    KVVOvoraFInit();
    KVVOvoraClear(nullptr);
    ASSERT_EQ(remove(directory_.file("RUvoreViv.sav").c_str()), 0);
    // The next case needs a clean start: no file to read back, no recorded hooks to count, and
    // handles of 0 so that KVVOvoraInit installs a new pair.
    fake_.clearRecords();
    libraryState().keyboardHook = libraryState().mouseHook = 0;
  }
}

TEST_F(ExportsTest, GameScoreNeverGoesNegative) {
  KVVOvoraGameNew(1);
  EXPECT_EQ(KVVOvoraGameScoreGet(), 0);
  KVVOvoraGameScoreAdd(5);
  // The score stops at 0 at this step and the deficit is not remembered: adding 7 then gives 7,
  // not 5 - 10 + 7 = 2. No KVVOvoraInit is needed, as the current game does not depend on the
  // grid.
  KVVOvoraGameScoreAdd(-10);
  EXPECT_EQ(KVVOvoraGameScoreGet(), 0);
  KVVOvoraGameScoreAdd(7);
  EXPECT_EQ(KVVOvoraGameScoreGet(), 7);
}

TEST_F(ExportsTest, SavedGameLoadsBackAndItsPlayTimeGoesOn) {
  fake_.setTickCount(1000);
  KVVOvoraGameNew(2);
  KVVOvoraGameScoreAdd(40);
  // The game starts at tick 1000 and is saved at 2500, which stores 1500 ms. It is loaded at 3200
  // and ended at 3500, so 300 ms are added to make 1800; the 700 ms between saving and loading do
  // not count.
  fake_.advance(1500);
  EXPECT_TRUE(KVVOvoraGameSave("Player One")) << failureText(fake_);
  EXPECT_EQ(files(), Names{"RUvoreViv_Player_One.sav"});

  fake_.advance(700);  // not part of the saved game
  KVVOvoraInit(3, 3, nullptr);
  KVVOvoraGameNew(0);
  // The space and the hyphen both become an underscore, so the two player names lead to the same
  // file. The level passed here is not used when the file is found: the game keeps its saved level
  // 2.
  EXPECT_TRUE(KVVOvoraGameLoad(5, "Player-One"));
  EXPECT_EQ(KVVOvoraGameScoreGet(), 40);
  EXPECT_EQ(libraryState().game.record.level, 2u);
  EXPECT_EQ(libraryState().game.record.playTimeMs, 1500u);

  fake_.advance(300);
  EXPECT_EQ(KVVOvoraGameEndOk(), 0);
  EXPECT_EQ(entry(0, 2).playTimeMs, 1800u);
  EXPECT_EQ(value(entry(0, 2)), 40);
}

TEST_F(ExportsTest, NullAndEmptyPlayersShareOneGameFile) {
  KVVOvoraGameNew(1);
  KVVOvoraGameScoreAdd(12);
  EXPECT_TRUE(KVVOvoraGameSave(nullptr));
  EXPECT_TRUE(KVVOvoraGameSave(""));
  EXPECT_EQ(files(), Names{"RUvoreViv_null.sav"});
  // Resets the score, so the 12 read below can come only from the file.
  KVVOvoraGameNew(0);
  EXPECT_TRUE(KVVOvoraGameLoad(0, ""));
  EXPECT_EQ(KVVOvoraGameScoreGet(), 12);
}

TEST_F(ExportsTest, LoadingAGameNeverSavedGivesAFreshOneOfTheLevel) {
  KVVOvoraGameNew(1);
  KVVOvoraGameScoreAdd(12);
  fake_.setTickCount(9000);
  // A failed load still replaces the current game: the 12 points are lost, and level and clock
  // start anew. A caller that wants to keep the running game has to save it first.
  EXPECT_FALSE(KVVOvoraGameLoad(4, "Never Saved"));
  EXPECT_EQ(KVVOvoraGameScoreGet(), 0);
  EXPECT_EQ(libraryState().game.record.level, 4u);
  EXPECT_EQ(libraryState().game.tickBase, 9000u);
}

// The game stays as it was after GameEndOk: ending again offers it again,
// with the time played since.
TEST_F(ExportsTest, GameEndOkPlacesACopyAndWritesEvenWhenNotPlaced) {
  KVVOvoraInit(1, 2, nullptr);
  fake_.setTickCount(0);
  KVVOvoraGameNew(1);
  KVVOvoraGameScoreAdd(20);
  fake_.advance(60000);
  EXPECT_EQ(KVVOvoraGameEndOk(), 0);
  EXPECT_EQ(entry(0, 1).playTimeMs, 60000u);
  EXPECT_STREQ(entry(0, 1).name, "Zoe");
  EXPECT_EQ(KVVOvoraGameScoreGet(), 20);

  fake_.advance(1000);
  // The same 20 points are offered again and take place 0, pushing the earlier copy out of the
  // level's single entry. The time grows to 60000 + 1000 = 61000 ms.
  EXPECT_EQ(KVVOvoraGameEndOk(), 0);
  EXPECT_EQ(entry(0, 1).playTimeMs, 61000u);

  ASSERT_EQ(remove(directory_.file("RUvoreViv.sav").c_str()), 0);
  KVVOvoraGameNew(1);
  KVVOvoraGameScoreAdd(5);
  // 5 points do not beat the 20 in the only entry, but the file is written all the same.
  EXPECT_EQ(KVVOvoraGameEndOk(), -1);
  EXPECT_EQ(files(), Names{"RUvoreViv.sav"});
}

// A library directory of 250 characters: the library's own short file name
// fits beside it, none of its data files does. Every file operation fails,
// and nothing is written anywhere.
TEST_F(ExportsTest, PathsThatDoNotFitFailCleanly) {
  // The leaf's length is chosen to make the whole directory path 250 characters. "/r.so" brings it
  // to 255, which fits; "/RUvoreViv.sav" would make 264, which does not.
  const std::string leaf(250 - directory_.path().size() - 1, 'd');
  const std::string deep = directory_.path() + "/" + leaf;
  ASSERT_TRUE(std::filesystem::create_directory(deep));
  fake_.setLibraryFileName(deep + "/r.so");
  onLibraryLoad();
  ASSERT_EQ(std::string(libraryState().libraryDirectory), deep);

  KVVOvoraInit(2, 1, nullptr);
  // The grid exists and has this entry, so false here reports the failed write, not a refused
  // place.
  EXPECT_FALSE(KVVOvoraNameSet(0, "Ann", 0));
  KVVOvoraGameNew(0);
  EXPECT_FALSE(KVVOvoraGameSave("Ann"));
  EXPECT_FALSE(KVVOvoraGameLoad(0, "Ann"));
  KVVOvoraFInit();
  EXPECT_EQ(files(), Names{leaf});
  EXPECT_TRUE(std::filesystem::is_empty(deep));

  // A module file name that does not fit leaves no directory at all.
  fake_.setLibraryFileName("/" + std::string(300, 'x'));
  // Loading again replaces the directory taken before, even by an empty one. The table and the
  // game then have no place to be written, and both calls below report that.
  onLibraryLoad();
  EXPECT_STREQ(libraryState().libraryDirectory, "");
  KVVOvoraInit(2, 1, nullptr);
  EXPECT_FALSE(KVVOvoraClear(nullptr));
  EXPECT_FALSE(KVVOvoraGameSave(nullptr));
}

}  // namespace
}  // namespace ruvoreviv
