// The real library on a real disk against what a player's folder may hold:
// files and folders the player may not write (the unprivileged cases run as
// nobody, since the tests run as root), paths at the length limit, links
// and FIFOs planted where the library writes or reads.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <atomic>
#include <thread>

#include "fakes/fake_platform.h"
#include "player_folders.h"
#include "storage/data_files.h"
#include "support/save_rounds.h"
#include "support/test_table.h"

namespace ruvoreviv {
namespace {

constexpr char kTable[] = "RUvoreViv.sav";
constexpr const char* kTableMagic = kSavedTableMagic;
constexpr const char* kGameMagic = kSavedGameMagic;

// A table the player may write is saved in the library's folder, keeping
// its bits and owner; one they may not write is left as it was, and the
// save goes into their own folder for this install.
TEST(RefusedSaves, TheTableIsWrittenWhereThePlayerMayWriteIt) {
  ASSERT_EQ(geteuid(), 0u) << "the unprivileged cases need root to start";
  ASSERT_NE(nobody(), nullptr);
  struct Case {
    const char* what;
    mode_t folder;
    mode_t file;
    bool asNobody;
    bool inLibraryFolder;
    bool ownedByNobody = false;
  } cases[] = {
      {"a read-only table, saved by root", 0755, 0444, false, false},
      {"a table the player may not write, in a folder they may", 0777, 0644,
       true, false},
      {"a group-writable table keeps its bits", 0755, 0664, false, true},
      {"a private table keeps its bits", 0755, 0600, false, true},
      {"a locked folder with a writable table: saved in place", 0755, 0666,
       true, true},
      // The owner's write bit decides for the owner, not the group's.
      {"the player's own table, 0644", 0777, 0644, true, true, true},
      {"the player's own table, 0644, in a locked folder: in place", 0755, 0644,
       true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory base;
    chmod(base.path().c_str(), 0755);
    GameFolder folder(base);
    ASSERT_EQ(run(saves(folder.library, 0, 0, 1)), (Lines{"ready", "t 0 1"}));
    const std::string table = folder.file(kTable);
    const uid_t owner = c.ownedByNobody ? nobody()->pw_uid : 0;
    ASSERT_EQ(chown(table.c_str(), owner, static_cast<gid_t>(-1)), 0);
    chmod(table.c_str(), c.file);
    chmod(folder.path.c_str(), c.folder);
    const std::string before = fileContents(table);

    Lines lines =
        run(saves(folder.library, 1, 2, 1), c.asNobody ? nobody() : nullptr);
    EXPECT_EQ(lines, (Lines{"ready", "t 2 1"}));
    std::string after = fileContents(table);
    ASSERT_TRUE(isSealed(after, kTableMagic));
    const std::string elsewhere = fileContents(folder.userFile(kTable));
    if (c.inLibraryFolder) {
      EXPECT_EQ(firstEntryName(after), "1-2");
      EXPECT_TRUE(elsewhere.empty());
    } else {
      EXPECT_TRUE(after == before)
          << "the table changed, entry 0 now " << firstEntryName(after);
      ASSERT_TRUE(isSealed(elsewhere, kTableMagic)) << folder.userFolder();
      EXPECT_EQ(firstEntryName(elsewhere), "1-2");
      EXPECT_EQ(modeOf(folder.userFolder()), 0700u);
      EXPECT_EQ(ownerOf(folder.userFolder()),
                c.asNobody ? nobody()->pw_uid : 0);
    }
    EXPECT_EQ(modeOf(table), c.file);
    EXPECT_EQ(ownerOf(table), owner);
    EXPECT_EQ(folder.entries(), (Lines{kTable, "libruvoreviv.so"}));
  }
}

// In a folder that refuses new files the table is rewritten in place, but
// only the table itself, and by one process at a time: a table that is a
// link to a file elsewhere, or has a second name there, is not written
// through (the other file stays as it was, the save goes to the player's
// own folder); while another process rewrites it, the save fails and
// leaves the table alone, and succeeds once that process is done.
TEST(RefusedSaves, InPlaceOnlyOnTheTableItselfAndOneWriterAtATime) {
  ASSERT_EQ(geteuid(), 0u);
  ASSERT_NE(nobody(), nullptr);
  struct Case {
    const char* what;
    // Makes the table's name lead to other, which the player may write.
    void (*plant)(const std::string& table, const std::string& other);
  } cases[] = {
      {"a symbolic link",
       [](const std::string& table, const std::string& other) {
         std::filesystem::rename(table, other);
         symlink(other.c_str(), table.c_str());
       }},
      {"a second name",
       [](const std::string& table, const std::string& other) {
         link(table.c_str(), other.c_str());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory base;
    chmod(base.path().c_str(), 0755);
    GameFolder folder(base);
    ASSERT_EQ(run(saves(folder.library, 0, 0, 1)), (Lines{"ready", "t 0 1"}));
    const std::string other = base.file("elsewhere");
    c.plant(folder.file(kTable), other);
    chmod(other.c_str(), 0666);
    const std::string before = fileContents(other);
    ASSERT_TRUE(isSealed(before, kTableMagic));
    EXPECT_EQ(run(saves(folder.library, 1, 2, 1), nobody()),
              (Lines{"ready", "t 2 1"}));
    EXPECT_TRUE(fileContents(other) == before)
        << "entry 0 now " << firstEntryName(fileContents(other));
    EXPECT_EQ(firstEntryName(fileContents(folder.userFile(kTable))), "1-2");
  }

  TempDirectory base;
  chmod(base.path().c_str(), 0755);
  GameFolder folder(base);
  ASSERT_EQ(run(saves(folder.library, 0, 0, 1)), (Lines{"ready", "t 0 1"}));
  const std::string table = folder.file(kTable);
  chmod(table.c_str(), 0666);
  const std::string before = fileContents(table);

  // This process rewrites the table in place (its folder refusing new
  // files, as the player's does), paused before it writes a byte.
  class PausedBeforeWriting : public FakeFiles {
   public:
    std::atomic<bool> writing{false};
    std::atomic<bool> released{false};
    PlatformResult writeFile(FileHandle file, const void* bytes,
                             uint32_t count) override {
      writing = true;
      while (!released) usleep(1000);
      return FakeFiles::writeFile(file, bytes, count);
    }
  } writer;
  writer.refuseNewFiles();
  TestTable rewritten(3, 10);
  rewritten.set(0, 0, "paused", 5);
  PlatformResult inPlace = kRefused;
  std::thread first([&] {
    inPlace =
        writeTableFile(writer, folder.path.c_str(), rewritten.table, kTable);
  });
  while (!writer.writing) usleep(1000);
  Lines second = run(saves(folder.library, 1, 2, 1), nobody());
  const std::string meanwhile = fileContents(table);
  writer.released = true;
  first.join();
  // Another writer at work is no reason to save elsewhere.
  EXPECT_EQ(second, (Lines{"ready", "t 2 0"}));
  EXPECT_TRUE(meanwhile == before);
  EXPECT_FALSE(std::filesystem::exists(folder.userFolder()));
  EXPECT_TRUE(inPlace.ok) << failureText(inPlace);
  EXPECT_EQ(firstEntryName(fileContents(table)), "paused");

  EXPECT_EQ(run(saves(folder.library, 1, 4, 1), nobody()),
            (Lines{"ready", "t 4 1"}));
  EXPECT_EQ(firstEntryName(fileContents(table)), "1-4");
}

// The real library's own clock: a game played for about 1.5 s is saved
// with a play time of about 1,500 ms.
TEST(RealLibrary, AGamePlayedForASecondAndAHalfSavesItsPlayTime) {
  TempDirectory base;
  GameFolder folder(base);
  ASSERT_EQ(run({folder.library, "play", "1500", "p"}),
            (Lines{"ready", "played 1"}));
  const std::string game = fileContents(folder.file("RUvoreViv_p.sav"));
  ASSERT_TRUE(isSealed(game, kGameMagic));
  // After the 12-byte header, playTimeMs follows masked, key, level,
  // placedTime and name.
  const uint32_t playTime = wordOf(game, 12 + 60);
  EXPECT_GE(playTime, 1450u);
  EXPECT_LE(playTime, 3000u);
}

// The first table and the first game saved in a folder are new files, and
// take the mode the player's umask gives, as every other program's do;
// only a file replaced keeps its own bits.
TEST(RealLibrary, FirstSavesTakeTheModeTheUmaskGives) {
  for (mode_t mask : {022, 077, 002}) {
    SCOPED_TRACE(testing::Message() << std::oct << mask);
    TempDirectory base;
    GameFolder folder(base);
    const mode_t before = umask(mask);
    Lines lines = run(saves(folder.library, 1, 0, 2));
    umask(before);
    ASSERT_EQ(lines, (Lines{"ready", "t 0 1", "g 1 1"}));
    EXPECT_EQ(modeOf(folder.file(kTable)), 0666 & ~mask);
    EXPECT_EQ(modeOf(folder.file("RUvoreViv_p.sav")), 0666 & ~mask);
  }
}

// Where only the table was opened up to the player, a game file cannot be
// made there: it goes into the player's own folder, and nothing is left
// behind beside the library.
TEST(RefusedSaves, ALockedFolderSendsNewGameFilesToThePlayersFolder) {
  ASSERT_EQ(geteuid(), 0u);
  TempDirectory base;
  chmod(base.path().c_str(), 0755);
  GameFolder folder(base);
  ASSERT_EQ(run(saves(folder.library, 0, 0, 1)), (Lines{"ready", "t 0 1"}));
  chmod(folder.file(kTable).c_str(), 0666);
  EXPECT_EQ(run(saves(folder.library, 1, 1, 2), nobody()),
            (Lines{"ready", "g 1 1", "t 2 1"}));
  EXPECT_EQ(folder.entries(), (Lines{kTable, "libruvoreviv.so"}));
  EXPECT_EQ(firstEntryName(fileContents(folder.file(kTable))), "1-2");
  EXPECT_TRUE(isSealed(fileContents(folder.userFile("RUvoreViv_p.sav")),
                       kGameMagic));
  EXPECT_EQ(run({folder.library, "load", "p"}, nobody()),
            (Lines{"ready", "loaded 1 11"}));
}

// A folder whose table path is exactly 259 characters saves its table, and
// a player name too long for the folder is cut so that the game saved
// under it can be loaded again.
TEST(RefusedSaves, EveryPathTheLibraryCanReadItCanWrite) {
  TempDirectory base;
  const size_t folderLength = 259 - 1 - strlen(kTable);
  std::string folder = base.path();
  while (folder.size() + 1 < folderLength) {
    size_t room = folderLength - folder.size() - 1;
    folder += "/" + std::string(std::min<size_t>(room, 200), 'd');
  }
  ASSERT_EQ((folder + "/" + kTable).size(), 259u);
  std::filesystem::create_directories(folder);
  // A short library name, so that its own path fits too.
  std::string library = folder + "/r.so";
  std::filesystem::copy_file(RUVOREVIV_SHARED_OBJECT, library);
  EXPECT_EQ(run(saves(library, 1, 0, 1)), (Lines{"ready", "t 0 1"}));
  std::string table = fileContents(folder + "/" + kTable);
  EXPECT_TRUE(isSealed(table, kTableMagic));
  EXPECT_EQ(firstEntryName(table), "1-0");

  // Folders of 100, 200 and 243 characters: in the last one the library's
  // own path takes all 259, and one character of the name is left.
  for (size_t length : {100, 200, 243}) {
    SCOPED_TRACE(length);
    ASSERT_LT(base.path().size() + 1, length);
    std::string deep =
        base.path() + "/" + std::string(length - base.path().size() - 1, 'e');
    std::filesystem::create_directories(deep);
    std::string copy = installLibrary(deep);
    std::string player(300, 'P');
    EXPECT_EQ(run(saves(copy, 3, 1, 1, player.c_str())),
              (Lines{"ready", "g 1 1"}));
    EXPECT_EQ(run({copy, "load", player}), (Lines{"ready", "loaded 1 13"}));
  }
}

// Links and FIFOs planted at the name of the temporary file never lead the
// save astray: the file linked to stays as it was, the save neither blocks
// nor fails, and the planted entry is gone afterwards.
TEST(RefusedSaves, WhatIsPlantedAtTheTemporaryNameIsNeverFollowed) {
  struct Case {
    const char* what;
    int (*plant)(const char* victim, const char* at);
  } cases[] = {
      {"symbolic link",
       [](const char* victim, const char* at) { return symlink(victim, at); }},
      {"hard link",
       [](const char* victim, const char* at) { return link(victim, at); }},
      {"FIFO", [](const char*, const char* at) { return mkfifo(at, 0644); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory base;
    GameFolder folder(base);
    std::string victim = base.file("victim");
    putContents(victim, "precious");
    ASSERT_EQ(c.plant(victim.c_str(), folder.file("RUvoreViv.tmp").c_str()), 0);
    ASSERT_EQ(c.plant(victim.c_str(), folder.file("RUvoreViv_p.tmp").c_str()),
              0);
    EXPECT_EQ(run(saves(folder.library, 1, 0, 2)),
              (Lines{"ready", "t 0 1", "g 1 1"}));
    EXPECT_EQ(fileContents(victim), "precious");
    EXPECT_TRUE(isSealed(fileContents(folder.file(kTable)), kTableMagic));
    EXPECT_TRUE(
        isSealed(fileContents(folder.file("RUvoreViv_p.sav")), kGameMagic));
    EXPECT_EQ(folder.entries(),
              (Lines{kTable, "RUvoreViv_p.sav", "libruvoreviv.so"}));
  }
}

// A FIFO where a file is read counts as a missing file: no read blocks on
// it, and the table and game files are written as if it were not there.
TEST(RefusedSaves, AFifoIsAMissingFileAndNeverBlocks) {
  struct Case {
    const char* what;
    const char* fifo;
    const char* regular;  // a file beside it, or null
    std::vector<std::string> command;
    Lines lines;
  } cases[] = {
      {"table",
       kTable,
       nullptr,
       {"saves", "1", "0", "1", "10", "3", "p"},
       {"ready", "t 0 1"}},
      {"game file",
       "RUvoreViv_p.sav",
       nullptr,
       {"load", "p"},
       {"ready", "loaded 0 0"}},
      {"configuration",
       "RUvoreViv.ini",
       nullptr,
       {"look"},
       {"ready", "looked"}},
      {"companion",
       "RUvoreViv.ini.crc",
       "RUvoreViv.ini",
       {"look"},
       {"ready", "looked"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory base;
    GameFolder folder(base);
    ASSERT_EQ(mkfifo(folder.file(c.fifo).c_str(), 0644), 0);
    if (c.regular != nullptr) {
      putContents(folder.file(c.regular), "VOvoraUrl=http://a/\n");
    }
    std::vector<std::string> arguments{folder.library};
    arguments.insert(arguments.end(), c.command.begin(), c.command.end());
    // In the folder, so that the configuration is looked for there first.
    EXPECT_EQ(run(arguments, nullptr, folder.path), c.lines);
    if (c.fifo == kTable) {
      EXPECT_TRUE(isSealed(fileContents(folder.file(kTable)), kTableMagic));
    }
  }
}

// What cannot be opened as a file in the library's folder (a FIFO, a
// device, a folder) is passed over as a missing file is: KVVOvoraInit
// reads the table of the current directory instead.
TEST(RefusedSaves, WhatIsNoFileAtTheTableNameLeavesTheCurrentDirectorys) {
  struct Case {
    const char* what;
    int (*plant)(const char* at);  // null: nothing there
  } cases[] = {
      {"nothing", nullptr},
      {"a FIFO", [](const char* at) { return mkfifo(at, 0644); }},
      {"a device",
       [](const char* at) { return mknod(at, S_IFCHR | 0644, makedev(1, 3)); }},
      {"a folder", [](const char* at) { return mkdir(at, 0755); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory base;
    GameFolder folder(base);
    const std::string current = base.file("current");
    std::filesystem::create_directory(current);
    TestTable planted(3, 10);
    planted.set(0, 0, "Current", 70);
    ASSERT_TRUE(
        writeTableFile(systemFiles(), current.c_str(), planted.table, kTable));
    if (c.plant != nullptr) {
      ASSERT_EQ(c.plant(folder.file(kTable).c_str()), 0) << strerror(errno);
    }
    EXPECT_EQ(run({folder.library, "table"}, nullptr, current),
              (Lines{"ready", "first Current 70"}));
  }
}

}  // namespace
}  // namespace ruvoreviv
