#include "api/library_state.h"

#include "storage/data_files.h"

namespace ruvoreviv {
namespace {

// Zero-initialised static storage: no grid, no hooks, an empty lastName and
// an all-zero CurrentGame from the moment the library is loaded.
LibraryState processState;

}  // namespace

LibraryState& libraryState() { return processState; }

void onLibraryLoad() {
  // A module file name that does not fit leaves the directory empty, and
  // every file operation then fails instead of writing somewhere else.
  char* directory = processState.libraryDirectory;
  if (!platform().libraryFileName(directory, kPathSize)) directory[0] = '\0';
  stripFileName(directory);
}

// At process exit the hook procedures go with the process; at any other
// unload they would outlive the code they point to, so they are removed.
void onLibraryUnload(bool processExit) {
  Platform& system = platform();
  writeTable(processState, system);
  release(processState.table);
  if (!processExit) removeHooks(processState, system);
}

void stripFileName(char* path) {
  uint32_t length = 0;
  while (path[length] != '\0') ++length;
  for (uint32_t i = length; i-- > 1;) {
    if (path[i] == '\\' || path[i] == '/') {
      path[i] = '\0';
      return;
    }
  }
}

bool writeTable(LibraryState& state, Platform& platform) {
  if (state.libraryDirectory[0] == '\0') return false;
  return writeTableFile(platform, state.libraryDirectory, state.table,
                        kTableFileName);
}

void removeHooks(LibraryState& state, Platform& platform) {
  if (state.keyboardHook != 0) {
    platform.removeHook(state.keyboardHook);
    state.keyboardHook = 0;
  }
  if (state.mouseHook != 0) {
    platform.removeHook(state.mouseHook);
    state.mouseHook = 0;
  }
}

}  // namespace ruvoreviv
