// The placeholder tables against a small score table and known Settings.
#include "pages/placeholders.h"

#include <gtest/gtest.h>

#include <string>

#include "common/text_field.h"
#include "config/settings.h"
#include "page_test_support.h"

namespace ruvoreviv {
namespace {

// Runs short template texts through the three placeholder tables. SetUp fills the Settings by
// hand, so no configuration file is read; xml(), send() and plain() each choose a table and go
// through expandWith, which returns the expanded text.
class PlaceholdersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    copyField(values.gameVersion, sizeof values.gameVersion, "2.5");
    copyField(values.scoreUrl, sizeof values.scoreUrl, "/scores");
    copyField(values.postUrl, sizeof values.postUrl, "/post");
    copyField(values.gameName, sizeof values.gameName, "Marbles");
    copyField(values.distributionMark, sizeof values.distributionMark, "DM");
    // Only captions 0, 2 and 9 are set. The others stay empty because values starts zeroed, and
    // the test of high levels relies on that for caption 3.
    copyField(values.levelCaptions[0], kCaptionSize, "Easy");
    copyField(values.levelCaptions[2], kCaptionSize, "Hard");
    copyField(values.levelCaptions[9], kCaptionSize, "Master");
    // The context keeps pointers to the fixture's own members, so a test can change values after
    // SetUp and the next expansion sees it.
    context.settings = &values;
    context.platform = &platform;
    strcpy(context.appPath, "C:/Games/");
  }
  std::string expandWith(const std::string& text, const PlaceholderEntry* table,
                         uint32_t rows, const TestTable& scores) {
    // Set on every call, so one test can expand against several tables. The table must outlive the
    // expansion.
    context.table = &scores.table;
    ByteBuffer out;
    expand(reinterpret_cast<const uint8_t*>(text.data()),
           static_cast<uint32_t>(text.size()), appendToBuffer, &out, table,
           rows, &context);
    // The result is taken by length, not up to a terminator.
    return std::string(reinterpret_cast<const char*>(out.data), out.length);
  }
  std::string xml(const std::string& text, const TestTable& scores) {
    return expandWith(text, xmlPlaceholders, kXmlPlaceholderCount, scores);
  }
  std::string send(const std::string& text, const TestTable& scores) {
    return expandWith(text, htmlSendPlaceholders, kHtmlSendPlaceholderCount,
                      scores);
  }
  std::string plain(const std::string& text, const TestTable& scores) {
    return expandWith(text, plainPlaceholders, kPlainPlaceholderCount, scores);
  }

  Settings values{};
  PagePlatform platform;
  ReportContext context;
};

// The records are set out of order to show that the output follows their place in the table: level
// first, then index. The record with 0 points is left out although it has a play time.
TEST_F(PlaceholdersTest, RowsLevelByLevelBestFirstWithAlternatingColours) {
  TestTable scores(3, 6);
  scores.set(2, 5, "Cleo", 5);
  scores.set(0, 1, "Bert", 20);
  scores.set(0, 0, "Anna", 30);
  ScoreRecord& zero = scores.set(1, 0, "Zero", 0);
  zero.playTimeMs = 99;
  // The label marks where a row's text begins, and the cycle goes back there as long as another
  // scored record follows. The text between them is therefore written three times.
  EXPECT_EQ("[0 Anna 30][0 Bert 20][2 Cleo 5]",
            xml("%XML_SCORE_LABEL%[%XML_SCORE_LVL% %XML_SCORE_NAME% "
                "%XML_SCORE_SCORE%]%XML_SCORE_CYCLE%",
                scores));
  // The colour alternates by rows written, not by level or index: Cleo is third and gets the first
  // colour again, although she opens a new level.
  EXPECT_EQ("#EFF5E4 Anna Easy 30|#E1E8D6 Bert Easy 20|#EFF5E4 Cleo Hard 5|",
            send("%HTML_SCORE_LABEL%%HTML_SCORE_BACK% %HTML_SCORE_NAME% "
                 "%HTML_SCORE_LVL% %HTML_SCORE_SCORE%|%HTML_SCORE_CYCLE%",
                 scores));
}

