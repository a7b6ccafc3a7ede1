#include <windows.h>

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

HookSlot<MouseProcedure> mouseSlot{nullptr, nullptr};
HookSlot<KeyboardProcedure> keyboardSlot{nullptr, nullptr};

// Called for every mouse message the hooked thread retrieves, whatever the
// hook code; the system's record begins with the point in screen coordinates.
LRESULT CALLBACK mouseTrampoline(int code, WPARAM wParam, LPARAM lParam) {
  const MOUSEHOOKSTRUCT* info = reinterpret_cast<MOUSEHOOKSTRUCT*>(lParam);
  MouseProcedure procedure = mouseSlot.procedure;
  if (procedure != nullptr && info != nullptr) {
    procedure(static_cast<uint32_t>(wParam), info->pt.x, info->pt.y);
  }
  return CallNextHookEx(mouseSlot.handle, code, wParam, lParam);
}

// wParam is the virtual key, lParam the keystroke flags of the message.
LRESULT CALLBACK keyboardTrampoline(int code, WPARAM wParam, LPARAM lParam) {
  KeyboardProcedure procedure = keyboardSlot.procedure;
  if (procedure != nullptr) {
    procedure(static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam));
  }
  return CallNextHookEx(keyboardSlot.handle, code, wParam, lParam);
}

template <typename Procedure>
HookHandle install(HookSlot<Procedure>& slot, int type, HOOKPROC trampoline,
                   Procedure procedure) {
  // The procedure is in place before the hook can be called.
  slot.procedure = procedure;
  HHOOK handle = SetWindowsHookExA(type, trampoline,
                                   static_cast<HINSTANCE>(moduleHandle()),
                                   GetCurrentThreadId());
  if (handle == nullptr) {
    if (slot.handle == nullptr) slot.procedure = nullptr;
    return 0;
  }
  slot.handle = handle;
  return reinterpret_cast<HookHandle>(handle);
}

template <typename Procedure>
void forget(HookSlot<Procedure>& slot, HHOOK handle) {
  if (slot.handle == handle) slot = HookSlot<Procedure>{nullptr, nullptr};
}

}  // namespace

Point Win32Platform::cursorPosition() {
  POINT position{0, 0};
  GetCursorPos(&position);
  return Point{position.x, position.y};
}

HookHandle Win32Platform::installMouseHook(MouseProcedure procedure) {
  return install(mouseSlot, WH_MOUSE, mouseTrampoline, procedure);
}

HookHandle Win32Platform::installKeyboardHook(KeyboardProcedure procedure) {
  return install(keyboardSlot, WH_KEYBOARD, keyboardTrampoline, procedure);
}

void Win32Platform::removeHook(HookHandle hook) {
  if (hook == 0) return;
  HHOOK handle = reinterpret_cast<HHOOK>(hook);
  UnhookWindowsHookEx(handle);
  forget(mouseSlot, handle);
  forget(keyboardSlot, handle);
}

}  // namespace ruvoreviv
