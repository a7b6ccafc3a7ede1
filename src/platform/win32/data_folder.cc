#include <windows.h>
#include <shlobj.h>

#include "common/text_field.h"
#include "platform/win32/win32_platform.h"

namespace ruvoreviv {

// The local application data folder: per user and never roamed, as a
// game's scores, which belong to this machine's install, should be.
PlatformResult SystemHost::userDataFolder(char* out, uint32_t size) {
  constexpr PlatformCall kCall = PlatformCall::UserDataFolder;
  char folder[MAX_PATH];
  HRESULT found = SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr,
                                   SHGFP_TYPE_CURRENT, folder);
  if (FAILED(found)) return callFailed(kCall, static_cast<uint32_t>(found));
  return copyText(out, size, folder)
             ? kSucceeded
             : callFailed(kCall, ERROR_BUFFER_OVERFLOW);
}

}  // namespace ruvoreviv
