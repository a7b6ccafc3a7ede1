// What the Windows thread hooks receive, in the library's terms: which
// mouse messages release a button, and which keystrokes are key-downs and
// repeats. Kept apart from windows.h, so that the native tests check the
// same rules.
#pragma once

#include <stdint.h>

namespace ruvoreviv::hook_messages {

constexpr uint32_t kMouseMove = 0x0200;       // WM_MOUSEMOVE
constexpr uint32_t kLeftButtonUp = 0x0202;    // WM_LBUTTONUP
constexpr uint32_t kRightButtonUp = 0x0205;   // WM_RBUTTONUP
constexpr uint32_t kMiddleButtonUp = 0x0208;  // WM_MBUTTONUP

// The keystroke flags of a keyboard hook's lParam.
constexpr uint32_t kPreviousKeyDown = 1u << 30;
constexpr uint32_t kKeyReleased = 1u << 31;

constexpr bool releasesAButton(uint32_t message) {
  return message == kLeftButtonUp || message == kRightButtonUp ||
         message == kMiddleButtonUp;
}

constexpr bool isKeyDown(uint32_t flags) { return (flags & kKeyReleased) == 0; }

constexpr bool repeatsAKeyHeld(uint32_t flags) {
  return (flags & kPreviousKeyDown) != 0;
}

}  // namespace ruvoreviv::hook_messages
