// What the Win32 implementations of the platform's interfaces share: the
// one conversion of GetLastError() into a result, and the library's module
// handle. Each service is defined in the file of its name in this
// directory, through the ANSI Windows API.
#pragma once

#include "platform/platform.h"

namespace ruvoreviv {

// A failure of call with the system's code and, for an open, the refusal.
inline PlatformResult failure(PlatformCall call, uint32_t code,
                              OpenRefusal refusal = OpenRefusal::None) {
  return PlatformResult{false, call, refusal, code};
}
// call failed with what GetLastError() gives. Out of line: every failure
// path of the DLL calls it, and each call is smaller so.
PlatformResult failedWithLastError(PlatformCall call);

// Called by the DLL's entry point as the process attaches it: keeps the
// module handle and turns off the thread notifications.
void libraryAttached(void* module);
// The library's module handle, stored as the library is attached.
void* moduleHandle();

}  // namespace ruvoreviv
