/*
 * Feeds 8-bit texts to ConfigReader::parse and compares the pairs it delivers with an expected
 * list. The parse helper passes its own Pairs as the context pointer and recordPair appends to it
 * on each callback, so order, count and repeats matter as well as content. Each row gets a fresh
 * reader, so nothing carries over between rows.
 */
#include "config/config_reader.h"

#include <gtest/gtest.h>
#include <string.h>

#include <memory>

#include "config_test_support.h"
#include "platform/platform.h"

namespace ruvoreviv {
namespace {

// Parses a copy of text in a heap block of exactly its size, so that the
// address sanitizer catches any read beyond the end.
Pairs parse(const Bytes& text) {
  // The added term is 1 for the empty text alone, which so gets a one-byte block, while the length
  // given to the reader stays 0.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[text.size() + (text.empty())]);
  memcpy(copy.get(), text.data(), text.size());
  Pairs pairs;
  ConfigReader(*systemPlatform().host)
      .parse(copy.get(), static_cast<uint32_t>(text.size()), recordPair,
             &pairs);
  return pairs;
}

struct TokenizerCase {
  const char* name;
  Bytes text;
  // In the order of delivery; empty when the text yields no complete pair.
  Pairs pairs;
};

// In a quoted value either kind of slash vanishes and the byte after it is kept as it is: /b gives
// b and // gives a single slash. Around keys and unquoted values only spaces are trimmed, a tab
// stays. An equals sign at the start of a line becomes the key's first character and only a later
// one ends the key, so ==text gives the key = with the value text, and =text gives nothing. A lone
// FF is one byte short of the mark FF FE and is read as a key without an equals sign.
TEST(ConfigReaderTest, TokenizesByTheStateTable) {
  const TokenizerCase cases[] = {
      {"blanks around key and value, CR LF",
       "  GName  =   value  \r\n",
       {{"GName", "value"}}},
      {"empty and blank lines, lone CR and LF line ends",
       "\r\n\r\n  \nA=1\r\rB=2\n\n",
       {{"A", "1"}, {"B", "2"}}},
      {"inner space and tab stay in the key",
       "Game Ver=1\nGName\t=x\n\tK=y\n",
       {{"Game Ver", "1"}, {"GName\t", "x"}, {"\tK", "y"}}},
      {"empty values: nothing, spaces, empty quotes, end of text",
       "A=\nB=   \nC=\"\"\nD=",
       {{"A", ""}, {"B", ""}, {"C", ""}, {"D", ""}}},
      {"an empty value after a value, at a line end and at the end",
       "X=1\nA=\nY=2\nB=",
       {{"X", "1"}, {"A", ""}, {"Y", "2"}, {"B", ""}}},
      {"unquoted value at the end of the text is trimmed",
       "K=v w  ",
       {{"K", "v w"}}},
      {"a shorter value replaces a longer one whole",
       "A=longvalue\nB=x\n",
       {{"A", "longvalue"}, {"B", "x"}}},
      {"both escapes in a quoted value",
       "K=\"a/b//c\\\"d\\\\e\"",
       {{"K", "ab/c\"d\\e"}}},
      {"a quoted value keeps spaces and line ends",
       "K = \"  a\r\n b  \"\n",
       {{"K", "  a\r\n b  "}}},
      {"an escaped line end is stored", "K=\"a/\nb\"", {{"K", "a\nb"}}},
      {"unterminated quoted value is dropped",
       "A=1\nK=\"abc\ndef",
       {{"A", "1"}}},
      {"escape at the very end is dropped", "K=\"abc\\", {}},
      {"comments of all four kinds",
       "#A=1\n;B=2\n//C=3\n\\\\D=4\n  # E=5\nF=6",
       {{"F", "6"}}},
      {"a single slash or backslash starts a key",
       "/A=1\n\\B=2\n",
       {{"/A", "1"}, {"\\B", "2"}}},
      {"number sign, semicolon and slashes belong to an unquoted value",
       "K=a#b;c // d\n",
       {{"K", "a#b;c // d"}}},
      {"double quotes inside an unquoted value",
       "K=a\"b\"\n",
       {{"K", "a\"b\""}}},
      {"two pairs on one line after a quoted value",
       "A=\"x\" B=y\n",
       {{"A", "x"}, {"B", "y"}}},
      {"a comment after a quoted value",
       "A=\"x\"#c=1\nB=1",
       {{"A", "x"}, {"B", "1"}}},
      {"a key without an equals sign is dropped",
       "justtext\nK=v\nlast",
       {{"K", "v"}}},
      {"one equals sign at line start, then text", "=text\n=a b", {}},
      {"two equals signs at line start", "==text\n", {{"=", "text"}}},
      {"an equals sign at line start becomes part of the key",
       "=a=b\n",
       {{"=a", "b"}}},
      {"trailing single slash", "K=v\n/", {{"K", "v"}}},
      {"a single slash alone", "/", {}},
      {"UTF-8 mark becomes part of the first key",
       "\xEF\xBB\xBFGName=x\nGameVer=1",
       {{"\xEF\xBB\xBFGName", "x"}, {"GameVer", "1"}}},
      {"a lone FF byte is 8-bit text", "\xFF", {}},
      {"empty text", "", {}},
  };
  for (const TokenizerCase& c : cases) {
    EXPECT_EQ(parse(c.text), c.pairs) << c.name;
  }
}

}  // namespace
}  // namespace ruvoreviv
