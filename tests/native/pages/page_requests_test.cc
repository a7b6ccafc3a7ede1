// The two page requests over the library's real templates, with a platform
// that records the error box and the shell and holds the registry in memory.
#include "pages/page_requests.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <regex>
#include <string>

#include "common/error_box_title.h"
#include "page_test_support.h"
#include "pages/page_address.h"

namespace ruvoreviv {
namespace {

// Broken templates and missing checksums share this one message, so the tests compare it letter
// for letter.
constexpr char kBrokenText[] = "Broken dll - can't load resources";

// Collects 6 bits per character and emits a byte whenever 8 are there. "Zg==" gives 25 and 38, so
// bits = 25 * 64 + 38 = 1638 with count 12; 1638 >> 4 is 102, 'f', and the 4 bits left over are
// dropped at the '='. The text may hold only alphabet characters and closing padding.
std::string base64Decode(const std::string& text) {
  static const std::string alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    // Old bits fall off the top of the unsigned value. That does no harm, as at most the lowest 12
    // are still needed.
    bits = bits << 6 | static_cast<uint32_t>(alphabet.find(c));
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>(bits >> count & 0xFF);
    }
  }
  return out;
}

// Gives each test its own library folder with a configuration, its own temporary folder for the
// page, and a platform that records what the request did. Tests call look() or send(), then
// compare the records with what is left in temp.
class PageRequestsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeConfig(library.file("RUvoreViv.ini"), kTestConfig);
    platform.setLibraryFileName(library.file("RUvoreViv.so"));
    // The page's name is appended to this directory as it stands, so the closing slash has to be
    // part of it.
    platform.setTempDirectory(temp.path() + "/");
  }

  std::string pagePath() const { return temp.file("kv_vovora.html"); }
  std::string page() const { return readFile(pagePath()); }
  std::string pageAddress() const { return "file://" + pagePath(); }
  void look() { lookRequest(platform, library.path().c_str()); }
  void send(const ScoreTable& table) {
    sendRequest(platform, library.path().c_str(), table);
  }
  // Opened the page and showed nothing.
  void expectPageOpened() {
    EXPECT_TRUE(platform.errorBoxes().empty());
    // ASSERT ends this helper before an empty list is indexed, but it returns only to the calling
    // test, which goes on.
    ASSERT_EQ(1u, platform.browserOpens().size());
    EXPECT_EQ(pageAddress(), platform.browserOpens()[0]);
  }
  void expectBrokenBox() {
    ASSERT_EQ(1u, platform.errorBoxes().size());
    EXPECT_EQ(kBrokenText, platform.errorBoxes()[0].text);
    EXPECT_EQ(kErrorBoxTitle, platform.errorBoxes()[0].title);
    EXPECT_TRUE(platform.browserOpens().empty());
    EXPECT_EQ(std::vector<std::string>{}, temp.entries());
  }
  // Returns the value of the page's Data1 field as it stands in the attribute, or an empty string
  // after a recorded failure.
  std::string data1() {
    std::smatch match;
    // The match holds iterators into this string, so it must be a named variable that lives until
    // the result is copied.
    std::string text = page();
    EXPECT_TRUE(std::regex_search(
        text, match, std::regex("name=\"Data1\" value=\"([^\"]*)\"")));
    return match.size() > 1 ? match[1].str() : "";
  }

  TempDirectory library;
  TempDirectory temp;
  PagePlatform platform;
};

// The mark DM42 comes from the in-memory registry, the game's name and the goto address from
// kTestConfig. The quote at the end of the expected text shows that nothing follows the address.
TEST_F(PageRequestsTest, LookOpensTheGoOnlinePageWithoutATable) {
  look();
  expectPageOpened();
  std::string text = page();
  EXPECT_NE(std::string::npos, text.find("INTERNET-VERBINDUNG HERSTELLEN"));
  EXPECT_NE(std::string::npos,
            text.find("/bitrix/redirect.php?kvp=DM42&referer2=ruvoreviv&"
                      "event1=vovora_Marble Run&event2=look_game&"
                      "goto=/games/scores.php?g=7\""));
  EXPECT_EQ(std::string::npos, text.find("%APP_PATH%"));
}

