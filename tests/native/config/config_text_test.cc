// The UTF-16LE configuration text, through the build's real conversion
// (iconv on POSIX, WideCharToMultiByte on Windows).
#include <gtest/gtest.h>
#include <string.h>

#include <memory>

#include "config/config_reader.h"
#include "config_test_support.h"
#include "fakes/fake_host.h"

namespace ruvoreviv {
namespace {

// Marks the rows in which the reader must not ask for a conversion. It cannot be 0, because 0 is
// itself an expected code page.
constexpr uint32_t kNoConversion = 0xFFFFFFFE;

// Records the code page of every conversion the reader asks for.
class CodePageRecorder : public FakeHost {
 public:
  PlatformResult convertConfigText(uint32_t codePage, const uint8_t* text,
                                   uint32_t length, OwnedBytes& out) override {
    codePages.push_back(codePage);
    return FakeHost::convertConfigText(codePage, text, length, out);
  }
  std::vector<uint32_t> codePages;
};

// The text in a heap block of exactly its size.
std::unique_ptr<uint8_t[]> exactCopy(const Bytes& text) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[text.size() + 1]);
  memcpy(copy.get(), text.data(), text.size());
  return copy;
}

// The prefix //codepage with its space matches in capitals or small letters; without it the answer
// is 1252. The number's base follows its own prefix: 0x4E3 is 4*256 + 14*16 + 3 = 1251, and octal
// 02343 is 1024 + 192 + 32 + 3 = 1251. No digits give 0. Positive numbers reach up to 4294967295
// and negative ones down to -2147483648, which wraps to 0x80000000; beyond these limits
// configCodePage returns false.
TEST(ConfigTextTest, CodePageLineIsReadLikeStrtolWithinTheText) {
  // Wider than 32 bits, so it cannot be mistaken for the valid result 0xFFFFFFFF.
  constexpr uint64_t kNoCodePage = UINT64_MAX;  // a number outside 32 bits
  struct Case {
    Bytes text;
    uint64_t codePage;
  } cases[] = {
      {utf16(u"//codepage 1251\nK=v"), 1251},
      {utf16(u"//CODEPAGE 1251"), 1251},
      {utf16(u"//CodePage \t +1251x"), 1251},
      {utf16(u"//codepage 0x4E3"), 1251},
      {utf16(u"//codepage 0X4e3"), 1251},
      {utf16(u"//codepage 02343"), 1251},  // octal
      {utf16(u"//codepage 0x"), 0},
      {utf16(u"//codepage 0xZ"), 0},
      {utf16(u"//codepage abc"), 0},
      {utf16(u"//codepage "), 0},  // exactly twelve units
      {utf16(u"//codepage -1"), 0xFFFFFFFF},
      {utf16(u"//codepage 4294967295"), 0xFFFFFFFF},
      {utf16(u"//codepage -2147483648"), 0x80000000},
      {utf16(u"//codepage 4294967296"), kNoCodePage},
      {utf16(u"//codepage 0x100000000"), kNoCodePage},
      {utf16(u"//codepage 99999999999"), kNoCodePage},
      {utf16(u"//codepage -2147483649"), kNoCodePage},
      // Negated modulo 2^32 it would be code page 1.
      {utf16(u"//codepage -4294967295"), kNoCodePage},
      {utf16(u"//codepage1251"), 1252},
      {utf16(u"/codepage 1251"), 1252},
      {utf16(u"//codepag"), 1252},
      // U+0145 would read as "E" if the units were cut to bytes.
      {utf16(u"//codepag\u0145 1251"), 1252},
      {utf16(u"//codepage 1251") + "\x39", 1251},  // odd byte ignored
  };
  for (const Case& c : cases) {
    auto copy = exactCopy(c.text);
    uint32_t codePage = 0;
    bool known = configCodePage(
        copy.get(), static_cast<uint32_t>(c.text.size()), &codePage);
    EXPECT_EQ(known ? codePage : kNoCodePage, c.codePage) << c.text.substr(2);
  }
  // The number ends with the text, not with the buffer behind it.
  Bytes text = utf16(u"//codepage 1251");
  auto copy = exactCopy(text);
  uint32_t codePage = 0;
  // Two bytes less hide the last unit, the final 1, which is still in the block: reading on would
  // give 1251 instead of 125.
  EXPECT_TRUE(configCodePage(copy.get(), static_cast<uint32_t>(text.size() - 2),
                             &codePage));
  EXPECT_EQ(codePage, 125u);
}

// The expected bytes are in the target code page: U+0416 is C6 in 1251, U+00E9 is E9 in 1252. The
// code page line itself starts with two slashes, so the tokenizer takes it as a comment and it
// yields no pair.
TEST(ConfigTextTest, ConvertsInTheNamedCodePage) {
  struct Case {
    const char* name;
    Bytes text;
    uint32_t codePage;  // of the conversion asked for
    Pairs pairs;
  } cases[] = {
      {"no code page line",
       utf16(u"GName=caf\u00E9\r\n"),
       1252,
       {{"GName", "caf\xE9"}}},
      {"prefix in capitals and 1251",
       utf16(u"//CODEPAGE 1251\r\nGName=\u0416\u0436"),
       1251,
       {{"GName", "\xC6\xE6"}}},
      {"0x4E3",
       utf16(u"//codepage 0x4E3\nGName=\u0416"),
       1251,
       {{"GName", "\xC6"}}},
      {"a code page line without its space is a comment in 1252",
       utf16(u"//codepage1251\nGName=\u00E9"),
       1252,
       {{"GName", "\xE9"}}},
      {"letters: the system code page",
       utf16(u"//codepage abc\nGName=x"),
       0,
       {{"GName", "x"}}},
      {"an unknown code page", utf16(u"//codepage 12345\nGName=x"), 12345, {}},
      {"a number outside 32 bits is not converted at all",
       utf16(u"//codepage -4294967295\nGName=x"),
       kNoConversion,
       {}},
      {"an odd last byte is ignored",
       utf16(u"GName=x") + "A",
       1252,
       {{"GName", "x"}}},
      {"only the mark", "\xFF\xFE", kNoConversion, {}},
      {"the mark and an odd byte",
       "\xFF\xFE"
       "A",
       kNoConversion,
       {}},
  };
  for (const Case& c : cases) {
    CodePageRecorder platform;
    auto copy = exactCopy(c.text);
    Pairs pairs;
    ConfigReader(platform).parse(
        copy.get(), static_cast<uint32_t>(c.text.size()), recordPair, &pairs);
    EXPECT_EQ(pairs, c.pairs) << c.name;
    if (c.codePage == kNoConversion) {
      // An unknown code page and a text that is not converted both end without pairs; only the
      // recorder tells them apart.
      EXPECT_TRUE(platform.codePages.empty()) << c.name;
    } else {
      // Without this the loop below would pass on an empty list.
      ASSERT_FALSE(platform.codePages.empty()) << c.name;
      // However many conversions one parse takes, each must name the same code page.
      for (uint32_t codePage : platform.codePages) {
        EXPECT_EQ(codePage, c.codePage) << c.name;
      }
    }
  }
}

}  // namespace
}  // namespace ruvoreviv
