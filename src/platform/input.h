// Input hands the library the player's mouse and keyboard activity on the
// game's own thread, as it happens, in the library's terms: a mouse event
// (where the pointer is, and whether a button was released), and a key
// pressed (whether it repeats one already held). Where the system has no
// thread hooks (POSIX) the game reports the same events through the
// library's exports instead.
#pragma once

#include <stdint.h>

#include "common/point.h"

namespace ruvoreviv {

using HookHandle = uintptr_t;

// Called for every mouse message the hooked thread retrieves, with the
// point in screen coordinates; buttonRelease for the release of the left,
// right or middle button.
using MouseEventProcedure = void (*)(int32_t x, int32_t y, bool buttonRelease);
// Called for every key-down the hooked thread retrieves; repeat when the
// key was down already (the keyboard's auto-repeat).
using KeyEventProcedure = void (*)(bool repeat);

class Input {
 public:
  // The pointer's position in screen coordinates.
  virtual Point cursorPosition() = 0;
  // Hooks on the calling thread that call procedure for its events, until
  // removed; 0 when that fails.
  virtual HookHandle watchMouse(MouseEventProcedure procedure) = 0;
  virtual HookHandle watchKeyboard(KeyEventProcedure procedure) = 0;
  virtual void removeHook(HookHandle hook) = 0;

 protected:
  ~Input() = default;
};

class SystemInput final : public Input {
 public:
  Point cursorPosition() override;
  HookHandle watchMouse(MouseEventProcedure procedure) override;
  HookHandle watchKeyboard(KeyEventProcedure procedure) override;
  void removeHook(HookHandle hook) override;
};

}  // namespace ruvoreviv