// Two tables count as empty: one with no grid at all, and one whose only named record has 0
// points. The score decides, not the name.
TEST_F(PageRequestsTest, SendWithoutScoresOpensTheNoScoresPage) {
  ScoreTable noGrid{};
  TestTable zeros(2, 3);
  zeros.set(1, 2, "Zero", 0);
  for (const ScoreTable* table : {&noGrid, &zeros.table}) {
    // Without this the second table would see two browser opens and expectPageOpened would fail.
    platform.clearRecords();
    send(*table);
    expectPageOpened();
    EXPECT_NE(std::string::npos,
              page().find("event2=look_game_empty&goto=/games/scores.php?g=7"));
    // 101 is the send page and 102 the score document. Neither may even be asked for, so the
    // choice of page has to come before any loading.
    for (uint32_t request : platform.testTemplates.requests()) {
      EXPECT_NE(101u, request);
      EXPECT_NE(102u, request);
    }
  }
}

// Follows two records through the whole request: into the XML document, from there as base64 into
// the form field, and separately into the table the page shows.
TEST_F(PageRequestsTest, SendCarriesTheScoreDocumentInData1) {
  TestTable scores(2, 3);
  ScoreRecord& anna = scores.set(0, 0, "Anna <1>", 300);
  anna.playTimeMs = 61000;
  anna.mouseClickCount = 12;
  anna.keyboardCount = 34;
  anna.mousePathLength = 5600;
  scores.set(1, 1, "Bert", 20);
  send(scores.table);
  expectPageOpened();

  std::string payload = data1();
  // The base64 text starts after the first 32 characters. The assertion also keeps substr from
  // throwing on a shorter value.
  ASSERT_GT(payload.size(), 32u);
  // The document gives the level as a number, where the page shows its caption. Bert's statistics
  // were not set and appear as 0, not as missing elements.
  EXPECT_EQ(
      "<?xml version=\"1.0\"?><Data><App><UID>0123456789ABCDEF1032547698BADCFE"
      "</UID><GAMEVER>1.2</GAMEVER></App>"
      "<Score><Name>Anna &lt;1&gt;</Name><Points>300</Points><Level>0</Level>"
      "<PTime type=\"text\">61000</PTime><MKNum type=\"text\">12</MKNum>"
      "<KKNum type=\"text\">34</KKNum><MLen type=\"text\">5600</MLen></Score>"
      "<Score><Name>Bert</Name><Points>20</Points><Level>1</Level>"
      "<PTime type=\"text\">0</PTime><MKNum type=\"text\">0</MKNum>"
      "<KKNum type=\"text\">0</KKNum><MLen type=\"text\">0</MLen></Score>"
      "</Data>\r\n",
      base64Decode(payload.substr(32)));
  std::string text = page();
  EXPECT_NE(std::string::npos,
            text.find("/games/post.php?kvp=DM42&referer2=ruvoreviv&"
                      "event1=vovora_Marble Run&event2=post\""));
  EXPECT_NE(std::string::npos, text.find(">Anna &lt;1&gt;</td>"));
  // Bert's level 1 has the caption Hard in kTestConfig. With two levels the level column must be
  // visible, so no comment opener may be left in the page.
  EXPECT_NE(std::string::npos, text.find(">Hard</td>"));
  EXPECT_EQ(std::string::npos, text.find("<!---"));
}

// Both requests write the same file name. The send form proves that the second page replaced the
// first, and the two opens that each request still showed its own.
TEST_F(PageRequestsTest, TwoRequestsLeaveOnePageFileHoldingTheSecond) {
  TestTable scores(1, 2);
  scores.set(0, 0, "Anna", 5);
  look();
  send(scores.table);
  EXPECT_EQ(std::vector<std::string>{"kv_vovora.html"}, temp.entries());
  EXPECT_NE(std::string::npos, page().find("name=\"SendForm\""));
  EXPECT_EQ(2u, platform.browserOpens().size());
}

