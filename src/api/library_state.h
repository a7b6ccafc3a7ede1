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

// Writes the table file RUvoreViv.sav into the library directory; false
// when no grid is held or no library directory is known.
bool writeTable(LibraryState& state, Platform& platform);

// Removes the keyboard hook, then the mouse hook, each only if installed;
// each handle becomes empty.
void removeHooks(LibraryState& state, Platform& platform);

}  // namespace ruvoreviv
