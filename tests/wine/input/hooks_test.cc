// Real input through the DLL's hooks. The test program owns a visible
// foreground window, sends input with SendInput and pumps its messages, as a
// game's thread would; the counters are read back from the files the DLL
// writes beside itself, as a game would see them.
#include <stdint.h>
#include <stdio.h>
#include <windows.h>

#include <memory>
#include <string>

#include "gtest/gtest.h"
#include "storage/file_layout.h"
#include "support/files.h"
#include "support/loaded_library.h"
#include "wine/library_under_test.h"

namespace {

using ruvoreviv::kCheckedHeaderSize;
using ruvoreviv::kGameFileSize;
using ruvoreviv::kStoredRecordSize;
using ruvoreviv::kTableHeaderSize;
using ruvoreviv::readFile;
using ruvoreviv::wordAt;

// The activity fields of a stored 76-byte record.
struct Activity {
  uint32_t playTimeMs;
  uint32_t mousePathLength;
  uint32_t mouseClickCount;
  uint32_t keyboardCount;
  bool read;
};

Activity activityAt(const std::string& bytes, size_t record) {
  if (record + kStoredRecordSize > bytes.size())
    return Activity{0, 0, 0, 0, false};
  return Activity{wordAt(bytes, record + 60), wordAt(bytes, record + 64),
                  wordAt(bytes, record + 68), wordAt(bytes, record + 72), true};
}

// Messages the window has seen, by number, and where the last mouse message
// pointed (screen coordinates).
uint32_t seen[0x0400];
POINT lastMousePoint;

// The path of the mouse messages the window has seen since the trace began,
// by the larger of the two axes of each step. Under Xvfb an input move is
// sometimes followed by a message at the previous point, which the X server
// reports late; the hook counts that step as well, so the test compares the
// counted path with the path the thread actually retrieved.
bool tracing = false;
POINT tracePoint;
uint32_t tracedPath;

uint32_t distance(LONG a, LONG b) {
  return static_cast<uint32_t>(a > b ? a - b : b - a);
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam,
                                 LPARAM lParam) {
  if (message < 0x0400) ++seen[message];
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
    POINT point{static_cast<short>(LOWORD(lParam)),
                static_cast<short>(HIWORD(lParam))};
    ClientToScreen(window, &point);
    lastMousePoint = point;
    if (tracing) {
      uint32_t dx = distance(point.x, tracePoint.x);
      uint32_t dy = distance(point.y, tracePoint.y);
      tracedPath += dx > dy ? dx : dy;
      tracePoint = point;
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Retrieves and dispatches messages until done() holds, then goes on until
// the queue has been quiet for a moment: the X server echoes each pointer
// move with a second message at the same point, which must arrive before
// the next move.
template <typename Condition>
bool pumpUntil(Condition done, DWORD timeout = 3000) {
  DWORD start = GetTickCount();
  DWORD lastMessage = start;
  bool reached = false;
  for (;;) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
      lastMessage = GetTickCount();
    }
    if (!reached && done()) {
      reached = true;
      lastMessage = GetTickCount();
    }
    DWORD now = GetTickCount();
    if (reached && now - lastMessage >= 30) return true;
    if (now - start >= timeout) return reached;
    Sleep(2);
  }
}

bool pumpFor(DWORD milliseconds) {
  DWORD start = GetTickCount();
  return pumpUntil([&] { return GetTickCount() - start >= milliseconds; });
}

class HooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(directory_.path().empty());
    std::string copy = wine_test::copyLibraryInto(directory_.path());
    ASSERT_FALSE(copy.empty());
    library_ = std::make_unique<ruvoreviv::LoadedLibrary>(copy);
    ASSERT_TRUE(library_->loaded()) << library_->error();
    ASSERT_TRUE(openWindow());
  }

  void TearDown() override {
    if (library_ != nullptr && library_->loaded()) {
      library_->finit();
      library_->unload();
    }
    if (window_ != nullptr) DestroyWindow(window_);
    UnregisterClassA(kClassName, GetModuleHandleA(nullptr));
  }

  // KVVOvoraInit, which starts the path at the cursor, and the trace of the
  // path from the same point.
  void init(uint32_t entriesPerLevel, uint32_t levelCount) {
    library_->init(entriesPerLevel, levelCount, "Nobody");
    GetCursorPos(&tracePoint);
    tracedPath = 0;
    tracing = true;
  }

  // A popup over the middle of the virtual desktop, in the foreground, so
  // that the pointer stays over it and the keys go to it.
  ::testing::AssertionResult openWindow() {
    WNDCLASSA windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    if (RegisterClassA(&windowClass) == 0) {
      return ::testing::AssertionFailure() << "no window class";
    }
    window_ = CreateWindowExA(0, kClassName, "input", WS_POPUP | WS_VISIBLE,
                              100, 100, 600, 500, nullptr, nullptr,
                              windowClass.hInstance, nullptr);
    if (window_ == nullptr) {
      return ::testing::AssertionFailure() << "no window";
    }
    SetForegroundWindow(window_);
    SetFocus(window_);
    if (GetForegroundWindow() != window_) {
      return ::testing::AssertionFailure() << "not in the foreground";
    }
    // Two moves that the window sees settle the pointer over it.
    ::testing::AssertionResult settled = moveTo(260, 260);
    return settled ? moveTo(250, 250) : settled;
  }

  // The pointer to a point of the screen: absolute coordinates are exact,
  // where relative moves go through the pointer acceleration.
  ::testing::AssertionResult moveTo(LONG x, LONG y) {
    POINT cursor;
    if (GetCursorPos(&cursor) && cursor.x == x && cursor.y == y) {
      return ::testing::AssertionSuccess();
    }
    INPUT input{};
    input.type = INPUT_MOUSE;
    int width = GetSystemMetrics(SM_CXSCREEN);
    int height = GetSystemMetrics(SM_CYSCREEN);
    // Rounded up: the system maps back with x * width / 65536, rounded down.
    input.mi.dx = (x * 65536 + width - 1) / width;
    input.mi.dy = (y * 65536 + height - 1) / height;
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    // A late pointer event of the X server at the previous point can follow
    // the move and take the cursor back: send the move again then.
    auto arrived = [&] {
      return seen[WM_MOUSEMOVE] > 0 && lastMousePoint.x == x &&
             lastMousePoint.y == y;
    };
    for (int attempt = 0; attempt < 5; ++attempt) {
      SendInput(1, &input, sizeof input);
      pumpUntil(arrived, 300);
      if (arrived()) return ::testing::AssertionSuccess();
    }
    GetCursorPos(&cursor);
    return ::testing::AssertionFailure()
           << "the window saw no move to (" << x << ", " << y
           << "); its last mouse message was at (" << lastMousePoint.x << ", "
           << lastMousePoint.y << "), the cursor is at (" << cursor.x << ", "
           << cursor.y << ")";
  }

  // One button event; waits until the window has the message it makes.
  ::testing::AssertionResult button(DWORD flag, UINT message) {
    uint32_t before = seen[message];
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flag;
    SendInput(1, &input, sizeof input);
    if (pumpUntil([&] { return seen[message] > before; })) {
      return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "no message " << std::hex << message << " for input " << flag
            << "; button messages seen:";
    for (UINT other = WM_LBUTTONDOWN; other <= WM_MBUTTONDBLCLK; ++other) {
      failure << " " << other << "x" << seen[other];
    }
    return failure;
  }

  ::testing::AssertionResult click(DWORD down, UINT downMessage, DWORD up,
                                   UINT upMessage) {
    ::testing::AssertionResult pressed = button(down, downMessage);
    return pressed ? button(up, upMessage) : pressed;
  }
  ::testing::AssertionResult leftClick() {
    return click(MOUSEEVENTF_LEFTDOWN, WM_LBUTTONDOWN, MOUSEEVENTF_LEFTUP,
                 WM_LBUTTONUP);
  }

  bool key(WORD virtualKey, bool up) {
    UINT message = up ? WM_KEYUP : WM_KEYDOWN;
    uint32_t before = seen[message];
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
    return pumpUntil([&] { return seen[message] > before; });
  }

  // A key-down sent again while the key is held arrives as a repeat.
  bool holdKey(WORD virtualKey, int repeats) {
    bool delivered = true;
    for (int i = 0; i <= repeats; ++i) delivered &= key(virtualKey, false);
    return delivered && key(virtualKey, true);
  }

  // The game in progress as KVVOvoraGameSave stores it: the record follows
  // the 12-byte header of the 88-byte file.
  Activity savedActivity() {
    if (!library_->gameSave("Input")) return Activity{0, 0, 0, 0, false};
    std::string bytes = readFile(directory_.file("RUvoreViv_Input.sav"));
    if (bytes.size() != kGameFileSize) return Activity{0, 0, 0, 0, false};
    return activityAt(bytes, kCheckedHeaderSize);
  }

  // The best entry of level 0 in the table file: the first slot after the
  // table header is its record's offset.
  Activity tableActivity() {
    std::string bytes = readFile(directory_.file("RUvoreViv.sav"));
    return activityAt(bytes, wordAt(bytes, kTableHeaderSize));
  }

  static constexpr const char* kClassName = "RUvoreVivInputTest";
  wine_test::ScratchDirectory directory_{"input"};
  std::unique_ptr<ruvoreviv::LoadedLibrary> library_;
  HWND window_ = nullptr;
};

