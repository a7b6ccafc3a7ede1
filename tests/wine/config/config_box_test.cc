// The missing-configuration box, shown by the real Windows call and read
// back from the screen.
#include <gtest/gtest.h>

#include "config/settings.h"
#include "fakes/fake_platform.h"
#include "native/config/config_test_support.h"
#include "wine/error_box_watcher.h"

namespace ruvoreviv {
namespace {

TEST(ConfigBoxTest, NoConfigurationShowsTheErrorBox) {
  TempDirectory current;
  TempDirectory library;
  writeFile(library.file("RUvoreViv.ini"), "VOvoraUrl=x\n");  // no companion
  Settings loaded{};
  bool result = true;
  wine_test::SeenBox seen = wine_test::watchErrorBox([&] {
    ScopedCurrentDirectory inside(current.path());
    result = loadSettings(systemPlatform(), library.path().c_str(), loaded).ok;
  });
  EXPECT_FALSE(result);
  ASSERT_TRUE(seen.found);
  EXPECT_TRUE(seen.ownerless);
  EXPECT_TRUE(seen.errorIcon);
  EXPECT_TRUE(seen.okOnly);
  EXPECT_EQ(seen.title, wine_test::kErrorBoxTitle);
  EXPECT_EQ(seen.text, "Can't open config - missed \"ruvoreviv.ini\" file");
  EXPECT_EQ(loaded.scoreUrl[0], '\0');
}

}  // namespace
}  // namespace ruvoreviv
