// The shared object's entry points: its constructor and destructor, handed
// to the library's load and unload handling. Linux has no thread hooks to
// outlive the library, so the unload handling is told the process goes on
// either way.
#include "api/library_entry.h"

namespace {

__attribute__((constructor)) void libraryLoaded() {
  ruvoreviv::onLibraryLoad();
}

__attribute__((destructor)) void libraryUnloaded() {
  ruvoreviv::onLibraryUnload(false);
}

}  // namespace
