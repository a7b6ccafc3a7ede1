#include "api/library_state.h"

#include "storage/data_folders.h"

namespace ruvoreviv {

// Zero-initialised static storage: no grid, no hooks, an empty lastName and
// an all-zero CurrentGame from the moment the library is loaded.
LibraryState processState;

bool writeTable(LibraryState& state, Platform& platform) {
  return saveTableFile(state.folders, platform, state.libraryDirectory,
                       state.table)
      .ok;
}

void removeHooks(LibraryState& state, Platform& platform) {
  if (state.keyboardHook != 0) {
    platform.input->removeHook(state.keyboardHook);
    state.keyboardHook = 0;
  }
  if (state.mouseHook != 0) {
    platform.input->removeHook(state.mouseHook);
    state.mouseHook = 0;
  }
}

}  // namespace ruvoreviv
