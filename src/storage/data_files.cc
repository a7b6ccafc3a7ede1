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

}  // namespace

bool writeTableFile(Platform& platform, const char* directory,
                    const ScoreTable& table, const char* name) {
  if (table.grid == nullptr) return false;
  uint64_t count =
      static_cast<uint64_t>(table.levelCount) * table.entriesPerLevel;
  if (count > kMaxEntries) return false;
  uint32_t entries = static_cast<uint32_t>(count);
  // Taken before the file is touched, so that a refusal changes nothing.
  uint32_t* offsets = static_cast<uint32_t*>(
      calloc(entries > 0 ? entries : 1, sizeof *offsets));
  if (offsets == nullptr) return false;

  bool written = false;
  {
    CheckedFileWriter writer(platform);
    if (createCheckedFile(writer, directory, name)) {
      writePayload(writer, &table.levelCount, 4);
      writePayload(writer, &table.entriesPerLevel, 4);
      writePayload(writer, table.lastName, kNameSize);
      uint32_t list = payloadPosition(writer);
      writePayload(writer, offsets, kSlotSize * entries);
      for (uint32_t k = 0; k < entries && !writer.failed; ++k) {
        offsets[k] = payloadPosition(writer);
        writePayload(writer, &table.grid[k], kRecordSize);
      }
      seekPayload(writer, list);
      writePayload(writer, offsets, kSlotSize * entries);
      written = sealCheckedFile(writer, kTableMagic);
    }
  }
  free(offsets);
  return written;
}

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

bool writeGameFile(Platform& platform, const char* directory,
                   const ScoreRecord& record, const char* name) {
  CheckedFileWriter writer(platform);
  if (!createCheckedFile(writer, directory, name)) return false;
  writePayload(writer, &record, kRecordSize);
  return sealCheckedFile(writer, kGameMagic);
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
