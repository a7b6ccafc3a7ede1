#include <errno.h>

#include "platform/posix/posix_platform.h"

namespace ruvoreviv {

// Linux has no thread hooks: a game reads its input through its own toolkit
// and feeds the library from its event loop instead.
Point SystemInput::cursorPosition() { return Point{0, 0}; }

PlatformResult SystemInput::watchMouse(MouseEventProcedure, HookHandle*) {
  return callFailed(PlatformCall::WatchInput, ENOSYS);
}

PlatformResult SystemInput::watchKeyboard(KeyEventProcedure, HookHandle*) {
  return callFailed(PlatformCall::WatchInput, ENOSYS);
}

void SystemInput::removeHook(HookHandle) {}

}  // namespace ruvoreviv
