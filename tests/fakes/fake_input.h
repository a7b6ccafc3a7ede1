// FakeInput is the input double: it installs no hook but records the
// procedures it is handed, so that a test can deliver events to them, and
// gives the cursor position the test sets.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "platform/input.h"

namespace ruvoreviv {

class FakeInput : public Input {
 public:
  struct Hook {
    HookHandle handle;
    MouseEventProcedure mouse;   // null for a keyboard hook
    KeyEventProcedure keyboard;  // null for a mouse hook
    bool removed;
  };

  virtual ~FakeInput() = default;

  void setCursorPosition(Point point) { cursor_ = point; }
  void failHooks(bool fail = true) { hooksFail_ = fail; }

  const std::vector<Hook>& hooks() const { return hooks_; }
  // Hooks installed and not yet removed.
  size_t activeHooks() const {
    size_t count = 0;
    for (const Hook& hook : hooks_) count += hook.removed ? 0 : 1;
    return count;
  }
  // Delivers an event to every active hook of its kind.
  void sendMouse(int32_t x, int32_t y, bool buttonRelease) {
    for (const Hook& hook : std::vector<Hook>(hooks_)) {
      if (!hook.removed && hook.mouse != nullptr) {
        hook.mouse(x, y, buttonRelease);
      }
    }
  }
  void sendKey(bool repeat) {
    for (const Hook& hook : std::vector<Hook>(hooks_)) {
      if (!hook.removed && hook.keyboard != nullptr) hook.keyboard(repeat);
    }
  }
  void clearHooks() { hooks_.clear(); }

  Point cursorPosition() override { return cursor_; }
  PlatformResult watchMouse(MouseEventProcedure procedure,
                            HookHandle* hook) override {
    return addHook(procedure, nullptr, hook);
  }
  PlatformResult watchKeyboard(KeyEventProcedure procedure,
                               HookHandle* hook) override {
    return addHook(nullptr, procedure, hook);
  }
  void removeHook(HookHandle hook) override {
    for (Hook& entry : hooks_) {
      if (entry.handle == hook) entry.removed = true;
    }
  }

 protected:
  PlatformResult addHook(MouseEventProcedure mouse, KeyEventProcedure keyboard,
                         HookHandle* hook) {
    if (hooksFail_) return callFailed(PlatformCall::WatchInput, 0);
    *hook = nextHook_++;
    hooks_.push_back({*hook, mouse, keyboard, false});
    return kSucceeded;
  }

  Point cursor_{0, 0};
  bool hooksFail_ = false;
  HookHandle nextHook_ = 0x1000;
  std::vector<Hook> hooks_;
};

}  // namespace ruvoreviv