// Each case damages one template or its checksum and runs the request that needs it. Whatever the
// damage, the result must be one box, no browser and an empty temporary folder.
TEST_F(PageRequestsTest, BrokenResourcesShowTheBoxAndOpenNothing) {
  struct Breakage {
    const char* what;
    // The id and type pick the resource as TestTemplates does: "CRC" means the stored checksum,
    // any other type the template's bytes.
    uint32_t id;
    const char* type;
    enum { ChangeByte, Remove, CrcOf3, CrcOf5 } how;
    // True runs sendRequest, which uses 101 and 102; false runs lookRequest, which uses 106.
    bool send;
  };
  const Breakage cases[] = {
      {"go-online page changed", 106, "23", Breakage::ChangeByte, false},
      {"go-online checksum missing", 106, "CRC", Breakage::Remove, false},
      {"go-online checksum of 3 bytes", 106, "CRC", Breakage::CrcOf3, false},
      {"go-online checksum of 5 bytes", 106, "CRC", Breakage::CrcOf5, false},
      {"go-online page missing", 106, "23", Breakage::Remove, false},
      {"send page changed", 101, "23", Breakage::ChangeByte, true},
      {"score document changed", 102, "XML", Breakage::ChangeByte, true},
      {"score document checksum missing", 102, "CRC", Breakage::Remove, true},
  };
  for (const Breakage& c : cases) {
    SCOPED_TRACE(c.what);
    // A new platform per case keeps one case's replaced or removed templates, and its recorded
    // boxes, out of the next.
    PagePlatform broken;
    broken.setLibraryFileName(library.file("RUvoreViv.so"));
    broken.setTempDirectory(temp.path() + "/");
    std::string bytes = broken.testTemplates.bytes(c.id, c.type);
    // Both the byte change and the cut need real content to work on; an empty string would mean
    // that the template was not found.
    ASSERT_FALSE(bytes.empty());
    switch (c.how) {
      case Breakage::ChangeByte:
        // Flipping one bit keeps the size, so only a check of the content can notice it. The XOR
        // always yields a different byte.
        bytes[bytes.size() / 2] ^= 0x20;
        broken.testTemplates.replace(c.id, c.type, bytes);
        break;
      case Breakage::Remove:
        // Hiding either part makes TestTemplates::findTemplate return false, so a missing page and
        // a missing checksum reach the library in the same way.
        broken.testTemplates.remove(c.id, c.type);
        break;
      case Breakage::CrcOf3:
        broken.testTemplates.replace(c.id, c.type, bytes.substr(0, 3));
        break;
      case Breakage::CrcOf5:
        // The correct checksum still stands in front of the added byte, so comparing only its
        // leading bytes would accept it. The stored size has to be checked as well.
        broken.testTemplates.replace(c.id, c.type, bytes + '\0');
        break;
    }
    TestTable scores(1, 1);
    // The score must not be 0, or the request would turn to the no-scores page and never touch 101
    // or 102.
    scores.set(0, 0, "Anna", 5);
    if (c.send) {
      sendRequest(broken, library.path().c_str(), scores.table);
    } else {
      lookRequest(broken, library.path().c_str());
    }
    ASSERT_EQ(1u, broken.errorBoxes().size());
    EXPECT_EQ(kBrokenText, broken.errorBoxes()[0].text);
    EXPECT_EQ(kErrorBoxTitle, broken.errorBoxes()[0].title);
    EXPECT_TRUE(broken.browserOpens().empty());
    // All cases share this folder, so a page left behind by one would also fail those after it.
    EXPECT_EQ(std::vector<std::string>{}, temp.entries());
    // The send page is checked before the score document is loaded, so a broken 101 must end the
    // request without asking for 102.
    if (c.id == 101) {
      for (uint32_t request : broken.testTemplates.requests()) {
        EXPECT_NE(102u, request) << "the score document was loaded";
      }
    }
  }
}

