// The real DLL, loaded as a game loads it: the export table, and the files
// it keeps beside itself across loads and unloads.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <windows.h>

#include <string>

#include "support/current_directory.h"
#include "support/files.h"
#include "support/loaded_library.h"
#include "wine/library_under_test.h"

namespace {

using ruvoreviv::LoadedLibrary;
using ruvoreviv::readFile;
using ruvoreviv::ScopedCurrentDirectory;
using wine_test::ScratchDirectory;

// A copy of the DLL in a directory of its own, used from another current
// directory, so that a file written relative to the current directory
// would show up in the wrong place.
class LibraryCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(home_.path().empty());
    ASSERT_FALSE(elsewhere_.path().empty());
    libraryPath_ = wine_test::copyLibraryInto(home_.path());
    ASSERT_FALSE(libraryPath_.empty());
  }

  ScratchDirectory home_{"home"};
  ScratchDirectory elsewhere_{"elsewhere"};
  ScopedCurrentDirectory current_{elsewhere_.path()};
  std::string libraryPath_;
};

// The 17 exports at the ordinals games import them by, and the data
// folder's after them.
TEST(ExportTable, EighteenExportsByNameAndByTheirOrdinals) {
  static const char* const kByOrdinal[] = {
      "KVVOvoraClear",         "KVVOvoraComplNumbGet", "KVVOvoraFInit",
      "KVVOvoraGameEndOk",     "KVVOvoraGameLoad",     "KVVOvoraGameNew",
      "KVVOvoraGameSave",      "KVVOvoraGameScoreAdd", "KVVOvoraGameScoreGet",
      "KVVOvoraVOvoraNumbGet", "KVVOvoraInit",         "KVVOvoraLastNameGet",
      "KVVOvoraLook",          "KVVOvoraNameGet",      "KVVOvoraNameSet",
      "KVVOvoraSend",          "KVVOvoraValGet",       "KVVOvoraDataFolderSet"};
  HMODULE module = LoadLibraryA(wine_test::builtLibrary().c_str());
  ASSERT_NE(module, nullptr);

  for (uint32_t ordinal = 1; ordinal <= 18; ++ordinal) {
    const char* name = kByOrdinal[ordinal - 1];
    FARPROC byName = GetProcAddress(module, name);
    FARPROC byOrdinal = GetProcAddress(module, MAKEINTRESOURCEA(ordinal));
    EXPECT_NE(byName, nullptr) << name;
    EXPECT_EQ(byName, byOrdinal) << name << " @" << ordinal;
  }
  EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(19)), nullptr);

  // Nothing else is exported: the directory counts exactly these.
  auto* base = reinterpret_cast<const uint8_t*>(module);
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& entry =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(
      base + entry.VirtualAddress);
  EXPECT_EQ(exports->Base, 1u);
  EXPECT_EQ(exports->NumberOfFunctions, 18u);
  EXPECT_EQ(exports->NumberOfNames, 18u);
  FreeLibrary(module);
}

TEST_F(LibraryCopyTest, TableFileIsWrittenAndReadBesideTheLibrary) {
  {
    LoadedLibrary library(libraryPath_);
    ASSERT_TRUE(library.loaded());
    library.init(10, 3, "Nobody");
    EXPECT_TRUE(library.nameSet(4, "Ann", 2));
    EXPECT_TRUE(home_.contains("RUvoreViv.sav"));
    EXPECT_FALSE(elsewhere_.contains("RUvoreViv.sav"));
    library.finit();
  }
  // Another current directory still finds the file beside the library.
  ScratchDirectory third("third");
  ScopedCurrentDirectory current(third.path());
  LoadedLibrary library(libraryPath_);
  ASSERT_TRUE(library.loaded());
  library.init(10, 3, "Nobody");
  EXPECT_STREQ(library.nameGet(4, 2), "Ann");
  EXPECT_STREQ(library.nameGet(3, 2), "Nobody");
  EXPECT_STREQ(library.lastNameGet(), "Ann");
  EXPECT_TRUE(library.clear(nullptr));
  library.finit();
  EXPECT_FALSE(third.contains("RUvoreViv.sav"));
  EXPECT_FALSE(elsewhere_.contains("RUvoreViv.sav"));
}