TEST_F(PlaceholdersTest, EachLabelWalksTheTableFromTheStart) {
  TestTable scores(2, 2);
  scores.set(0, 0, "A", 1);
  scores.set(1, 1, "B", 2);
  const std::string walk = "%XML_SCORE_LABEL%%XML_SCORE_NAME%%XML_SCORE_CYCLE%";
  // The second label must start again at A. If the walk went on from where the first one ended,
  // its rows would be missing.
  EXPECT_EQ("ABAB", xml(walk + walk, scores));
}

TEST_F(PlaceholdersTest, LevelsAboveNineShareCaptionNine) {
  TestTable scores(14, 1);
  scores.set(3, 0, "Three", 3);
  scores.set(12, 0, "Twelve", 12);
  // Level 12 is reported as 9 in the document too, not only in the caption: both forms use the
  // same upper bound.
  EXPECT_EQ("3,9,",
            xml("%XML_SCORE_LABEL%%XML_SCORE_LVL%,%XML_SCORE_CYCLE%", scores));
  // Caption 3 is empty and writes nothing.
  EXPECT_EQ(
      "[][Master]",
      send("%HTML_SCORE_LABEL%[%HTML_SCORE_LVL%]%HTML_SCORE_CYCLE%", scores));
}

TEST_F(PlaceholdersTest, LevelColumnIsACommentWithOneLevel) {
  const std::string column =
      "%HTML_LVL_COM_ON%<th>Spielmodus</th>%HTML_LVL_COM_OFF%";
  TestTable one(1, 3);
  // Neither table holds a score, so the number of levels alone decides whether the column is
  // commented out.
  EXPECT_EQ("<!---<th>Spielmodus</th>--->", send(column, one));
  TestTable two(2, 3);
  EXPECT_EQ("<th>Spielmodus</th>", send(column, two));
}

// Each text is escaped for the place the templates give it: names and
// captions are element content, the post address stands in the form's
// action attribute, and the game's name, the mark and the score address
// are values in an address's query.
TEST_F(PlaceholdersTest, EachTextIsEscapedForWhereItStands) {
  const char hostile[] = "x\"'<>&# \t\x80%+=?y";
  copyField(values.levelCaptions[0], kCaptionSize, hostile);
  copyField(values.gameName, sizeof values.gameName, hostile);
  copyField(values.distributionMark, sizeof values.distributionMark, hostile);
  copyField(values.scoreUrl, sizeof values.scoreUrl, hostile);
  copyField(values.postUrl, sizeof values.postUrl, hostile);
  TestTable scores(1, 1);
  scores.set(0, 0, "<a&\"b'>\x80", 1);
  // In element content the apostrophe and bytes from 0x80 stay as they are; in the action
  // attribute below, the apostrophe becomes &#39;.
  EXPECT_EQ("&lt;a&amp;&quot;b'&gt;\x80",
            xml("%XML_SCORE_LABEL%%XML_SCORE_NAME%%XML_SCORE_CYCLE%", scores));
  EXPECT_EQ("&lt;a&amp;&quot;b'&gt;\x80|x&quot;'&lt;&gt;&amp;# \t\x80%+=?y",
            send("%HTML_SCORE_LABEL%%HTML_SCORE_NAME%|%HTML_SCORE_LVL%"
                 "%HTML_SCORE_CYCLE%",
                 scores));
  // In a query value quotes, angle brackets, ampersand, hash and tab become percent codes. The
  // blank and the characters %, +, = and ? pass unchanged, so an address that is already encoded
  // is not encoded twice.
  const std::string query = "x%22%27%3C%3E%26%23 %09\x80%+=?y";
  EXPECT_EQ("x&quot;&#39;&lt;&gt;&amp;# \t\x80%+=?y|" + query + "|" + query,
            send("%HTML_URL%|%GNAME%|%DMARK%", scores));
  // On the plain pages the same placeholder stands for the score address, so it gets the query
  // form here and not the attribute form used above.
  EXPECT_EQ(query + "|" + query + "|" + query,
            plain("%HTML_URL%|%GNAME%|%DMARK%", scores));

  // A full field ends at its width, not in the field after it.
  memset(values.distributionMark, 'm', sizeof values.distributionMark);
  EXPECT_EQ(std::string(sizeof values.distributionMark, 'm'),
            plain("%DMARK%", scores));
}

