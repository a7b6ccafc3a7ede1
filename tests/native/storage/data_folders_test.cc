// Which folder the table and the game files live in: the per-user folder's
// name, which failures send a save there, the folder a game names, and the
// order the places are read in.
#include "storage/data_folders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "fakes/fake_platform.h"
#include "storage/data_files.h"
#include "storage/game_file_name.h"
#include "support/test_table.h"

namespace ruvoreviv {
namespace {

std::string perUser(const char* base, const char* library) {
  char out[kPathSize];
  return perUserFolder(out, sizeof out, base, library) ? out : "<none>";
}

TEST(PerUserFolder, IsTheInstallsNameAndADigestOfItsPath) {
  const std::string game = perUser("/home/zoe/.local/share", "/opt/Puzzle");
  ASSERT_EQ(game.rfind("/home/zoe/.local/share/RUvoreViv/Puzzle-", 0), 0u)
      << game;
  const std::string digest = game.substr(game.rfind('-') + 1);
  EXPECT_EQ(digest.size(), 8u);
  EXPECT_EQ(digest.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  // The same install always finds its folder; another of the same name
  // keeps its own.
  EXPECT_EQ(perUser("/home/zoe/.local/share", "/opt/Puzzle"), game);
  EXPECT_NE(perUser("/home/zoe/.local/share", "/home/zoe/games/Puzzle"), game);
  EXPECT_NE(perUser("/home/zoe/.local/share", "/opt/puzzle"), game);
}

TEST(PerUserFolder, NoneWithoutALibraryFolderOrRoomForTheFiles) {
  EXPECT_EQ(perUser("/home/zoe/.local/share", ""), "<none>");
  EXPECT_EQ(perUser("", "/opt/Puzzle"), "<none>");
  const std::string deep(230, 'd');
  EXPECT_EQ(perUser(("/" + deep).c_str(), "/opt/Puzzle"), "<none>");
  EXPECT_NE(perUser(("/" + deep.substr(0, 200)).c_str(), "/opt/Puzzle"),
            "<none>");
}

TEST(NameDataFolder, TakesAFolderThatHoldsTheFilesOrNone) {
  struct Case {
    const char* given;
    std::string named;
  } cases[] = {
      {nullptr, ""},
      {"", ""},
      {"/home/zoe/saves", "/home/zoe/saves"},
      {"/home/zoe/saves/", "/home/zoe/saves"},
      {"/", "/"},
      {"/home/zoe/saves//", "/home/zoe/saves/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given == nullptr ? "null" : c.given);
    DataFolders folders{};
    nameDataFolder(folders, "/before");
    nameDataFolder(folders, c.given);
    EXPECT_EQ(folders.named, c.named);
  }
  const std::string longest = "/" + std::string(244, 'f');  // + /RUvoreViv.sav
  const std::string tooLong = longest + "f";
  DataFolders folders{};
  nameDataFolder(folders, longest.c_str());
  EXPECT_EQ(folders.named, longest);
  nameDataFolder(folders, tooLong.c_str());
  EXPECT_EQ(folders.named, std::string());
}

// Only a folder that takes neither a new file nor a rewrite of the old one
// sends the save elsewhere: not another writer, not a failure once a file
// was open, not the library's own checks.
TEST(RefusedByFolder, OnlyAnOpenTheFolderRefuses) {
  struct Case {
    PlatformResult result;
    bool refused;
  } cases[] = {
      {callFailed(PlatformCall::OpenTemporaryFile, 13, OpenRefusal::ReadOnly),
       true},
      {callFailed(PlatformCall::OpenTemporaryFile, 13,
                  OpenRefusal::FolderRefuses),
       true},
      {callFailed(PlatformCall::OpenForRewrite, 2, OpenRefusal::Failed), true},
      {callFailed(PlatformCall::OpenForRewrite, 13, OpenRefusal::ReadOnly),
       true},
      {callFailed(PlatformCall::OpenForRewrite, 11, OpenRefusal::Busy), false},
      {callFailed(PlatformCall::OpenTemporaryFile, 11, OpenRefusal::Busy),
       false},
      {callFailed(PlatformCall::OpenTemporaryFile, 28, OpenRefusal::Failed),
       false},
      {callFailed(PlatformCall::WriteFile, 28), false},
      {callFailed(PlatformCall::ReplaceFile, 13), false},
      {kRefused, false},
      {kOutOfMemory, false},
      {kSucceeded, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << platformCallName(c.result.call) << " "
                                    << static_cast<int>(c.result.refusal));
    EXPECT_EQ(refusedByFolder(c.result), c.refused);
  }
}

// The library folder, the per-user folder and a named folder on a real
// disk, with a host whose user data folder is the test's.
class DataFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.setUserDataFolder(root.file("data home"));
    std::filesystem::create_directory(library);
    char folder[kPathSize];
    ASSERT_TRUE(perUserFolder(folder, sizeof folder,
                              root.file("data home").c_str(), library.c_str()));
    user = folder;
  }
  void plant(const std::string& folder, const char* name) {
    std::filesystem::create_directories(folder);
    TestTable table(3, 10);
    table.set(0, 0, name, 1);
    ASSERT_TRUE(writeTableFile(fake, folder.c_str(), table.table,
                               kTableFileName).ok);
  }
  std::string firstName() {
    TestTable loaded(3, 10);
    PlatformResult result = loadTableFile(folders, fake, library.c_str(),
                                          loaded.table, "Fresh", 0);
    return result.ok ? nameAt(loaded.table, 0, 0) : "<fresh>";
  }

  TempDirectory root;
  std::string library = root.file("game");
  std::string user;
  FakePlatform fake;
  DataFolders folders{};
};

TEST_F(DataFoldersTest, AValidTableInTheUsersFolderIsTheOneRead) {
  plant(library, "Beside");
  EXPECT_EQ(firstName(), "Beside");
  EXPECT_FALSE(folders.tableInUser);
  plant(user, "Mine");
  EXPECT_EQ(firstName(), "Mine");
  EXPECT_TRUE(folders.tableInUser);
  // A damaged one is passed over.
  std::filesystem::resize_file(user + "/" + kTableFileName, 40);
  EXPECT_EQ(firstName(), "Beside");
}

// The named folder takes the newest table of the default places, the
// per-user folder's, and is made with the folders above it.
TEST_F(DataFoldersTest, ANamedFolderTakesTheUsersTableFirst) {
  plant(library, "Beside");
  plant(user, "Mine");
  const std::string named = root.file("saves/game one");
  nameDataFolder(folders, named.c_str());
  EXPECT_EQ(firstName(), "Mine");
  EXPECT_TRUE(std::filesystem::exists(named + "/" + kTableFileName));
  plant(user, "Later");
  EXPECT_EQ(firstName(), "Mine");
}

TEST_F(DataFoldersTest, AGameFileFollowsTheSameOrder) {
  ScoreRecord record{};
  record.playTimeMs = 7;
  char name[kPathSize];
  gameFileName(name, sizeof name, "Zoe", library.c_str());
  ASSERT_TRUE(writeGameFile(fake, library.c_str(), record, name).ok);
  ScoreRecord loaded{};
  ASSERT_TRUE(loadGameFile(folders, fake, library.c_str(), loaded, "Zoe").ok);
  EXPECT_EQ(loaded.playTimeMs, 7u);

  // Once saved in the user's folder, a game is read and saved there.
  std::filesystem::create_directories(user);
  record.playTimeMs = 8;
  gameFileName(name, sizeof name, "Zoe", user.c_str());
  ASSERT_TRUE(writeGameFile(fake, user.c_str(), record, name).ok);
  record.playTimeMs = 9;
  ASSERT_TRUE(saveGameFile(folders, fake, library.c_str(), record, "Zoe").ok);
  ASSERT_TRUE(loadGameFile(folders, fake, library.c_str(), loaded, "Zoe").ok);
  EXPECT_EQ(loaded.playTimeMs, 9u);
  ScoreRecord beside{};
  gameFileName(name, sizeof name, "Zoe", library.c_str());
  ASSERT_TRUE(readGameFile(fake, library.c_str(), beside, name).ok);
  EXPECT_EQ(beside.playTimeMs, 7u);
}

// A named folder that cannot be made (a file stands in its way) fails the
// saves there: the game chose it, so nothing goes elsewhere.
TEST_F(DataFoldersTest, ANamedFolderThatCannotBeMadeFailsItsSaves) {
  std::ofstream(root.file("taken")) << "a file";
  nameDataFolder(folders, root.file("taken/saves").c_str());
  TestTable table(3, 10);
  EXPECT_FALSE(saveTableFile(folders, fake, library.c_str(), table.table).ok);
  EXPECT_FALSE(
      saveGameFile(folders, fake, library.c_str(), ScoreRecord{}, "Zoe").ok);
  EXPECT_FALSE(std::filesystem::exists(user));
  EXPECT_TRUE(std::filesystem::is_empty(library));
}

}  // namespace
}  // namespace ruvoreviv
