#include "storage/data_files.h"

#include <stdlib.h>
#include <string.h>

#include "common/little_endian.h"
#include "storage/checked_file.h"
#include "storage/file_layout.h"
#include "storage/mapped_file.h"

namespace ruvoreviv {
namespace {

constexpr uint32_t kRecordSize = sizeof(ScoreRecord);

// The records and the table's first fields travel byte for byte.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the files are little-endian and store records byte for byte");
static_assert(kRecordSize == kStoredRecordSize, "the stored record");
static_assert(kLastNameOffset + kNameSize == kTableHeaderSize,
              "lastName ends the table header");
static_assert(kMaxEntries == (UINT32_MAX - kTableHeaderSize) / kTableEntrySize,
              "the largest table is the largest table file");

uint32_t smaller(uint32_t a, uint32_t b) { return a < b ? a : b; }

// Finds the record of stored entry (level, index); false when its slot or
// the record would reach beyond the file. Worked in 64 bits, so that a
// product that would wrap in 32 bits is simply too large.
bool findRecord(const uint8_t* view, uint32_t length, uint32_t storedEntries,
                uint32_t level, uint32_t index, uint32_t* offset) {
  uint64_t slot = static_cast<uint64_t>(level) * storedEntries + index;
  uint64_t slotOffset = kTableHeaderSize + kSlotSize * slot;
  if (slotOffset + kSlotSize > length) return false;
  *offset = loadLittleEndian(view + slotOffset);
  return static_cast<uint64_t>(*offset) + kRecordSize <= length;
}

// Whether the file holds entries slots and records exactly where
// writeTableFile puts them: the slots in order, each record after the one
// before, the last one ending the file.
bool isWrittenLayout(const uint8_t* view, uint32_t length, uint64_t entries) {
  uint64_t records = kTableHeaderSize + kSlotSize * entries;
  if (records + kRecordSize * entries != length) return false;
  // Every offset fits 32 bits now: the file does.
  uint32_t expected = static_cast<uint32_t>(records);
  const uint8_t* slot = view + kTableHeaderSize;
  uint32_t mismatches = 0;
  for (uint64_t k = 0; k < entries; ++k, slot += kSlotSize) {
    uint32_t stored;  // the host is little-endian too
    memcpy(&stored, slot, sizeof stored);
    mismatches |= stored ^ expected;
    expected += kRecordSize;
  }
  return mismatches == 0;
}

// Copies lastName and the first levels rows of a file in the layout
// writeTableFile makes, with the table's row width, in one piece; false,
// with nothing copied, for a file in another layout.
bool copyWrittenLayout(const uint8_t* view, uint32_t length, ScoreTable& table,
                       uint32_t levels) {
  uint64_t entries = static_cast<uint64_t>(levels) * table.entriesPerLevel;
  if (!isWrittenLayout(view, length, entries)) return false;
  memcpy(table.lastName, view + kLastNameOffset, kNameSize);
  memcpy(table.grid, view + kTableHeaderSize + kSlotSize * entries,
         kRecordSize * entries);
  refreshNames(table);
  return true;
}

}  // namespace

// The whole file is built in memory and written in one piece: the records
// lie in grid order after the slots, as the grid holds them.
bool writeTableFile(Platform& platform, const char* directory,
                    const ScoreTable& table, const char* name) {
  if (table.grid == nullptr) return false;
  uint64_t count =
      static_cast<uint64_t>(table.levelCount) * table.entriesPerLevel;
  if (count > kMaxEntries) return false;
  uint32_t entries = static_cast<uint32_t>(count);
  uint32_t records = kTableHeaderSize + kSlotSize * entries;
  uint32_t length = records + kRecordSize * entries;
  // Taken before the file is touched, so that a refusal changes nothing.
  uint8_t* image = static_cast<uint8_t*>(malloc(length));
  if (image == nullptr) return false;
  storeLittleEndian(image + kLevelCountOffset, table.levelCount);
  storeLittleEndian(image + kEntriesPerLevelOffset, table.entriesPerLevel);
  memcpy(image + kLastNameOffset, table.lastName, kNameSize);
  for (uint32_t k = 0; k < entries; ++k) {
    storeLittleEndian(image + kTableHeaderSize + kSlotSize * k,
                      records + kRecordSize * k);
  }
  memcpy(image + records, table.grid, kRecordSize * entries);
  bool written =
      writeCheckedFile(platform, directory, name, kTableMagic, image, length);
  free(image);
  return written;
}

// A file in the layout this library writes, of the table's own dimensions,
// is copied in one piece; any other is read entry by entry through its
// slots.
bool readTableFile(Platform& platform, const char* directory, ScoreTable& table,
                   const char* name) {
  MappedFile holder(platform);
  if (!openCheckedFile(holder, directory, name, kTableMagic)) return false;
  const uint8_t* view = holder.view();
  uint32_t length = holder.length();
  if (length < kTableHeaderSize) return false;
  uint32_t storedLevels = loadLittleEndian(view + kLevelCountOffset);
  uint32_t storedEntries = loadLittleEndian(view + kEntriesPerLevelOffset);
  bool hasGrid = table.grid != nullptr;
  uint32_t levels = hasGrid ? smaller(storedLevels, table.levelCount) : 0;
  uint32_t entries =
      hasGrid ? smaller(storedEntries, table.entriesPerLevel) : 0;

  // Rows of the same width, all of them kept: the stored grid is the
  // start of the table's.
  if (hasGrid && storedEntries == table.entriesPerLevel &&
      storedLevels <= table.levelCount &&
      copyWrittenLayout(view, length, table, storedLevels)) {
    return true;
  }

  // Every slot and record is checked before anything is copied, so that a
  // file pointing outside itself leaves the table as it was.
  for (uint32_t level = 0; level < levels; ++level) {
    for (uint32_t index = 0; index < entries; ++index) {
      uint32_t offset;
      if (!findRecord(view, length, storedEntries, level, index, &offset)) {
        return false;
      }
    }
  }
  memcpy(table.lastName, view + kLastNameOffset, kNameSize);
  for (uint32_t level = 0; level < levels; ++level) {
    for (uint32_t index = 0; index < entries; ++index) {
      uint32_t offset = 0;
      findRecord(view, length, storedEntries, level, index, &offset);
      memcpy(&table.grid[static_cast<uint64_t>(level) * table.entriesPerLevel +
                         index],
             view + offset, kRecordSize);
    }
  }
  refreshNames(table);
  return true;
}

bool readWholeTableFile(Platform& platform, const char* directory,
                        ScoreTable& table, const char* name) {
  if (table.grid == nullptr) return false;
  MappedFile holder(platform);
  if (!openCheckedFile(holder, directory, name, kTableMagic)) return false;
  const uint8_t* view = holder.view();
  uint32_t length = holder.length();
  return length >= kTableHeaderSize &&
         loadLittleEndian(view + kLevelCountOffset) == table.levelCount &&
         loadLittleEndian(view + kEntriesPerLevelOffset) ==
             table.entriesPerLevel &&
         copyWrittenLayout(view, length, table, table.levelCount);
}

bool writeGameFile(Platform& platform, const char* directory,
                   const ScoreRecord& record, const char* name) {
  uint8_t image[kGameFileSize];
  memcpy(image + kCheckedHeaderSize, &record, kRecordSize);
  return writeCheckedFile(platform, directory, name, kGameMagic, image,
                          sizeof image);
}

bool readGameFile(Platform& platform, const char* directory,
                  ScoreRecord& record, const char* name) {
  MappedFile holder(platform);
  if (!openCheckedFile(holder, directory, name, kGameMagic)) return false;
  if (holder.length() < kGameFileSize) return false;
  memcpy(&record, holder.view() + kCheckedHeaderSize, kRecordSize);
  return true;
}

}  // namespace ruvoreviv
