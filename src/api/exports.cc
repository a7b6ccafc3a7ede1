// The exported functions: each takes the process-wide platform and state
// and composes the operations of the scores and storage subsystems. Every
// export that changes the table writes the table file afterwards.
#include "api/exports.h"

#include "api/library_state.h"
#include "pages/page_requests.h"
#include "platform/current_tick_count.h"
#include "scores/current_game.h"
#include "scores/input_activity.h"
#include "scores/score_record.h"
#include "scores/score_table.h"
#include "storage/data_folders.h"

using namespace ruvoreviv;

namespace {

const char kEmptyText[] = "";

// The hook procedures: the counting and the state are inline, and the
// clock is read only for an event that counts. Each starts a cache line,
// so that their speed does not move with the size of the code before them.
__attribute__((aligned(64))) void keyboardProcedure(bool repeat) {
  countKeyEvent(libraryState().game, repeat, CurrentTickCount{});
}

__attribute__((aligned(64))) void mouseProcedure(int32_t x, int32_t y,
                                                 bool buttonRelease) {
  countMouseEvent(libraryState().game, x, y, buttonRelease, CurrentTickCount{});
}

// A user name that does not fit leaves lastName empty.
void setLastUserName(ScoreTable& table, Host& host) {
  char user[kNameSize];
  if (!host.userName(user).ok) user[0] = '\0';
  user[kNameSize - 1] = '\0';
  setLastName(table, user);
}

}  // namespace

// Dimensions that are refused (too large for the file, or no memory for
// the grid) leave no grid: the table then answers as before the first
// KVVOvoraInit, and nothing is read or written. Input counting goes on.
void KVVOvoraInit(uint32_t entriesPerLevel, uint32_t levelCount,
                  const char* defaultName) {
  Platform& system = platform();
  LibraryState& state = libraryState();
  // The user name is the next placed game's unless a sound file gives its
  // lastName, so it is asked for only then.
  if (allocate(state.table, entriesPerLevel, levelCount, nullptr) &&
      !loadTableFile(state.folders, system, state.libraryDirectory,
                     state.table, defaultName, system.host->tickCount())
           .ok) {
    setLastUserName(state.table, *system.host);
  }
  // A hook that cannot be had (Linux has none) leaves its handle 0, to be
  // tried again by the next KVVOvoraInit; meanwhile the game may report its
  // input through the exports.
  if (state.keyboardHook == 0) {
    static_cast<void>(
        system.input->watchKeyboard(keyboardProcedure, &state.keyboardHook));
  }
  if (state.mouseHook == 0) {
    static_cast<void>(
        system.input->watchMouse(mouseProcedure, &state.mouseHook));
  }
  state.game.lastCursorPos = system.input->cursorPosition();
  state.game.tickBase = system.host->tickCount();
}

void KVVOvoraFInit() {
  Platform& system = platform();
  LibraryState& state = libraryState();
  removeHooks(state, system);
  writeTable(state, system);
  release(state.table);
}

bool KVVOvoraClear(const char* defaultName) {
  Platform& system = platform();
  LibraryState& state = libraryState();
  if (state.table.grid == nullptr) return false;
  clearAll(state.table, defaultName, system.host->tickCount());
  return writeTable(state, system);
}

uint32_t KVVOvoraComplNumbGet() { return libraryState().table.levelCount; }

uint32_t KVVOvoraVOvoraNumbGet() {
  return libraryState().table.entriesPerLevel;
}

int32_t KVVOvoraValGet(uint32_t index, uint32_t level) {
  const ScoreRecord* entry = entryAt(libraryState().table, level, index);
  return entry == nullptr ? 0 : value(*entry);
}

const char* KVVOvoraNameGet(uint32_t index, uint32_t level) {
  const char* name = nameAt(libraryState().table, level, index);
  return name == nullptr ? kEmptyText : name;
}

bool KVVOvoraNameSet(uint32_t index, const char* name, uint32_t level) {
  Platform& system = platform();
  LibraryState& state = libraryState();
  if (entryAt(state.table, level, index) == nullptr) return false;
  setName(state.table, level, index, name == nullptr ? kEmptyText : name);
  return writeTable(state, system);
}

const char* KVVOvoraLastNameGet() { return libraryState().table.lastName; }

void KVVOvoraGameNew(uint32_t level) {
  CurrentGame& game = libraryState().game;
  uint32_t now = platform().host->tickCount();
  game.tickBase = now;
  reset(game.record, level, nullptr, now);
}

void KVVOvoraGameScoreAdd(int32_t delta) {
  addClamped(libraryState().game.record, delta);
}

int32_t KVVOvoraGameScoreGet() { return value(libraryState().game.record); }

bool KVVOvoraGameSave(const char* playerName) {
  Platform& system = platform();
  LibraryState& state = libraryState();
  accumulatePlayTime(state.game, system.host->tickCount());
  return saveGameFile(state.folders, system, state.libraryDirectory,
                      state.game.record, playerName)
      .ok;
}

bool KVVOvoraGameLoad(uint32_t level, const char* playerName) {
  Platform& system = platform();
  LibraryState& state = libraryState();
  uint32_t now = system.host->tickCount();
  state.game.tickBase = now;
  if (loadGameFile(state.folders, system, state.libraryDirectory,
                   state.game.record, playerName)
          .ok) {
    return true;
  }
  reset(state.game.record, level, nullptr, now);
  return false;
}

// The table file is written whether or not the game was placed; its
// success is not the caller's concern here.
int32_t KVVOvoraGameEndOk() {
  Platform& system = platform();
  LibraryState& state = libraryState();
  accumulatePlayTime(state.game, system.host->tickCount());
  int32_t position =
      place(state.table, state.game.record, system.host->systemTimeUtc());
  writeTable(state, system);
  return position;
}

// A request that fails has shown the player all it shows (an error box, or
// no page); the exports have no result to pass it on in.
void KVVOvoraLook() {
  static_cast<void>(lookRequest(platform(), libraryState().libraryDirectory));
}

void KVVOvoraDataFolderSet(const char* folder) {
  nameDataFolder(libraryState().folders, folder);
}

void KVVOvoraSend() {
  LibraryState& state = libraryState();
  static_cast<void>(
      sendRequest(platform(), state.libraryDirectory, state.table));
}
