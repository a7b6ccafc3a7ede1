#include <windows.h>

#include "platform/win32/win32_platform.h"

namespace ruvoreviv {

Point Win32Platform::cursorPosition() {
  POINT position{0, 0};
  GetCursorPos(&position);
  return Point{position.x, position.y};
}

// TODO(input): the thread hooks.
HookHandle Win32Platform::installMouseHook(MouseProcedure) { return 0; }

HookHandle Win32Platform::installKeyboardHook(KeyboardProcedure) { return 0; }

void Win32Platform::removeHook(HookHandle) {}

}  // namespace ruvoreviv
