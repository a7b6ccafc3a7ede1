// KVVOvoraLook and KVVOvoraSend through the real DLL: the page file in the
// temporary directory, the address that reaches the browser, the payload
// checked with the system's own MD5 and base64.
#include <gtest/gtest.h>

#include "page_wine_support.h"

namespace pages_test {
namespace {

// Goes in front of the base64 text when its MD5 is taken. The array has no terminating zero, so
// its sizeof is exactly the number of bytes to hash.
constexpr unsigned char kSigningString[] = {RUVOREVIV_SIGNING_BYTES};

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(PageTest, LookBeforeInitOpensTheGoOnlinePage) {
  Library dll(library);
  ASSERT_TRUE(dll.loaded());
  dll.look();
  std::string page = readFile(pagePath());
  EXPECT_TRUE(contains(page, "INTERNET-VERBINDUNG HERSTELLEN"));
  // The goto value is VOvoraUrl from kConfig, so the configuration is read even without a call to
  // init.
  EXPECT_TRUE(contains(page, "event2=look_game&goto=/games/scores.php?g=7\""));
  // The images sit in the library's folder, addressed with slashes.
  std::string folder = home.path();
  for (char& c : folder) c = c == '\\' ? '/' : c;
  EXPECT_TRUE(
      contains(page, "src=\"file:///" + folder + "//RIDORuveza/top.jpg\""))
      << page.substr(0, 2000);
  EXPECT_EQ(std::vector<std::string>{pageAddressSeen()}, openedAddresses(1));
}

TEST_F(PageTest, SendWithoutScoresOpensTheNoScoresPage) {
  Library dll(library);
  ASSERT_TRUE(dll.loaded());
  dll.send();  // before KVVOvoraInit: no table at all
  EXPECT_TRUE(contains(readFile(pagePath()), "event2=look_game_empty"));

  dll.init(5, 2, "Nobody");
  // All three sends expect the same text, so the old page has to go first; otherwise a send that
  // wrote nothing would still pass.
  DeleteFileA(pagePath().c_str());
  dll.send();
  EXPECT_TRUE(contains(readFile(pagePath()), "event2=look_game_empty"));

  dll.play(0, 0);  // a finished game without points
  dll.play(1, 0);
  DeleteFileA(pagePath().c_str());
  dll.send();
  std::string page = readFile(pagePath());
  EXPECT_TRUE(contains(page, "event2=look_game_empty"));
  EXPECT_FALSE(contains(page, "Data1"));
  // One address for each of the three sends; SetUp deleted the log, so none come from an earlier
  // test.
  EXPECT_EQ(3u, openedAddresses(3).size());
  dll.finit();
}

TEST_F(PageTest, SendPostsTheSignedScoreDocument) {
  Library dll(library);
  ASSERT_TRUE(dll.loaded());
  dll.init(5, 2, "Nobody");
  dll.play(0, 120);
  dll.play(1, 45);
  // The name holds characters that are special in markup, to show that both the page and the score
  // document escape them.
  ASSERT_TRUE(dll.nameSet(0, "Anna & <Co>", 0));
  dll.send();
  dll.finit();

  std::string page = readFile(pagePath());
  EXPECT_TRUE(contains(page, "<form name=\"SendForm\" method=\"post\""));
  EXPECT_TRUE(contains(page,
                       "/games/post.php?kvp=&referer2=ruvoreviv&"
                       "event1=vovora_Marble Run&event2=post\""));
  EXPECT_TRUE(contains(page, ">Anna &amp; &lt;Co&gt;</td>"));
  // Level 1 appears under its configured name, VOvoraLvl1.
  EXPECT_TRUE(contains(page, ">Hard</td>"));

  std::string payload = data1(page);
  // The payload is 32 hex digits (an MD5 of 16 bytes) followed by the base64 text. A shorter one
  // would make substr(32) throw, and one of exactly 32 would carry no document.
  ASSERT_GT(payload.size(), 32u);
  std::string text = payload.substr(32);
  // The length is passed explicitly, so a zero byte would not cut the string short.
  std::string signedBytes(reinterpret_cast<const char*>(kSigningString),
                          sizeof kSigningString);
  EXPECT_EQ(systemMd5Hex(signedBytes + text), payload.substr(0, 32));
  std::string document = systemBase64Decode(text);
  // Position 0 means the document starts with this text. The UID's value is not compared; the next
  // check resumes at its closing tag.
  EXPECT_EQ(0u, document.find("<?xml version=\"1.0\"?><Data><App><UID>"));
  EXPECT_TRUE(contains(document,
                       "</UID><GAMEVER>1.2</GAMEVER></App><Score>"
                       "<Name>Anna &amp; &lt;Co&gt;</Name><Points>"
                       "120</Points><Level>0</Level>"));
  EXPECT_TRUE(contains(document, "<Points>45</Points><Level>1</Level>"));
  // Seven characters of the tag plus CR and LF make the 9.
  EXPECT_EQ("</Data>\r\n", document.substr(document.size() - 9));
  EXPECT_EQ(std::vector<std::string>{pageAddressSeen()}, openedAddresses(1));
}

TEST_F(PageTest, TwoRequestsLeaveOnePageFileHoldingTheSecond) {
  Library dll(library);
  ASSERT_TRUE(dll.loaded());
  dll.init(5, 1, "Nobody");
  dll.play(0, 10);
  dll.look();
  dll.send();
  dll.finit();
  std::string page = readFile(pagePath());
  EXPECT_TRUE(contains(page, "name=\"SendForm\""));
  EXPECT_FALSE(contains(page, "INTERNET-VERBINDUNG"));
  // One level: the level column is a comment.
  EXPECT_TRUE(contains(page, "<!---<th class=\"hsitem\">Spielmodus</th>--->"));

  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  WIN32_FIND_DATAA found;
  // The wildcard also catches a page left under another kv_ name, which a look at pagePath() alone
  // would miss.
  HANDLE search = FindFirstFileA((std::string(temp) + "kv_*").c_str(), &found);
  ASSERT_NE(INVALID_HANDLE_VALUE, search);
  int pages = 0;
  // FindFirstFileA has already delivered the first match, so it is counted before the next is
  // asked for.
  do ++pages;
  while (FindNextFileA(search, &found));
  FindClose(search);
  EXPECT_EQ(1, pages);
  std::vector<std::string> seen = openedAddresses(2);
  EXPECT_EQ(std::vector<std::string>(2, pageAddressSeen()), seen);
}

}  // namespace
}  // namespace pages_test
