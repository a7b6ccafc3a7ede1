// Input hands the library the player's mouse and keyboard activity on the
// game's own thread, as it happens, in the library's terms: a mouse event
// (where the pointer is, and whether a button was released), and a key
// pressed (whether it repeats one already held). Where the system has no
// thread hooks (POSIX) the game reports the same events through the
// library's exports instead.
#pragma once

#include <stdint.h>

#include "common/point.h"
#include "platform/result.h"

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
  // removed by the handle set in *hook (never 0), which is set only on
  // success.
  virtual PlatformResult watchMouse(MouseEventProcedure procedure,
                                    HookHandle* hook) = 0;
  virtual PlatformResult watchKeyboard(KeyEventProcedure procedure,
                                       HookHandle* hook) = 0;
  virtual void removeHook(HookHandle hook) = 0;

 protected:
  ~Input() = default;
};

class SystemInput final : public Input {
 public:
  Point cursorPosition() override;
  PlatformResult watchMouse(MouseEventProcedure procedure,
                            HookHandle* hook) override;
  PlatformResult watchKeyboard(KeyEventProcedure procedure,
                               HookHandle* hook) override;
  void removeHook(HookHandle hook) override;
};

}  // namespace ruvoreviv
