// The input exports of libruvoreviv.so as a game's event loop calls them,
// read back from the game file that the library writes beside itself.
#include <dlfcn.h>
#include <stdint.h>

#include <filesystem>
#include <string>

#include "fakes/fake_platform.h"
#include "gtest/gtest.h"
#include "storage/file_layout.h"
#include "support/files.h"

namespace {

using ruvoreviv::readFile;
using ruvoreviv::wordAt;

using Init = void (*)(uint32_t, uint32_t, const char*);
using GameNew = void (*)(uint32_t);
using GameSave = bool (*)(const char*);
using FInit = void (*)();
using MouseEventAdd = void (*)(int32_t, int32_t, bool);
using KeyDownAdd = void (*)(bool);

TEST(SharedObjectInput, EventLoopFeedsTheGameInProgress) {
  ruvoreviv::TempDirectory home;
  std::string copy = home.file("libruvoreviv.so");
  std::filesystem::copy_file(RUVOREVIV_SHARED_OBJECT, copy);
  void* library = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto get = [&](const char* name) { return dlsym(library, name); };
  auto mouse = reinterpret_cast<MouseEventAdd>(get("KVVOvoraMouseEventAdd"));
  auto key = reinterpret_cast<KeyDownAdd>(get("KVVOvoraKeyDownAdd"));
  ASSERT_NE(mouse, nullptr);
  ASSERT_NE(key, nullptr);

  reinterpret_cast<Init>(get("KVVOvoraInit"))(10, 3, nullptr);
  reinterpret_cast<GameNew>(get("KVVOvoraGameNew"))(1);
  mouse(200, 150, false);
  mouse(203, 146, false);
  mouse(203, 146, true);  // a click where the pointer is
  mouse(210, 146, true);
  key(false);
  key(true);
  key(true);
  ASSERT_TRUE(reinterpret_cast<GameSave>(get("KVVOvoraGameSave"))("Linux"));
  reinterpret_cast<FInit>(get("KVVOvoraFInit"))();
  dlclose(library);

  std::string bytes = readFile(home.file("RUvoreViv_Linux.sav"));
  ASSERT_EQ(bytes.size(), ruvoreviv::kGameFileSize);
  const size_t record = ruvoreviv::kCheckedHeaderSize;
  EXPECT_EQ(wordAt(bytes, record + 8), 1u);    // level
  EXPECT_EQ(wordAt(bytes, record + 64), 11u);  // mousePathLength
  EXPECT_EQ(wordAt(bytes, record + 68), 2u);   // mouseClickCount
  EXPECT_EQ(wordAt(bytes, record + 72), 2u);   // keyboardCount
}

}  // namespace
