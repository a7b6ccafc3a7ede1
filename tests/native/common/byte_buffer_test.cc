// The growable byte buffer behind the page output, the configuration
// reader's keys and values and the signed payload.
#include "common/byte_buffer.h"

#include <gtest/gtest.h>
#include <stdint.h>

#include <string>

namespace ruvoreviv {
namespace {

std::string contents(const ByteBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.data), buffer.length);
}

TEST(ByteBuffer, AppendsKeepEveryByteThroughEachGrowth) {
  ByteBuffer buffer;
  EXPECT_TRUE(appendBytes(buffer, nullptr, 0));
  EXPECT_EQ(buffer.data, nullptr);  // nothing appended, nothing allocated

  std::string expected;
  for (int i = 0; i < 300; ++i) {
    uint8_t byte = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(appendByte(buffer, byte));
    expected += static_cast<char>(byte);
    std::string run(static_cast<size_t>(i % 5),
                    static_cast<char>('a' + i % 26));
    ASSERT_TRUE(
        appendBytes(buffer, run.data(), static_cast<uint32_t>(run.size())));
    expected += run;
    ASSERT_TRUE(appendText(buffer, i % 2 ? "" : "|"));
    expected += i % 2 ? "" : "|";
    ASSERT_GE(buffer.capacity, buffer.length);
  }
  EXPECT_EQ(contents(buffer), expected);
}

TEST(ByteBuffer, EmptiedKeepsItsStorageReleasedHasNone) {
  ByteBuffer buffer;
  ASSERT_TRUE(appendText(buffer, "a longer first value"));
  const uint8_t* storage = buffer.data;
  buffer.length = 0;
  ASSERT_TRUE(appendText(buffer, "short"));
  EXPECT_EQ(buffer.data, storage);
  EXPECT_EQ(contents(buffer), "short");

  releaseBuffer(buffer);
  EXPECT_EQ(buffer.data, nullptr);
  EXPECT_EQ(buffer.capacity, 0u);
  EXPECT_EQ(buffer.length, 0u);
  ASSERT_TRUE(appendByte(buffer, 'x'));
  EXPECT_EQ(contents(buffer), "x");
}

// A length that would pass 32 bits is refused before any storage is
// sought, and the buffer stays as it was.
TEST(ByteBuffer, RefusesToGrowPastThirtyTwoBits) {
  ByteBuffer buffer;
  buffer.length = UINT32_MAX - 2;  // a length without storage behind it
  EXPECT_FALSE(appendBytes(buffer, "abc", 3));
  EXPECT_FALSE(appendText(buffer, "abcdef"));
  buffer.length = UINT32_MAX;
  EXPECT_FALSE(appendByte(buffer, 'a'));
  EXPECT_EQ(buffer.data, nullptr);
  EXPECT_EQ(buffer.capacity, 0u);
  EXPECT_EQ(buffer.length, UINT32_MAX);
  buffer.length = 0;
}

}  // namespace
}  // namespace ruvoreviv
