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
  auto mouse = RUVOREVIV_EXPORT(library, KVVOvoraMouseEventAdd);
  auto key = RUVOREVIV_EXPORT(library, KVVOvoraKeyDownAdd);
  ASSERT_NE(mouse, nullptr);
  ASSERT_NE(key, nullptr);

  RUVOREVIV_EXPORT(library, KVVOvoraInit)(10, 3, nullptr);
  RUVOREVIV_EXPORT(library, KVVOvoraGameNew)(1);
  mouse(200, 150, false);
  mouse(203, 146, false);
  mouse(203, 146, true);  // a click where the pointer is
  mouse(210, 146, true);
  key(false);
  key(true);
  key(true);
  ASSERT_TRUE(RUVOREVIV_EXPORT(library, KVVOvoraGameSave)("Linux"));
  RUVOREVIV_EXPORT(library, KVVOvoraFInit)();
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
