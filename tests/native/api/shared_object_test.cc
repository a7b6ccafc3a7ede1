// libruvoreviv.so as a game loads it: its constructor finds the directory
// it was loaded from, and its destructor writes the table there.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdint.h>

#include <filesystem>
#include <string>

#include "fakes/fake_platform.h"
#include "support/current_directory.h"

namespace {

using ruvoreviv::ScopedCurrentDirectory;
using ruvoreviv::TempDirectory;

struct SharedObject {
  void* handle;
  explicit SharedObject(const std::string& path)
      : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
  ~SharedObject() { close(); }
  void close() {
    if (handle != nullptr) dlclose(handle);
    handle = nullptr;
  }
  template <typename Function>
  Function get(const char* name) {
    return reinterpret_cast<Function>(dlsym(handle, name));
  }
};

using Init = void (*)(uint32_t, uint32_t, const char*);
using GameNew = void (*)(uint32_t);
using ScoreAdd = void (*)(int32_t);
using EndOk = int32_t (*)();
using ValGet = int32_t (*)(uint32_t, uint32_t);

TEST(SharedObject, ExportsOnlyTheInterface) {
  SharedObject library(RUVOREVIV_SHARED_OBJECT);
  ASSERT_NE(library.handle, nullptr) << dlerror();
  EXPECT_NE(library.get<void*>("KVVOvoraInit"), nullptr);
  EXPECT_EQ(library.get<void*>("_ZN9ruvoreviv12libraryStateEv"), nullptr);
}

TEST(SharedObject, UnloadWritesTheTableBesideTheLibrary) {
  TempDirectory home;
  TempDirectory elsewhere;
  std::filesystem::path copy = home.file("libruvoreviv.so");
  std::filesystem::copy_file(RUVOREVIV_SHARED_OBJECT, copy);
  ScopedCurrentDirectory inside(elsewhere.path());
  {
    SharedObject library(copy.string());
    ASSERT_NE(library.handle, nullptr) << dlerror();
    library.get<Init>("KVVOvoraInit")(3, 2, nullptr);
    library.get<GameNew>("KVVOvoraGameNew")(1);
    library.get<ScoreAdd>("KVVOvoraGameScoreAdd")(77);
    EXPECT_EQ(library.get<EndOk>("KVVOvoraGameEndOk")(), 0);
    std::filesystem::remove(home.file("RUvoreViv.sav"));
  }
  EXPECT_TRUE(std::filesystem::exists(home.file("RUvoreViv.sav")));
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));

  SharedObject library(copy.string());
  ASSERT_NE(library.handle, nullptr) << dlerror();
  library.get<Init>("KVVOvoraInit")(3, 2, nullptr);
  EXPECT_EQ(library.get<ValGet>("KVVOvoraValGet")(0, 1), 77);
}

// Loaded through a relative path, as with LD_LIBRARY_PATH=., the library
// still writes beside itself after the game has changed directory.
TEST(SharedObject, RelativeLoadPathStillWritesBesideTheLibrary) {
  TempDirectory home;
  TempDirectory elsewhere;
  std::filesystem::copy_file(RUVOREVIV_SHARED_OBJECT,
                             home.file("libruvoreviv.so"));
  ScopedCurrentDirectory atHome(home.path());
  {
    SharedObject library("./libruvoreviv.so");
    ScopedCurrentDirectory away(elsewhere.path());
    ASSERT_NE(library.handle, nullptr) << dlerror();
    library.get<Init>("KVVOvoraInit")(3, 2, nullptr);
    library.get<GameNew>("KVVOvoraGameNew")(0);
    library.get<ScoreAdd>("KVVOvoraGameScoreAdd")(5);
    EXPECT_EQ(library.get<EndOk>("KVVOvoraGameEndOk")(), 0);
    EXPECT_TRUE(std::filesystem::exists(home.file("RUvoreViv.sav")));
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
  }
}

}  // namespace
