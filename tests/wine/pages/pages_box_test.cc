// The broken-resources box, shown by the real Windows call and read back
// from the screen; and a page file that cannot be written, which shows
// nothing at all.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "page_wine_support.h"

namespace pages_test {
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
  while (!stop) {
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

// Runs a request while a watcher stands ready to read and dismiss a box.
template <typename Request>
SeenBox watchBox(Request request) {
  SeenBox seen;
  std::atomic<bool> stop{false};
  std::thread watcher(dismissBox, std::ref(seen), std::ref(stop));
  request();
  stop = true;
  watcher.join();
  return seen;
}

// Changes one byte inside the first place where text stands in the file.
bool breakBytes(const std::string& path, const std::string& text) {
  std::string bytes = readFile(path);
  size_t at = bytes.find(text);
  if (at == std::string::npos ||
      bytes.find(text, at + 1) != std::string::npos) {
    return false;
  }
  bytes[at + text.size() / 2] ^= 0x20;
  return writeFile(path, bytes);
}

TEST_F(PageTest, BrokenTemplateShowsTheBoxAndOpensNothing) {
  const struct {
    const char* what;
    const char* text;  // stands once in the DLL, inside the one template
    bool send;
  } cases[] = {
      {"go-online page", "INTERNET-VERBINDUNG HERSTELLEN", false},
      {"send page", "Jetzt kannst du deine", true},
      {"score document", "<GAMEVER>%XML_GAME_VER%</GAMEVER>", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory folder("broken");
    std::string copy = wine_test::copyLibraryInto(folder.path());
    ASSERT_FALSE(copy.empty());
    writeConfig(folder.path());
    ASSERT_TRUE(breakBytes(copy, c.text));
    DeleteFileA(pagePath().c_str());
    {
      Library dll(copy);
      ASSERT_TRUE(dll.loaded());
      dll.init(3, 1, "Nobody");
      dll.play(0, 10);
      SeenBox seen = watchBox([&] { c.send ? dll.send() : dll.look(); });
      dll.finit();
      ASSERT_TRUE(seen.found);
      EXPECT_TRUE(seen.ownerless);
      EXPECT_EQ(kTitle, seen.title);
      EXPECT_EQ("Broken dll - can't load resources", seen.text);
    }
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(pagePath().c_str()));
  }
  EXPECT_EQ(std::vector<std::string>{}, openedAddresses(1, 3000));
}

TEST_F(PageTest, ReadOnlyPageFileEndsTheRequestWithoutPageOrMessage) {
  ASSERT_TRUE(writeFile(pagePath(), "an old page"));
  ASSERT_TRUE(SetFileAttributesA(pagePath().c_str(), FILE_ATTRIBUTE_READONLY));
  Library dll(library);
  ASSERT_TRUE(dll.loaded());
  SeenBox seen = watchBox([&] { dll.look(); });
  EXPECT_FALSE(seen.found) << seen.text;
  EXPECT_EQ("an old page", readFile(pagePath()));
  EXPECT_EQ(std::vector<std::string>{}, openedAddresses(1, 3000));
}

}  // namespace
}  // namespace pages_test
