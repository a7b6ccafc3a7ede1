// The load handling takes the library directory from the module file name;
// the unload handling writes the table file if a grid is held, releases
// it, and removes hooks still installed unless the process is exiting.
#include "api/library_entry.h"

#include "api/library_state.h"

namespace ruvoreviv {

void onLibraryLoad() {
  // A module file name that does not fit leaves the directory empty, and
  // every file operation then fails instead of writing somewhere else.
  char* directory = libraryState().libraryDirectory;
  if (!platform().host->libraryFileName(directory, kPathSize).ok) {
    directory[0] = '\0';
  }
  stripFileName(directory);
}

// At process exit the hook procedures go with the process; at any other
// unload they would outlive the code they point to, so they are removed.
void onLibraryUnload(bool processExit) {
  Platform& system = platform();
  LibraryState& state = libraryState();
  writeTable(state, system);
  release(state.table);
  if (!processExit) removeHooks(state, system);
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

}  // namespace ruvoreviv
