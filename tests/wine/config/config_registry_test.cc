// Settings and the machine identifier against the real registry.
#include <gtest/gtest.h>
#include <string.h>
#include <windows.h>

#include "config/machine_id.h"
#include "config/settings.h"
#include "fakes/fake_platform.h"
#include "native/config/config_test_support.h"
#include "support/upper_hex.h"
#include "wine_registry.h"

namespace ruvoreviv {
namespace {

constexpr char kUrls[] = "VOvoraUrl=http://score\nVOvoraPostUrl=/post\n";

class WineSettingsTest : public ::testing::Test {
 protected:
  // The registry outlives the process, so a mark left behind would reach later loads.
  void TearDown() override { machine.remove("DMark"); }

  // Loads with a wrong pair in the current directory and the right one in
  // the library directory.
  bool load() {
    writeFile(current.file("RUvoreViv.ini"), kUrls);
    writeFile(current.file("RUvoreViv.ini.crc"), littleEndian(1));
    writeConfig(library.file("RUvoreViv.ini"),
                std::string(kUrls) + "GName=from library\n");
    memset(&loaded, 0x5A, sizeof loaded);
    ScopedCurrentDirectory inside(current.path());
    return loadSettings(platform, library.path().c_str(), loaded).ok;
  }

  // The length is bounded because a mark of 128 bytes fills the field and leaves no terminator.
  std::string mark() const {
    return std::string(loaded.distributionMark,
                       strnlen(loaded.distributionMark, 128));
  }

  RawSubkey machine{HKEY_LOCAL_MACHINE};
  TempDirectory current;
  TempDirectory library;
  FakePlatform platform;
  Settings loaded;
};

TEST_F(WineSettingsTest, ReadsTheDistributionMarkFromTheMachineKey) {
  ASSERT_TRUE(machine.opened());
  machine.remove("DMark");
  ASSERT_TRUE(load());
  EXPECT_EQ(mark(), "");
  EXPECT_STREQ(loaded.gameName, "from library");
  EXPECT_STREQ(loaded.gameVersion, "0");
  EXPECT_TRUE(platform.errorBoxes().empty());

  // Eight characters and the terminator make 9 bytes, so index 9 is the first byte past the value
  // and must be zero, not 0x5A filler.
  ASSERT_TRUE(machine.set("DMark", REG_SZ, std::string("portal-7\0", 9)));
  ASSERT_TRUE(load());
  EXPECT_EQ(mark(), "portal-7");
  EXPECT_EQ(loaded.distributionMark[9], '\0');

  ASSERT_TRUE(machine.set("DMark", REG_BINARY, std::string(128, 'm')));
  ASSERT_TRUE(load());
  EXPECT_EQ(mark(), std::string(128, 'm'));

  // More than the field holds: the read reports more data, and the field
  // stays empty rather than holding whatever the call left there.
  ASSERT_TRUE(machine.set("DMark", REG_SZ, std::string(200, 'm') + '\0'));
  ASSERT_TRUE(load());
  EXPECT_EQ(mark(), "");
  // mark() stops at the first zero, so only comparing all 128 bytes shows that nothing was left
  // behind it.
  EXPECT_EQ(memcmp(loaded.distributionMark, std::string(128, '\0').data(), 128),
            0);
}

std::string machineId(Platform& platform) {
  ByteBuffer buffer;
  appendMachineId(platform, buffer);
  return std::string(reinterpret_cast<const char*>(buffer.data), buffer.length);
}

TEST(WineMachineIdTest, CreatedOnceAndReused) {
  RawSubkey user(HKEY_CURRENT_USER);
  ASSERT_TRUE(user.opened());
  user.remove("DataID");
  std::string first = machineId(systemPlatform());
  auto [type, bytes] = user.get("DataID");
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  ASSERT_EQ(bytes.size(), 16u);
  EXPECT_EQ(first, upperHex(bytes));
  EXPECT_EQ(machineId(systemPlatform()), first);
}

TEST(WineMachineIdTest, MalformedValuesAreReplaced) {
  RawSubkey user(HKEY_CURRENT_USER);
  ASSERT_TRUE(user.opened());
  struct Case {
    const char* name;
    DWORD type;
    // Each case breaks one condition: the string has the right 16 bytes, terminator included, but
    // the wrong type; the others have the right type but the wrong length.
    std::string bytes;
  } cases[] = {
      {"a string", REG_SZ, std::string("0123456789ABCDE\0", 16)},
      {"15 bytes", REG_BINARY, std::string(15, '\x11')},
      {"17 bytes", REG_BINARY, std::string(17, '\x11')},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(user.set("DataID", c.type, c.bytes)) << c.name;
    std::string shown = machineId(systemPlatform());
    auto [type, bytes] = user.get("DataID");
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY)) << c.name;
    ASSERT_EQ(bytes.size(), 16u) << c.name;
    EXPECT_EQ(shown, upperHex(bytes)) << c.name;
    // Rules out padding the 15 bytes or cutting the 17 down to 16.
    EXPECT_NE(bytes.substr(0, 15), std::string(15, '\x11')) << c.name;
  }
}

// An all-zero value has the right type and length, so it counts as an identifier and reads as 32
// zero digits.
TEST(WineMachineIdTest, SixteenZeroBytesAreKept) {
  RawSubkey user(HKEY_CURRENT_USER);
  ASSERT_TRUE(user.set("DataID", REG_BINARY, std::string(16, '\0')));
  EXPECT_EQ(machineId(systemPlatform()), std::string(32, '0'));
  EXPECT_EQ(user.get("DataID").second, std::string(16, '\0'));
  user.remove("DataID");
}

}  // namespace
}  // namespace ruvoreviv
