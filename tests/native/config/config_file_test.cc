#include "config/config_file.h"

#include <gtest/gtest.h>

#include "config_test_support.h"
#include "fakes/fake_platform.h"

namespace ruvoreviv {
namespace {

constexpr char kText[] = "VOvoraUrl=http://a\nVOvoraPostUrl=http://b\n";

TEST(ConfigFileTest, AcceptsOnlyBesideAMatchingCompanion) {
  const Bytes good = littleEndian(checksumOf(kText));
  Bytes oneBitOff = good;
  oneBitOff[2] ^= 0x10;
  Bytes edited = kText;
  edited[3] ^= 0x01;
  struct Case {
    const char* name;
    Bytes text;
    Bytes companion;  // "-" for none
    bool accepted;
  } cases[] = {
      {"matching companion", kText, good, true},
      {"no companion", kText, "-", false},
      {"companion of 5 bytes", kText, good + Bytes(1, '\0'), false},
      {"companion of 3 bytes", kText, good.substr(0, 3), false},
      {"empty companion", kText, "", false},
      {"companion one bit off", kText, oneBitOff, false},
      {"file edited after its companion", edited, good, false},
      {"empty file beside a companion of 0", "", littleEndian(0), false},
  };
  for (const Case& c : cases) {
    TempDirectory directory;
    FakePlatform platform;
    std::string path = directory.file("RUvoreViv.ini");
    writeFile(path, c.text);
    if (c.companion != "-") writeFile(path + ".crc", c.companion);
    OwnedBytes file;
    bool accepted = readConfigFile(platform, path.c_str(), file);
    EXPECT_EQ(accepted, c.accepted) << c.name;
    if (accepted) {
      EXPECT_EQ(Bytes(reinterpret_cast<const char*>(file.bytes), file.length),
                c.text)
          << c.name;
    } else {
      EXPECT_EQ(file.bytes, nullptr) << c.name;
      EXPECT_EQ(file.length, 0u) << c.name;
    }
  }
}

TEST(ConfigFileTest, MissingFileLeavesTheHolderEmpty) {
  TempDirectory directory;
  FakePlatform platform;
  std::string held = directory.file("held.ini");
  writeConfig(held, kText);
  OwnedBytes file;
  ASSERT_TRUE(readConfigFile(platform, held.c_str(), file));
  EXPECT_FALSE(
      readConfigFile(platform, directory.file("none.ini").c_str(), file));
  EXPECT_EQ(file.bytes, nullptr);
}

TEST(ConfigFileTest, RefusesAPathWhoseCompanionPathDoesNotFit) {
  TempDirectory directory;
  FakePlatform platform;
  // A path of 255 characters fits a path buffer; with ".crc" it is 259 and
  // still fits; one more character and the companion path no longer does.
  for (size_t length : {255u, 256u}) {
    std::string path = directory.path() + "/";
    path += std::string(length - path.size(), 'c');
    writeConfig(path, kText);
    OwnedBytes file;
    EXPECT_EQ(readConfigFile(platform, path.c_str(), file), length == 255)
        << length;
  }
}

}  // namespace
}  // namespace ruvoreviv
