// Clean text: the decoder every check rests on, text that no store keeps
// (NUL, bytes that are not UTF-8) refused at the receiver with its field
// named and at each store, redirect counts of such text left uncounted,
// control characters shown and not obeyed on the pages and in the
// moderator's terminal, and an old database holding such text reported by
// check and stopping migrate at the row.
#include "portal/clean_text.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include "portal/store/open_store.h"
#include "portal_test_support.h"
#include "store_makers.h"

namespace ruvoreviv::portal::testing {
namespace {

using namespace std::string_literals;

constexpr char kForm[] = "application/x-www-form-urlencoded";

TEST(CleanText, AcceptsUtf8AndRefusesNulAndEveryMalformedSequence) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"Anna", true},
      {"J\xC3\xBCrgen \xE2\x82\xAC \xF0\x9F\x8E\xAE", true},
      {"\x1B[2J", true},  // valid text; shown escaped, not refused
      {"pg\0nul"s, false},
      {"\xFF", false},
      {"\xC3", false},              // cut short
      {"\xC3(", false},             // no continuation byte
      {"\xC0\xAF", false},          // overlong '/'
      {"\xE0\x80\xAF", false},      // overlong, three bytes
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\x80", false},              // a lone continuation byte
  };
  for (const auto& [text, clean] : cases) {
    EXPECT_EQ(clean, isCleanText(text)) << escapedForTerminal(text);
  }
}

TEST(CleanText, TheTerminalFormEscapesControlsBackslashAndBrokenBytes) {
  const std::pair<std::string, std::string> cases[] = {
      {"J\xC3\xBCrgen", "J\xC3\xBCrgen"},
      {"\x1B[2J\r\nforged", "\\x1B[2J\\x0D\\x0Aforged"},
      {"a\\x41", "a\\x5Cx41"},
      {"nul\0"s, "nul\\x00"},
      {"\xC2\x9B"
       "31m",
       "\\xC2\\x9B31m"},  // C1's CSI
      {"\xFF\x7F", "\\xFF\\x7F"},
  };
  for (const auto& [text, escaped] : cases) {
    EXPECT_EQ(escaped, escapedForTerminal(text));
  }
}

std::string target(const std::string& query) {
  return "/vovora/score_post.php?" + query;
}

TEST(CleanText, TheReceiverRefusesTextNoStoreKeepsAndNamesItsField) {
  TempFolder folder;
  PortalProcess portal(folder, baseConfig());
  httplib::Client client("127.0.0.1", portal.port());
  struct Case {
    const char* what;
    std::string query;
    std::string document;
    const char* field;
  };
  const Case cases[] = {
      {"a NUL in a name", postQuery("puzzle_demo"),
       scoreDocument({Score{"pg\0nul"s}}), "(Name)"},
      {"an unassigned byte in a name", postQuery("puzzle_demo"),
       scoreDocument({Score{}, Score{"x\x81y", 5}}), "(Name)"},
      {"a NUL in the version", postQuery("puzzle_demo"),
       scoreDocument({Score{}}, kMachine, "1.0\0x"s), "(GAMEVER)"},
      {"a NUL in the mark", postQuery("puzzle_demo", "m\0x"s),
       scoreDocument({Score{}}), "(kvp)"},
  };
  for (const Case& c : cases) {
    auto result =
        client.Post(target(c.query).c_str(), signedBody(c.document), kForm);
    ASSERT_TRUE(result) << c.what;
    EXPECT_EQ(400, result->status) << c.what;
    EXPECT_NE(std::string::npos, result->body.find(c.field)) << c.what << "\n"
                                                             << result->body;
  }
  // The board shows what a clean post brings, and nothing of the above.
  auto clean =
      client.Post(target(postQuery("puzzle_demo")).c_str(),
                  signedBody(scoreDocument({Score{"Ren\xE9"}})), kForm);
  ASSERT_TRUE(clean && clean->status == 200);
  auto api = client.Get("/api/v1/games/puzzle_demo/levels/0/scores");
  ASSERT_TRUE(api);
  nlohmann::json rows = nlohmann::json::parse(api->body)["scores"];
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ("Ren\xC3\xA9", rows[0]["name"]);
}

