// Kept apart from the rest of the platform so that a build that never
// shows a failure (the DLL) does not link the formatting it needs.
#include <stdio.h>

#include "platform/platform.h"

namespace ruvoreviv {

const char* platformCallName(PlatformCall call) {
  switch (call) {
    case PlatformCall::None:
      return "none";
    case PlatformCall::MapFile:
      return "mapFile";
    case PlatformCall::UnmapFile:
      return "unmapFile";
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
  }
  return "?";
}

void describeFailure(PlatformFailure failure, char* out, uint32_t size) {
  if (size == 0) return;
  if (failure.call == PlatformCall::None) {
    snprintf(out, size, "no failure recorded");
    return;
  }
  char text[256];
  systemErrorText(failure.code, text, sizeof text);
  snprintf(out, size, "%s: %s (%u)", platformCallName(failure.call), text,
           static_cast<unsigned>(failure.code));
}

}  // namespace ruvoreviv
