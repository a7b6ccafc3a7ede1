// Where the real library keeps a player's files when its own folder will
// not take them, and when the game names a folder: as the user nobody, in
// an install only root may write, across processes.
#include <gtest/gtest.h>

#include "player_folders.h"
#include "storage/data_files.h"
#include "support/test_table.h"

namespace ruvoreviv {
namespace {

constexpr char kTable[] = "RUvoreViv.sav";
constexpr char kGame[] = "RUvoreViv_p.sav";

// A table of the workers' 10 x 3 shape whose entry 0 of level 0 is name.
void plantTable(const std::string& folder, const char* name, int32_t score) {
  TestTable planted(3, 10);
  planted.set(0, 0, name, score);
  ASSERT_TRUE(
      writeTableFile(systemFiles(), folder.c_str(), planted.table, kTable).ok);
}

// The player's scores and games survive restarts in an install they may
// not write, and once they live in the player's folder an older list that
// later appears beside the library never comes back.
TEST(DataFolder, AnInstallThePlayerCannotWriteKeepsTheirScores) {
  ASSERT_EQ(geteuid(), 0u) << "needs root to become nobody";
  ASSERT_NE(nobody(), nullptr);
  TempDirectory base;
  chmod(base.path().c_str(), 0755);
  GameFolder folder(base);

  EXPECT_EQ(run(saves(folder.library, 0, 0, 4), nobody()),
            (Lines{"ready", "t 0 1", "g 1 1", "t 2 1", "g 3 1"}));
  EXPECT_EQ(folder.entries(), (Lines{"libruvoreviv.so"}));
  EXPECT_TRUE(isSealed(fileContents(folder.userFile(kTable)), kSavedTableMagic));
  EXPECT_EQ(modeOf(folder.userFolder()), 0700u);
  EXPECT_EQ(ownerOf(folder.userFolder()), nobody()->pw_uid);
  EXPECT_EQ(run({folder.library, "table"}, nobody()),
            (Lines{"ready", "first 0-2 0"}));
  EXPECT_EQ(run({folder.library, "load", "p"}, nobody()),
            (Lines{"ready", "loaded 1 30"}));

  // The install opened up, with an older table and game beside the library.
  chmod(folder.path.c_str(), 0777);
  plantTable(folder.path, "Older", 5);
  const std::string older = fileContents(folder.file(kTable));
  EXPECT_EQ(run({folder.library, "table"}, nobody()),
            (Lines{"ready", "first 0-2 0"}));
  EXPECT_EQ(run(saves(folder.library, 1, 4, 2), nobody()),
            (Lines{"ready", "t 4 1", "g 5 1"}));
  EXPECT_EQ(firstEntryName(fileContents(folder.userFile(kTable))), "1-4");
  EXPECT_TRUE(fileContents(folder.file(kTable)) == older);
  EXPECT_FALSE(std::filesystem::exists(folder.file(kGame)));
  EXPECT_EQ(run({folder.library, "load", "p"}, nobody()),
            (Lines{"ready", "loaded 1 51"}));
}

// Where the user's data folder cannot be made (nobody's home does not
// exist) a refused save fails as it always did, and nothing is written.
TEST(DataFolder, WithoutAUserFolderARefusedSaveFails) {
  ASSERT_EQ(geteuid(), 0u);
  TempDirectory base;
  chmod(base.path().c_str(), 0755);
  GameFolder folder(base);
  setenv("XDG_DATA_HOME", "", 1);
  const std::string home = getenv("HOME") != nullptr ? getenv("HOME") : "";
  setenv("HOME", "relative", 1);
  Lines lines = run(saves(folder.library, 0, 0, 2), nobody());
  setenv("HOME", home.c_str(), 1);
  EXPECT_EQ(lines, (Lines{"ready", "t 0 0", "g 1 0"}));
  EXPECT_EQ(folder.entries(), (Lines{"libruvoreviv.so"}));
}

// A game that names its folder finds there what it saved beside the
// library before: read once from there, saved into the named folder (made
// when missing), and from then on read and written only there.
TEST(DataFolder, ANamedFolderTakesOverTheFilesBesideTheLibrary) {
  TempDirectory base;
  GameFolder folder(base);
  ASSERT_EQ(run(saves(folder.library, 0, 0, 2)),
            (Lines{"ready", "t 0 1", "g 1 1"}));
  const std::string beside = fileContents(folder.file(kTable));
  const std::string named = base.file("saves/of the game");
  auto inNamed = [&](std::vector<std::string> command) {
    command.insert(command.begin(), {folder.library, "folder", named});
    return run(command);
  };

  EXPECT_EQ(inNamed({"table"}), (Lines{"ready", "first 0-0 0"}));
  EXPECT_TRUE(fileContents(named + "/" + kTable) == beside);
  EXPECT_EQ(inNamed({"load", "p"}), (Lines{"ready", "loaded 1 10"}));
  EXPECT_TRUE(isSealed(fileContents(named + "/" + kGame), kSavedGameMagic));

  plantTable(folder.path, "Later", 7);
  EXPECT_EQ(inNamed({"table"}), (Lines{"ready", "first 0-0 0"}));
  std::vector<std::string> more = saves(folder.library, 2, 2, 2);
  more.erase(more.begin());
  EXPECT_EQ(inNamed(more), (Lines{"ready", "t 2 1", "g 3 1"}));
  EXPECT_EQ(firstEntryName(fileContents(named + "/" + kTable)), "2-2");
  EXPECT_EQ(firstEntryName(fileContents(folder.file(kTable))), "Later");
  EXPECT_EQ(inNamed({"load", "p"}), (Lines{"ready", "loaded 1 32"}));
  EXPECT_EQ(run({folder.library, "load", "p"}), (Lines{"ready", "loaded 1 10"}));
}

}  // namespace
}  // namespace ruvoreviv