TEST_F(HooksTest, ButtonReleasesCountAsClicks) {
  ASSERT_TRUE(moveTo(400, 350));
  init(10, 3);
  library_->gameNew(0);
  library_->scoreAdd(25);

  ASSERT_TRUE(leftClick());
  EXPECT_EQ(savedActivity().mouseClickCount, 1u);

  // Down, up, double click, up: the window sees the double click, and the
  // two releases count.
  pumpFor(GetDoubleClickTime() + 100);
  uint32_t doubleClicks = seen[WM_LBUTTONDBLCLK];
  ASSERT_TRUE(leftClick());
  ASSERT_TRUE(click(MOUSEEVENTF_LEFTDOWN, WM_LBUTTONDBLCLK, MOUSEEVENTF_LEFTUP,
                    WM_LBUTTONUP));
  EXPECT_EQ(seen[WM_LBUTTONDBLCLK], doubleClicks + 1);
  EXPECT_EQ(savedActivity().mouseClickCount, 3u);

  ASSERT_TRUE(click(MOUSEEVENTF_RIGHTDOWN, WM_RBUTTONDOWN, MOUSEEVENTF_RIGHTUP,
                    WM_RBUTTONUP));
  ASSERT_TRUE(click(MOUSEEVENTF_MIDDLEDOWN, WM_MBUTTONDOWN,
                    MOUSEEVENTF_MIDDLEUP, WM_MBUTTONUP));
  EXPECT_EQ(savedActivity().mouseClickCount, 5u);

  // The game carries its clicks into the table and its file.
  ASSERT_EQ(library_->gameEndOk(), 0);
  EXPECT_EQ(library_->valGet(0, 0), 25);
  Activity stored = tableActivity();
  ASSERT_TRUE(stored.read);
  EXPECT_EQ(stored.mouseClickCount, 5u);
  EXPECT_EQ(stored.mousePathLength, tracedPath);
  EXPECT_EQ(stored.keyboardCount, 0u);
}

