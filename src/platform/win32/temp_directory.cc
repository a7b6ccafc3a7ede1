/*
 * Fetches the path of the temporary directory.
 */
#include <windows.h>

#include "platform/win32/win32_platform.h"

namespace ruvoreviv {

PlatformResult SystemHost::tempDirectory(char* out, uint32_t size) {
  constexpr PlatformCall kCall = PlatformCall::TempDirectory;
  DWORD length = GetTempPathA(size, out);
  if (length == 0) return failedWithLastError(kCall);
  // A buffer too small makes the call return the room needed, so length is then not below size.
  return length < size ? kSucceeded : callFailed(kCall, ERROR_BUFFER_OVERFLOW);
}

}  // namespace ruvoreviv