TEST_F(LibraryCopyTest, TableSurvivesFreeLibraryAndANewLoad) {
  {
    LoadedLibrary library(libraryPath_);
    ASSERT_TRUE(library.loaded());
    library.init(5, 3, nullptr);
    library.gameNew(2);
    library.scoreAdd(700);
    EXPECT_EQ(library.gameEndOk(), 0);
    library.gameNew(2);
    library.scoreAdd(300);
    EXPECT_EQ(library.gameEndOk(), 1);
    library.finit();
  }
  LoadedLibrary library(libraryPath_);
  ASSERT_TRUE(library.loaded());
  library.init(5, 3, nullptr);
  EXPECT_EQ(library.valGet(0, 2), 700);
  EXPECT_EQ(library.valGet(1, 2), 300);
  EXPECT_EQ(library.valGet(2, 2), 0);
  library.finit();
}

TEST_F(LibraryCopyTest, FreeLibraryWithoutFInitStillWritesTheTable) {
  {
    LoadedLibrary library(libraryPath_);
    ASSERT_TRUE(library.loaded());
    library.init(5, 1, nullptr);
    library.gameNew(0);
    library.scoreAdd(250);
    EXPECT_EQ(library.gameEndOk(), 0);
    // Only the unload handling can bring the file back now.
    ASSERT_TRUE(DeleteFileA(home_.file("RUvoreViv.sav").c_str()));
    library.unload();
  }
  ASSERT_TRUE(home_.contains("RUvoreViv.sav"));
  LoadedLibrary library(libraryPath_);
  ASSERT_TRUE(library.loaded());
  library.init(5, 1, nullptr);
  EXPECT_EQ(library.valGet(0, 0), 250);
  library.finit();
}

TEST_F(LibraryCopyTest, GameSavedUnderAPlayerNameLoadsBack) {
  {
    LoadedLibrary library(libraryPath_);
    ASSERT_TRUE(library.loaded());
    library.gameNew(3);
    library.scoreAdd(42);
    EXPECT_TRUE(library.gameSave("Player One"));
    EXPECT_TRUE(home_.contains("RUvoreViv_Player_One.sav"));
    EXPECT_TRUE(library.gameSave(nullptr));
    EXPECT_TRUE(home_.contains("RUvoreViv_null.sav"));
  }
  LoadedLibrary library(libraryPath_);
  ASSERT_TRUE(library.loaded());
  // The same sanitised name, so the same file.
  EXPECT_TRUE(library.gameLoad(0, "Player-One"));
  EXPECT_EQ(library.scoreGet(), 42);
  library.init(5, 4, nullptr);
  EXPECT_EQ(library.gameEndOk(), 0);
  EXPECT_EQ(library.valGet(0, 3), 42);  // the saved level, not the one passed

  EXPECT_FALSE(library.gameLoad(1, "Never Saved"));
  EXPECT_EQ(library.scoreGet(), 0);
  library.finit();
}

TEST_F(LibraryCopyTest, FullLengthNamesComeBackTerminated) {
  LoadedLibrary library(libraryPath_);
  ASSERT_TRUE(library.loaded());
  library.init(2, 1, nullptr);
  const std::string longName(40, 'N');
  ASSERT_TRUE(library.nameSet(0, longName.c_str(), 0));
  EXPECT_EQ(std::string(library.nameGet(0, 0)), longName.substr(0, 32));
  EXPECT_EQ(std::string(library.lastNameGet()), longName.substr(0, 32));
  EXPECT_STREQ(library.nameGet(2, 0), "");
  library.finit();
  EXPECT_EQ(std::string(library.lastNameGet()), longName.substr(0, 32));
}

// Windows names are text of the ANSI code page: a name longer than 32
// bytes is cut after its 32nd byte even where, read as UTF-8, that splits a
// character.
TEST_F(LibraryCopyTest, LongNamesAreCutAtTheByte) {
  LoadedLibrary library(libraryPath_);
  ASSERT_TRUE(library.loaded());
  const std::string byDefault = std::string(31, 'd') + "\xC3\xA9";
  library.init(2, 1, byDefault.c_str());
  EXPECT_EQ(std::string(library.nameGet(0, 0)), byDefault.substr(0, 32));
  const std::string renamed = std::string(30, 'r') + "\xE2\x82\xAC";
  ASSERT_TRUE(library.nameSet(1, renamed.c_str(), 0));
  EXPECT_EQ(std::string(library.nameGet(1, 0)), renamed.substr(0, 32));
  EXPECT_EQ(std::string(library.lastNameGet()), renamed.substr(0, 32));
  library.finit();
}

