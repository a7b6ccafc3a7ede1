// Helpers of the storage tests: files as byte strings, CheckedFiles sealed
// by hand, tables with recognisable entries, and a scoped current
// directory.
#pragma once

#include <stdint.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/rot_xor_checksum.h"
#include "fakes/fake_platform.h"
#include "scores/score_table.h"

namespace ruvoreviv {

using Bytes = std::string;

inline Bytes readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)),
               std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline uint32_t wordAt(const Bytes& bytes, size_t offset) {
  uint32_t word;
  memcpy(&word, bytes.data() + offset, 4);
  return word;
}

inline void setWord(Bytes& bytes, size_t offset, uint32_t word) {
  memcpy(&bytes[offset], &word, 4);
}

// Header and payload as a valid CheckedFile would hold them.
inline Bytes sealBytes(const char* magic, const Bytes& payload) {
  Bytes file(12, '\0');
  file.replace(0, 4, magic, 4);
  setWord(
      file, 4,
      rotXorChecksum(payload.data(), static_cast<uint32_t>(payload.size())));
  setWord(file, 8, static_cast<uint32_t>(12 + payload.size()));
  return file + payload;
}

// Seals the file again after its payload was edited.
inline Bytes reseal(const Bytes& file) {
  return sealBytes(file.data(), file.substr(12));
}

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

inline Bytes recordBytes(const ScoreRecord& record) {
  return Bytes(reinterpret_cast<const char*>(&record), sizeof record);
}

// A table that releases its grid at the end of the scope.
struct TestTable {
  TestTable(Platform& platform, uint32_t levels, uint32_t entries) {
    char user[kNameSize] = {};
    if (!platform.userName(user)) user[0] = '\0';
    create(table, entries, levels, "Fresh", platform.tickCount(), user);
  }
  ~TestTable() { release(table); }
  TestTable(const TestTable&) = delete;
  TestTable& operator=(const TestTable&) = delete;

  // Fills every entry with pattern records and names lastName.
  void fill(uint32_t seed, const char* lastName) {
    for (uint32_t k = 0; k < count(); ++k) {
      table.grid[k] = patternRecord(seed + k);
    }
    refreshNames(table);
    setLastName(lastName);
  }
  void setLastName(const char* name) {
    memset(table.lastName, 0, sizeof table.lastName);
    strncpy(table.lastName, name, sizeof table.lastName);
  }
  uint32_t count() const { return table.levelCount * table.entriesPerLevel; }
  // Dimensions, lastName and every entry, as bytes to compare.
  Bytes snapshot() const {
    Bytes bytes(reinterpret_cast<const char*>(&table), 40);
    for (uint32_t k = 0; k < count(); ++k) bytes += recordBytes(table.grid[k]);
    return bytes;
  }

  ScoreTable table{};
};

class ScopedCurrentDirectory {
 public:
  explicit ScopedCurrentDirectory(const std::string& directory)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  ~ScopedCurrentDirectory() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

}  // namespace ruvoreviv