TEST_F(PageRequestsTest, NoConfigurationShowsItsBoxAndNoPage) {
  TempDirectory empty;
  // The platform's library file name still points to the folder that has a configuration. The box
  // appears all the same, because the configuration is looked up in the directory passed to the
  // request.
  lookRequest(platform, empty.path().c_str());
  ASSERT_EQ(1u, platform.errorBoxes().size());
  EXPECT_EQ("Can't open config - missed \"ruvoreviv.ini\" file",
            platform.errorBoxes()[0].text);
  EXPECT_EQ(kErrorBoxTitle, platform.errorBoxes()[0].title);
  EXPECT_TRUE(platform.browserOpens().empty());
  // No template was asked for, so the configuration has to be read before any page is loaded.
  EXPECT_TRUE(platform.testTemplates.requests().empty());
  EXPECT_EQ(std::vector<std::string>{}, temp.entries());
}

TEST_F(PageRequestsTest, PageFileThatCannotBeCreatedEndsSilently) {
  // A directory in its place cannot be opened for writing, not even by root.
  std::filesystem::create_directory(pagePath());
  look();
  // The failed request must also leave alone what stood at the path; its cleanup may not remove
  // the directory.
  EXPECT_TRUE(std::filesystem::is_directory(pagePath()));
  EXPECT_TRUE(platform.errorBoxes().empty());
  EXPECT_TRUE(platform.browserOpens().empty());
}

// A page that cannot be written whole is never opened: with its write
// refused, or cut short by a full disk (the file size limit stands in for
// one: the write stops at the limit, then fails), the request ends as
// without a page, and what was written is gone.
TEST_F(PageRequestsTest, APageNotWrittenWholeIsNeverOpened) {
  TestTable scores(1, 2);
  scores.set(0, 0, "Anna", 5);
  platform.resetFileCalls();
  send(scores.table);
  ASSERT_EQ(1u, platform.browserOpens().size());
  const size_t whole = page().size();
  const std::vector<PlatformCall> calls = platform.fileCalls();
  auto write = std::find(calls.begin(), calls.end(), PlatformCall::WriteFile);
  ASSERT_NE(write, calls.end());

  platform.clearRecords();
  // The index counts from 0 and failFileCall from 1, so a write at index 2 is call 3.
  platform.failFileCall(static_cast<uint32_t>(write - calls.begin()) + 1);
  send(scores.table);
  // Proves that the fault was really reached; otherwise the checks below would say nothing about a
  // refused write.
  EXPECT_EQ(1u, platform.faultsInjected());
  EXPECT_TRUE(platform.browserOpens().empty());
  // The first send had left a complete page here, so an empty folder means that the old page is
  // gone too.
  EXPECT_EQ(std::vector<std::string>{}, temp.entries());
  EXPECT_TRUE(platform.errorBoxes().empty());

  struct rlimit unlimited;
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &unlimited));
  // Exceeding the file size limit raises SIGXFSZ, which by default ends the process. Ignored, it
  // lets the write return an error instead.
  signal(SIGXFSZ, SIG_IGN);
  // Nothing written, half the page, and all but the last byte: even one missing byte must keep the
  // page closed.
  for (size_t limit : {size_t{0}, whole / 2, whole - 1}) {
    SCOPED_TRACE(limit);
    platform.clearRecords();
    struct rlimit cut = unlimited;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without privileges.
    cut.rlim_cur = limit;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &cut));
    send(scores.table);
    // Lifted straight after the request, before any check, because the limit holds for every file
    // this process writes.
    setrlimit(RLIMIT_FSIZE, &unlimited);
    EXPECT_TRUE(platform.browserOpens().empty());
    EXPECT_EQ(std::vector<std::string>{}, temp.entries());
  }
  signal(SIGXFSZ, SIG_DFL);
  send(scores.table);
  EXPECT_EQ(1u, platform.browserOpens().size());
  EXPECT_EQ(whole, page().size());
}

