#include "config/config_file.h"

#include <gtest/gtest.h>

#include "config_test_support.h"
#include "fakes/fake_platform.h"

namespace ruvoreviv {
namespace {

constexpr char kText[] = "VOvoraUrl=http://a\nVOvoraPostUrl=http://b\n";

// Which file of the pair a refusal names, and whether a call failed or
// the library's checks refused.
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
    ConfigPart failed;
    FailureKind kind;
  } cases[] = {
      {"matching companion", kText, good, true, ConfigPart::File,
       FailureKind::None},
      {"no companion", kText, "-", false, ConfigPart::Companion,
       FailureKind::Call},
      {"companion of 5 bytes", kText, good + Bytes(1, '\0'), false,
       ConfigPart::Companion, FailureKind::Refused},
      {"companion of 3 bytes", kText, good.substr(0, 3), false,
       ConfigPart::Companion, FailureKind::Refused},
      {"empty companion", kText, "", false, ConfigPart::Companion,
       FailureKind::Refused},
      {"companion one bit off", kText, oneBitOff, false, ConfigPart::Companion,
       FailureKind::Refused},
      {"file edited after its companion", edited, good, false,
       ConfigPart::Companion, FailureKind::Refused},
      {"empty file beside a companion of 0", "", littleEndian(0), false,
       ConfigPart::File, FailureKind::Refused},
  };
  for (const Case& c : cases) {
    TempDirectory directory;
    FakePlatform platform;
    std::string path = directory.file("RUvoreViv.ini");
    writeFile(path, c.text);
    if (c.companion != "-") writeFile(path + ".crc", c.companion);
    OwnedBytes file;
    ConfigPart failed = ConfigPart::File;
    PlatformResult read = readConfigFile(platform, path.c_str(), file, &failed);
    bool accepted = read.ok;
    EXPECT_EQ(accepted, c.accepted) << c.name;
    EXPECT_EQ(read.kind, c.kind) << c.name;
    EXPECT_EQ(failed, c.failed) << c.name;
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
  ConfigPart failed = ConfigPart::Companion;
  PlatformResult read = readConfigFile(
      platform, directory.file("none.ini").c_str(), file, &failed);
  EXPECT_FALSE(read);
  EXPECT_EQ(read.call, PlatformCall::OpenForReading);
  EXPECT_EQ(failed, ConfigPart::File);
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
    ConfigPart failed = ConfigPart::File;
    platform.resetFileCalls();
    PlatformResult read = readConfigFile(platform, path.c_str(), file, &failed);
    EXPECT_EQ(read.ok, length == 255) << length;
    if (!read.ok) {
      EXPECT_EQ(read.kind, FailureKind::Refused);
      EXPECT_EQ(failed, ConfigPart::Companion);
      EXPECT_EQ(platform.fileCallCount(), 0u) << "read before the refusal";
    }
  }
}

}  // namespace
}  // namespace ruvoreviv
