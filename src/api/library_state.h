// The process-wide state behind the exports: present from the load of the
// library to its unload, in static storage.
#pragma once

#include <stdint.h>

#include "platform/platform.h"
#include "scores/current_game.h"
#include "scores/score_table.h"

namespace ruvoreviv {

struct LibraryState {
  char libraryDirectory[kPathSize];  // without a trailing separator
  ScoreTable table;
  CurrentGame game;
  HookHandle keyboardHook;
  HookHandle mouseHook;
};

LibraryState& libraryState();

// The load handling: takes the library directory from the module file name.
void onLibraryLoad();

// The unload handling: writes the table file if a grid is held, releases
// it, and removes hooks still installed unless the process is exiting.
void onLibraryUnload(bool processExit);

// Cuts path at its last separator ('\\' or '/'), looking from the last
// character back to the second; without one the text stays whole.
void stripFileName(char* path);

// Writes the table file RUvoreViv.sav into the library directory; false
// when no grid is held or no library directory is known.
bool writeTable(LibraryState& state, Platform& platform);

// Removes the keyboard hook, then the mouse hook, each only if installed;
// each handle becomes empty.
void removeHooks(LibraryState& state, Platform& platform);

}  // namespace ruvoreviv
