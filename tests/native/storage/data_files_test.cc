// The table file and the game file: their layout on disk and how they read
// back, into tables of the same and of other dimensions.
#include "storage/data_files.h"

#include <gtest/gtest.h>

#include "common/text_field.h"
#include "fakes/fake_platform.h"
#include "platform/file_reader.h"
#include "storage/file_layout.h"
#include "storage_test_support.h"
#include "support/test_table.h"

namespace ruvoreviv {
namespace {

class DataFiles : public ::testing::Test {
 protected:
  std::string tablePath() const { return directory.file(kTableFileName); }
  const char* dir() const { return path.c_str(); }

  TempDirectory directory;
  std::string path = directory.path();
  FakePlatform fake;
};

// The names everything else uses stand for the places files already on
// disk have their fields at.
TEST(FileLayout, NamesTheStoredPlaces) {
  EXPECT_EQ(kMagicOffset, 0u);
  EXPECT_EQ(kChecksumOffset, 4u);
  EXPECT_EQ(kFileSizeOffset, 8u);
  EXPECT_EQ(kCheckedHeaderSize, 12u);
  EXPECT_EQ(kLevelCountOffset, 12u);
  EXPECT_EQ(kEntriesPerLevelOffset, 16u);
  EXPECT_EQ(kLastNameOffset, 20u);
  EXPECT_EQ(kTableHeaderSize, 52u);
  EXPECT_EQ(kTableEntrySize, 80u);
  EXPECT_EQ(kGameFileSize, 88u);
}

TEST_F(DataFiles, TableFileLayout) {
  TestTable table(3, 10);
  table.fill(1, "Somebody");
  ASSERT_TRUE(writeTableFile(fake, dir(), table.table, kTableFileName))
      << failureText(fake);

  Bytes file = readFile(tablePath());
  ASSERT_EQ(file.size(), 2452u);
  EXPECT_EQ(file, sealBytes("HS_3", file.substr(kCheckedHeaderSize)));
  EXPECT_EQ(wordAt(file, kLevelCountOffset), 3u);
  EXPECT_EQ(wordAt(file, kEntriesPerLevelOffset), 10u);
  EXPECT_EQ(file.substr(kLastNameOffset, 32),
            Bytes("Somebody") + Bytes(24, '\0'));
  const uint32_t firstRecord = kTableHeaderSize + kSlotSize * 30;
  EXPECT_EQ(firstRecord, 172u);
  EXPECT_EQ(wordAt(file, kTableHeaderSize), firstRecord);
  EXPECT_EQ(wordAt(file, kTableHeaderSize + kSlotSize * 29), 2376u);
  for (uint32_t k = 0; k < 30; ++k) {
    const uint32_t record = firstRecord + kStoredRecordSize * k;
    ASSERT_EQ(wordAt(file, kTableHeaderSize + kSlotSize * k), record);
    EXPECT_EQ(file.substr(record, kStoredRecordSize),
              recordBytes(table.table.grid[k]))
        << k;
  }
}

TEST_F(DataFiles, GameFileLayoutAndRoundTrip) {
  ScoreRecord record = patternRecord(42);
  ASSERT_TRUE(writeGameFile(fake, dir(), record, "RUvoreViv_Ann.sav"))
      << failureText(fake);
  Bytes file = readFile(directory.file("RUvoreViv_Ann.sav"));
  EXPECT_EQ(file, sealBytes("ST_3", recordBytes(record)));

  ScoreRecord back{};
  ASSERT_TRUE(readGameFile(fake, dir(), back, "RUvoreViv_Ann.sav"));
  EXPECT_EQ(recordBytes(back), recordBytes(record));
  // Bytes after the record are ignored.
  writeFile(directory.file("long.sav"),
            sealBytes("ST_3", recordBytes(record) + "tail"));
  back = ScoreRecord{};
  ASSERT_TRUE(readGameFile(fake, dir(), back, "long.sav"));
  EXPECT_EQ(recordBytes(back), recordBytes(record));
}

// Read into a table of any dimensions: the common area comes from the file
// through its slots, everything else stays as created, the dimensions stay.
TEST_F(DataFiles, TableReadsIntoOtherDimensions) {
  TestTable stored(3, 10);
  stored.fill(1, "Stored");
  // A full 32-byte name, without a terminator in the record.
  memcpy(stored.table.grid[11].name, "0123456789abcdef0123456789ABCDEF", 32);
  ASSERT_TRUE(writeTableFile(fake, dir(), stored.table, kTableFileName))
      << failureText(fake);

  struct {
    uint32_t levels, entries;
  } cases[] = {{3, 10}, {4, 10}, {2, 10}, {2, 5}, {4, 12}, {1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.levels << " x " << c.entries);
    TestTable reader(c.levels, c.entries);
    TestTable fresh(c.levels, c.entries);
    ASSERT_TRUE(
        loadTable(fake, dir(), reader.table, kTableFileName, "Nobody", 1000));
    EXPECT_EQ(reader.table.levelCount, c.levels);
    EXPECT_EQ(reader.table.entriesPerLevel, c.entries);
    EXPECT_STREQ(reader.table.lastName, "Stored");
    for (uint32_t level = 0; level < c.levels; ++level) {
      for (uint32_t index = 0; index < c.entries; ++index) {
        bool common = level < 3 && index < 10;
        const ScoreRecord* expected = common
                                          ? entryAt(stored.table, level, index)
                                          : entryAt(fresh.table, level, index);
        const ScoreRecord* got = entryAt(reader.table, level, index);
        ASSERT_EQ(recordBytes(*got), recordBytes(*expected))
            << level << "," << index;
        EXPECT_EQ(Bytes(nameAt(reader.table, level, index)),
                  Bytes(got->name, fieldLength(got->name, kNameSize)));
      }
    }
  }
}

TEST_F(DataFiles, StoredDimensionOfZeroStillReplacesLastName) {
  for (uint32_t offset : {kLevelCountOffset, kEntriesPerLevelOffset}) {
    Bytes file = sealBytes("HS_3", Bytes(TestTable::kHeadSize, '\0'));
    setWord(file, kLevelCountOffset, 3);
    setWord(file, kEntriesPerLevelOffset, 10);
    setWord(file, offset, 0);
    file.replace(kLastNameOffset, 3, "Zed");
    writeFile(tablePath(), reseal(file));

    TestTable reader(3, 10);
    Bytes entries = reader.snapshot().substr(TestTable::kHeadSize);
    ASSERT_TRUE(
        loadTable(fake, dir(), reader.table, kTableFileName, "Nobody", 1000));
    EXPECT_STREQ(reader.table.lastName, "Zed");
    EXPECT_EQ(reader.snapshot().substr(TestTable::kHeadSize), entries);
  }
}

// Without a grid nothing is written, and the file on disk stays as it was.
TEST_F(DataFiles, TableWithoutGridWritesNothing) {
  writeFile(tablePath(), "earlier");
  ScoreTable none{};
  fake.resetFileCalls();
  EXPECT_FALSE(writeTableFile(fake, dir(), none, kTableFileName));
  EXPECT_EQ(fake.fileCallCount(), 0u);
  EXPECT_EQ(readFile(tablePath()), "earlier");
}

// A saved file replaces the earlier one while a reader still has it open;
// the reader goes on reading the file it opened.
TEST_F(DataFiles, ReplacesAFileThatIsOpenForReading) {
  TestTable table(3, 10);
  table.fill(1, "Old");
  ASSERT_TRUE(writeTableFile(fake, dir(), table.table, kTableFileName))
      << failureText(fake);
  const Bytes old = readFile(tablePath());
  FileReader reader(fake);
  ASSERT_TRUE(reader.open(tablePath().c_str()));

  table.fill(2, "New");
  ASSERT_TRUE(writeTableFile(fake, dir(), table.table, kTableFileName))
      << failureText(fake);
  Bytes held(old.size(), '\0');
  ASSERT_TRUE(reader.read(0, held.data(), static_cast<uint32_t>(held.size())));
  EXPECT_EQ(held, old);
  EXPECT_EQ(readFile(tablePath()).substr(kLastNameOffset, 3), "New");
}

}  // namespace
}  // namespace ruvoreviv
