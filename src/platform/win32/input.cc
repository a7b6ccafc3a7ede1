#include <windows.h>

#include "platform/win32/hook_messages.h"
#include "platform/win32/win32_platform.h"

namespace ruvoreviv {
namespace {

// One thread hook of each kind (the exports install a kind only while none
// is installed): the system calls the trampoline, which hands the message
// data to the core's procedure and passes the message on.
template <typename Procedure>
struct HookSlot {
  HHOOK handle;
  Procedure procedure;
};

HookSlot<MouseEventProcedure> mouseSlot{nullptr, nullptr};
HookSlot<KeyEventProcedure> keyboardSlot{nullptr, nullptr};

// Called for every mouse message the hooked thread retrieves, whatever the
// hook code: wParam is the message, and the system's record begins with the
// point in screen coordinates.
LRESULT CALLBACK mouseTrampoline(int code, WPARAM wParam, LPARAM lParam) {
  const MOUSEHOOKSTRUCT* info = reinterpret_cast<MOUSEHOOKSTRUCT*>(lParam);
  MouseEventProcedure procedure = mouseSlot.procedure;
  if (procedure != nullptr && info != nullptr) {
    procedure(info->pt.x, info->pt.y,
              hook_messages::releasesAButton(static_cast<uint32_t>(wParam)));
  }
  return CallNextHookEx(mouseSlot.handle, code, wParam, lParam);
}

// lParam holds the keystroke flags of the message; releases are not events.
LRESULT CALLBACK keyboardTrampoline(int code, WPARAM wParam, LPARAM lParam) {
  KeyEventProcedure procedure = keyboardSlot.procedure;
  uint32_t flags = static_cast<uint32_t>(lParam);
  if (procedure != nullptr && hook_messages::isKeyDown(flags)) {
    procedure(hook_messages::repeatsAKeyHeld(flags));
  }
  return CallNextHookEx(keyboardSlot.handle, code, wParam, lParam);
}

// The hook's handle, or null, with GetLastError() telling why.
template <typename Procedure>
HHOOK install(HookSlot<Procedure>& slot, int type, HOOKPROC trampoline,
              Procedure procedure) {
  // The procedure is in place before the hook can be called.
  slot.procedure = procedure;
  HHOOK handle = SetWindowsHookExA(type, trampoline,
                                   static_cast<HINSTANCE>(moduleHandle()),
                                   GetCurrentThreadId());
  if (handle == nullptr) {
    if (slot.handle == nullptr) slot.procedure = nullptr;
    return nullptr;
  }
  slot.handle = handle;
  return handle;
}

// What an install that gave handle says; out of line and shared by both
// kinds, since a result merged into each costs the DLL more code.
__attribute__((noinline)) PlatformResult installed(HHOOK handle,
                                                   HookHandle* hook) {
  if (handle == nullptr) return failedWithLastError(PlatformCall::WatchInput);
  *hook = reinterpret_cast<HookHandle>(handle);
  return kSucceeded;
}

template <typename Procedure>
void forget(HookSlot<Procedure>& slot, HHOOK handle) {
  if (slot.handle == handle) slot = HookSlot<Procedure>{nullptr, nullptr};
}

}  // namespace

Point SystemInput::cursorPosition() {
  POINT position{0, 0};
  GetCursorPos(&position);
  return Point{position.x, position.y};
}

PlatformResult SystemInput::watchMouse(MouseEventProcedure procedure,
                                       HookHandle* hook) {
  return installed(install(mouseSlot, WH_MOUSE, mouseTrampoline, procedure),
                   hook);
}

PlatformResult SystemInput::watchKeyboard(KeyEventProcedure procedure,
                                          HookHandle* hook) {
  return installed(
      install(keyboardSlot, WH_KEYBOARD, keyboardTrampoline, procedure), hook);
}

void SystemInput::removeHook(HookHandle hook) {
  if (hook == 0) return;
  HHOOK handle = reinterpret_cast<HHOOK>(hook);
  UnhookWindowsHookEx(handle);
  forget(mouseSlot, handle);
  forget(keyboardSlot, handle);
}

}  // namespace ruvoreviv
