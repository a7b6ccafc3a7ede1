// ScoreTable holds one high-score row per difficulty level, each of
// entriesPerLevel records with the best at index 0, and lastName, the name
// the next placed game receives. There is one table in the process.
#pragma once

#include <stdint.h>

#include "common/system_time.h"
#include "scores/score_record.h"

namespace ruvoreviv {

// An entry's name as terminated text, so that a full 32-byte name can be
// handed out without reading past its field. A view is brought in step when
// it is handed out and by every change to its entry.
struct NameView {
  char text[kNameSize + 1];
};

struct ScoreTable {
  // The first three fields are what the table file stores, in this order.
  uint32_t levelCount;
  uint32_t entriesPerLevel;
  char lastName[kNameSize];
  char lastNameEnd;   // always 0, so lastName reads as terminated text
  ScoreRecord* grid;  // row-major; null when no grid is held
  NameView* names;    // one per grid element, in the grid's allocation
};

// Largest levelCount x entriesPerLevel whose grid and table file sizes fit
// 32 bits; storage/data_files.cc checks it against the file's layout.
constexpr uint32_t kMaxEntries = 53687090;

// Makes a new grid (a dimension of 0 becomes 1), resets every entry with
// level 0, defaultName and the tick count tick, and sets lastName to
// userName (null counts as empty). Dimensions beyond kMaxEntries, or a grid
// that cannot be allocated, are refused: the table then holds no grid at
// all, as after release, and the result is false.
bool create(ScoreTable& table, uint32_t entriesPerLevel, uint32_t levelCount,
            const char* defaultName, uint32_t tick, const char* userName);

// create without resetting the entries: for a caller that sets every one
// of them itself (from the table file, or with clearAll) before the table
// is used.
bool allocate(ScoreTable& table, uint32_t entriesPerLevel, uint32_t levelCount,
              const char* userName);

// Frees the grid; both dimensions become 0. lastName stays.
void release(ScoreTable& table);

// The entry, or null outside the grid (unsigned comparisons).
ScoreRecord* entryAt(const ScoreTable& table, uint32_t level, uint32_t index);

// The entry's name as terminated text, or null outside the grid. The
// pointer stays valid until the grid is replaced or released, and reads
// whatever name its entry holds then, also after names were written into
// the grid directly (the table file reader does).
const char* nameAt(const ScoreTable& table, uint32_t level, uint32_t index);

// Resets every entry with level 0 and defaultName; lastName stays.
void clearAll(ScoreTable& table, const char* defaultName, uint32_t tick);

// Sets lastName alone, with the bound (null counts as empty).
void setLastName(ScoreTable& table, const char* name);

// Names the entry (inside the grid) and lastName, each with the bound.
void setName(ScoreTable& table, uint32_t level, uint32_t index,
             const char* name);

// True at the first entry that is not empty.
bool hasScores(const ScoreTable& table);

// The ranking rule: places a copy of game in the row of its level, named
// lastName and stamped with placedTime; ties go to the newcomer. Returns
// the position or -1; a level without a row is not placed.
int32_t place(ScoreTable& table, const ScoreRecord& game,
              const SystemTime& placedTime);

}  // namespace ruvoreviv
