// The portal's other sides, on the real program: plausibility rules that
// hold entries, the moderation command while the server runs, the
// leaderboard pages, and the pages' redirect link that never leads off
// the portal.
#include <gtest/gtest.h>
#include <httplib.h>
#include <stdio.h>

#include "portal/store/open_store.h"
#include "portal_test_support.h"

namespace ruvoreviv::portal::testing {
namespace {

constexpr char kForm[] = "application/x-www-form-urlencoded";
const std::string kCheater = "C0FFEEC0FFEEC0FFEEC0FFEEC0FFEE00";

// ruvoreviv-portal moderate with these arguments, on the configuration.
Command moderate(const PortalProcess& portal, const std::string& arguments) {
  return runPortal("moderate --config '" + portal.configPath() + "' " +
                   arguments);
}

std::string post(httplib::Client& client, const std::string& body) {
  auto result = client.Post(
      ("/vovora/score_post.php?" + postQuery("puzzle_demo")).c_str(), body,
      kForm);
  EXPECT_TRUE(result);
  if (!result) return "";
  EXPECT_EQ(200, result->status) << result->body;
  return result->body;
}

// "name:points" of level's board, best first.
std::vector<std::string> board(httplib::Client& client, int level = 0) {
  auto result = client.Get(
      ("/api/v1/games/puzzle_demo/levels/" + std::to_string(level) + "/scores")
          .c_str());
  std::vector<std::string> lines;
  EXPECT_TRUE(result && result->status == 200);
  if (!result) return lines;
  nlohmann::json answer = nlohmann::json::parse(result->body);
  for (const auto& row : answer["scores"]) {
    lines.push_back(std::string(row["name"]) + ":" +
                    std::to_string(int64_t(row["points"])));
  }
  return lines;
}

// The id of the held entry of that name, from `moderate held`.
int64_t heldId(const std::string& listing, const std::string& name) {
  size_t at = listing.find("\t" + name + "\t");
  if (at == std::string::npos) return -1;
  size_t line = listing.rfind('\n', at);
  return std::stoll(listing.substr(line == std::string::npos ? 0 : line + 1));
}

TEST(Moderation, RulesHoldEntriesThatModeratorsReleaseHideAndShow) {
  TempFolder folder;
  nlohmann::json config = baseConfig();
  config["games"][0]["rules"] = {{"maxPointsPerSecond", 100},
                                 {"pointsPerInputEvent", 50},
                                 {"maxPoints", 100000}};
  config["games"][0]["levels"][1]["rules"] = {{"minPlayTimeMs", 5000}};
  PortalProcess portal(folder, config);
  httplib::Client client("127.0.0.1", portal.port());

  // Over 100 points a second, or over 50 points an input event, is held.
  std::string page = post(
      client, signedBody(scoreDocument({
                  Score{"Fair", 3000, 0, 60000, 40, 30},
                  Score{"Fast", 7000, 0, 60000, 100, 100},     // 116 a second
                  Score{"Idle", 5000, 0, 60000, 40, 10},       // 100 per event
                  Score{"Huge", 200000, 0, 2000000, 9000, 0},  // over 100000
                  Score{"Quick", 100, 1, 4000, 40, 10},        // under 5 s
              })));
  EXPECT_NE(std::string::npos,
            page.find("1 new, 0 already recorded, 4 held for review."));
  EXPECT_EQ(std::vector<std::string>{"Fair:3000"}, board(client));
  EXPECT_TRUE(board(client, 1).empty());

  Command held = moderate(portal, "held");
  ASSERT_EQ(0, held.status) << held.output;
  for (const char* rule :
       {"held by maxPointsPerSecond: 7000 points in 60000 ms",
        "held by pointsPerInputEvent: 5000 points with 50",
        "held by maxPoints: 200000 points",
        "held by minPlayTimeMs: played 4000 ms"}) {
    EXPECT_NE(std::string::npos, held.output.find(rule)) << held.output;
  }
  EXPECT_NE(std::string::npos, held.output.find(kMachine));
  int64_t fast = heldId(held.output, "Fast");
  ASSERT_GT(fast, 0) << held.output;

  // Released while the server runs: listed at once; then hidden and shown.
  EXPECT_EQ(0, moderate(portal, "release " + std::to_string(fast)).status);
  EXPECT_EQ((std::vector<std::string>{"Fast:7000", "Fair:3000"}),
            board(client));
  EXPECT_EQ(std::string::npos,
            moderate(portal, "held").output.find("\tFast\t"));
  EXPECT_EQ(0, moderate(portal, "hide " + std::to_string(fast)).status);
  EXPECT_EQ(std::vector<std::string>{"Fair:3000"}, board(client));
  EXPECT_EQ(0, moderate(portal, "unhide " + std::to_string(fast)).status);
  EXPECT_EQ(2u, board(client).size());

  // A hidden player's entries go, and so do those it posts later.
  post(client, signedBody(scoreDocument({Score{"Cheat", 9000, 0, 600000, 200}},
                                        kCheater)));
  EXPECT_EQ("Cheat:9000", board(client)[0]);
  Command hidden = moderate(portal, "hide-player " + kCheater);
  EXPECT_EQ(0, hidden.status) << hidden.output;
  EXPECT_NE(std::string::npos, hidden.output.find("1 stored entries"));
  post(client, signedBody(scoreDocument({Score{"Cheat", 9500, 0, 600000, 200}},
                                        kCheater)));
  EXPECT_EQ((std::vector<std::string>{"Fast:7000", "Fair:3000"}),
            board(client));
  EXPECT_EQ(0, moderate(portal, "unhide-player " + kCheater).status);
  EXPECT_EQ("Cheat:9500", board(client)[0]);

  const std::pair<std::string, int> refused[] = {
      {"release 999", 2},       // no such held entry
      {"hide 999", 2},          // no such entry
      {"hide-player XYZ", 64},  // not a machine identifier
      {"release", 64},          // no id
      {"ban 1", 64},            // no such command
  };
  for (const auto& [arguments, status] : refused) {
    Command run = moderate(portal, arguments);
    EXPECT_EQ(status, run.status) << arguments << ": " << run.output;
  }
}

TEST(Moderation, TheLeaderboardPagesEscapeWhatPlayersSent) {
  TempFolder folder;
  PortalProcess portal(folder, baseConfig());
  httplib::Client client("127.0.0.1", portal.port());
  post(client, signedBody(scoreDocument(
                   {Score{"<script>alert(1)</script>", 500, 0},
                    Score{"J\xF6rg \"&\"", 400, 0}, Score{"Ann", 300, 2}})));

  auto game = client.Get("/games/puzzle_demo");
  ASSERT_TRUE(game);
  EXPECT_EQ(200, game->status);
  // The configured levels with their captions, and the level with entries.
  for (const char* link :
       {"<a href=\"/games/puzzle_demo/levels/0\">Leicht</a>",
        "<a href=\"/games/puzzle_demo/levels/1\">Mittel</a>",
        "<a href=\"/games/puzzle_demo/levels/2\">Level 2</a>"}) {
    EXPECT_NE(std::string::npos, game->body.find(link)) << game->body;
  }
  auto level = client.Get("/games/puzzle_demo/levels/0?period=week");
  ASSERT_TRUE(level);
  EXPECT_EQ(200, level->status);
  EXPECT_EQ(std::string::npos, level->body.find("<script>"));
  EXPECT_NE(std::string::npos,
            level->body.find("&lt;script&gt;alert(1)&lt;/script&gt;"));
  EXPECT_NE(std::string::npos,
            level->body.find("J\xC3\xB6rg &quot;&amp;&quot;"));
  EXPECT_LT(level->body.find("&lt;script&gt;"),
            level->body.find("J\xC3\xB6rg"));
  EXPECT_NE(std::string::npos, level->body.find("<b>week</b>"));

  for (const char* missing : {"/games/no_such_game", "/games/puzzle_demo/x",
                              "/games/puzzle_demo/levels/12", "/games/"}) {
    auto result = client.Get(missing);
    ASSERT_TRUE(result);
    EXPECT_EQ(404, result->status) << missing;
  }
}

TEST(Moderation, TheRedirectLinkIsCountedAndNeverLeadsOffThePortal) {
  TempFolder folder;
  PortalProcess portal(folder, baseConfig());
  httplib::Client client("127.0.0.1", portal.port());
  const std::string board = "/games/puzzle_demo";
  const std::pair<std::string, std::string> cases[] = {
      {"/games/puzzle_demo/levels/1", "/games/puzzle_demo/levels/1"},
      {"/top/?a=1", "/top/?a=1"},
      {"/", "/"},
      {"//evil.example/", board},
      {"/\\evil.example/", board},
      {"\\\\evil.example/", board},
      {"https://evil.example/", board},
      {"javascript:alert(1)", board},
      {"/\t/evil.example/", board},
      {"/\r\nSet-Cookie: a=b", board},
      {"evil.example", board},
      {"", board},
  };
  for (const auto& [go, expected] : cases) {
    std::string query =
        "kvp=partner-42&referer2=ruvoreviv"
        "&event1=vovora_puzzle_demo&event2=look_game&goto=" +
        formEncode(go);
    auto result = client.Get(("/bitrix/redirect.php?" + query).c_str());
    ASSERT_TRUE(result) << go;
    EXPECT_EQ(302, result->status) << go;
    EXPECT_EQ(expected, result->get_header_value("Location")) << go;
  }
  auto unknown = client.Get(
      "/bitrix/redirect.php?event1=vovora_nothing&event2=look_game&goto=//x");
  ASSERT_TRUE(unknown);
  EXPECT_EQ("/", unknown->get_header_value("Location"));
  auto empty = client.Get(
      "/bitrix/redirect.php?kvp=&referer2=ruvoreviv&event1=vovora_puzzle_demo"
      "&event2=look_game_empty&goto=/games/puzzle_demo");
  ASSERT_TRUE(empty);

  portal.stop(SIGTERM);
  std::unique_ptr<Store> store = receiverStore(folder);
  ASSERT_TRUE(store);
  std::vector<RedirectCount> counts;
  ASSERT_TRUE(store->redirectCounts(&counts).ok());
  ASSERT_EQ(2u, counts.size());
  EXPECT_EQ("", counts[0].mark);
  EXPECT_EQ("look_game_empty", counts[0].event);
  EXPECT_EQ(1, counts[0].count);
  EXPECT_EQ("partner-42", counts[1].mark);
  EXPECT_EQ("look_game", counts[1].event);
  EXPECT_EQ(static_cast<int64_t>(std::size(cases)), counts[1].count);
}

}  // namespace
}  // namespace ruvoreviv::portal::testing
