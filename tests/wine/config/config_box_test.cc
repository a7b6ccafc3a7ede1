// The missing-configuration box, shown by the real Windows call and read
// back from the screen.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "config/settings.h"
#include "fakes/fake_platform.h"
#include "native/config/config_test_support.h"

namespace ruvoreviv {
namespace {

constexpr char kTitle[] = "Korvella VOvora error";

struct SeenBox {
  bool found = false;
  bool ownerless = false;
  std::string title;
  std::string text;
};

// Waits for the box, reads it and presses its OK button.
void dismissBox(SeenBox& seen, std::atomic<bool>& stop) {
  for (int attempt = 0; attempt < 400 && !stop; ++attempt) {
    HWND box = FindWindowA("#32770", kTitle);
    if (box != nullptr) {
      char text[256] = {};
      char title[64] = {};
      GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
      GetWindowTextA(box, title, sizeof title);
      seen.found = true;
      seen.ownerless = GetWindow(box, GW_OWNER) == nullptr;
      seen.text = text;
      seen.title = title;
      PostMessageA(box, WM_COMMAND, IDOK, 0);
      return;
    }
    Sleep(50);
  }
}

TEST(ConfigBoxTest, NoConfigurationShowsTheErrorBox) {
  TempDirectory current;
  TempDirectory library;
  writeBytes(library.file("RUvoreViv.ini"), "VOvoraUrl=x\n");  // no companion
  SeenBox seen;
  std::atomic<bool> stop{false};
  std::thread watcher(dismissBox, std::ref(seen), std::ref(stop));
  Settings loaded{};
  bool result;
  {
    ScopedCurrentDirectory inside(current.path());
    result = loadSettings(systemPlatform(), library.path().c_str(), loaded);
  }
  stop = true;
  watcher.join();
  EXPECT_FALSE(result);
  ASSERT_TRUE(seen.found);
  EXPECT_TRUE(seen.ownerless);
  EXPECT_EQ(seen.title, kTitle);
  EXPECT_EQ(seen.text, "Can't open config - missed \"ruvoreviv.ini\" file");
  EXPECT_EQ(loaded.scoreUrl[0], '\0');
}

}  // namespace
}  // namespace ruvoreviv
