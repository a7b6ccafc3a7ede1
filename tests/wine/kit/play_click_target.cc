// Plays the example game as a player would, through SendInput: starts it,
// hits three targets, saves, starts anew, restores, holds a key, plays the
// game to its end, types a name and quits. It knows the layout of the
// playing field, not where the targets are: it clicks the cells in turn and
// reads the game's title, which shows its status line, after each click.
// Prints what the library must have recorded, for the caller to compare
// with the table file, a line each: score N, clicks N, keys N, name NAME.
//
//   play_click_target <game.exe>
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include <string>

#include "wine/started_process.h"

namespace {

// The example's layout (examples/click-target/game.h).
constexpr int kStatusHeight = 40;
constexpr int kFieldSize = 400;

[[noreturn]] void fail(const std::string& what) {
  fprintf(stderr, "play_click_target: %s\n", what.c_str());
  exit(1);
}

HWND window;
POINT origin;  // the client area's top left, in screen coordinates

std::string title() {
  char text[256];
  int length = GetWindowTextA(window, text, sizeof text);
  return std::string(text, length > 0 ? length : 0);
}

// Waits until the title differs from before; the game sets it after every
// input it handles.
std::string titleAfter(const std::string& before, const char* what) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < 5000;) {
    std::string now = title();
    if (now != before) return now;
    Sleep(5);
  }
  fail(std::string("the game did not answer ") + what +
       "; its title: " + before);
}

// The number after a label in the title, such as "score 30"; -1 without.
int numberAfter(const std::string& text, const char* label) {
  size_t at = text.find(label);
  if (at == std::string::npos) return -1;
  return atoi(text.c_str() + at + strlen(label));
}

// The targets hit so far: the number before " of ".
int hitsIn(const std::string& text) {
  size_t of = text.find(" of ");
  if (of == std::string::npos) return -1;
  size_t start = text.rfind(' ', of - 1);
  return atoi(text.c_str() + (start == std::string::npos ? 0 : start + 1));
}

void send(INPUT* inputs, UINT count) {
  if (SendInput(count, inputs, sizeof(INPUT)) != count)
    fail("SendInput failed");
}

void moveTo(LONG x, LONG y) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  int width = GetSystemMetrics(SM_CXSCREEN),
      height = GetSystemMetrics(SM_CYSCREEN);
  // Rounded up: the system maps back with x * width / 65536, rounded down.
  input.mi.dx = (x * 65536 + width - 1) / width;
  input.mi.dy = (y * 65536 + height - 1) / height;
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  for (int attempt = 0; attempt < 50; ++attempt) {
    send(&input, 1);
    Sleep(10);
    POINT cursor;
    if (GetCursorPos(&cursor) && cursor.x == x && cursor.y == y) return;
  }
  fail("the pointer does not reach the field");
}

int clicks = 0;

// A click on the centre of a cell; returns the title it leads to.
std::string clickCell(int cell, int cellsPerRow) {
  int size = kFieldSize / cellsPerRow;
  moveTo(origin.x + (cell % cellsPerRow) * size + size / 2,
         origin.y + kStatusHeight + (cell / cellsPerRow) * size + size / 2);
  std::string before = title();
  INPUT inputs[2]{};
  inputs[0].type = inputs[1].type = INPUT_MOUSE;
  inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  send(inputs, 2);
  ++clicks;
  return titleAfter(before, "a click");
}

// A key held through `repeats` auto-repeats, then released; with shift
// held around it, if asked.
void pressKey(WORD key, int repeats = 0, bool shift = false) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = VK_SHIFT;
  if (shift) send(&input, 1);
  input.ki.wVk = key;
  for (int i = 0; i <= repeats; ++i) send(&input, 1);
  input.ki.dwFlags = KEYEVENTF_KEYUP;
  send(&input, 1);
  input.ki.wVk = VK_SHIFT;
  if (shift) send(&input, 1);
}

