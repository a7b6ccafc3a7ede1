// The checksum: its defining examples, and the folded computation against
// the byte-at-a-time definition for every length up to 4,100 bytes at
// several alignments of the start, and on large random inputs.
#include "common/rot_xor_checksum.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/saved_file_checks.h"

namespace ruvoreviv {
namespace {

TEST(RotXorChecksum, Examples) {
  struct {
    std::string bytes;
    uint32_t checksum;
  } cases[] = {
      {"", 0},
      {"abc", 0x00018823},
      {"abcdefgh", 0x40731798},  // the rotation wraps around
      {"\x80", 0x00000080},      // bytes are not sign-extended
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        rotXorChecksum(c.bytes.data(), static_cast<uint32_t>(c.bytes.size())),
        c.checksum)
        << c.bytes;
  }
}

TEST(RotXorChecksum, EqualsTheByteAtATimeDefinitionAtEveryLength) {
  std::mt19937 random(20240302);
  std::vector<uint8_t> bytes(4100 + 8);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
  for (uint32_t length = 0; length <= 4100; ++length) {
    for (uint32_t start : {0u, 1u, 3u, 7u}) {
      ASSERT_EQ(rotXorChecksum(bytes.data() + start, length),
                checksumByteByByte(bytes.data() + start, length))
          << "length " << length << ", start " << start;
    }
  }
}

// Large inputs of random lengths: random bytes, and all-ones bytes, whose
// every bit travels across the wrap of the rotation.
TEST(RotXorChecksum, EqualsTheByteAtATimeDefinitionOnLargeInputs) {
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    std::vector<uint8_t> bytes(random() % 300000);
    for (uint8_t& byte : bytes) {
      byte = round % 2 == 0 ? static_cast<uint8_t>(random()) : 0xFF;
    }
    uint32_t length = static_cast<uint32_t>(bytes.size());
    ASSERT_EQ(rotXorChecksum(bytes.data(), length),
              checksumByteByByte(bytes.data(), length))
        << "length " << length;
  }
}

}  // namespace
}  // namespace ruvoreviv
