// What the Win32 implementations of the platform's interfaces share: the
// one conversion of GetLastError() into a result, and the library's module
// handle. Each service is defined in the file of its name in this
// directory, through the ANSI Windows API.
#pragma once

#include "platform/platform.h"

namespace ruvoreviv {

// call failed with what GetLastError() gives. Out of line: every failure
// path of the DLL calls it, and each call is smaller so.
PlatformResult failedWithLastError(PlatformCall call);

// Called by the DLL's entry point as the process attaches it: keeps the
// module handle and turns off the thread notifications.
void libraryAttached(void* module);
// The library's module handle, stored as the library is attached.
void* moduleHandle();

}  // namespace ruvoreviv
