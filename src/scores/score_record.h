// ScoreRecord is the 76-byte record of one game: the game in progress, every
// entry of the high-score table and the content of both files, stored byte
// for byte. Its score is a MaskedScore: the value is masked XOR key, and
// every store replaces the key, so the plain number never sits in memory.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "common/system_time.h"

namespace ruvoreviv {

constexpr uint32_t kNameSize = 32;

struct ScoreRecord {
  uint32_t masked;
  uint32_t key;
  uint32_t level;
  SystemTime placedTime;  // UTC; all zero until the record is placed
  char name[kNameSize];   // zero-padded; a full field has no terminator
  uint32_t playTimeMs;
  uint32_t mousePathLength;
  uint32_t mouseClickCount;
  uint32_t keyboardCount;
};

static_assert(sizeof(ScoreRecord) == 76, "the files store 76-byte records");
static_assert(offsetof(ScoreRecord, level) == 8, "record layout");
static_assert(offsetof(ScoreRecord, placedTime) == 12, "record layout");
static_assert(offsetof(ScoreRecord, name) == 28, "record layout");
static_assert(offsetof(ScoreRecord, playTimeMs) == 60, "record layout");
static_assert(offsetof(ScoreRecord, keyboardCount) == 72, "record layout");

// x rotated left by 3 bits.
inline uint32_t rotl3(uint32_t x) { return (x << 3) | (x >> 29); }

// A fresh, empty record of that level: all zero, the default name copied
// with the 32-byte bound, and key = masked = rotl3(tick).
void reset(ScoreRecord& record, uint32_t level, const char* defaultName,
           uint32_t tick);

inline int32_t value(const ScoreRecord& record) {
  return static_cast<int32_t>(record.masked ^ record.key);
}

inline bool isEmpty(const ScoreRecord& record) {
  return record.masked == record.key;
}

// Replaces key and masked so that the value is v; the key changes on every
// store, also when v equals the value held.
void store(ScoreRecord& record, uint32_t v);

// Adds delta to the value; a sum below 1 becomes 0. A sum beyond the
// largest signed number wraps negative and so becomes 0 too.
void addClamped(ScoreRecord& record, int32_t delta);

}  // namespace ruvoreviv