std::string typeKey(WORD key, const char* what, bool shift = false) {
  std::string before = title();
  pressKey(key, 0, shift);
  return titleAfter(before, what);
}

// Clicks the cells in turn until the game counts `hits` targets hit, or
// asks for a name.
std::string hitTargets(int cellsPerRow, int hits) {
  std::string now = title();
  for (int cell = 0, tries = 0; hitsIn(now) < hits; ++tries) {
    if (tries > 400) fail("no target found; title: " + now);
    now = clickCell(cell, cellsPerRow);
    if (now.find("Place") != std::string::npos) return now;
    cell = (cell + 1) % (cellsPerRow * cellsPerRow);
  }
  return now;
}

bool endsWith(const std::string& text, const char* end) {
  size_t length = strlen(end);
  return text.size() >= length &&
         text.compare(text.size() - length, length, end) == 0;
}

BOOL CALLBACK findGameWindow(HWND candidate, LPARAM process) {
  DWORD owner = 0;
  char name[64];
  GetWindowThreadProcessId(candidate, &owner);
  if (owner == static_cast<DWORD>(process) &&
      GetClassNameA(candidate, name, sizeof name) &&
      strcmp(name, "ClickTarget") == 0 && IsWindowVisible(candidate)) {
    window = candidate;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) fail("usage: play_click_target <game.exe>");
  std::string game = argv[1];
  std::string directory = game.substr(0, game.find_last_of("\\/"));
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::string command = "\"" + game + "\"";
  if (!wine_test::startProcess(game.c_str(), game.c_str(), command, FALSE,
                               directory.c_str(), startup, process)) {
    fail("cannot start " + game);
  }
  WaitForInputIdle(process.hProcess, 10000);
  for (DWORD start = GetTickCount();
       !window && GetTickCount() - start < 10000;) {
    EnumWindows(findGameWindow, static_cast<LPARAM>(process.dwProcessId));
    if (!window) Sleep(20);
  }
  if (!window) fail("the game shows no window");
  for (int attempt = 0; attempt < 100 && GetForegroundWindow() != window;
       ++attempt) {
    SetForegroundWindow(window);
    Sleep(20);
  }
  if (GetForegroundWindow() != window)
    fail("the game is not in the foreground");
  ClientToScreen(window, &origin);

  // Level 1 has 3 cells a row. Three hits, then save, a new game, restore.
  std::string now = hitTargets(3, 3);
  int saved = numberAfter(now, "score ");
  int clicksSaved = clicks;
  now = typeKey('S', "S");
  if (now.find("Saved: ") == std::string::npos) fail("not saved: " + now);
  now = typeKey('N', "N");
  if (numberAfter(now, "score ") != 0) fail("no new game: " + now);
  clicks = 0;
  now = typeKey('L', "L");
  if (now.find("Restored: ") == std::string::npos ||
      numberAfter(now, "score ") != saved) {
    fail("the game saved at " + std::to_string(saved) +
         " points was not restored: " + now);
  }
  // The restored record brings the clicks counted before it was saved.
  clicks += clicksSaved;

  // A key held through three auto-repeats counts 3.
  pressKey(VK_SHIFT, 3);
  now = hitTargets(3, 8);
  if (now.find("Place 1 with ") == std::string::npos)
    fail("not placed first: " + now);
  int score = numberAfter(now, "with ");

  while (!endsWith(now, "name: _")) now = typeKey(VK_BACK, "Backspace");
  const char* name = "Tester";
  for (const char* c = name; *c; ++c) {
    now = typeKey(static_cast<WORD>(toupper(*c)), "a letter", isupper(*c));
  }
  now = typeKey(VK_RETURN, "Enter");
  if (now.find("Level 1.") == std::string::npos)
    fail("no list after the name: " + now);

  pressKey(VK_ESCAPE);
  if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 2);
    fail("the game does not quit on Escape");
  }
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  if (status != 0) fail("the game exited with " + std::to_string(status));
  printf("score %d\nclicks %d\nkeys 3\nname %s\n", score, clicks, name);
  return 0;
}
