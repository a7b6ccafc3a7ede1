// The SignedPayload's layout and its signature, checked with OpenSSL.
#include "pages/signed_payload.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>

#include "common/hex_upper.h"
#include "support/signed_document.h"

namespace ruvoreviv {
namespace {

// The build's signing string, handed to this test the way the library
// gets it.
constexpr uint8_t kSigningString[] = {RUVOREVIV_SIGNING_BYTES};

// Rebuilds the signature without the library's own signing code: MD5 over the signing bytes
// followed by the text, as 32 upper-case hex digits. Empty text therefore gives the hash of the
// signing bytes alone.
std::string expectedSignature(const std::string& text) {
  // The length comes from the array, so a zero byte within it would not cut the string short.
  std::string signed_(reinterpret_cast<const char*>(kSigningString),
                      sizeof kSigningString);
  signed_ += text;
  uint8_t digest[16];
  unsigned int length = 0;
  EVP_Digest(signed_.data(), signed_.size(), digest, &length, EVP_md5(),
             nullptr);
  std::string out(32, '?');
  hexUpper(digest, 16, out.data());
  return out;
}

std::string opensslBase64(const std::string& bytes) {
  // Four characters for each started group of three bytes, plus one for the terminating zero that
  // EVP_EncodeBlock writes. For 100 bytes that is 4 * 34 + 1 = 137, and the resize below drops the
  // zero.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int length =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]),
                      reinterpret_cast<const unsigned char*>(bytes.data()),
                      static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(length));
  return out;
}

TEST(SignedPayload, SignatureThenBase64OfTheDocument) {
  std::mt19937 random(5);
  // Steps by one up to 10, which covers each remainder modulo 3 several times, then by growing
  // strides. The fixed seed makes a failure repeatable.
  for (size_t n = 0; n <= 3000; n += 1 + n / 10) {
    std::string document(n, '\0');
    for (char& c : document) c = static_cast<char>(random());
    std::string payload = signDocument(document);
    std::string text = opensslBase64(document);
    // Must stop the test on failure, since substr(32) throws on a payload shorter than 32.
    ASSERT_EQ(32 + text.size(), payload.size()) << n;
    EXPECT_EQ(text, payload.substr(32)) << n;
    // The signature covers the Base64 text, not the raw document.
    EXPECT_EQ(expectedSignature(text), payload.substr(0, 32)) << n;
  }
}

TEST(SignedPayload, LengthsAndPadding) {
  EXPECT_EQ(168u, signDocument(std::string(100, 'x')).size());
  const struct {
    size_t length;
    // 99 bytes divide by three and need no padding; 100 leave one byte over, 101 leave two. The
    // "x" only marks the unpadded case.
    const char* tail;
  } cases[] = {{99, "x"}, {100, "=="}, {101, "="}};
  for (const auto& c : cases) {
    std::string payload = signDocument(std::string(c.length, 'x'));
    EXPECT_EQ(0u, (payload.size() - 32) % 4);
    std::string tail = c.tail;
    if (tail == "x") {
      EXPECT_NE('=', payload.back()) << c.length;
    } else {
      EXPECT_EQ(tail, payload.substr(payload.size() - tail.size())) << c.length;
      // Without this, "==" would pass where a single "=" is expected.
      EXPECT_NE('=', payload[payload.size() - tail.size() - 1]) << c.length;
    }
  }
  // An empty document signs S alone.
  EXPECT_EQ(expectedSignature(""), signDocument(""));
}

TEST(SignedPayload, CharacterSetAndNoLineBreaks) {
  std::string document;
  // 7 shares no factor with 256, so each run of 256 steps yields every byte value once.
  for (int i = 0; i < 5000; ++i) document += static_cast<char>(i * 7);
  std::string payload = signDocument(document);
  EXPECT_EQ(std::string::npos,
            payload.substr(0, 32).find_first_not_of("0123456789ABCDEF"));
  EXPECT_EQ(std::string::npos,
            payload.find_first_not_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                "0123456789+/="));
}

TEST(SignedPayload, SameDocumentSamePayloadOneByteChangesTheSignature) {
  std::string document = "<?xml version=\"1.0\"?><Data></Data>\r\n";
  EXPECT_EQ(signDocument(document), signDocument(document));
  std::string changed = document;
  changed[10] ^= 1;
  EXPECT_NE(signDocument(document).substr(0, 32),
            signDocument(changed).substr(0, 32));
}

TEST(SignedPayload, ReplacesAPayloadAlreadyHeld) {
  ReportContext context;
  ASSERT_TRUE(buildSignedPayload(reinterpret_cast<const uint8_t*>("abcdef"), 6,
                                 context));
  ASSERT_TRUE(
      buildSignedPayload(reinterpret_cast<const uint8_t*>("ab"), 2, context));
  // 32 signature digits and 4 Base64 characters; the first payload had 40.
  EXPECT_EQ(36u, context.payloadLength);
  EXPECT_EQ("YWI=",
            std::string(reinterpret_cast<char*>(context.payload) + 32, 4));
}

}  // namespace
}  // namespace ruvoreviv
