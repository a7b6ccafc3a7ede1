// The load and unload handling that the library supplies to the platform.
// The platform's entry point (DllMain on Windows, the shared object's
// constructor and destructor on Linux) calls these two and nothing else of
// the library; they are defined above the platform, in src/api.
#pragma once

namespace ruvoreviv {

// Called once the library is loaded, before any export.
void onLibraryLoad();

// Called as the library is unloaded; processExit is true when the whole
// process is ending rather than the library being freed.
void onLibraryUnload(bool processExit);

}  // namespace ruvoreviv
