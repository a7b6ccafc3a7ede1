// The checked container: where files are looked for and written, and which
// files the loader refuses.
#include "storage/checked_file.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "fakes/fake_platform.h"
#include "storage/data_files.h"
#include "storage/file_layout.h"
#include "storage_test_support.h"
#include "support/current_directory.h"
#include "support/test_table.h"

namespace ruvoreviv {
namespace {

// What readGameFile leaves in a record that started as pattern 999.
Bytes readGame(Files& files, const std::string& directory, const char* name,
               bool* read) {
  ScoreRecord record = patternRecord(999);
  *read = readGameFile(files, directory.c_str(), record, name).ok;
  return recordBytes(record);
}

TEST(CheckedFile, LibraryDirectoryComesFirstAndAnInvalidFileThereIsFinal) {
  const Bytes valid = sealBytes("ST_3", recordBytes(patternRecord(1)));
  const Bytes other = sealBytes("ST_3", recordBytes(patternRecord(2)));
  Bytes broken = valid;
  broken[40] ^= 1;
  const Bytes untouched = recordBytes(patternRecord(999));
  struct {
    const char* what;
    const Bytes* inLibrary;  // null: no file there
    const Bytes* inCurrent;
    bool longDirectory;  // the library path does not fit 260 bytes
    bool read;
    const Bytes* expected;  // the file whose record comes back
  } cases[] = {
      {"both valid", &valid, &other, false, true, &valid},
      {"only the current directory", nullptr, &other, false, true, &other},
      {"invalid in the library", &broken, &other, false, false, nullptr},
      {"neither", nullptr, nullptr, false, false, nullptr},
      {"library path too long", &valid, &other, true, true, &other},
  };
  for (const auto& c : cases) {
    TempDirectory library, current;
    FakePlatform fake;
    if (c.inLibrary) writeFile(library.file("g.sav"), *c.inLibrary);
    if (c.inCurrent) writeFile(current.file("g.sav"), *c.inCurrent);
    std::string directory = c.longDirectory
                                ? library.path() + "/" + std::string(255, 'x')
                                : library.path();
    ScopedCurrentDirectory inside(current.path());
    bool read;
    Bytes record = readGame(fake, directory, "g.sav", &read);
    EXPECT_EQ(read, c.read) << c.what;
    EXPECT_EQ(record,
              c.expected ? c.expected->substr(kCheckedHeaderSize) : untouched)
        << c.what;
  }
}

TEST(CheckedFile, WritesIntoTheLibraryDirectoryWhateverTheCurrentOne) {
  TempDirectory library, current;
  FakePlatform fake;
  ScopedCurrentDirectory inside(current.path());
  ScoreRecord record = patternRecord(7);
  ASSERT_TRUE(writeGameFile(fake, library.path().c_str(), record, "g.sav"))
      << failureText(fake);
  EXPECT_EQ(readFile(library.file("g.sav")),
            sealBytes("ST_3", recordBytes(record)));
  EXPECT_EQ(library.entries(), std::vector<std::string>{"g.sav"});
  EXPECT_TRUE(current.entries().empty());
}

// A save is one write of the whole file into its temporary file, one flush,
// the move over the target and the flush of the folder, in this order.
TEST(CheckedFile, SaveIsOneWriteFlushedBeforeItReplacesTheTarget) {
  TempDirectory directory;
  FakePlatform fake;
  TestTable table(3, 10);
  table.fill(1, "Order");
  const std::function<PlatformResult()> saves[] = {
      [&] {
        return writeTableFile(fake, directory.path().c_str(), table.table,
                              kTableFileName);
      },
      [&] {
        return writeGameFile(fake, directory.path().c_str(),
                             table.table.grid[0], "g.sav");
      },
  };
  for (const auto& save : saves) {
    fake.resetFileCalls();
    ASSERT_TRUE(save()) << failureText(fake);
    EXPECT_EQ(fake.fileCalls(),
              (std::vector<PlatformCall>{
                  PlatformCall::OpenTemporaryFile, PlatformCall::WriteFile,
                  PlatformCall::FlushFile, PlatformCall::ReplaceFile,
                  PlatformCall::FlushFolder}));
  }
}

// Where the folder takes no new file, the target is written over in place,
// cut to its new length and flushed.
TEST(CheckedFile, AFolderThatRefusesNewFilesGetsTheFileInPlace) {
  TempDirectory directory;
  FakePlatform fake;
  writeFile(directory.file("g.sav"), std::string(200, 'x'));
  fake.refuseNewFiles();
  ScoreRecord record = patternRecord(4);
  fake.resetFileCalls();
  ASSERT_TRUE(writeGameFile(fake, directory.path().c_str(), record, "g.sav"))
      << failureText(fake);
  EXPECT_EQ(fake.fileCalls(),
            (std::vector<PlatformCall>{
                PlatformCall::OpenTemporaryFile, PlatformCall::OpenForRewrite,
                PlatformCall::WriteFile, PlatformCall::TruncateFile,
                PlatformCall::FlushFile}));
  EXPECT_EQ(readFile(directory.file("g.sav")),
            sealBytes("ST_3", recordBytes(record)));
  // Without a file to write over, there is nothing to save into.
  EXPECT_FALSE(
      writeGameFile(fake, directory.path().c_str(), record, "other.sav"));
  EXPECT_EQ(directory.entries(), std::vector<std::string>{"g.sav"});
}

// In place only on the file itself: a table that is a link, or that has a
// second name elsewhere, is not written through, and what it leads to
// stays as it was.
TEST(CheckedFile, InPlaceRefusesLinksOfEitherKind) {
  struct Case {
    const char* what;
    int (*plant)(const char* other, const char* at);
  } cases[] = {
      {"symbolic link",
       [](const char* other, const char* at) { return symlink(other, at); }},
      {"hard link",
       [](const char* other, const char* at) { return link(other, at); }},
  };
  ScoreRecord record = patternRecord(6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory directory;
    FakePlatform fake;
    fake.refuseNewFiles();
    const std::string other = directory.file("elsewhere");
    writeFile(other, std::string(200, 'x'));
    ASSERT_EQ(c.plant(other.c_str(), directory.file("g.sav").c_str()), 0);
    PlatformResult saved =
        writeGameFile(fake, directory.path().c_str(), record, "g.sav");
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(saved.call, PlatformCall::OpenForRewrite) << failureText(saved);
    EXPECT_EQ(readFile(other), std::string(200, 'x'));
  }
}

// What stands at the temporary name never blocks saves for good: an empty
// folder there is removed; one that cannot be fails that save with the
// reason, touches nothing, and the save after it tries again.
TEST(CheckedFile, AFolderAtTheTemporaryNameIsRemovedOrNamedAsTheReason) {
  TempDirectory directory;
  TestTable table(2, 3);
  table.fill(7, "Kept");
  const std::string temporary = directory.file("RUvoreViv.tmp");
  std::filesystem::create_directory(temporary);
  ASSERT_TRUE(writeTableFile(systemFiles(), directory.path().c_str(),
                             table.table, kTableFileName));
  EXPECT_EQ(directory.entries(), std::vector<std::string>{kTableFileName});
  const Bytes saved = readFile(directory.file(kTableFileName));

  std::filesystem::create_directories(temporary + "/inside");
  table.fill(8, "Later");
  PlatformResult blocked = writeTableFile(
      systemFiles(), directory.path().c_str(), table.table, kTableFileName);
  EXPECT_FALSE(blocked.ok);
  EXPECT_EQ(blocked.call, PlatformCall::OpenTemporaryFile);
  EXPECT_EQ(blocked.refusal, OpenRefusal::Failed);
  EXPECT_EQ(blocked.code, static_cast<uint32_t>(ENOTEMPTY))
      << failureText(blocked);
  EXPECT_EQ(readFile(directory.file(kTableFileName)), saved);

  std::filesystem::remove(temporary + "/inside");
  EXPECT_TRUE(writeTableFile(systemFiles(), directory.path().c_str(),
                             table.table, kTableFileName));
  EXPECT_NE(readFile(directory.file(kTableFileName)), saved);
  EXPECT_EQ(directory.entries(), std::vector<std::string>{kTableFileName});
}

// A target path that does not fit 260 bytes, a name whose temporary twin
// could not be told from it, or no directory at all, is refused before any
// file is touched. A target of 259 characters is written: its temporary
// twin is no longer.
TEST(CheckedFile, PathsAndNamesThatCannotBeWrittenAreRefused) {
  TempDirectory library;
  FakePlatform fake;
  std::string base = library.path() + "/";
  struct Case {
    std::string directory;
    const char* name;
  } cases[] = {
      {"", "g.sav"},
      {base + std::string(259 - base.size() - 5, 'd'), "g.sav"},  // 260 bytes
      {library.path(), "g"},
      {library.path(), "g.sv"},
      {library.path(), "g.tmp"},
      {library.path(), "g.TMP"},
  };
  ScoreRecord record = patternRecord(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.directory.size() << " " << c.name);
    fake.resetFileCalls();
    EXPECT_FALSE(writeGameFile(fake, c.directory.c_str(), record, c.name));
    EXPECT_EQ(fake.fileCallCount(), 0u);
  }
  std::string longest = base + std::string(258 - base.size() - 5, 'd');
  std::filesystem::create_directory(longest);
  ASSERT_EQ((longest + "/g.sav").size(), 259u);
  EXPECT_TRUE(writeGameFile(fake, longest.c_str(), record, "g.sav"))
      << failureText(fake);
  EXPECT_EQ(readFile(longest + "/g.sav"),
            sealBytes("ST_3", recordBytes(record)));
}

TEST(CheckedFile, TheTemporaryNameChangesTheExtension) {
  struct Case {
    const char* path;
    const char* temporary;  // null: refused
  } cases[] = {
      {"C:\\Games\\RUvoreViv.sav", "C:\\Games\\RUvoreViv.tmp"},
      {"/games/RUvoreViv_Ann.sav", "/games/RUvoreViv_Ann.tmp"},
      {"a.sav", "a.tmp"},
      {".sav", ".tmp"},
      {"sav", nullptr},
      {"/games/a.b/c", nullptr},
      {"C:\\a.b\\c", nullptr},
      {"/games/a.Tmp", nullptr},
  };
  for (const Case& c : cases) {
    char out[kPathSize];
    bool made = temporaryPathFor(out, sizeof out, c.path);
    EXPECT_EQ(made, c.temporary != nullptr) << c.path;
    if (made && c.temporary != nullptr) {
      EXPECT_STREQ(out, c.temporary);
    }
  }
}

// A read gives back the failure of the step that failed: the open, the
// header's read, the record's; a file too short for its record is refused
// after the header alone, as a file that fails any other check is. A
// fault once is final: the record stays as it was.
TEST(CheckedFile, AGameReadFailsAsItsFailedStep) {
  TempDirectory directory;
  FakePlatform fake;
  fake.setFaultCode(77);
  const Bytes valid = sealBytes("ST_3", recordBytes(patternRecord(1)));
  const Bytes shortFile =
      sealBytes("ST_3", recordBytes(patternRecord(1)).substr(0, 75));
  struct Case {
    const char* what;
    const Bytes* file;
    uint32_t failedCall;  // 0: none
    FailureKind kind;
    PlatformCall call;
    uint32_t reads;  // after the open
  } cases[] = {
      {"open", &valid, 1, FailureKind::Call, PlatformCall::OpenForReading, 0},
      {"header", &valid, 2, FailureKind::Call, PlatformCall::ReadFile, 1},
      {"record", &valid, 3, FailureKind::Call, PlatformCall::ReadFile, 2},
      {"too short", &shortFile, 0, FailureKind::Refused, PlatformCall::None, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(directory.file("g.sav"), *c.file);
    fake.resetFileCalls();
    fake.failFileCall(c.failedCall);
    ScoreRecord record = patternRecord(999);
    PlatformResult read = readGameFile(fake, directory.path().c_str(), record,
                                       "g.sav", Lookup::FolderOnly);
    EXPECT_FALSE(read);
    EXPECT_EQ(read.kind, c.kind) << failureText(read);
    EXPECT_EQ(read.call, c.call);
    EXPECT_EQ(read.code, c.failedCall != 0 ? 77u : 0u);
    std::vector<PlatformCall> calls{PlatformCall::OpenForReading};
    calls.resize(1 + c.reads, PlatformCall::ReadFile);
    EXPECT_EQ(fake.fileCalls(), calls);
    EXPECT_EQ(recordBytes(record), recordBytes(patternRecord(999)));
  }
}

// Every file the loader must refuse, derived from a valid table file of
// 3 x 10 entries. The table reading it, lastName included, must not change.
TEST(CheckedFile, LoaderRejections) {
  TempDirectory directory;
  FakePlatform fake;
  TestTable written(3, 10);
  written.fill(100, "Writer");
  ASSERT_TRUE(writeTableFile(fake, directory.path().c_str(), written.table,
                             kTableFileName))
      << failureText(fake);
  const Bytes valid = readFile(directory.file(kTableFileName));
  ASSERT_EQ(valid.size(), 2452u);

  auto edit = [&](auto change) {
    Bytes file = valid;
    change(file);
    return file;
  };
  auto edited = [&](auto change) { return reseal(edit(change)); };
  // The offset table alone, every slot pointing at the first one, cut short so
  // that the last slot crosses the end by missing bytes; resealed. Read on
  // past the end as zeros, that slot would point inside the file.
  auto slotsCutShort = [&](uint32_t missing) {
    Bytes file = valid.substr(0, kTableHeaderSize + kSlotSize * 30);
    for (uint32_t k = 0; k < 30; ++k) {
      setWord(file, kTableHeaderSize + kSlotSize * k, kTableHeaderSize);
    }
    return reseal(file.substr(0, file.size() - missing));
  };
  struct {
    const char* what;
    Bytes file;
  } cases[] = {
      {"fileSize + 1",
       edit([](Bytes& f) { setWord(f, kFileSizeOffset, 2453); })},
      {"fileSize - 1",
       edit([](Bytes& f) { setWord(f, kFileSizeOffset, 2451); })},
      {"a byte appended", valid + '\0'},
      {"a payload byte changed", edit([](Bytes& f) { f[1000] ^= 0x40; })},
      {"a record byte changed", edit([](Bytes& f) { f[2451] ^= 0x01; })},
      {"a magic byte changed", edit([](Bytes& f) { f[3] = '4'; })},
      {"a game file", sealBytes("ST_3", valid.substr(kCheckedHeaderSize))},
      {"empty", ""},
      {"11 bytes", valid.substr(0, 11)},
      // Read on past the end as zeros, the size field would match.
      {"11 bytes whose size field, cut short, reads 11",
       Bytes("HS_3", 4) + littleEndian(0) + Bytes("\x0B\0\0", 3)},
      {"a header alone", sealBytes("HS_3", "")},
      {"no room for lastName",
       sealBytes("HS_3",
                 valid.substr(kCheckedHeaderSize,
                              kTableHeaderSize - kCheckedHeaderSize - 1))},
      {"the last record crosses the end", edited([](Bytes& f) {
         setWord(f, kTableHeaderSize + kSlotSize * 29, 2377);
       })},
      {"a record offset that wraps", edited([](Bytes& f) {
         setWord(f, kTableHeaderSize + kSlotSize * 5, 0xFFFFFFF0u);
       })},
      {"slots beyond the end",
       edited([](Bytes& f) { setWord(f, kEntriesPerLevelOffset, 1000); })},
      {"the last slot crosses the end by 1 byte", slotsCutShort(1)},
      {"the last slot crosses the end by 2 bytes", slotsCutShort(2)},
      {"the last slot crosses the end by 3 bytes", slotsCutShort(3)},
      {"the last slot crosses the end by 4 bytes", slotsCutShort(4)},
      // 4 x slot wraps to 0 in 32 bits: level 1 would read slot 0.
      {"a slot offset that wraps", edited([](Bytes& f) {
         setWord(f, kEntriesPerLevelOffset, 0x40000000u);
       })},
      // 2 x entriesPerLevel wraps to 0: level 2 would read slot 0.
      {"a product that wraps", edited([](Bytes& f) {
         setWord(f, kEntriesPerLevelOffset, 0x80000000u);
       })},
  };
  for (const auto& c : cases) {
    writeFile(directory.file(kTableFileName), c.file);
    // Nothing of the file reaches the table: every entry comes back fresh,
    // lastName stays.
    TestTable reader(3, 10);
    reader.setLastName("Reader");
    const Bytes fresh = reader.snapshot();
    reader.fill(500, "Reader");
    EXPECT_FALSE(loadTable(fake, directory.path().c_str(), reader.table,
                           kTableFileName, "Nobody", 1000))
        << c.what;
    EXPECT_EQ(reader.snapshot(), fresh) << c.what;
  }

  // A table file under a game file's name, and a game file of 87 bytes
  // with a header that matches it.
  ScoreRecord record = patternRecord(3);
  const Bytes games[] = {valid,
                         sealBytes("ST_3", recordBytes(record).substr(0, 75))};
  for (const Bytes& file : games) {
    writeFile(directory.file("g.sav"), file);
    bool read;
    EXPECT_EQ(readGame(fake, directory.path(), "g.sav", &read),
              recordBytes(patternRecord(999)));
    EXPECT_FALSE(read) << file.size();
  }
}

}  // namespace
}  // namespace ruvoreviv