TEST(CleanText, RedirectCountsKeepOnlyText) {
  TempFolder folder;
  PortalProcess portal(folder, baseConfig());
  httplib::Client client("127.0.0.1", portal.port());
  for (const char* query :
       {"kvp=%ff%00&event1=vovora_puzzle_demo&event2=%fe",
        "kvp=ok&event1=vovora_puzzle_demo&event2=a%00b",
        "kvp=%ff&event1=vovora_puzzle_demo&event2=look_game"}) {
    auto result =
        client.Get((std::string("/bitrix/redirect.php?") + query).c_str());
    ASSERT_TRUE(result);
    EXPECT_EQ(302, result->status) << query;  // sent on in any case
  }
  portal.stop(SIGTERM);
  std::unique_ptr<Store> store = receiverStore(folder);
  ASSERT_TRUE(store);
  std::vector<RedirectCount> counts;
  ASSERT_TRUE(store->redirectCounts(&counts).ok());
  ASSERT_EQ(1u, counts.size());
  EXPECT_EQ("\xC3\xBF",
            counts[0].mark);  // windows-1252's 0xFF, as posts read it
  EXPECT_EQ("look_game", counts[0].event);
}

TEST(CleanText, ControlsAreShownOnThePageAndEscapedForTheModerator) {
  TempFolder folder;
  nlohmann::json config = baseConfig();
  config["games"][0]["levels"][1]["rules"] = {{"maxPoints", 10}};
  PortalProcess portal(folder, config);
  httplib::Client client("127.0.0.1", portal.port());
  const std::string forged = "\x1B[2J\r\nadmin\x7F";
  auto posted = client.Post(
      target(postQuery("puzzle_demo")).c_str(),
      signedBody(scoreDocument({Score{forged, 100, 0}, Score{forged, 100, 1}})),
      kForm);
  ASSERT_TRUE(posted && posted->status == 200);
  for (const std::string& page :
       {posted->body, client.Get("/games/puzzle_demo/levels/0")->body}) {
    EXPECT_EQ(std::string::npos, page.find_first_of("\x1B\r\x7F")) << page;
    EXPECT_NE(std::string::npos,
              page.find("&#x241B;[2J&#x240D;&#x240A;admin&#x2421;"))
        << page;
  }
  Command held =
      runPortal("moderate --config '" + portal.configPath() + "' held");
  EXPECT_EQ(0, held.status) << held.output;
  EXPECT_EQ(std::string::npos, held.output.find('\x1B')) << held.output;
  EXPECT_NE(std::string::npos,
            held.output.find("\t\\x1B[2J\\x0D\\x0Aadmin\\x7F\t"))
      << held.output;
}

// Every store, whatever calls it: nothing of a call with such text is kept.
using CleanStoreTest = EveryStoreTest;

TEST_P(CleanStoreTest, RefusesTextThatIsNotCleanAndKeepsNothingOfTheCall) {
  NewEntry good;
  good.game = "puzzle_demo";
  good.machineId = kMachine;
  good.name = "Anna";
  NewEntry bad = good;
  bad.name = "pg\0nul"s;
  std::vector<InsertOutcome> outcomes;
  StoreStatus status = store_->insertEntries({good, bad}, &outcomes);
  EXPECT_EQ(StoreCode::Failed, status.code);
  EXPECT_EQ("entry 2 of the post: its name is not valid UTF-8 or holds a NUL",
            status.message);

  std::vector<StoredEntry> copies(2);
  copies[0].id = 7;
  copies[0].entry = good;
  copies[1].id = 8;
  copies[1].entry = good;
  copies[1].entry.mark = "\xFF";
  int64_t added = -1;
  status = store_->copyEntries(copies, &added);
  EXPECT_EQ(StoreCode::Failed, status.code);
  EXPECT_NE(std::string::npos,
            status.message.find("the entry with the id 8: its mark"))
      << status.message;

  EXPECT_FALSE(store_->countRedirect("puzzle_demo", "\xFF", "look").ok());
  EXPECT_FALSE(
      store_->copyRedirectCounts({{"puzzle_demo", "m", "a\0b"s, 3}}).ok());

  std::vector<StoredEntry> all;
  ASSERT_TRUE(store_->entriesAfter(0, 10, &all).ok());
  EXPECT_TRUE(all.empty());
  std::vector<RedirectCount> counts;
  ASSERT_TRUE(store_->redirectCounts(&counts).ok());
  EXPECT_TRUE(counts.empty());
}

