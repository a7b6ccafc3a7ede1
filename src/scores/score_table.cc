#include "scores/score_table.h"

#include <stdlib.h>
#include <string.h>

#include "common/name_cut.h"
#include "common/text_field.h"

namespace ruvoreviv {
namespace {

uint32_t entryCount(const ScoreTable& table) {
  return table.levelCount * table.entriesPerLevel;
}

// The whole field and a terminator after it: read as text, the view ends
// where the name does, at its first zero byte or after 32 bytes.
void refreshName(const ScoreTable& table, uint32_t element) {
  memcpy(table.names[element].text, table.grid[element].name, kNameSize);
  table.names[element].text[kNameSize] = '\0';
}

// Every entry is reset alike: the first one is made, then copied over the
// rest in blocks that double, at the speed of copying memory.
void resetAll(ScoreTable& table, const char* defaultName, uint32_t tick) {
  uint32_t count = entryCount(table);
  reset(table.grid[0], 0, defaultName, tick);
  refreshName(table, 0);
  for (uint32_t done = 1; done < count; done *= 2) {
    uint32_t copied = done < count - done ? done : count - done;
    memcpy(&table.grid[done], &table.grid[0], copied * sizeof(ScoreRecord));
    memcpy(&table.names[done], &table.names[0], copied * sizeof(NameView));
  }
}

}  // namespace

void setLastName(ScoreTable& table, const char* name) {
  copyField(table.lastName, kNameSize, name, kNameCut);
  table.lastNameEnd = '\0';
}

bool create(ScoreTable& table, uint32_t entriesPerLevel, uint32_t levelCount,
            const char* defaultName, uint32_t tick, const char* userName) {
  if (!allocate(table, entriesPerLevel, levelCount, userName)) return false;
  resetAll(table, defaultName, tick);
  return true;
}

bool allocate(ScoreTable& table, uint32_t entriesPerLevel, uint32_t levelCount,
              const char* userName) {
  if (entriesPerLevel == 0) entriesPerLevel = 1;
  if (levelCount == 0) levelCount = 1;
  // Sizes in 64 bits, so that a product beyond 32 bits is seen, not wrapped.
  uint64_t count = static_cast<uint64_t>(entriesPerLevel) * levelCount;
  uint64_t bytes = count * (sizeof(ScoreRecord) + sizeof(NameView));
  void* storage = nullptr;
  if (count <= kMaxEntries && bytes <= SIZE_MAX) {
    storage = malloc(static_cast<size_t>(bytes));
  }
  // The old grid goes either way: a refused KVVOvoraInit leaves no grid, so
  // that nothing of the previous dimensions is mistaken for the new ones.
  release(table);
  if (storage == nullptr) return false;

  table.grid = static_cast<ScoreRecord*>(storage);
  table.names = reinterpret_cast<NameView*>(table.grid + count);
  table.levelCount = levelCount;
  table.entriesPerLevel = entriesPerLevel;
  setLastName(table, userName);
  return true;
}

void release(ScoreTable& table) {
  free(table.grid);
  table.grid = nullptr;
  table.names = nullptr;
  table.levelCount = 0;
  table.entriesPerLevel = 0;
}

ScoreRecord* entryAt(const ScoreTable& table, uint32_t level, uint32_t index) {
  if (level >= table.levelCount || index >= table.entriesPerLevel) {
    return nullptr;
  }
  return &table.grid[level * table.entriesPerLevel + index];
}

// The view is brought in step here, so that a table read from its file
// need not copy every name a second time; the changes below keep each view
// they touch in step, so that a pointer once handed out follows its entry.
const char* nameAt(const ScoreTable& table, uint32_t level, uint32_t index) {
  if (entryAt(table, level, index) == nullptr) return nullptr;
  uint32_t element = level * table.entriesPerLevel + index;
  refreshName(table, element);
  return table.names[element].text;
}

void clearAll(ScoreTable& table, const char* defaultName, uint32_t tick) {
  resetAll(table, defaultName, tick);
}

void setName(ScoreTable& table, uint32_t level, uint32_t index,
             const char* name) {
  ScoreRecord* entry = entryAt(table, level, index);
  if (entry == nullptr) return;
  copyField(entry->name, kNameSize, name, kNameCut);
  refreshName(table, level * table.entriesPerLevel + index);
  setLastName(table, name);
}

bool hasScores(const ScoreTable& table) {
  uint32_t count = entryCount(table);
  for (uint32_t i = 0; i < count; ++i) {
    if (!isEmpty(table.grid[i])) return true;
  }
  return false;
}

// Finds the highest place whose entry and all below it are at most the
// game's value (so ties go to the newcomer), moves those entries down one
// place, the bottom one out, and writes the game there.
int32_t place(ScoreTable& table, const ScoreRecord& game,
              const SystemTime& placedTime) {
  uint32_t v = static_cast<uint32_t>(value(game));
  uint32_t level = game.level;
  uint32_t entries = table.entriesPerLevel;
  if (entryAt(table, level, 0) == nullptr) return -1;

  uint32_t row = level * entries;
  uint32_t position = entries;
  while (position > 0 &&
         static_cast<uint32_t>(value(table.grid[row + position - 1])) <= v) {
    --position;
  }
  if (position == entries) return -1;

  uint32_t moved = entries - 1 - position;
  memmove(&table.grid[row + position + 1], &table.grid[row + position],
          moved * sizeof(ScoreRecord));

  ScoreRecord& placed = table.grid[row + position];
  placed = game;
  store(placed, v);
  copyField(placed.name, kNameSize, table.lastName);
  placed.placedTime = placedTime;
  // Every view from the place on, not moved with its entry: a view the
  // file's reader left behind would be moved into one handed out.
  for (uint32_t k = position; k < entries; ++k) refreshName(table, row + k);
  return static_cast<int32_t>(position);
}

}  // namespace ruvoreviv
