// Kept apart from the rest of the platform so that a build that never
// shows a failure (the DLL) does not link the formatting it needs.
#include <stdio.h>

#include "platform/files.h"

namespace ruvoreviv {

const char* platformCallName(PlatformCall call) {
  switch (call) {
    case PlatformCall::None:
      return "none";
    case PlatformCall::OpenForReading:
      return "openForReading";
    case PlatformCall::ReadFile:
      return "readFile";
    case PlatformCall::CreateFile:
      return "createFile";
    case PlatformCall::OpenTemporaryFile:
      return "openTemporaryFile";
    case PlatformCall::OpenForRewrite:
      return "openForRewrite";
    case PlatformCall::WriteFile:
      return "writeFile";
    case PlatformCall::TruncateFile:
      return "truncateFile";
    case PlatformCall::FlushFile:
      return "flushFile";
    case PlatformCall::ReplaceFile:
      return "replaceFile";
    case PlatformCall::FlushFolder:
      return "flushFolder";
    case PlatformCall::RemoveFile:
      return "removeFile";
    case PlatformCall::TempDirectory:
      return "tempDirectory";
    case PlatformCall::ReadValue:
      return "readValue";
    case PlatformCall::WriteValue:
      return "writeValue";
  }
  // Reached only by a value outside the enumerators, such as a cast 200. The switch has no
  // default, so a compiler can warn when a new call lacks its case.
  return "?";
}

void describeFailure(PlatformResult result, char* out, uint32_t size) {
  // Size 0 leaves out untouched, since not even the terminator would fit.
  if (size == 0) return;
  if (result.ok) {
    snprintf(out, size, "no failure recorded");
    return;
  }
  // Tested before the code is looked up: kRefused carries code 0, which no system call reported,
  // so its text would mislead.
  if (result.call == PlatformCall::None) {
    snprintf(out, size, "refused by the library's checks");
    return;
  }
  // The system's words are cut to 255 characters here, then the whole line to size: with size 12,
  // a replaceFile failure leaves just "replaceFile".
  char text[256];
  systemErrorText(result.code, text, sizeof text);
  snprintf(out, size, "%s: %s (%u)", platformCallName(result.call), text,
           static_cast<unsigned>(result.code));
}

}  // namespace ruvoreviv
