// The DLL's entry point: its process-attach and process-detach
// notifications, handed to the library's load and unload handling.
#include <windows.h>

#include "api/library_entry.h"
#include "platform/win32/win32_platform.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason,
                               LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    ruvoreviv::libraryAttached(instance);
    ruvoreviv::onLibraryLoad();
  } else if (reason == DLL_PROCESS_DETACH) {
    // A non-null reserved word means the process is exiting, not
    // FreeLibrary.
    ruvoreviv::onLibraryUnload(reserved != nullptr);
  }
  return TRUE;
}
