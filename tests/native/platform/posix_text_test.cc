// The POSIX conversion keeps the contract of the Windows call without
// flags: null output asks for the size, output that does not fit fails,
// and characters the code page lacks become its default character.
#include <gtest/gtest.h>
#include <locale.h>

#include <string>

#include "platform/platform.h"

namespace ruvoreviv {
namespace {

// The conversion's output, or "<failed>" when it fails, which leaves
// nothing behind.
std::string convert(uint32_t codePage, const std::u16string& text) {
  OwnedBytes out;
  PlatformResult converted = systemPlatform().host->convertConfigText(
      codePage, reinterpret_cast<const uint8_t*>(text.data()),
      static_cast<uint32_t>(text.size() * 2), out);
  if (!converted.ok) {
    EXPECT_EQ(converted.call, PlatformCall::ConvertConfigText);
    EXPECT_EQ(out.bytes, nullptr);
    return "<failed>";
  }
  return std::string(reinterpret_cast<const char*>(out.bytes), out.length);
}

TEST(PosixTextTest, ConvertsInWindowsCodePages) {
  struct Case {
    uint32_t codePage;
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {1252, u"caf\u00E9", "caf\xE9"},
      {1251, u"\u0416\u0436", "\xC6\xE6"},
      {866, u"\u0416", "\x86"},
      {20866, u"\u0416", "\xF6"},
      {28591, u"\u00E9", "\xE9"},
      {65001, u"\u0416", "\xD0\x96"},
      {65001, u"\U0001F600", "\xF0\x9F\x98\x80"},
      // What the code page lacks becomes its default character.
      {1251, u"a\u00E9b", "a?b"},
      {1252, u"\U0001F600", "?"},
      {1252, u"\xD800x", "?x"},
      {1252, u"x\xDC00", "x?"},
      {1252, u"x\xD800", "x?"},
      {65001, u"\xD800", "\xEF\xBF\xBD"},
      {12345, u"x", "<failed>"},
      {1252, u"", "<failed>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(convert(c.codePage, c.text), c.bytes) << c.codePage;
  }
}

// Longer than the scratch the measuring pass converts into.
TEST(PosixTextTest, ConvertsLongTextsWhole) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += "\xD0\x96";
  EXPECT_EQ(convert(65001, std::u16string(1000, u'\u0416')), bytes);
}

TEST(PosixTextTest, CodePageZeroIsTheLocaleCharacterSet) {
  EXPECT_EQ(convert(0, u"x\u00E9"), "x?");  // the C locale is ASCII
  ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  EXPECT_EQ(convert(0, u"x\u00E9"), "x\xC3\xA9");
  setlocale(LC_CTYPE, "C");
}

}  // namespace
}  // namespace ruvoreviv
