#include <gtest/gtest.h>

#include <string>

#include "config/machine_id.h"
#include "config/registry_key.h"
#include "config_test_support.h"
#include "fakes/fake_platform.h"
#include "registry_stores.h"
#include "support/upper_hex.h"

namespace ruvoreviv {
namespace {

std::string machineId(Platform& platform) {
  ByteBuffer buffer;
  appendText(buffer, "id:");
  appendMachineId(platform, buffer);
  return std::string(reinterpret_cast<const char*>(buffer.data), buffer.length);
}

// The stored DataID: its type and bytes, or type 0 when there is none.
std::pair<uint32_t, Bytes> storedId(Platform& platform) {
  RegistryHandle key = 0;
  EXPECT_TRUE(platform.registryOpenOrCreate(RegistryRoot::CurrentUser,
                                            kRegistrySubkey, &key));
  uint32_t type = 0;
  uint32_t size = 0;
  Bytes bytes;
  if (platform.registryQuery(key, "DataID", &type, nullptr, &size) ==
      RegistryStatus::Ok) {
    bytes.resize(size);
    platform.registryQuery(key, "DataID", &type, bytes.data(), &size);
  }
  platform.registryClose(key);
  return {type, bytes};
}

void storeId(Platform& platform, uint32_t type, const Bytes& bytes) {
  RegistryHandle key = 0;
  ASSERT_TRUE(platform.registryOpenOrCreate(RegistryRoot::CurrentUser,
                                            kRegistrySubkey, &key));
  ASSERT_TRUE(platform.registrySet(key, "DataID", type, bytes.data(),
                                   static_cast<uint32_t>(bytes.size())));
  platform.registryClose(key);
}

TEST(MachineIdTest, CreatedOnceAsSixteenBinaryBytesAndReused) {
  RegistryStores stores;
  FakePlatform platform;
  std::string first = machineId(platform);
  auto [type, bytes] = storedId(platform);
  EXPECT_EQ(type, kRegistryBinary);
  ASSERT_EQ(bytes.size(), 16u);
  EXPECT_EQ(first, "id:" + upperHex(bytes));
  EXPECT_EQ(machineId(platform), first);
  EXPECT_EQ(machineId(platform), first);
}

TEST(MachineIdTest, MalformedValuesAreReplaced) {
  struct Case {
    const char* name;
    uint32_t type;
    Bytes bytes;
  } cases[] = {
      {"a string", kRegistryString, Bytes("0123456789ABCDE\0", 16)},
      {"15 bytes", kRegistryBinary, Bytes(15, '\x11')},
      {"17 bytes", kRegistryBinary, Bytes(17, '\x11')},
      {"no bytes", kRegistryBinary, Bytes()},
  };
  for (const Case& c : cases) {
    RegistryStores stores;
    FakePlatform platform;
    storeId(platform, c.type, c.bytes);
    std::string shown = machineId(platform);
    auto [type, bytes] = storedId(platform);
    EXPECT_EQ(type, kRegistryBinary) << c.name;
    ASSERT_EQ(bytes.size(), 16u) << c.name;
    EXPECT_EQ(shown, "id:" + upperHex(bytes)) << c.name;
    EXPECT_NE(bytes, Bytes(16, '\x11')) << c.name;
    EXPECT_EQ(machineId(platform), shown) << c.name;
  }
}

TEST(MachineIdTest, StoredBytesAreShownInStoredOrder) {
  RegistryStores stores;
  FakePlatform platform;
  storeId(platform, kRegistryBinary, Bytes(16, '\0'));
  EXPECT_EQ(machineId(platform), "id:" + std::string(32, '0'));
  const Bytes bytes(
      "\x01\x23\x45\x67\x89\xAB\xCD\xEF\xFE\xDC\xBA\x98\x76"
      "\x54\x32\x10",
      16);
  storeId(platform, kRegistryBinary, bytes);
  EXPECT_EQ(machineId(platform), "id:0123456789ABCDEFFEDCBA9876543210");
  EXPECT_EQ(storedId(platform).second, bytes);
}

TEST(MachineIdTest, WithoutAKeyEachIdentifierIsFreshAndNotStored) {
  RegistryStores stores;
  writeFile(stores.user.file("file"), "x");
  ScopedVariable unusable("XDG_CONFIG_HOME", stores.user.file("file"));
  FakePlatform platform;
  std::string first = machineId(platform);
  std::string second = machineId(platform);
  EXPECT_EQ(first.size(), 3u + 32u);
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace ruvoreviv
