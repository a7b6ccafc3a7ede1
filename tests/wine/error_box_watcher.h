// Runs a call while a watcher thread waits for the library's error box,
// reads its title, text and owner from the screen, and presses its OK
// button, as a player would.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "common/error_box_title.h"

namespace wine_test {

using ruvoreviv::kErrorBoxTitle;

struct SeenBox {
  bool found = false;
  bool ownerless = false;
  bool errorIcon = false;  // the system's error icon beside the text
  bool okOnly = false;     // one visible button, OK
  std::string title;
  std::string text;
};

// The icon control of a message box: 0x14 on Windows, stc1 under wine.
inline HICON boxIcon(HWND box) {
  for (int id : {0x14, 0x0440}) {
    HWND control = GetDlgItem(box, id);
    if (control != nullptr) {
      return reinterpret_cast<HICON>(SendMessageA(control, STM_GETICON, 0, 0));
    }
  }
  return nullptr;
}

inline bool onlyOkVisible(HWND box) {
  for (int id = IDOK; id <= IDNO; ++id) {
    HWND button = GetDlgItem(box, id);
    bool visible = button != nullptr && IsWindowVisible(button);
    if (visible != (id == IDOK)) return false;
  }
  return true;
}

inline void dismissErrorBox(SeenBox& seen, std::atomic<bool>& stop) {
  while (!stop) {
    HWND box = FindWindowA("#32770", kErrorBoxTitle);
    if (box != nullptr) {
      char text[256] = {};
      char title[64] = {};
      GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
      GetWindowTextA(box, title, sizeof title);
      seen.found = true;
      seen.ownerless = GetWindow(box, GW_OWNER) == nullptr;
      seen.errorIcon = boxIcon(box) == LoadIconA(nullptr, IDI_HAND);
      seen.okOnly = onlyOkVisible(box);
      seen.text = text;
      seen.title = title;
      PostMessageA(box, WM_COMMAND, IDOK, 0);
      return;
    }
    Sleep(50);
  }
}

// The call runs on this thread; a box it shows holds it until the watcher
// dismisses it.
template <typename Call>
SeenBox watchErrorBox(Call call) {
  SeenBox seen;
  std::atomic<bool> stop{false};
  std::thread watcher(dismissErrorBox, std::ref(seen), std::ref(stop));
  call();
  stop = true;
  watcher.join();
  return seen;
}

}  // namespace wine_test
