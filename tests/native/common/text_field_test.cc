// Fixed-width fields and bounded paths: the boundaries where a field is
// full and a path just fits.
#include "common/text_field.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>

namespace ruvoreviv {
namespace {

TEST(TextField, CopyFillsTheRestWithZerosAndAFullFieldHasNoTerminator) {
  struct Case {
    const char* text;
    std::string field;  // all 8 bytes
  } cases[] = {
      {nullptr, std::string(8, '\0')},
      {"", std::string(8, '\0')},
      {"abc", std::string("abc") + std::string(5, '\0')},
      {"1234567", std::string("1234567") + '\0'},
      {"12345678", "12345678"},
      {"123456789", "12345678"},
  };
  for (const Case& c : cases) {
    char buffer[9];
    memset(buffer, '#', sizeof buffer);
    copyField(buffer, 8, c.text);
    EXPECT_EQ(std::string(buffer, 8), c.field) << (c.text ? c.text : "null");
    EXPECT_EQ(buffer[8], '#') << "written beyond the field";
    EXPECT_EQ(fieldLength(buffer, 8), c.field.find('\0') == std::string::npos
                                          ? 8u
                                          : c.field.find('\0'));
  }
  EXPECT_EQ(fieldLength("abc", 0), 0u);
}

// An 8-byte field and texts whose ninth byte falls inside a character, or
// just after one: a valid UTF-8 text keeps its whole characters, any other
// text is cut at the byte as before.
TEST(TextField, Utf8CutKeepsWholeCharactersOfValidUtf8Only) {
  struct Case {
    const char* text;
    uint32_t kept;  // bytes of the text in the field
  } cases[] = {
      {"1234567\xC3\xA9", 7},          // 2-byte character split after 1
      {"123456\xE2\x82\xAC", 6},       // 3-byte character split after 2
      {"12345\xF0\x9F\x98\x80", 5},    // 4-byte character split after 3
      {"1234567\xF0\x9F\x98\x80", 7},  // ... split after 1
      {"12345678\xC3\xA9", 8},         // the cut falls between characters
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 8},
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80x", 8},
      {"123456\xC3\xA9", 8},  // fits: nothing to cut
      {"12\xC3\xA9", 4},
      {"1234\xF4\x8F\xBF\xBFx", 8},  // U+10FFFF, the highest
      // Not UTF-8 as a whole: Latin-1, a stray continuation byte, an
      // overlong form, a surrogate, beyond U+10FFFF, a truncated
      // character at the end, bad bytes after the cut.
      {"1234567\xE9\xE9", 8},
      {"1234567\xC3\xA9\xA9", 8},
      {"1234567\xC0\xAF", 8},
      {"123456\xED\xA0\x80", 8},
      {"123456\xE0\x80\xAF", 8},
      {"12345\xF0\x80\x80\xAF", 8},
      {"12345\xF4\x90\x80\x80", 8},
      {"123456789\xE2\x82", 8},
      {"1234567\xC3\xA9\xFF", 8},
  };
  for (const Case& c : cases) {
    char buffer[9];
    memset(buffer, '#', sizeof buffer);
    copyField(buffer, 8, c.text, FieldCut::Utf8Characters);
    std::string expected =
        std::string(c.text, c.kept) + std::string(8 - c.kept, '\0');
    EXPECT_EQ(std::string(buffer, 8), expected)
        << testing::PrintToString(c.text);
    EXPECT_EQ(buffer[8], '#') << "written beyond the field";

    std::string bytes = std::string(c.text).substr(0, 8);
    copyField(buffer, 8, c.text, FieldCut::Bytes);
    EXPECT_EQ(std::string(buffer, 8),
              bytes + std::string(8 - bytes.size(), '\0'));
  }
}

// joinPath and copyText take size bytes with the terminator: a result of
// size - 1 characters fits, one more leaves the empty text.
TEST(TextField, BoundedTextFitsWithItsTerminatorOrIsEmpty) {
  struct Case {
    const char* directory;  // null: copyText of name alone
    const char* name;
    uint32_t size;
    const char* expected;  // null: refused
  } cases[] = {
      {"dir", "file", 9, "dir/file"},    {"dir", "file", 8, nullptr},
      {"dir", "file", 0, nullptr},       {nullptr, "1234567", 8, "1234567"},
      {nullptr, "12345678", 8, nullptr}, {nullptr, "", 1, ""},
      {nullptr, "", 0, nullptr},
  };
  for (const Case& c : cases) {
    char out[16];
    memset(out, '#', sizeof out);
    bool fits = c.directory != nullptr
                    ? joinPath(out, c.size, c.directory, '/', c.name)
                    : copyText(out, c.size, c.name);
    SCOPED_TRACE(testing::Message() << (c.directory ? c.directory : "-") << " "
                                    << c.name << " " << c.size);
    EXPECT_EQ(fits, c.expected != nullptr);
    if (c.size == 0) {
      EXPECT_EQ(out[0], '#') << "a buffer of no bytes is left alone";
    } else {
      EXPECT_STREQ(out, c.expected != nullptr ? c.expected : "");
    }
    EXPECT_EQ(out[c.size], '#') << "written beyond the buffer";
  }
}

}  // namespace
}  // namespace ruvoreviv
