// libruvoreviv.so as a game loads it: its constructor finds the directory
// it was loaded from, and its destructor writes the table there.
#include <gtest/gtest.h>
#include <stdint.h>

#include <filesystem>
#include <regex>
#include <string>

#include "fakes/fake_platform.h"
#include "native/platform/value_stores.h"
#include "support/config_pair.h"
#include "support/current_directory.h"
#include "support/files.h"
#include "support/loaded_library.h"

namespace {

using ruvoreviv::LoadedLibrary;
using ruvoreviv::ScopedCurrentDirectory;
using ruvoreviv::ScopedVariable;
using ruvoreviv::TempDirectory;

TEST(SharedObject, ExportsOnlyTheInterface) {
  LoadedLibrary library(RUVOREVIV_SHARED_OBJECT);
  ASSERT_TRUE(library.loaded()) << library.error();
  EXPECT_NE(library.symbol("KVVOvoraInit"), nullptr);
  EXPECT_EQ(library.symbol("_ZN9ruvoreviv12libraryStateEv"), nullptr);
}

TEST(SharedObject, UnloadWritesTheTableBesideTheLibrary) {
  TempDirectory home;
  TempDirectory elsewhere;
  std::filesystem::path copy = home.file("libruvoreviv.so");
  std::filesystem::copy_file(RUVOREVIV_SHARED_OBJECT, copy);
  ScopedCurrentDirectory inside(elsewhere.path());
  {
    LoadedLibrary library(copy.string());
    ASSERT_TRUE(library.loaded()) << library.error();
    library.init(3, 2, nullptr);
    library.gameNew(1);
    library.scoreAdd(77);
    EXPECT_EQ(library.gameEndOk(), 0);
    std::filesystem::remove(home.file("RUvoreViv.sav"));
  }
  EXPECT_TRUE(std::filesystem::exists(home.file("RUvoreViv.sav")));
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));

  LoadedLibrary library(copy.string());
  ASSERT_TRUE(library.loaded()) << library.error();
  library.init(3, 2, nullptr);
  EXPECT_EQ(library.valGet(0, 1), 77);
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
    LoadedLibrary library("./libruvoreviv.so");
    ScopedCurrentDirectory away(elsewhere.path());
    ASSERT_TRUE(library.loaded()) << library.error();
    library.init(3, 2, nullptr);
    library.gameNew(0);
    library.scoreAdd(5);
    EXPECT_EQ(library.gameEndOk(), 0);
    EXPECT_TRUE(std::filesystem::exists(home.file("RUvoreViv.sav")));
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
  }
}

// The pages' images, too, stay in the library's folder as the load took it,
// not in the current directory of the moment a page is asked for.
TEST(SharedObject, RelativeLoadPathKeepsThePagesImagesBesideTheLibrary) {
  TempDirectory home;
  TempDirectory elsewhere;
  TempDirectory user;
  std::filesystem::copy_file(RUVOREVIV_SHARED_OBJECT,
                             home.file("libruvoreviv.so"));
  ASSERT_TRUE(ruvoreviv::writeConfig(
      home.file("RUvoreViv.ini"), "VOvoraUrl=/scores\nVOvoraPostUrl=/post\n"));
  const std::string runtime = user.file("runtime");
  std::filesystem::create_directory(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  std::filesystem::create_directory(user.file("bin"));
  ruvoreviv::writeFile(user.file("bin/xdg-open"), "#!/bin/sh\n");
  std::filesystem::permissions(user.file("bin/xdg-open"),
                               std::filesystem::perms::owner_all);
  ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", runtime);
  ScopedVariable pathVariable("PATH", user.file("bin") + ":" + getenv("PATH"));
  ScopedVariable userStore("XDG_CONFIG_HOME", user.file("config"));
  ScopedVariable systemStore("RUVOREVIV_SYSTEM_CONFIG_DIR",
                             user.file("system"));
  {
    ScopedCurrentDirectory atHome(home.path());
    LoadedLibrary library("./libruvoreviv.so");
    ScopedCurrentDirectory away(elsewhere.path());
    ASSERT_TRUE(library.loaded()) << library.error();
    library.look();
  }

  const std::string page = ruvoreviv::readFile(runtime + "/kv_vovora.html");
  const std::regex image("file:///([^\"()]*)/RIDORuveza/");
  size_t images = 0;
  for (auto match = std::sregex_iterator(page.begin(), page.end(), image);
       match != std::sregex_iterator(); ++match, ++images) {
    EXPECT_EQ("/" + (*match)[1].str(), home.path() + "/");
  }
  EXPECT_EQ(8u, images);
}

// Names on Linux are UTF-8: one longer than its 32 bytes loses the
// character that the 33rd byte falls in, wherever the name comes from (the
// default name, a rename, the placed game), also after the table file.
TEST(SharedObject, LongUtf8NamesAreCutBetweenCharacters) {
  TempDirectory home;
  std::filesystem::path copy = home.file("libruvoreviv.so");
  std::filesystem::copy_file(RUVOREVIV_SHARED_OBJECT, copy);
  const std::string byDefault = std::string(31, 'd') + "\xC3\xA9";    // é
  const std::string renamed = std::string(30, 'r') + "\xE2\x82\xAC";  // €
  {
    LoadedLibrary library(copy.string());
    ASSERT_TRUE(library.loaded()) << library.error();
    library.init(2, 1, byDefault.c_str());
    EXPECT_EQ(std::string(library.nameGet(1, 0)), byDefault.substr(0, 31));
    ASSERT_TRUE(library.nameSet(1, renamed.c_str(), 0));
    EXPECT_EQ(std::string(library.nameGet(1, 0)), renamed.substr(0, 30));
    EXPECT_EQ(std::string(library.lastNameGet()), renamed.substr(0, 30));
    library.gameNew(0);
    library.scoreAdd(9);
    EXPECT_EQ(library.gameEndOk(), 0);
    library.finit();
  }
  LoadedLibrary library(copy.string());
  ASSERT_TRUE(library.loaded()) << library.error();
  library.init(2, 1, nullptr);
  EXPECT_EQ(std::string(library.nameGet(0, 0)), renamed.substr(0, 30));
  EXPECT_EQ(std::string(library.nameGet(1, 0)), byDefault.substr(0, 31));
  EXPECT_EQ(std::string(library.lastNameGet()), renamed.substr(0, 30));
  library.finit();
}

}  // namespace
