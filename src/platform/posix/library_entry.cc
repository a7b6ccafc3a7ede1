// The load and unload handling of the shared object: its constructor and
// destructor. Linux has no thread hooks to outlive the library, so the
// unload handling is told the process goes on either way.
#include "api/library_state.h"

namespace {

__attribute__((constructor)) void libraryLoaded() {
  ruvoreviv::onLibraryLoad();
}

__attribute__((destructor)) void libraryUnloaded() {
  ruvoreviv::onLibraryUnload(false);
}

}  // namespace