TEST_F(HooksTest, MovesAddTheirPathLength) {
  ASSERT_TRUE(moveTo(300, 300));
  init(10, 3);  // the path starts at the cursor
  library_->gameNew(0);
  ASSERT_TRUE(moveTo(303, 296));
  EXPECT_EQ(savedActivity().mousePathLength, tracedPath);
  ASSERT_TRUE(moveTo(350, 296));
  ASSERT_TRUE(moveTo(350, 400));
  ASSERT_TRUE(moveTo(200, 250));
  EXPECT_EQ(savedActivity().mousePathLength, tracedPath);
  EXPECT_GE(tracedPath, 4u + 47 + 104 + 150);
  // Button messages add the steps they carry, if any.
  ASSERT_TRUE(leftClick());
  Activity activity = savedActivity();
  EXPECT_EQ(activity.mousePathLength, tracedPath);
  EXPECT_EQ(activity.mouseClickCount, 1u);
}

TEST_F(HooksTest, HeldKeyCountsItsRepeats) {
  init(10, 3);
  library_->gameNew(0);
  ASSERT_TRUE(holdKey('A', 3));
  EXPECT_EQ(savedActivity().keyboardCount, 3u);
  ASSERT_TRUE(holdKey('B', 0));  // a tap
  EXPECT_EQ(savedActivity().keyboardCount, 3u);
}

