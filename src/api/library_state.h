// The process-wide state behind the exports: present from the load of the
// library to its unload, in static storage.
//
// Everything the library keeps between two calls stands in one of these
// places, and nowhere else:
//   - LibraryState, here: the library directory, the data folders, the
//     ScoreTable, the CurrentGame, the hook handles and the position the
//     Linux input exports last reported;
//   - the current platform (platform/platform.h, platform() and
//     setPlatform()), which tests replace.
// Below the platform interface each implementation keeps what the system
// hands back and must be given again later: on Windows the module handle
// (win32/module.cc) and the hook slots the trampolines read
// (win32/input.cc); on Linux the browser launchers still to be reaped
// (posix/ui.cc) and the counters that keep temporary names apart
// (posix/value_store.cc, posix/identifiers.cc). A failure is kept nowhere:
// each call gives it back. The subsystems keep nothing.
#pragma once

#include <stdint.h>

#include "platform/platform.h"
#include "scores/current_game.h"
#include "scores/score_table.h"
#include "storage/data_folders.h"

namespace ruvoreviv {

struct LibraryState {
  char libraryDirectory[kPathSize];  // without a trailing separator
  ScoreTable table;
  CurrentGame game;
  HookHandle keyboardHook;
  HookHandle mouseHook;
  // Where the last event handed to the Linux input exports was, to see
  // whether something else moved game.lastCursorPos since.
  Point reportedPosition;
  bool positionReported;
  // Where the table and game files live; after what the hooks reach for,
  // which keeps its place in the cache lines.
  DataFolders folders;
};

// The one LibraryState (library_state.cc). Reached through libraryState(),
// inline because the input hooks reach for it on every message.
extern LibraryState processState;

inline LibraryState& libraryState() { return processState; }

// Writes the table file RUvoreViv.sav where the table lives
// (storage/data_folders.h); false when no grid is held or no folder takes
// it.
bool writeTable(LibraryState& state, Platform& platform);

// Removes the keyboard hook, then the mouse hook, each only if installed;
// each handle becomes empty.
void removeHooks(LibraryState& state, Platform& platform);

}  // namespace ruvoreviv
