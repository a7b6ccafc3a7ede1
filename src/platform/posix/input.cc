#include "platform/posix/posix_platform.h"

namespace ruvoreviv {

// Linux has no thread hooks: a game reads its input through its own toolkit
// and feeds the library from its event loop instead.
Point SystemInput::cursorPosition() { return Point{0, 0}; }

HookHandle SystemInput::watchMouse(MouseEventProcedure) { return 0; }

HookHandle SystemInput::watchKeyboard(KeyEventProcedure) { return 0; }

void SystemInput::removeHook(HookHandle) {}

}  // namespace ruvoreviv
