// Arbitrary payloads behind a header that passes every check (size, magic,
// checksum), read into a table of 3 levels of 10 entries: the reader either
// refuses the file and leaves every entry fresh and lastName as it was, or
// copies into the common area exactly the records its slots name and
// leaves the rest fresh.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "common/little_endian.h"
#include "fuzz_files.h"
#include "memory_files.h"
#include "scores/score_table.h"
#include "storage/data_files.h"
#include "storage/file_layout.h"

namespace {

constexpr uint32_t kLevels = 3;
constexpr uint32_t kEntries = 10;
constexpr uint8_t kUntouched = 0xA5;

uint32_t loadWord(const std::string& bytes, size_t offset) {
  return ruvoreviv::loadLittleEndian(
      reinterpret_cast<const uint8_t*>(bytes.data()) + offset);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ruvoreviv;
  static MemoryFiles platform;
  static ScoreTable table{};
  static ScoreTable fresh{};
  if (table.grid == nullptr &&
      (!create(table, kEntries, kLevels, "", 0, nullptr) ||
       !create(fresh, kEntries, kLevels, "", 0, nullptr))) {
    abort();
  }
  const std::string file = sealedFile(kTableMagic, data, size);
  platform.setFile(std::string("dir/") + kTableFileName,
                   reinterpret_cast<const uint8_t*>(file.data()), file.size());
  memset(table.grid, kUntouched, sizeof(ScoreRecord) * kLevels * kEntries);
  memset(table.lastName, 'L', sizeof table.lastName);

  const size_t gridBytes = sizeof(ScoreRecord) * kLevels * kEntries;
  if (!loadTable(platform, "dir", table, kTableFileName, "", 0)) {
    for (char c : table.lastName) {
      if (c != 'L') abort();
    }
    if (memcmp(table.grid, fresh.grid, gridBytes) != 0) abort();
    return 0;
  }
  if (table.levelCount != kLevels || table.entriesPerLevel != kEntries) abort();
  // A file without the stored dimensions and name is not valid.
  if (size < 40) abort();
  if (memcmp(table.lastName, file.data() + kLastNameOffset, kNameSize) != 0) {
    abort();
  }
  const uint32_t storedLevels = loadWord(file, kLevelCountOffset);
  const uint32_t storedEntries = loadWord(file, kEntriesPerLevelOffset);
  for (uint32_t level = 0; level < kLevels; ++level) {
    for (uint32_t index = 0; index < kEntries; ++index) {
      const uint8_t* entry =
          reinterpret_cast<const uint8_t*>(entryAt(table, level, index));
      if (level < storedLevels && index < storedEntries) {
        uint64_t slot = kTableHeaderSize +
                        kSlotSize * (uint64_t{level} * storedEntries + index);
        uint32_t offset = loadWord(file, slot);
        if (memcmp(entry, file.data() + offset, sizeof(ScoreRecord)) != 0) {
          abort();
        }
      } else if (memcmp(entry, entryAt(fresh, level, index),
                        sizeof(ScoreRecord)) != 0) {
        abort();
      }
    }
  }
  return 0;
}
