// The broken-resources box, shown by the real Windows call and read back
// from the screen; and a page file that cannot be written, which shows
// nothing at all.
#include <gtest/gtest.h>

#include "page_wine_support.h"
#include "wine/error_box_watcher.h"

namespace pages_test {
namespace {

using wine_test::kErrorBoxTitle;
using wine_test::SeenBox;
using wine_test::watchErrorBox;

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
    ASSERT_TRUE(writeConfig(folder.file("RUvoreViv.ini"), kConfig));
    ASSERT_TRUE(breakBytes(copy, c.text));
    DeleteFileA(pagePath().c_str());
    {
      Library dll(copy);
      ASSERT_TRUE(dll.loaded());
      dll.init(3, 1, "Nobody");
      dll.play(0, 10);
      SeenBox seen = watchErrorBox([&] { c.send ? dll.send() : dll.look(); });
      dll.finit();
      ASSERT_TRUE(seen.found);
      EXPECT_TRUE(seen.ownerless);
      EXPECT_TRUE(seen.errorIcon);
      EXPECT_TRUE(seen.okOnly);
      EXPECT_EQ(kErrorBoxTitle, seen.title);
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
  SeenBox seen = watchErrorBox([&] { dll.look(); });
  EXPECT_FALSE(seen.found) << seen.text;
  EXPECT_EQ("an old page", readFile(pagePath()));
  EXPECT_EQ(std::vector<std::string>{}, openedAddresses(1, 3000));
}

}  // namespace
}  // namespace pages_test