// A file the user made read-only is not replaced, by the table exports nor
// by a game save, and no temporary file stays behind: the saves go into
// the user's local application data, where the next session finds them.
TEST_F(LibraryCopyTest, ReadOnlyFilesAreLeftAsTheyWere) {
  const std::string table = home_.file("RUvoreViv.sav");
  const std::string game = home_.file("RUvoreViv_Ann.sav");
  LoadedLibrary library(libraryPath_);
  ASSERT_TRUE(library.loaded());
  library.init(2, 1, nullptr);
  ASSERT_TRUE(library.nameSet(0, "Ann", 0));
  ASSERT_TRUE(library.gameSave("Ann"));
  const std::string tableBefore = readFile(table);
  const std::string gameBefore = readFile(game);
  ASSERT_TRUE(SetFileAttributesA(table.c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(SetFileAttributesA(game.c_str(), FILE_ATTRIBUTE_READONLY));

  EXPECT_TRUE(library.nameSet(0, "Bob", 0));
  library.gameNew(0);
  library.scoreAdd(5);
  EXPECT_TRUE(library.gameSave("Ann"));
  library.finit();
  EXPECT_EQ(readFile(table), tableBefore);
  EXPECT_EQ(readFile(game), gameBefore);
  EXPECT_FALSE(home_.contains("RUvoreViv.tmp"));
  EXPECT_FALSE(home_.contains("RUvoreViv_Ann.tmp"));

  LoadedLibrary again(libraryPath_);
  ASSERT_TRUE(again.loaded());
  again.init(2, 1, nullptr);
  EXPECT_STREQ(again.nameGet(0, 0), "Bob");
  EXPECT_TRUE(again.gameLoad(0, "Ann"));
  EXPECT_EQ(again.scoreGet(), 5);
  again.finit();
  char localData[MAX_PATH];
  ASSERT_TRUE(GetEnvironmentVariableA("LOCALAPPDATA", localData, MAX_PATH));
  const std::string folderName =
      home_.path().substr(home_.path().find_last_of('\\') + 1);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(
      (std::string(localData) + "\\RUvoreViv\\" + folderName + "-*").c_str(),
      &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE) << "no folder of the user's";
  FindClose(search);
  SetFileAttributesA(table.c_str(), FILE_ATTRIBUTE_NORMAL);
  SetFileAttributesA(game.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Beyond what the table file can describe, and (in a 32-bit process)
// within it but more than the process can allocate: both leave no grid, and
// the table that was saved before is neither lost nor overwritten. A 64-bit
// process can hold the second table, so it tries the first only.
TEST_F(LibraryCopyTest, DimensionsThatCannotBeHeldAreRefused) {
  struct Case {
    uint32_t entries;
    uint32_t levels;
  } cases[] = {{65536, 65536}, {39000000, 1}};
  size_t caseCount = sizeof(void*) == 4 ? 2 : 1;
  LoadedLibrary library(libraryPath_);
  ASSERT_TRUE(library.loaded());
  library.init(2, 1, nullptr);
  library.gameNew(0);
  library.scoreAdd(90);
  ASSERT_EQ(library.gameEndOk(), 0);
  for (size_t i = 0; i < caseCount; ++i) {
    const Case& c = cases[i];
    library.init(c.entries, c.levels, "Nobody");
    EXPECT_EQ(library.entriesPerLevel(), 0u) << c.entries;
    EXPECT_EQ(library.levelCount(), 0u);
    EXPECT_STREQ(library.nameGet(0, 0), "");
    EXPECT_FALSE(library.clear(nullptr));
    library.finit();
  }
  library.init(2, 1, nullptr);
  EXPECT_EQ(library.valGet(0, 0), 90);
  library.finit();
}

}  // namespace
