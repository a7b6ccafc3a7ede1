// MD5, base64 and hexUpper against their RFCs and against OpenSSL.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

#include "common/hex_upper.h"
#include "pages/base64.h"
#include "pages/md5.h"
#include "support/md5_test_suite.h"

namespace ruvoreviv {
namespace {

// The string gets its full size first because hexUpper writes through a raw pointer. A digit it
// failed to write would remain as '?', which is no hex digit, and fail the comparison.
std::string hex(const uint8_t* bytes, uint32_t count) {
  std::string out(count * 2, '?');
  hexUpper(bytes, count, out.data());
  return out;
}

// Hashes the text in a single md5Add, so a failure here cannot come from how input is split.
std::string md5Hex(const std::string& text) {
  Md5 md5;
  md5Start(md5);
  md5Add(md5, text.data(), static_cast<uint32_t>(text.size()));
  uint8_t digest[16];
  md5Finish(md5, digest);
  return hex(digest, 16);
}

// The reference digest goes through the same hex helper, so both sides of a comparison share one
// format. EVP_Digest returns 1 on success.
std::string opensslMd5Hex(const uint8_t* bytes, size_t count) {
  uint8_t digest[16];
  unsigned int length = 0;
  EXPECT_EQ(1, EVP_Digest(bytes, count, digest, &length, EVP_md5(), nullptr));
  return hex(digest, 16);
}

// The text, and a check that nothing was written past its end.
std::string base64(const uint8_t* bytes, uint32_t count) {
  // '?' is not in the base64 alphabet, so a write into these 8 bytes shows, and so does a position
  // in the text that was never written.
  constexpr uint32_t kGuard = 8;
  std::vector<char> out(base64Length(count) + kGuard, '?');
  base64Encode(bytes, count, out.data());
  std::string text(out.begin(), out.end() - kGuard);
  EXPECT_EQ(std::string(kGuard, '?'),
            std::string(out.end() - kGuard, out.end()))
      << "written past the end for " << count << " bytes";
  return text;
}

std::vector<uint8_t> randomBytes(std::mt19937& random, size_t count) {
  std::vector<uint8_t> bytes(count);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
  return bytes;
}

TEST(Md5, Rfc1321TestSuite) {
  for (const auto& c : test_vectors::kMd5TestSuite) {
    EXPECT_EQ(c.digest, md5Hex(c.input)) << c.input;
  }
}

// Every length across several blocks, added whole and in uneven pieces, so
// that each way a piece can meet a block boundary and the padding is met.
TEST(Md5, MatchesOpenSslForEveryLengthAndSplit) {
  // A fixed seed makes mt19937 repeat the same bytes and splits, so a failing length can be run
  // again.
  std::mt19937 random(1321);
  // MD5 blocks hold 64 bytes, and 4100 is 64 blocks and 4 bytes. Every remainder occurs, including
  // 55 and 56, between which the padding and the 8-byte length start to need another block.
  for (size_t n = 0; n <= 4100; ++n) {
    std::vector<uint8_t> input = randomBytes(random, n);
    std::string expected = opensslMd5Hex(input.data(), n);

    Md5 whole;
    md5Start(whole);
    md5Add(whole, input.data(), static_cast<uint32_t>(n));
    uint8_t digest[16];
    md5Finish(whole, digest);
    ASSERT_EQ(expected, hex(digest, 16)) << "length " << n;

    Md5 pieces;
    md5Start(pieces);
    size_t offset = 0;
    while (offset < n) {
      // A piece has 0 to 129 bytes: up to two whole blocks and one byte more. A piece of 0 leaves
      // offset alone and the loop draws again, so empty additions are covered too.
      size_t piece = std::min<size_t>(n - offset, random() % 130);
      md5Add(pieces, input.data() + offset, static_cast<uint32_t>(piece));
      offset += piece;
    }
    md5Finish(pieces, digest);
    ASSERT_EQ(expected, hex(digest, 16)) << "length " << n << " in pieces";
  }
}

TEST(Md5, FinishClearsTheWorkingState) {
  Md5 md5;
  md5Start(md5);
  // The 34 characters leave out the terminator and are less than one block, so the text cannot be
  // digested before md5Finish.
  md5Add(md5, "secret bytes of the signing string", 34);
  uint8_t digest[16];
  md5Finish(md5, digest);
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(&md5);
  EXPECT_EQ(std::vector<uint8_t>(sizeof md5, 0),
            std::vector<uint8_t>(raw, raw + sizeof md5));
}

TEST(Base64, Rfc4648TestVectors) {
  const struct {
    const char* input;
    const char* text;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, base64(reinterpret_cast<const uint8_t*>(c.input),
                             static_cast<uint32_t>(strlen(c.input))));
  }
}

TEST(Base64, MatchesOpenSslForEveryLength) {
  std::mt19937 random(4648);
  for (size_t n = 0; n <= 4100; ++n) {
    std::vector<uint8_t> input = randomBytes(random, n);
    // EVP_EncodeBlock writes 4 characters for each started group of 3 bytes, then a terminator.
    // For n = 4 that is 8 + 1 bytes; it returns 8, and the resize drops the terminator.
    std::string expected(4 * ((n + 2) / 3) + 1, '\0');
    int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&expected[0]),
                                 input.data(), static_cast<int>(n));
    expected.resize(static_cast<size_t>(length));
    ASSERT_EQ(expected, base64(input.data(), static_cast<uint32_t>(n)))
        << "length " << n;
  }
}

TEST(HexUpper, TwoUpperCaseDigitsPerByteHighNibbleFirst) {
  // 0x0A needs its leading zero, and 0x5F and 0x19 would read F5 and 91 with the nibbles swapped.
  const uint8_t bytes[] = {0x00, 0x0A, 0xA0, 0x5F, 0xFF, 0x19};
  EXPECT_EQ("000AA05FFF19", hex(bytes, sizeof bytes));
  EXPECT_EQ("", hex(bytes, 0));
}

}  // namespace
}  // namespace ruvoreviv
