// ScoreTables for tests: TestTable owns its grid and releases it at the end
// of the scope; its entries can be filled with records whose every byte is
// recognisable, or set one by one with a name and a score.
#pragma once

#include <stdint.h>
#include <string.h>

#include <string>

#include "scores/score_table.h"
#include "storage/file_layout.h"

namespace ruvoreviv {

// A record whose every byte, score words included, depends on seed.
inline ScoreRecord patternRecord(uint32_t seed) {
  ScoreRecord record;
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&record);
  uint32_t state = seed * 2654435761u + 1;
  for (size_t i = 0; i < sizeof record; ++i) {
    state = state * 1103515245u + 12345u;
    bytes[i] = static_cast<uint8_t>(state >> 24);
  }
  return record;
}

inline std::string recordBytes(const ScoreRecord& record) {
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

class TestTable {
 public:
  // The dimensions and lastName, as the table file stores them after its
  // CheckedFile header: the head of a snapshot.
  static constexpr size_t kHeadSize = kTableHeaderSize - kCheckedHeaderSize;

  // Every entry empty and named "Nobody", lastName "Player".
  TestTable(uint32_t levels, uint32_t entries) {
    create(table, entries, levels, "Nobody", 1000, "Player");
  }
  ~TestTable() { release(table); }
  TestTable(const TestTable&) = delete;
  TestTable& operator=(const TestTable&) = delete;

  uint32_t count() const { return table.levelCount * table.entriesPerLevel; }
  ScoreRecord& entry(uint32_t level, uint32_t index) {
    return *entryAt(table, level, index);
  }
  // Names one entry and gives it a score.
  ScoreRecord& set(uint32_t level, uint32_t index, const std::string& name,
                   uint32_t score) {
    setName(table, level, index, name.c_str());
    ScoreRecord& record = entry(level, index);
    store(record, score);
    return record;
  }
  // Fills every entry with pattern records seed, seed + 1, ...
  void fill(uint32_t seed, const char* lastName) {
    for (uint32_t k = 0; k < count(); ++k) {
      table.grid[k] = patternRecord(seed + k);
    }
    setLastName(lastName);
  }
  void setLastName(const char* name) {
    memset(table.lastName, 0, sizeof table.lastName);
    strncpy(table.lastName, name, sizeof table.lastName);
  }
  // Dimensions, lastName and every entry, as bytes to compare.
  std::string snapshot() const {
    std::string bytes(reinterpret_cast<const char*>(&table), kHeadSize);
    for (uint32_t k = 0; k < count(); ++k) bytes += recordBytes(table.grid[k]);
    return bytes;
  }

  ScoreTable table{};
};

}  // namespace ruvoreviv