INSTANTIATE_TEST_SUITE_P(Stores, CleanStoreTest,
                         ::testing::ValuesIn(storeMakers()),
                         [](const ::testing::TestParamInfo<StoreMaker>& info) {
                           return info.param.name;
                         });

// A database written before text was checked: a NUL in a name and a
// redirect count of bytes that are not UTF-8, as the receiver once kept
// them. check names both rows; migrate stops at the entry, names it, and
// copies it no more on the next run.
TEST(CleanText, CheckAndMigrateNameTheRowsAnOldDatabaseHolds) {
  TempFolder folder;
  nlohmann::json config = baseConfig();
  PortalProcess portal(folder, config);
  httplib::Client client("127.0.0.1", portal.port());
  auto posted = client.Post(
      target(postQuery("puzzle_demo")).c_str(),
      signedBody(scoreDocument({Score{"Anna"}, Score{"Ben", 900}})), kForm);
  ASSERT_TRUE(posted && posted->status == 200);
  portal.stop(SIGTERM);

  std::string file = folder.file("ruvoreviv-portal.db");
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(file.c_str(), &db));
  sqlite3_stmt* change = nullptr;
  ASSERT_EQ(SQLITE_OK,
            sqlite3_prepare_v2(db,
                               "UPDATE entries SET name = ?1 WHERE name ="
                               " 'Ben'",
                               -1, &change, nullptr));
  sqlite3_bind_text(change, 1, "x\0y", 3, SQLITE_STATIC);
  EXPECT_EQ(SQLITE_DONE, sqlite3_step(change));
  sqlite3_finalize(change);
  ASSERT_EQ(SQLITE_OK,
            sqlite3_exec(db,
                         "INSERT INTO redirects VALUES ('puzzle_demo',"
                         " CAST(X'FF00' AS TEXT), CAST(X'FE' AS TEXT), 4)",
                         nullptr, nullptr, nullptr));
  sqlite3_close(db);

  Command check = runPortal("check --config '" + portal.configPath() + "'");
  EXPECT_EQ(1, check.status) << check.output;
  EXPECT_NE(std::string::npos,
            check.output.find("the entry with the id 2: its name is not"))
      << check.output;
  EXPECT_NE(std::string::npos,
            check.output.find("mark \"\\xFF\\x00\", event \"\\xFE\": its mark"))
      << check.output;
  EXPECT_NE(std::string::npos, check.output.find("2 rows hold text"))
      << check.output;

  std::string copy = "sqlite:" + folder.file("copy.db");
  for (int run = 0; run < 2; ++run) {
    Command migrate =
        runPortal("migrate --from 'sqlite:" + file + "' --to '" + copy + "'");
    EXPECT_EQ(1, migrate.status) << migrate.output;
    EXPECT_NE(std::string::npos,
              migrate.output.find("the copy stopped: the entry with the id 2"))
        << migrate.output;
  }
  std::string error;
  std::unique_ptr<Store> copied = openStore(copy, &error);
  ASSERT_TRUE(copied) << error;
  std::vector<StoredEntry> entries;
  ASSERT_TRUE(copied->entriesAfter(0, 10, &entries).ok());
  ASSERT_EQ(1u, entries.size());  // the batch before the row stays copied
  EXPECT_EQ("Anna", entries[0].entry.name);
}

}  // namespace
}  // namespace ruvoreviv::portal::testing
