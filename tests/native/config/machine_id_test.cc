/*
 * Checks appendMachineId, which appends a 16-byte identifier as 32 upper-case hexadecimal digits
 * and keeps it in the user's value store. The tests read and plant the store's file directly, so
 * they see what was stored as well as what was shown. Each one creates its ValueStores before the
 * first call, since that object's user directory is where the identifier is kept.
 */
#include "config/machine_id.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config_test_support.h"
#include "fakes/fake_platform.h"
#include "native/platform/value_stores.h"
#include "support/upper_hex.h"

namespace ruvoreviv {
namespace {

std::string machineId(Platform& platform) {
  ByteBuffer buffer;
  appendText(buffer, "id:");
  appendMachineId(platform, buffer);
  return std::string(reinterpret_cast<const char*>(buffer.data), buffer.length);
}

// The value file of the POSIX store under test (platform/posix/value_store.cc):
// the form (3: bytes, 1: a string), then the bytes.
constexpr uint32_t kBytesForm = 3;
constexpr uint32_t kStringForm = 1;

// The store writes key and value names in lower case and puts = before a value's name, so DataID
// lies in =dataid.
std::string idFile(const ValueStores& stores) {
  return stores.user.file(
      "ruvoreviv/registry/software/zuzodezavar/dirozizer/=dataid");
}

// The stored DataID: its form and bytes, or form 0 when there is none.
std::pair<uint32_t, Bytes> storedId(const ValueStores& stores) {
  Bytes file = readFile(idFile(stores));
  // The form takes four bytes, so a shorter file holds no value; a well-formed identifier makes a
  // file of 4 + 16 = 20 bytes.
  if (file.size() < 4) return {0, Bytes()};
  return {wordAt(file, 0), file.substr(4)};
}

void storeId(const ValueStores& stores, uint32_t form, const Bytes& bytes) {
  std::filesystem::create_directories(
      std::filesystem::path(idFile(stores)).parent_path());
  ASSERT_TRUE(writeFile(idFile(stores), littleEndian(form) + bytes));
}

TEST(MachineIdTest, CreatedOnceAsSixteenBytesAndReused) {
  ValueStores stores;
  FakePlatform platform;
  std::string first = machineId(platform);
  auto [type, bytes] = storedId(stores);
  EXPECT_EQ(type, kBytesForm);
  ASSERT_EQ(bytes.size(), 16u);
  EXPECT_EQ(first, "id:" + upperHex(bytes));
  EXPECT_EQ(machineId(platform), first);
  EXPECT_EQ(machineId(platform), first);
}

TEST(MachineIdTest, MalformedValuesAreReplaced) {
  // The string row has the right 16 bytes, so only its form can cause it to be replaced.
  struct Case {
    const char* name;
    uint32_t type;
    Bytes bytes;
  } cases[] = {
      {"a string", kStringForm, Bytes("0123456789ABCDE\0", 16)},
      {"15 bytes", kBytesForm, Bytes(15, '\x11')},
      {"17 bytes", kBytesForm, Bytes(17, '\x11')},
      {"no bytes", kBytesForm, Bytes()},
  };
  for (const Case& c : cases) {
    ValueStores stores;
    FakePlatform platform;
    storeId(stores, c.type, c.bytes);
    std::string shown = machineId(platform);
    auto [type, bytes] = storedId(stores);
    EXPECT_EQ(type, kBytesForm) << c.name;
    ASSERT_EQ(bytes.size(), 16u) << c.name;
    EXPECT_EQ(shown, "id:" + upperHex(bytes)) << c.name;
    // Padding the 15 bytes or cutting the 17 could give sixteen times 0x11, so this demands a new
    // identifier.
    EXPECT_NE(bytes, Bytes(16, '\x11')) << c.name;
    EXPECT_EQ(machineId(platform), shown) << c.name;
  }
}

TEST(MachineIdTest, StoredBytesAreShownInStoredOrder) {
  ValueStores stores;
  FakePlatform platform;
  storeId(stores, kBytesForm, Bytes(16, '\0'));
  EXPECT_EQ(machineId(platform), "id:" + std::string(32, '0'));
  // Printed as a GUID, the first four bytes would appear reversed, as 67452301; here the digits
  // follow the bytes as stored.
  const Bytes bytes(
      "\x01\x23\x45\x67\x89\xAB\xCD\xEF\xFE\xDC\xBA\x98\x76"
      "\x54\x32\x10",
      16);
  storeId(stores, kBytesForm, bytes);
  EXPECT_EQ(machineId(platform), "id:0123456789ABCDEFFEDCBA9876543210");
  EXPECT_EQ(storedId(stores).second, bytes);
}

TEST(MachineIdTest, WithoutAKeyEachIdentifierIsFreshAndNotStored) {
  ValueStores stores;
  writeFile(stores.user.file("file"), "x");
  // The configuration home is now a regular file, so no directory, and with it no key, can be
  // created below it.
  ScopedVariable unusable("XDG_CONFIG_HOME", stores.user.file("file"));
  FakePlatform platform;
  std::string first = machineId(platform);
  std::string second = machineId(platform);
  EXPECT_EQ(first.size(), 3u + 32u);
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace ruvoreviv
