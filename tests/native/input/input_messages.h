// The message and flag values the Windows hooks receive for mouse and
// keyboard input, as the input tests feed them, and what the hooks make of
// them (platform/win32/hook_messages.h): the events the library counts.
#pragma once

#include <stdint.h>

#include "fakes/fake_input.h"
#include "platform/win32/hook_messages.h"
#include "scores/input_activity.h"

namespace ruvoreviv {

constexpr uint32_t kMouseMove = 0x0200;
constexpr uint32_t kLeftDown = 0x0201;
constexpr uint32_t kLeftUp = 0x0202;

constexpr uint32_t kFirstDown = 0x00000001;  // a key's first key-down
constexpr uint32_t kRepeat = 0x40000001;     // previous state down: a repeat
constexpr uint32_t kRelease = 0xC0000001;    // being released

// A hook's message counted as the hook hands it on.
template <typename Now>
void countMouseMessage(CurrentGame& game, uint32_t message, int32_t x,
                       int32_t y, Now now) {
  countMouseEvent(game, x, y, hook_messages::releasesAButton(message), now);
}
template <typename Now>
void countKeyboardMessage(CurrentGame& game, uint32_t flags, Now now) {
  if (hook_messages::isKeyDown(flags)) {
    countKeyEvent(game, hook_messages::repeatsAKeyHeld(flags), now);
  }
}

// A hook's message delivered to the recorded hooks as the hook hands it on.
inline void sendMouseMessage(FakeInput& input, uint32_t message, int32_t x,
                             int32_t y) {
  input.sendMouse(x, y, hook_messages::releasesAButton(message));
}
inline void sendKeyMessage(FakeInput& input, uint32_t flags) {
  if (hook_messages::isKeyDown(flags)) {
    input.sendKey(hook_messages::repeatsAKeyHeld(flags));
  }
}

}  // namespace ruvoreviv
