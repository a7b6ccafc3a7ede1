#include <windows.h>

#include "platform/win32/hook_messages.h"
#include "platform/win32/win32_platform.h"

namespace ruvoreviv {
namespace {

// One thread hook of each kind (the exports install a kind only while none
// is installed): the system calls the trampoline, which hands the message
// data to the core's procedure and passes the message on.
// The procedure is kept untyped, so that one install serves both kinds.
struct HookSlot {
  HHOOK handle;
  void* procedure;
};

HookSlot mouseSlot{nullptr, nullptr};
HookSlot keyboardSlot{nullptr, nullptr};

// Called for every mouse message the hooked thread retrieves, whatever the
// hook code: wParam is the message, and the system's record begins with the
// point in screen coordinates.
LRESULT CALLBACK mouseTrampoline(int code, WPARAM wParam, LPARAM lParam) {
  const MOUSEHOOKSTRUCT* info = reinterpret_cast<MOUSEHOOKSTRUCT*>(lParam);
  MouseEventProcedure procedure =
      reinterpret_cast<MouseEventProcedure>(mouseSlot.procedure);
  if (procedure != nullptr && info != nullptr) {
    procedure(info->pt.x, info->pt.y,
              hook_messages::releasesAButton(static_cast<uint32_t>(wParam)));
  }
  return CallNextHookEx(mouseSlot.handle, code, wParam, lParam);
}

// lParam holds the keystroke flags of the message; releases are not events.
LRESULT CALLBACK keyboardTrampoline(int code, WPARAM wParam, LPARAM lParam) {
  KeyEventProcedure procedure =
      reinterpret_cast<KeyEventProcedure>(keyboardSlot.procedure);
  uint32_t flags = static_cast<uint32_t>(lParam);
  if (procedure != nullptr && hook_messages::isKeyDown(flags)) {
    procedure(hook_messages::repeatsAKeyHeld(flags));
  }
  return CallNextHookEx(keyboardSlot.handle, code, wParam, lParam);
}

// The slot and the trampoline follow from the kind of hook (WH_MOUSE or
// WH_KEYBOARD), so that the watch calls hand on their own arguments alone.
PlatformResult install(int type, void* procedure, HookHandle* hook) {
  const bool mouse = type == WH_MOUSE;
  HookSlot& slot = mouse ? mouseSlot : keyboardSlot;
  HOOKPROC trampoline = mouse ? mouseTrampoline : keyboardTrampoline;
  // The procedure is in place before the hook can be called.
  slot.procedure = procedure;
  HHOOK handle = SetWindowsHookExA(type, trampoline,
                                   static_cast<HINSTANCE>(moduleHandle()),
                                   GetCurrentThreadId());
  if (handle == nullptr) {
    if (slot.handle == nullptr) slot.procedure = nullptr;
    return failedWithLastError(PlatformCall::WatchInput);
  }
  slot.handle = handle;
  *hook = reinterpret_cast<HookHandle>(handle);
  return kSucceeded;
}

void forget(HookSlot& slot, HHOOK handle) {
  if (slot.handle == handle) slot = HookSlot{nullptr, nullptr};
}

}  // namespace

Point SystemInput::cursorPosition() {
  POINT position{0, 0};
  GetCursorPos(&position);
  return Point{position.x, position.y};
}

PlatformResult SystemInput::watchMouse(MouseEventProcedure procedure,
                                       HookHandle* hook) {
  return install(WH_MOUSE, reinterpret_cast<void*>(procedure), hook);
}

PlatformResult SystemInput::watchKeyboard(KeyEventProcedure procedure,
                                          HookHandle* hook) {
  return install(WH_KEYBOARD, reinterpret_cast<void*>(procedure), hook);
}

void SystemInput::removeHook(HookHandle hook) {
  if (hook == 0) return;
  HHOOK handle = reinterpret_cast<HHOOK>(hook);
  UnhookWindowsHookEx(handle);
  forget(mouseSlot, handle);
  forget(keyboardSlot, handle);
}

}  // namespace ruvoreviv
