/*
 * Turns the calling thread's last Windows error into a failed PlatformResult.
 */
#include <windows.h>

#include "platform/win32/win32_platform.h"

namespace ruvoreviv {

__attribute__((noinline)) PlatformResult failedWithLastError(
    PlatformCall call) {
  return callFailed(call, GetLastError());
}

}  // namespace ruvoreviv