TEST_F(PlaceholdersTest, FullWidthFieldsStopAtTheirWidth) {
  TestTable scores(1, 1);
  const std::string name32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
  ScoreRecord& record = scores.set(0, 0, name32, 7);
  // The name fills all 32 characters and has no terminator. Reading on would add "AAAA", in either
  // byte order, as the four bytes are equal.
  record.playTimeMs = 0x41414141;  // "AAAA", right after the name
  EXPECT_EQ(name32,
            xml("%XML_SCORE_LABEL%%XML_SCORE_NAME%%XML_SCORE_CYCLE%", scores));
  copyField(values.gameVersion, sizeof values.gameVersion,
            "12345678901");  // the next field, scoreUrl, follows directly
  // Only 8 of the 11 characters fit the field. Reading past it would add the start of scoreUrl.
  EXPECT_EQ("12345678", xml("%XML_GAME_VER%", scores));
}

TEST_F(PlaceholdersTest, NumbersAreSigned32BitDecimals) {
  TestTable scores(1, 1);
  ScoreRecord& record = scores.set(0, 0, "N", 2147483647);
  record.playTimeMs = 0;
  // 2147483648 is 2^31 and turns into -2147483648 when read as signed; 4294967295 turns into -1.
  record.mouseClickCount = 2147483648u;
  record.keyboardCount = 4294967295u;
  record.mousePathLength = 1000000000;
  EXPECT_EQ("2147483647 0 -2147483648 -1 1000000000",
            xml("%XML_SCORE_LABEL%%XML_SCORE_SCORE% %XML_ST_PTIME% "
                "%XML_ST_MKNUM% %XML_ST_KKNUM% %XML_ST_MLEN%%XML_SCORE_CYCLE%",
                scores));
  // A score with the top bit set prints as negative but still counts as a row: records are skipped
  // for being 0, not for being below 1.
  store(record, 0x80000000u);
  EXPECT_EQ("-2147483648",
            xml("%XML_SCORE_LABEL%%XML_SCORE_SCORE%%XML_SCORE_CYCLE%", scores));
}

TEST_F(PlaceholdersTest, HtmlUrlIsThePostUrlOnlyOnTheSendPage) {
  TestTable scores(1, 1);
  const std::string text =
      "%HTML_URL% %DMARK% %GNAME% %APP_PATH% %XML_GAME_VER%";
  // A placeholder that is not in the chosen table is written out unchanged, percent signs
  // included. The page tables do not know %XML_GAME_VER%, and the document's table knows none of
  // the other four.
  EXPECT_EQ("/post DM Marbles C:/Games/ %XML_GAME_VER%", send(text, scores));
  EXPECT_EQ("/scores DM Marbles C:/Games/ %XML_GAME_VER%", plain(text, scores));
  EXPECT_EQ("%HTML_URL% %DMARK% %GNAME% %APP_PATH% 2.5", xml(text, scores));
}

TEST_F(PlaceholdersTest, PayloadIsWrittenWhole) {
  TestTable scores(1, 1);
  uint8_t* payload = static_cast<uint8_t*>(malloc(4));
  // These 4 bytes have no terminator, so payloadLength alone says where the payload ends.
  memcpy(payload, "AB=C", 4);
  context.payload = payload;
  context.payloadLength = 4;
  EXPECT_EQ("value=\"AB=C\"", send("value=\"%HTML_DATA%\"", scores));
}

TEST_F(PlaceholdersTest, MachineIdIsTheStoredIdentifierInHex) {
  TestTable scores(1, 1);
  // The 16 bytes come from the DataID value of the platform's in-memory registry, not from
  // Settings, and are written as 32 digits in stored order.
  EXPECT_EQ("0123456789ABCDEF1032547698BADCFE",
            xml("%XML_MACHINE_ID%", scores));
}

}  // namespace
}  // namespace ruvoreviv
