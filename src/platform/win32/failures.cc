#include <windows.h>

#include "platform/win32/win32_platform.h"

namespace ruvoreviv {
namespace {
PlatformFailure lastRecorded{PlatformCall::None, 0};
}  // namespace

// The only writer of the record, kept out of line: every address of the
// record in the code costs the DLL a relocation.
__attribute__((noinline)) bool failedWith(PlatformCall call, uint32_t code) {
  lastRecorded = PlatformFailure{call, code};
  return false;
}

bool failed(PlatformCall call) { return failedWith(call, GetLastError()); }

PlatformFailure Win32Platform::lastFailure() { return lastRecorded; }

void Win32Platform::recordFailure(PlatformFailure failure) {
  failedWith(failure.call, failure.code);
}

}  // namespace ruvoreviv