TEST_F(PageRequestsTest, PathsThatDoNotFitEndTheRequestWithoutAPage) {
  // 250 characters of temporary directory leave no room for the name.
  TempDirectory deep;
  std::string directory = deep.path();
  while (directory.size() < 250) directory += "/d";
  // The directory really exists, so only the length of the path can stop the page. 250 characters,
  // a slash and the 14 of kv_vovora.html make 265, more than the 259 that fit.
  std::filesystem::create_directories(directory);
  platform.setTempDirectory(directory + "/");
  look();
  EXPECT_TRUE(platform.browserOpens().empty());
  EXPECT_FALSE(std::filesystem::exists(directory + "/kv_vovora.html"));

  // Blanks become three characters each and overflow appPath.
  platform.setTempDirectory(temp.path() + "/");
  // 100 blanks become 300 characters in the address form, again more than 259, while the folder's
  // own name is short enough to create.
  const std::string blanks = library.file(std::string(100, ' '));
  std::filesystem::create_directory(blanks);
  // The request needs a configuration in this folder, or it would end with the box for a missing
  // one before the address is built.
  writeConfig(blanks + "/RUvoreViv.ini", kTestConfig);
  lookRequest(platform, blanks.c_str());
  EXPECT_TRUE(platform.browserOpens().empty());
  EXPECT_EQ(std::vector<std::string>{}, temp.entries());
  EXPECT_TRUE(platform.errorBoxes().empty());
}

// The library's directory as the load took it, in the address form the
// pages put after file:/// in attributes and in their style sheet's url():
// a folder name can hold any byte but the separator.
TEST(BuildAppPath, AddressFormOfTheLibraryDirectory) {
  std::string escaped85;
  for (int i = 0; i < 85; ++i) escaped85 += "%20";
  const struct {
    char separator;
    std::string directory;
    bool fits;
    std::string appPath;
  } cases[] = {
      {'\\', "C:\\Program Files\\Games", true, "C:/Program%20Files/Games/"},
      {'\\', "C:", true, "C:/"},
      {'\\', "", true, ""},  // unknown
      {'\\', "C:\\A B\\C/D", true, "C:/A%20B/C/D/"},
      // In an unquoted url() a parenthesis would end the address.
      {'\\', "C:\\Program Files (x86)\\Spiele", true,
       "C:/Program%20Files%20%28x86%29/Spiele/"},
      {'\\', "C:\\Spi\xE9le", true, "C:/Spi\xE9le/"},
      {'/', "/opt/my games", true, "opt/my%20games/"},
      {'/', "/a\"b'c<d>e&f#g%h?i\\j\tk\x7F", true,
       "a%22b%27c%3Cd%3Ee%26f%23g%25h%3Fi%5Cj%09k%7F/"},
      // "C:/", 85 blanks of three characters and "/": 259 characters.
      {'\\', "C:\\" + std::string(85, ' '), true, "C:/" + escaped85 + "/"},
      {'\\', "C:\\" + std::string(86, ' '), false, ""},
  };
  for (const auto& c : cases) {
    ReportContext context;
    memset(context.appPath, 'x', sizeof context.appPath);
    EXPECT_EQ(c.fits,
              buildAppPath(c.directory.c_str(), c.separator, context).ok)
        << c.directory;
    EXPECT_EQ(c.appPath, std::string(context.appPath)) << c.directory;
  }
}

// The path keeps the platform's separators for opening the file; the address has slashes instead.
// Blanks stay blanks here, unlike in buildAppPath.
TEST(BuildPageLocation, AddressUsesSlashesAndKeepsBlanks) {
  PagePlatform platform;
  platform.setTempDirectory("C:\\Users\\Jo Doe\\Temp\\");
  char path[kPathSize];
  char address[kPathSize];
  ASSERT_TRUE(buildPageLocation(platform, path, address));
  EXPECT_STREQ("C:\\Users\\Jo Doe\\Temp\\kv_vovora.html", path);
  EXPECT_STREQ("file://C:/Users/Jo Doe/Temp/kv_vovora.html", address);

  // The page path fits in 259 characters; its address, 7 longer, does not.
  platform.setTempDirectory(std::string(259 - 14, 'T'));
  EXPECT_FALSE(buildPageLocation(platform, path, address));
  platform.setTempDirectory(std::string(259 - 14 - 7, 'T'));
  EXPECT_TRUE(buildPageLocation(platform, path, address));
  EXPECT_EQ(259u, strlen(address));
}

}  // namespace
}  // namespace ruvoreviv