TEST_F(HooksTest, PlayTimeRunsFromTheNewGame) {
  init(10, 3);
  library_->gameNew(0);
  DWORD start = GetTickCount();
  pumpFor(300);
  ASSERT_TRUE(leftClick());
  Activity activity = savedActivity();
  DWORD elapsed = GetTickCount() - start;
  EXPECT_GE(activity.playTimeMs, 300u);
  EXPECT_LE(activity.playTimeMs, elapsed + 20);  // the tick's resolution
}

TEST_F(HooksTest, SecondInitCountsNothingTwice) {
  ASSERT_TRUE(moveTo(300, 300));
  init(10, 3);
  init(5, 2);
  library_->gameNew(0);
  ASSERT_TRUE(moveTo(310, 300));
  ASSERT_TRUE(leftClick());
  ASSERT_TRUE(holdKey('A', 1));
  Activity activity = savedActivity();
  EXPECT_EQ(activity.mouseClickCount, 1u);
  EXPECT_EQ(activity.mousePathLength, tracedPath);
  EXPECT_GE(tracedPath, 10u);
  EXPECT_EQ(activity.keyboardCount, 1u);
}

TEST_F(HooksTest, FInitStopsTheCounting) {
  ASSERT_TRUE(moveTo(300, 300));
  init(10, 3);
  library_->gameNew(0);
  ASSERT_TRUE(leftClick());
  library_->finit();
  ASSERT_TRUE(moveTo(340, 300));
  ASSERT_TRUE(leftClick());
  ASSERT_TRUE(holdKey('A', 2));
  Activity activity = savedActivity();  // saving works in any state
  EXPECT_EQ(activity.mouseClickCount, 1u);
  EXPECT_EQ(activity.mousePathLength, 0u);
  EXPECT_EQ(activity.keyboardCount, 0u);
}

// The hook procedures go with the library: unloading it without
// KVVOvoraFInit must take the hooks away too, or the next message would
// run code that is no longer there (wine loads the library back for it).
TEST_F(HooksTest, FreeLibraryWithoutFInitTakesTheHooksAlong) {
  ASSERT_TRUE(moveTo(300, 300));
  init(10, 3);
  library_->gameNew(0);
  ASSERT_TRUE(leftClick());
  ASSERT_TRUE(library_->unload());
  ASSERT_EQ(GetModuleHandleA(wine_test::kLibraryName), nullptr);

  ASSERT_TRUE(moveTo(320, 310));
  ASSERT_TRUE(leftClick());
  ASSERT_TRUE(holdKey('A', 2));
  EXPECT_EQ(GetModuleHandleA(wine_test::kLibraryName), nullptr);
  // The unload wrote the table file as it went.
  EXPECT_TRUE(directory_.contains("RUvoreViv.sav"));
}

}  // namespace
