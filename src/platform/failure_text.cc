// Kept apart from the rest of the platform so that a build that never
// shows a failure (the DLL) does not link the formatting it needs.
#include <stdio.h>

#include "platform/result.h"

namespace ruvoreviv {
namespace {

// In the order of PlatformCall.
constexpr const char* kCallNames[] = {
    "none",
    "openForReading",
    "readFile",
    "createFile",
    "openTemporaryFile",
    "openForRewrite",
    "writeFile",
    "truncateFile",
    "flushFile",
    "replaceFile",
    "flushFolder",
    "removeFile",
    "tempDirectory",
    "readValue",
    "writeValue",
    "libraryFileName",
    "userName",
    "createUuid",
    "openInBrowser",
    "convertConfigText",
    "findTemplate",
    "watchInput",
    "userDataFolder",
    "createFolder",
};
static_assert(sizeof kCallNames / sizeof kCallNames[0] ==
                  static_cast<unsigned>(PlatformCall::CreateFolder) + 1,
              "a name for every call");

// In the order of FailureKind; a call's failure is worded apart.
constexpr const char* kKindWords[] = {
    "succeeded",
    "",
    "refused by the library's checks",
    "out of memory",
};

}  // namespace

const char* platformCallName(PlatformCall call) {
  unsigned index = static_cast<unsigned>(call);
  return index < sizeof kCallNames / sizeof kCallNames[0] ? kCallNames[index]
                                                          : "?";
}

void describeFailure(const char* path, PlatformResult result, char* out,
                     uint32_t size) {
  if (size == 0) return;
  const char* about = path != nullptr ? path : "";
  const char* colon = path != nullptr ? ": " : "";
  if (result.kind != FailureKind::Call) {
    unsigned kind = static_cast<unsigned>(result.kind);
    snprintf(out, size, "%s%s%s", about, colon,
             kind < sizeof kKindWords / sizeof kKindWords[0] ? kKindWords[kind]
                                                             : "?");
    return;
  }
  char text[256];
  systemErrorText(result.code, text, sizeof text);
  snprintf(out, size, "%s%s%s: %s (%u)", about, colon,
           platformCallName(result.call), text,
           static_cast<unsigned>(result.code));
}

}  // namespace ruvoreviv
