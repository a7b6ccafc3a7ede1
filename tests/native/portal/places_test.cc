// The leaderboards over HTTP as players use them: pages followed by their
// next token to the end, the answer page's link to a player's place, the
// place as a page and as JSON, and the per-address limit on pages.
#include <gtest/gtest.h>
#include <httplib.h>

#include "portal_test_support.h"

namespace ruvoreviv::portal::testing {
namespace {

// Each test runs a receiver process of its own, in a temporary folder, and talks to it only over
// HTTP. Two tests fill the board through crowdPost and read it back with getJson or as HTML; the
// third posts nothing and only counts requests. The folder is declared before the process, so the
// process is stopped before its folder is removed. baseConfig leaves the limits off, which lets
// the first two tests send as many requests as they need.
constexpr char kForm[] = "application/x-www-form-urlencoded";
const std::string kApi = "/api/v1/games/puzzle_demo/levels/0/";

// 25 players of one machine, P1 with 100 points to P25 with 2500.
std::string crowdPost(httplib::Client& client) {
  // Points differ for all 25, so no rank hangs on how ties are broken: Pn stands at rank 26 - n,
  // P25 first and P1 last.
  std::vector<Score> scores;
  for (int i = 1; i <= 25; ++i) {
    scores.push_back(Score{"P" + std::to_string(i), i * 100});
  }
  auto posted =
      client.Post(("/vovora/score_post.php?" + postQuery("puzzle_demo")).c_str(),
                  signedBody(scoreDocument(scores)), kForm);
  // EXPECT, because ASSERT cannot be used in a function that returns a value; without an answer
  // the caller gets an empty body.
  EXPECT_TRUE(posted && posted->status == 200);
  return posted ? posted->body : "";
}

// A wrong status is reported but the body is still parsed, so error answers can be read too.
// Without an answer the result is a null value, on which the paging loop finds no rows and no
// "next" and ends.
nlohmann::json getJson(httplib::Client& client, const std::string& target,
                       int status = 200) {
  auto result = client.Get(target.c_str());
  EXPECT_TRUE(result) << target;
  if (!result) return {};
  EXPECT_EQ(status, result->status) << target << "\n" << result->body;
  return nlohmann::json::parse(result->body);
}

TEST(Places, PagesGoOnWithTheirNextTokenToTheEnd) {
  TempFolder folder;
  PortalProcess portal(folder, baseConfig());
  httplib::Client client("127.0.0.1", portal.port());
  crowdPost(client);
  std::vector<std::string> lines;
  std::string target = kApi + "scores?limit=10";
  int pages = 0;
  // The break skips the increment, so pages counts the tokens followed: three requests leave it at
  // 2.
  for (;; ++pages) {
    nlohmann::json page = getJson(client, target);
    for (const auto& row : page["scores"]) {
      lines.push_back(std::to_string(int(row["rank"])) + " " +
                      std::string(row["name"]));
    }
    if (!page.contains("next")) break;
    // The token goes into the query unencoded, so it has to consist of characters a URL takes as
    // they are.
    target = kApi + "scores?limit=10&after=" + std::string(page["next"]);
  }
  EXPECT_EQ(2, pages);  // 10, 10, then the last 5 with no next
  ASSERT_EQ(25u, lines.size());
  // From "1 P25" to "25 P1": a row repeated or lost where two pages meet would shift the lines
  // after it.
  for (int i = 0; i < 25; ++i) {
    EXPECT_EQ(std::to_string(i + 1) + " P" + std::to_string(25 - i), lines[i]);
  }
  // The page links its next page the same way.
  auto html = client.Get("/games/puzzle_demo/levels/0?limit=20");
  ASSERT_TRUE(html);
  size_t next = html->body.find("<a id=\"next\" href=\"");
  ASSERT_NE(std::string::npos, next) << html->body;
  // 19 is the length of the marker searched for above, so href begins just after its opening
  // quote.
  std::string href = html->body.substr(next + 19);
  href = href.substr(0, href.find('"'));
  // The attribute is HTML-escaped; a request needs the plain ampersands back.
  for (size_t amp; (amp = href.find("&amp;")) != std::string::npos;) {
    href.replace(amp, 5, "&");
  }
  auto second = client.Get(href.c_str());
  ASSERT_TRUE(second);
  // The first page held ranks 1 to 20, so the second opens with 21, which is P5 (26 - 21).
  EXPECT_NE(std::string::npos, second->body.find("<td>21</td><td>P5</td>"))
      << second->body;
}

TEST(Places, TheAnswerPageLeadsEachPlayerToItsPlace) {
  TempFolder folder;
  PortalProcess portal(folder, baseConfig());
  httplib::Client client("127.0.0.1", portal.port());
  std::string answer = crowdPost(client);
  // Escaped as it stands in the HTML; the request below uses a plain ampersand.
  const std::string link = "/games/puzzle_demo/levels/0/rank?machine=" +
                           std::string(kMachine) + "&amp;name=P13";
  ASSERT_NE(std::string::npos,
            answer.find("<a href=\"" + link + "\">P13, Leicht</a>"))
      << answer;
  // After the leaderboards' links, and apart from the table of results.
  EXPECT_LT(answer.find("Leaderboards:"), answer.find("Find my place:"));

  auto page = client.Get(("/games/puzzle_demo/levels/0/rank?machine=" +
                          std::string(kMachine) + "&name=P13")
                             .c_str());
  ASSERT_TRUE(page);
  EXPECT_EQ(200, page->status);
  EXPECT_NE(std::string::npos, page->body.find("P13 is number 13 (all)."))
      << page->body;
  EXPECT_NE(std::string::npos,
            page->body.find("<tr id=\"you\"><td>13</td><td>P13</td>"))
      << page->body;

  // The machine in lower case too; the lines around, cut at the top.
  std::string lower = kMachine;
  // The scores were posted with upper-case hex digits, so this finds them only if case does not
  // matter.
  for (char& c : lower) c = static_cast<char>(tolower(c));
  nlohmann::json place =
      getJson(client, kApi + "rank?machine=" + lower + "&name=P24&around=3");
  EXPECT_EQ(2, place["rank"]);
  EXPECT_EQ(2400, place["points"]);
  std::vector<std::string> around;
  for (const auto& row : place["scores"]) {
    around.push_back(std::to_string(int(row["rank"])) + " " +
                     std::string(row["name"]));
  }
  // Three lines on each side of rank 2 would start at -1; nothing stands above rank 1, so five
  // rows come back instead of seven.
  EXPECT_EQ((std::vector<std::string>{"1 P25", "2 P24", "3 P23", "4 P22",
                                      "5 P21"}),
            around);
  EXPECT_EQ("This player has no listed result on this board in this period.",
            getJson(client, kApi + "rank?machine=" + lower + "&name=P99", 404)
                ["error"]);
}

TEST(Places, PagesAreLimitedPerAddressAndTheHealthCheckIsNot) {
  TempFolder folder;
  nlohmann::json config = baseConfig();
  // A burst of 3 covers the three requests below, and at one per minute the next allowance comes
  // too late for the fourth.
  config["rateLimit"]["pagesPerAddress"] = {{"perMinute", 1}, {"burst", 3}};
  PortalProcess portal(folder, config);
  httplib::Client client("127.0.0.1", portal.port());
  for (const std::string& target :
       {kApi + "scores", std::string("/games/puzzle_demo/levels/0"),
        kApi + "rank?machine=" + std::string(kMachine) + "&name=x"}) {
    // The board is empty and x unknown, so only a refusal by the limit is ruled out here, not
    // other errors. The three kinds of page draw on one allowance.
    auto result = client.Get(target.c_str());
    ASSERT_TRUE(result);
    EXPECT_NE(429, result->status) << target;
  }
  auto limited = client.Get((kApi + "scores").c_str());
  ASSERT_TRUE(limited);
  EXPECT_EQ(429, limited->status);
  EXPECT_TRUE(nlohmann::json::accept(limited->body));
  EXPECT_FALSE(limited->get_header_value("Retry-After").empty());
  // Five checks, more than the whole burst, after the address has already been refused.
  for (int i = 0; i < 5; ++i) {
    auto health = client.Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(200, health->status);
  }
}

}  // namespace
}  // namespace ruvoreviv::portal::testing
