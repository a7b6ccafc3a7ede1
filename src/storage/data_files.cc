#include "storage/data_files.h"

#include <stdlib.h>
#include <string.h>

#include "common/little_endian.h"
#include "storage/checked_file.h"
#include "storage/file_layout.h"

namespace ruvoreviv {
namespace {

constexpr uint32_t kRecordSize = sizeof(ScoreRecord);
// Slots are checked, and records read, this many at a time.
constexpr uint32_t kSlotsPerPiece = 4096;
constexpr uint32_t kRecordsPerPiece = 2048;

// The records and the table's first fields travel byte for byte.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the files are little-endian and store records byte for byte");
static_assert(kRecordSize == kStoredRecordSize, "the stored record");
static_assert(kLastNameOffset + kNameSize == kTableHeaderSize,
              "lastName ends the table header");
static_assert(kMaxEntries == (UINT32_MAX - kTableHeaderSize) / kTableEntrySize,
              "the largest table is the largest table file");

uint32_t smaller(uint32_t a, uint32_t b) { return a < b ? a : b; }

// What the table file's first fields say.
struct StoredTable {
  uint32_t levels;
  uint32_t entries;
  char lastName[kNameSize];
};

ScoreRecord* row(ScoreTable& table, uint32_t level) {
  return table.grid + static_cast<uint64_t>(level) * table.entriesPerLevel;
}

// Reads the slots of count entries, which follow the table's first fields;
// *asWritten says whether they are where writeTableFile puts them.
PlatformResult readWrittenSlots(CheckedFileReader& reader, uint64_t count,
                                bool* asWritten) {
  uint32_t slots[kSlotsPerPiece];
  uint32_t expected = static_cast<uint32_t>(slotOffset(count));
  uint32_t mismatches = 0;
  for (uint64_t done = 0; done < count;) {
    uint32_t piece = static_cast<uint32_t>(
        count - done < kSlotsPerPiece ? count - done : kSlotsPerPiece);
    PlatformResult read = reader.next(slots, piece * kSlotSize);
    if (!read.ok) return read;
    for (uint32_t k = 0; k < piece; ++k, expected += kRecordSize) {
      mismatches |= slots[k] ^ expected;  // the host is little-endian too
    }
    done += piece;
  }
  *asWritten = mismatches == 0;
  return kSucceeded;
}

// Reads the file's entries straight into the first rows of the grid, in
// order, as the file holds them, a piece at a time.
PlatformResult readWrittenRecords(CheckedFileReader& reader, ScoreTable& table,
                                  uint32_t levels) {
  uint32_t count = levels * table.entriesPerLevel;
  for (uint32_t first = 0; first < count; first += kRecordsPerPiece) {
    uint32_t piece = smaller(count - first, kRecordsPerPiece);
    PlatformResult read = reader.next(table.grid + first, piece * kRecordSize);
    if (!read.ok) return read;
  }
  return kSucceeded;
}

// Reads the area the table shares with the file entry by entry, through
// the slots, a piece of a row's slots at a time, from a file already
// verified.
PlatformResult readThroughSlots(CheckedFileReader& reader,
                                const StoredTable& stored, ScoreTable& table) {
  uint32_t levels = smaller(stored.levels, table.levelCount);
  uint32_t entries = smaller(stored.entries, table.entriesPerLevel);
  uint8_t slots[kSlotSize * kSlotsPerPiece];
  for (uint32_t level = 0; level < levels; ++level) {
    for (uint32_t first = 0; first < entries; first += kSlotsPerPiece) {
      uint32_t piece = smaller(entries - first, kSlotsPerPiece);
      uint64_t slot = static_cast<uint64_t>(level) * stored.entries + first;
      if (!slotsFit(slot + piece, reader.length())) return kRefused;
      PlatformResult read = reader.readAt(
          static_cast<uint32_t>(slotOffset(slot)), slots, piece * kSlotSize);
      if (!read.ok) return read;
      for (uint32_t k = 0; k < piece; ++k) {
        uint32_t offset = loadLittleEndian(slots + kSlotSize * k);
        if (!recordFits(offset, reader.length())) return kRefused;
        read =
            reader.readAt(offset, &row(table, level)[first + k], kRecordSize);
        if (!read.ok) return read;
      }
    }
  }
  return kSucceeded;
}

// Reads the file over the table; a failure, with the grid in any state,
// when it is not to be trusted.
PlatformResult readTable(CheckedFileReader& reader, ScoreTable& table,
                         const char* defaultName, uint32_t tick) {
  StoredTable stored;
  static_assert(sizeof stored == kTableHeaderSize - kCheckedHeaderSize,
                "the table's first fields");
  PlatformResult read = reader.next(&stored, sizeof stored);
  if (!read.ok) return read;
  bool hasGrid = table.grid != nullptr;
  uint64_t count = static_cast<uint64_t>(stored.levels) * stored.entries;
  // Rows of the same width, all of them kept, in the layout this library
  // writes: the stored grid is the start of the table's, in one piece.
  bool written = hasGrid && stored.entries == table.entriesPerLevel &&
                 stored.levels <= table.levelCount &&
                 writtenLayoutSize(count) == reader.length();
  if (written && stored.levels < table.levelCount) {
    clearAll(table, defaultName, tick);
  }
  if (written) {
    read = readWrittenSlots(reader, count, &written);
    if (!read.ok) return read;
  }
  if (written) {
    read = readWrittenRecords(reader, table, stored.levels);
    if (!read.ok) return read;
  }
  read = reader.verify();
  if (!read.ok) return read;
  if (!written && hasGrid) {
    clearAll(table, defaultName, tick);
    read = readThroughSlots(reader, stored, table);
    if (!read.ok) return read;
  }
  memcpy(table.lastName, stored.lastName, kNameSize);
  return kSucceeded;
}

PlatformResult openAndReadTable(CheckedFileReader& reader,
                                const char* directory, const char* name,
                                Lookup lookup, ScoreTable& table,
                                const char* defaultName, uint32_t tick) {
  PlatformResult read = reader.open(directory, name, kTableMagic, lookup);
  if (!read.ok) return read;
  return readTable(reader, table, defaultName, tick);
}

}  // namespace

// The whole file is built in memory and written in one piece: the records
// lie in grid order after the slots, as the grid holds them.
PlatformResult writeTableFile(Files& files, const char* directory,
                              const ScoreTable& table, const char* name) {
  if (table.grid == nullptr) return kRefused;
  uint64_t count =
      static_cast<uint64_t>(table.levelCount) * table.entriesPerLevel;
  if (count > kMaxEntries) return kRefused;
  uint32_t entries = static_cast<uint32_t>(count);
  uint32_t records = static_cast<uint32_t>(slotOffset(entries));
  uint32_t length = static_cast<uint32_t>(writtenLayoutSize(entries));
  // Taken before the file is touched, so that a refusal changes nothing.
  uint8_t* image = static_cast<uint8_t*>(malloc(length));
  if (image == nullptr) return kOutOfMemory;
  storeLittleEndian(image + kLevelCountOffset, table.levelCount);
  storeLittleEndian(image + kEntriesPerLevelOffset, table.entriesPerLevel);
  memcpy(image + kLastNameOffset, table.lastName, kNameSize);
  for (uint32_t k = 0; k < entries; ++k) {
    storeLittleEndian(image + slotOffset(k), records + kRecordSize * k);
  }
  memcpy(image + records, table.grid, kRecordSize * entries);
  PlatformResult written =
      writeCheckedFile(files, directory, name, kTableMagic, image, length);
  free(image);
  return written;
}

// A table whose file cannot be trusted comes back fresh, whatever a read
// that failed half-way left in its grid.
PlatformResult loadTable(Files& files, const char* directory, ScoreTable& table,
                         const char* name, const char* defaultName,
                         uint32_t tick, Lookup lookup) {
  CheckedFileReader reader(files);
  PlatformResult read = openAndReadTable(reader, directory, name, lookup, table,
                                         defaultName, tick);
  if (!read.ok && table.grid != nullptr) clearAll(table, defaultName, tick);
  return read;
}

PlatformResult writeGameFile(Files& files, const char* directory,
                             const ScoreRecord& record, const char* name) {
  uint8_t image[kGameFileSize];
  memcpy(image + kCheckedHeaderSize, &record, kRecordSize);
  return writeCheckedFile(files, directory, name, kGameMagic, image,
                          sizeof image);
}

PlatformResult readGameFile(Files& files, const char* directory,
                            ScoreRecord& record, const char* name,
                            Lookup lookup) {
  CheckedFileReader reader(files);
  ScoreRecord stored;
  // A file too short for the record is refused by next() before any read.
  PlatformResult read = reader.open(directory, name, kGameMagic, lookup);
  if (!read.ok) return read;
  read = reader.next(&stored, kRecordSize);
  if (!read.ok) return read;
  read = reader.verify();
  if (read.ok) record = stored;
  return read;
}

}  // namespace ruvoreviv
