// The POSIX conversion keeps the contract of the Windows call without
// flags: null output asks for the size, output that does not fit fails,
// and characters the code page lacks become its default character.
#include <gtest/gtest.h>
#include <locale.h>

#include <string>

#include "platform/platform.h"

namespace ruvoreviv {
namespace {

// The conversion's output, or "<failed>" when it returns 0; the size that
// the measuring call reported must match.
std::string convert(uint32_t codePage, const std::u16string& text) {
  Platform& platform = systemPlatform();
  const uint16_t* units = reinterpret_cast<const uint16_t*>(text.data());
  uint32_t count = static_cast<uint32_t>(text.size());
  uint32_t size =
      platform.host->convertConfigText(codePage, units, count, nullptr, 0);
  if (size == 0) return "<failed>";
  std::string out(size, '\0');
  uint32_t written = platform.host->convertConfigText(codePage, units, count,
                                                      out.data(), size);
  EXPECT_EQ(written, size);
  out.resize(written);
  return out;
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

TEST(PosixTextTest, MeasuresLongTextsAndFailsWhenTheOutputDoesNotFit) {
  std::u16string text(1000, u'\u0416');
  EXPECT_EQ(convert(65001, text).size(), 2000u);
  const uint16_t* units = reinterpret_cast<const uint16_t*>(text.data());
  char out[1999];
  EXPECT_EQ(systemPlatform().host->convertConfigText(65001, units, 1000, out,
                                                     sizeof out),
            0u);
  char small[2];
  EXPECT_EQ(systemPlatform().host->convertConfigText(
                1252, reinterpret_cast<const uint16_t*>(u"ab\u00E9"), 3, small,
                sizeof small),
            0u);
}

TEST(PosixTextTest, CodePageZeroIsTheLocaleCharacterSet) {
  EXPECT_EQ(convert(0, u"x\u00E9"), "x?");  // the C locale is ASCII
  ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  EXPECT_EQ(convert(0, u"x\u00E9"), "x\xC3\xA9");
  setlocale(LC_CTYPE, "C");
}

}  // namespace
}  // namespace ruvoreviv
