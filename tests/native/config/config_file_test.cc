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
    MappedFile file(platform);
    bool accepted = openConfigFile(file, platform, path.c_str());
    EXPECT_EQ(accepted, c.accepted) << c.name;
    if (accepted) {
      EXPECT_EQ(
          Bytes(reinterpret_cast<const char*>(file.view()), file.length()),
          c.text)
          << c.name;
    } else {
      EXPECT_EQ(file.view(), nullptr) << c.name;
      EXPECT_EQ(file.length(), 0u) << c.name;
    }
  }
}

TEST(ConfigFileTest, MissingFileLeavesTheHolderClosed) {
  TempDirectory directory;
  FakePlatform platform;
  std::string held = directory.file("held.ini");
  writeConfig(held, kText);
  MappedFile file(platform);
  ASSERT_TRUE(openConfigFile(file, platform, held.c_str()));
  EXPECT_FALSE(
      openConfigFile(file, platform, directory.file("none.ini").c_str()));
  EXPECT_EQ(file.view(), nullptr);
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
    MappedFile file(platform);
    EXPECT_EQ(openConfigFile(file, platform, path.c_str()), length == 255)
        << length;
  }
}

}  // namespace
}  // namespace ruvoreviv
