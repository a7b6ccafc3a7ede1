// The library's load and unload handling, which the system's entry points
// (DllMain on Windows, the shared object's constructor and destructor on
// Linux; entry_point_*.cc) call and nothing else of the library, and the
// step of it that tests check on its own.
#pragma once

namespace ruvoreviv {

// Called once the library is loaded, before any export.
void onLibraryLoad();

// Called as the library is unloaded; processExit is true when the whole
// process is ending rather than the library being freed.
void onLibraryUnload(bool processExit);

// Cuts path at its last separator ('\\' or '/'), looking from the last
// character back to the second; without one the text stays whole.
void stripFileName(char* path);

}  // namespace ruvoreviv
