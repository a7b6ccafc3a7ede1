// The checksum, the mapped-file holder and the checked container: where
// files are looked for and written, and which files the loader refuses.
#include "storage/checked_file.h"

#include <gtest/gtest.h>

#include "storage/data_files.h"
#include "storage/file_layout.h"
#include "storage/mapped_file.h"
#include "storage_test_support.h"

namespace ruvoreviv {
namespace {

TEST(RotXorChecksum, Examples) {
  struct {
    Bytes bytes;
    uint32_t checksum;
  } cases[] = {
      {"", 0},
      {"abc", 0x00018823},
      {"abcdefgh", 0x40731798},  // the rotation wraps around
      {"\x80", 0x00000080},      // bytes are not sign-extended
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        rotXorChecksum(c.bytes.data(), static_cast<uint32_t>(c.bytes.size())),
        c.checksum)
        << c.bytes;
  }
}

TEST(MappedFile, OpensWholeFilesAndWritesViewsBack) {
  TempDirectory directory;
  FakePlatform fake;
  std::string path = directory.file("data");
  std::string empty = directory.file("empty");
  writeBytes(path, "hello");
  writeBytes(empty, "");

  MappedFile file(fake);
  EXPECT_FALSE(file.open(directory.file("missing").c_str(), MapMode::Read));
  EXPECT_FALSE(file.open(empty.c_str(), MapMode::Read));
  ASSERT_TRUE(file.open(path.c_str(), MapMode::ReadWrite));
  ASSERT_EQ(file.length(), 5u);
  file.view()[0] = 'j';
  // Opening again releases the writable view first, writing it back.
  ASSERT_TRUE(file.open(path.c_str(), MapMode::Read));
  EXPECT_EQ(Bytes(reinterpret_cast<char*>(file.view()), file.length()),
            "jello");
  file.close();
  EXPECT_EQ(file.view(), nullptr);
  EXPECT_EQ(file.length(), 0u);
  file.close();
}

// What readGameFile leaves in a record that started as pattern 999.
Bytes readGame(Platform& platform, const std::string& directory,
               const char* name, bool* read) {
  ScoreRecord record = patternRecord(999);
  *read = readGameFile(platform, directory.c_str(), record, name);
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
    if (c.inLibrary) writeBytes(library.file("g.sav"), *c.inLibrary);
    if (c.inCurrent) writeBytes(current.file("g.sav"), *c.inCurrent);
    std::string directory = c.longDirectory
                                ? library.path() + "/" + std::string(255, 'x')
                                : library.path();
    ScopedCurrentDirectory inside(current.path());
    bool read;
    Bytes record = readGame(fake, directory, "g.sav", &read);
    EXPECT_EQ(read, c.read) << c.what;
    EXPECT_EQ(record, c.expected ? c.expected->substr(12) : untouched)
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
  EXPECT_EQ(readBytes(library.file("g.sav")),
            sealBytes("ST_3", recordBytes(record)));
  EXPECT_EQ(library.entries(), std::vector<std::string>{"g.sav"});
  EXPECT_TRUE(current.entries().empty());
}

// A target path or its temporary twin that does not fit 260 bytes, or no
// directory at all, is refused before any file is touched.
TEST(CheckedFile, PathsThatDoNotFitAreRefused) {
  TempDirectory library;
  FakePlatform fake;
  std::string base = library.path() + "/";
  std::string name = "g.sav";
  std::string cases[] = {
      "",
      base + std::string(259 - base.size() - name.size(), 'd'),  // 260 bytes
      // The target fits in 259 characters; with ".tmp" it would not.
      base + std::string(258 - base.size() - name.size(), 'd'),
  };
  for (const std::string& directory : cases) {
    CheckedFileWriter writer(fake);
    fake.resetFileCalls();
    EXPECT_FALSE(createCheckedFile(writer, directory.c_str(), name.c_str()))
        << directory.size();
    EXPECT_FALSE(sealCheckedFile(writer, kGameMagic));
    EXPECT_EQ(fake.fileCallCount(), 0u) << directory.size();
  }
}

// Every file the loader must refuse, derived from a valid table file of
// 3 x 10 entries. The table reading it, lastName included, must not change.
TEST(CheckedFile, LoaderRejections) {
  TempDirectory directory;
  FakePlatform fake;
  TestTable written(fake, 3, 10);
  written.fill(100, "Writer");
  ASSERT_TRUE(writeTableFile(fake, directory.path().c_str(), written.table,
                             kTableFileName))
      << failureText(fake);
  const Bytes valid = readBytes(directory.file(kTableFileName));
  ASSERT_EQ(valid.size(), 2452u);

  auto edit = [&](auto change) {
    Bytes file = valid;
    change(file);
    return file;
  };
  auto edited = [&](auto change) { return reseal(edit(change)); };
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
      {"a game file", sealBytes("ST_3", valid.substr(12))},
      {"empty", ""},
      {"11 bytes", valid.substr(0, 11)},
      {"a header alone", sealBytes("HS_3", "")},
      {"no room for lastName", sealBytes("HS_3", valid.substr(12, 39))},
      {"the last record crosses the end", edited([](Bytes& f) {
         setWord(f, kTableHeaderSize + kSlotSize * 29, 2377);
       })},
      {"a record offset that wraps", edited([](Bytes& f) {
         setWord(f, kTableHeaderSize + kSlotSize * 5, 0xFFFFFFF0u);
       })},
      {"slots beyond the end",
       edited([](Bytes& f) { setWord(f, kEntriesPerLevelOffset, 1000); })},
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
    writeBytes(directory.file(kTableFileName), c.file);
    TestTable reader(fake, 3, 10);
    reader.fill(500, "Reader");
    const Bytes before = reader.snapshot();
    EXPECT_FALSE(readTableFile(fake, directory.path().c_str(), reader.table,
                               kTableFileName))
        << c.what;
    EXPECT_EQ(reader.snapshot(), before) << c.what;
  }

  // A table file under a game file's name, and a game file of 87 bytes
  // with a header that matches it.
  ScoreRecord record = patternRecord(3);
  const Bytes games[] = {valid,
                         sealBytes("ST_3", recordBytes(record).substr(0, 75))};
  for (const Bytes& file : games) {
    writeBytes(directory.file("g.sav"), file);
    bool read;
    EXPECT_EQ(readGame(fake, directory.path(), "g.sav", &read),
              recordBytes(patternRecord(999)));
    EXPECT_FALSE(read) << file.size();
  }
}

}  // namespace
}  // namespace ruvoreviv
