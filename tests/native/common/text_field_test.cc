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
