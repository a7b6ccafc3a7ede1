#include "platform/posix/posix_platform.h"

namespace ruvoreviv {

// Linux has no thread hooks: a game reads its input through its own toolkit
// and feeds the library from its event loop instead.
Point PosixPlatform::cursorPosition() { return Point{0, 0}; }

HookHandle PosixPlatform::installMouseHook(MouseProcedure) { return 0; }

HookHandle PosixPlatform::installKeyboardHook(KeyboardProcedure) { return 0; }

void PosixPlatform::removeHook(HookHandle) {}

}  // namespace ruvoreviv
