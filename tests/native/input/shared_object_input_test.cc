// The input exports of libruvoreviv.so as a game's event loop calls them,
// read back from the game file that the library writes beside itself.
#include <stdint.h>

#include <filesystem>
#include <string>

#include "fakes/fake_platform.h"
#include "gtest/gtest.h"
#include "storage/file_layout.h"
#include "support/files.h"
#include "support/loaded_library.h"

namespace {

using ruvoreviv::readFile;
using ruvoreviv::wordAt;

TEST(SharedObjectInput, EventLoopFeedsTheGameInProgress) {
  ruvoreviv::TempDirectory home;
  std::string copy = home.file("libruvoreviv.so");
  std::filesystem::copy_file(RUVOREVIV_SHARED_OBJECT, copy);
  ruvoreviv::LoadedLibrary library(copy);
  ASSERT_TRUE(library.loaded()) << library.error();

  library.init(10, 3, nullptr);
  library.gameNew(1);
  library.mouseEventAdd(200, 150, false);
  library.mouseEventAdd(203, 146, false);
  library.mouseEventAdd(203, 146, true);  // a click where the pointer is
  library.mouseEventAdd(210, 146, true);
  library.keyDownAdd(false);
  library.keyDownAdd(true);
  library.keyDownAdd(true);
  ASSERT_TRUE(library.gameSave("Linux"));
  library.finit();
  library.unload();

  std::string bytes = readFile(home.file("RUvoreViv_Linux.sav"));
  ASSERT_EQ(bytes.size(), ruvoreviv::kGameFileSize);
  const size_t record = ruvoreviv::kCheckedHeaderSize;
  EXPECT_EQ(wordAt(bytes, record + 8), 1u);    // level
  EXPECT_EQ(wordAt(bytes, record + 64), 11u);  // mousePathLength
  EXPECT_EQ(wordAt(bytes, record + 68), 2u);   // mouseClickCount
  EXPECT_EQ(wordAt(bytes, record + 72), 2u);   // keyboardCount
}

}  // namespace
