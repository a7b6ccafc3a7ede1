// The real ruvoreviv-portal on a loopback port, posted to as a browser
// posts the library's send page: each entry kept once, the answer page and
// the leaderboards, every refusal with its status, and the rate limits.
#include <gtest/gtest.h>
#include <httplib.h>

#include "portal/payload_check.h"
#include "portal/store/open_store.h"
#include "portal_test_support.h"

namespace ruvoreviv::portal::testing {
namespace {

// Drives a running PortalProcess through httplib and compares its answers, its log and its
// database with what was posted. A test builds a JSON configuration, starts the program on a
// TempFolder, sends bodies made by scoreDocument and signedBody to postTarget, and reads
// leaderboards back over the API. Where stored entries matter, the program is stopped first and
// its database is then opened directly. Programs started in one test have folders of their own, so
// entries and limits of one do not reach the next.
constexpr char kPostPath[] = "/vovora/score_post.php";
constexpr char kForm[] = "application/x-www-form-urlencoded";

// The game appears only in the query, never in the path, so asking for another game here still
// posts to kPostPath. The refusal test relies on that to send a game to a path that is not its
// own.
std::string postTarget(const std::string& game = "puzzle_demo") {
  return std::string(kPostPath) + "?" + postQuery(game);
}

// The target is the default game's, whatever the body holds. The result is false when no answer
// came, so callers test it before reading a status.
httplib::Result post(httplib::Client& client, const std::string& body,
                     const httplib::Headers& headers = {}) {
  return client.Post(postTarget().c_str(), headers, body, kForm);
}

// The query is empty or starts with its own question mark, as it is appended to the path
// unchanged. The board is level 0 of puzzle_demo. Without an answer the failure is recorded and a
// null JSON value returned, which avoids dereferencing an empty result.
nlohmann::json scores(httplib::Client& client, const std::string& query) {
  auto result =
      client.Get(("/api/v1/games/puzzle_demo/levels/0/scores" + query).c_str());
  EXPECT_TRUE(result);
  if (!result) return {};
  EXPECT_EQ(200, result->status) << result->body;
  EXPECT_EQ("application/json", result->get_header_value("Content-Type"));
  return nlohmann::json::parse(result->body);
}

// What the stopped program left in its database.
std::vector<StoredEntry> storedEntries(const TempFolder& folder) {
  // Call this after stop(), when the program has finished with its database. A store that cannot
  // be opened gives an empty list, so a caller's check of the count fails too.
  std::unique_ptr<Store> store = receiverStore(folder);
  std::vector<StoredEntry> entries;
  if (store) {
    // A single page of up to 1000 entries from the start, enough for the handful these tests post;
    // a test that stores more has to read on, as allEntries does.
    EXPECT_TRUE(store->entriesAfter(0, 1000, &entries).ok());
  }
  return entries;
}

TEST(Receiver, KeepsEachPostedEntryOnceAndShowsTheLeaderboard) {
  TempFolder folder;
  PortalProcess portal(folder, baseConfig());
  httplib::Client client("127.0.0.1", portal.port());

  // The name carries the single byte EB, an e with diaeresis in Latin-1, and markup, so one entry
  // covers both conversion and escaping. The space after EB also ends the hex escape in the
  // literal. Clara is on level 1, which keeps her off the level 0 board read below.
  Score anna{"Zo\xEB <b>", 1500, 0, 61000, 12, 5, 4000};
  Score ben{"Ben", 900, 0};
  Score clara{"Clara", 700, 1};
  auto first = post(client, signedBody(scoreDocument({anna, ben})));
  ASSERT_TRUE(first);
  EXPECT_EQ(200, first->status) << first->body;
  EXPECT_EQ("text/html; charset=utf-8",
            first->get_header_value("Content-Type"));
  EXPECT_NE(std::string::npos,
            first->body.find("2 new, 0 already recorded, 0 held for review."));
  // The name as UTF-8, its markup escaped; links to the level posted.
  EXPECT_NE(std::string::npos, first->body.find("Zo\xC3\xAB &lt;b&gt;"));
  // Checked against the whole page: finding the escaped name once does not rule out a second,
  // unescaped copy elsewhere.
  EXPECT_EQ(std::string::npos, first->body.find("<b>"));
  EXPECT_NE(std::string::npos,
            first->body.find("href=\"/games/puzzle_demo/levels/0\">Leicht"));

  // A post carries the whole table again, not just what was added, so the same two entries must be
  // recognised as recorded. With Clara added, the next answer counts 1 new and 2 already recorded.
  auto again = post(client, signedBody(scoreDocument({anna, ben})));
  ASSERT_TRUE(again);
  EXPECT_NE(std::string::npos,
            again->body.find("0 new, 2 already recorded, 0 held for review."));
  auto grown = post(client, signedBody(scoreDocument({anna, ben, clara})));
  ASSERT_TRUE(grown);
  EXPECT_NE(std::string::npos,
            grown->body.find("1 new, 2 already recorded, 0 held for review."));

  nlohmann::json board = scores(client, "");
  EXPECT_EQ("puzzle_demo", board["game"]);
  EXPECT_EQ(0, board["level"]);
  EXPECT_EQ("all", board["period"]);
  // Three entries are stored by now, but Clara's belongs to level 1. Anna with 1500 points ranks
  // before Ben with 900.
  ASSERT_EQ(2u, board["scores"].size());
  nlohmann::json best = board["scores"][0];
  EXPECT_EQ(1, best["rank"]);
  // JSON needs no HTML escaping, so here the name is UTF-8 with its markup intact, unlike on the
  // answer page.
  EXPECT_EQ("Zo\xC3\xAB <b>", best["name"]);
  EXPECT_EQ(1500, best["points"]);
  EXPECT_EQ(61000, best["playTimeMs"]);
  EXPECT_TRUE(std::string(best["receivedAt"]).back() == 'Z');
  EXPECT_EQ("Ben", board["scores"][1]["name"]);
  // The limit cuts the two entries to one. In the next check, offset 1 skips Anna, so Ben comes
  // first.
  EXPECT_EQ(1u, scores(client, "?period=day&limit=1")["scores"].size());
  EXPECT_EQ("Ben",
            scores(client, "?period=week&offset=1")["scores"][0]["name"]);

  auto health = client.Get("/healthz");
  ASSERT_TRUE(health);
  EXPECT_EQ(200, health->status);

  // The log has one line per request, and neither Data1 nor the signing
  // string.
  EXPECT_EQ(0, WEXITSTATUS(portal.stop(SIGTERM)));
  // Read after the program has ended, so that the lines of all requests above are in it.
  std::string log = portal.log();
  EXPECT_NE(std::string::npos, log.find(" POST /vovora/score_post.php 200 "));
  EXPECT_NE(std::string::npos, log.find(" GET /healthz 200 "));
  EXPECT_EQ(std::string::npos, log.find(kSigningString));
  EXPECT_EQ(std::string::npos, log.find("Data1"));
  EXPECT_EQ(std::string::npos, log.find("partner-42"));
  // The three posts carried 2, 2 and 3 entries, seven in all, of which three are distinct.
  EXPECT_EQ(3u, storedEntries(folder).size());
}

// Each refusal with its status and nothing stored. A second game posts to
// a path of its own.
TEST(Receiver, RefusesWhatIsNotAValidPostAndStoresNothing) {
  TempFolder folder;
  nlohmann::json config = baseConfig();
  // The second game shares the signing string, so a body signed for the first has a valid
  // signature for it as well. Only the path can then be the reason for the refusal.
  config["games"].push_back({{"name", "other_game"},
                             {"signingString", kSigningString},
                             {"postPath", "/other/post.php"}});
  PortalProcess portal(folder, config);
  httplib::Client client("127.0.0.1", portal.port());

  // A document whose base64 has no padding, so that more base64 can be
  // appended to a valid value: the signature must not cover the extension.
  std::string document = scoreDocument({Score{}});
  while (document.size() % 3 != 0) document.insert(document.size() - 2, " ");
  // The document's length is now a multiple of 3, so its base64 ends without an equals sign. The
  // value is 32 characters of signature followed by that base64, which is why the cases below
  // split it at 32.
  std::string data1 = signDocument(document);
  std::string extended = data1 + base64Encode("<Score>more</Score>");
  std::string changed = data1;
  // Index 40 lies past the 32 signature characters, in the base64. Swapping in A or B guarantees a
  // different character that is still valid base64, so the signature check must refuse it, not the
  // format check.
  changed[40] = changed[40] == 'A' ? 'B' : 'A';
  std::string good = "Data1=" + formEncode(data1);
  // Correctly signed, so it passes the signature check and is refused for its content, with 400
  // instead of 403.
  std::string notADocument = "Data1=" + formEncode(signDocument("hello"));

  struct Case {
    const char* what;
    const char* method;
    std::string target;
    std::string contentType;
    std::string body;
    int status;
  };
  // Apart from the fault under test, a case is kept valid, so its status points to one check. A
  // well-formed value with a wrong signature gets 403, while a malformed one gets 400 even though
  // its signature could not match either: the lower-case signature and the trailing space show
  // that the format is judged first. The padding alone is 65536 bytes, so the good value in front
  // of it takes the body over 64 KiB.
  const Case cases[] = {
      {"changed base64", "POST", postTarget(), kForm,
       "Data1=" + formEncode(changed), 403},
      {"an extension of a valid value", "POST", postTarget(), kForm,
       "Data1=" + formEncode(extended), 403},
      {"signed with another string", "POST", postTarget(), kForm,
       "Data1=" + formEncode(md5UpperHex("another..." + data1.substr(32)) +
                             data1.substr(32)),
       403},
      {"no Data1", "POST", postTarget(), kForm, "Data2=x", 400},
      {"a broken escape", "POST", postTarget(), kForm, "Data1=%G0", 400},
      {"lower-case signature", "POST", postTarget(), kForm,
       "Data1=" + formEncode("ab" + data1.substr(2)), 400},
      {"not base64", "POST", postTarget(), kForm, good + "%20", 400},
      {"not a score document", "POST", postTarget(), kForm, notADocument, 400},
      {"no event2", "POST",
       std::string(kPostPath) + "?event1=vovora_puzzle_demo", kForm, good, 400},
      {"no event1", "POST", std::string(kPostPath) + "?event2=post", kForm,
       good, 400},
      {"a broken query", "POST", postTarget() + "&x=%", kForm, good, 400},
      {"an unknown game", "POST", postTarget("no_such_game"), kForm, good, 404},
      {"a game of another path", "POST", postTarget("other_game"), kForm, good,
       404},
      {"an unknown path", "POST",
       "/vovora/post.php?" + postQuery("puzzle_demo"), kForm, good, 404},
      {"GET", "GET", postTarget(), "", "", 405},
      {"PUT", "PUT", postTarget(), kForm, good, 405},
      {"a body over 64 KiB", "POST", postTarget(), kForm,
       good + "&pad=" + std::string(64 * 1024, 'x'), 413},
      {"text/plain", "POST", postTarget(), "text/plain", good, 415},
      {"multipart", "POST", postTarget(), "multipart/form-data; boundary=x",
       good, 415},
  };
  for (const Case& c : cases) {
    // Only GET and PUT are told apart; any other method named in the table would be sent as POST.
    // The comparison goes through std::string because comparing the char pointers would compare
    // addresses.
    httplib::Result result =
        std::string(c.method) == "GET" ? client.Get(c.target.c_str())
        : std::string(c.method) == "PUT"
            ? client.Put(c.target.c_str(), c.body, c.contentType.c_str())
            : client.Post(c.target.c_str(), c.body, c.contentType.c_str());
    ASSERT_TRUE(result) << c.what;
    EXPECT_EQ(c.status, result->status) << c.what << "\n" << result->body;
    // One line of reason, on a page.
    EXPECT_NE(std::string::npos, result->body.find("<p>")) << c.what;
    // HTTP requires a 405 answer to list the allowed methods in Allow.
    if (c.status == 405) {
      EXPECT_EQ("POST", result->get_header_value("Allow")) << c.what;
    }
  }
  // The running program shows an empty board after all the refusals. The unchanged good body is
  // then accepted, which proves that the refused cases built on it failed for their own fault, and
  // it accounts for the single entry found after the stop.
  EXPECT_TRUE(scores(client, "")["scores"].empty());
  auto accepted = client.Post(postTarget().c_str(), good, kForm);
  ASSERT_TRUE(accepted);
  EXPECT_EQ(200, accepted->status) << accepted->body;
  portal.stop(SIGTERM);
  EXPECT_EQ(1u, storedEntries(folder).size());
}

TEST(Receiver, TheApiRefusesUnknownGamesLevelsAndParameters) {
  TempFolder folder;
  PortalProcess portal(folder, baseConfig());
  httplib::Client client("127.0.0.1", portal.port());
  // Pairs of target and expected status, with the bounds tried from both sides: limit 100 passes
  // while 0 and 101 fail, offset 1000 passes while -1 and 1001 fail. An offset beyond the last
  // entry is no error. Bad parameters give 400, but a level that is not a number gives 404, like
  // any path that names nothing. The byte FF cannot occur in UTF-8, so that name is refused.
  const std::pair<std::string, int> cases[] = {
      {"/api/v1/games/puzzle_demo/levels/0/scores?period=year", 400},
      {"/api/v1/games/puzzle_demo/levels/0/scores?limit=0", 400},
      {"/api/v1/games/puzzle_demo/levels/0/scores?limit=101", 400},
      {"/api/v1/games/puzzle_demo/levels/0/scores?offset=-1", 400},
      {"/api/v1/games/puzzle_demo/levels/10/scores", 404},
      {"/api/v1/games/puzzle_demo/levels/x/scores", 404},
      {"/api/v1/games/no_such_game/levels/0/scores", 404},
      {"/api/v1/games/puzzle_demo/levels/0", 404},
      {"/api/v1/games/puzzle_demo/levels/0/scores?limit=100&offset=5", 200},
      {"/api/v1/games/puzzle_demo/levels/0/scores?offset=1000", 200},
      {"/api/v1/games/puzzle_demo/levels/0/scores?offset=1001", 400},
      {"/api/v1/games/puzzle_demo/levels/0/scores?after=x", 400},
      {"/api/v1/games/puzzle_demo/levels/0/scores?after=" +
           std::string(43, 'A'),
       400},  // rank 0: no page's
      {"/api/v1/games/puzzle_demo/levels/0/rank?name=Anna", 400},
      {"/api/v1/games/puzzle_demo/levels/0/rank?machine=12&name=Anna", 400},
      {"/api/v1/games/puzzle_demo/levels/0/rank?machine=" +
           std::string(kMachine) + "&name=%FF",
       400},
      {"/api/v1/games/puzzle_demo/levels/0/rank?machine=" +
           std::string(kMachine) + "&name=Anna&around=51",
       400},
      {"/api/v1/games/puzzle_demo/levels/0/rank?machine=" +
           std::string(kMachine) + "&name=Anna",
       404},  // no such player yet
  };
  for (const auto& [target, status] : cases) {
    auto result = client.Get(target.c_str());
    ASSERT_TRUE(result) << target;
    EXPECT_EQ(status, result->status) << target << "\n" << result->body;
    // Refusals under the API must be JSON as well, not the HTML page that a refused post gets.
    EXPECT_TRUE(nlohmann::json::accept(result->body)) << target;
  }
  auto wrongMethod =
      client.Post("/api/v1/games/puzzle_demo/levels/0/scores", "", kForm);
  ASSERT_TRUE(wrongMethod);
  EXPECT_EQ(405, wrongMethod->status);
}

// The limits hold per client address and per machine; the address comes
// from X-Forwarded-For only when the peer is a trusted proxy.
TEST(Receiver, LimitsThePostsOfAnAddressAndOfAMachine) {
  TempFolder folder;
  nlohmann::json config = baseConfig();
  // With a burst of 2 and a refill of one a minute, two posts pass at once and the third is
  // refused. The test counts on running well within that minute.
  config["rateLimit"]["perAddress"] = {{"perMinute", 1}, {"burst", 2}};
  PortalProcess untrusted(folder, config, "untrusted");
  httplib::Client client("127.0.0.1", untrusted.port());
  // The same body is sent each time. Repeated entries are still answered with 200, and they use up
  // the limit like new ones.
  std::string body = signedBody(scoreDocument({Score{}}));
  for (int i = 0; i < 2; ++i) {
    // A forged header does not make another client.
    auto result = post(client, body, {{"X-Forwarded-For", std::to_string(i)}});
    ASSERT_TRUE(result);
    EXPECT_EQ(200, result->status);
  }
  auto limited = post(client, body, {{"X-Forwarded-For", "10.9.9.9"}});
  ASSERT_TRUE(limited);
  EXPECT_EQ(429, limited->status);
  int retryAfter = std::stoi(limited->get_header_value("Retry-After"));
  // One post is regained per minute, so the wait is at most 60 seconds, and it must not be 0,
  // which would invite an immediate retry.
  EXPECT_GE(retryAfter, 1);
  EXPECT_LE(retryAfter, 60);
  untrusted.stop(SIGTERM);

  TempFolder other;
  config["trustedProxies"] = {"127.0.0.1"};
  // Added to the address limit set above, which stays in the configuration, so both apply to the
  // second program.
  config["rateLimit"]["perMachine"] = {{"perMinute", 1}, {"burst", 2}};
  PortalProcess behindProxy(other, config, "proxied");
  httplib::Client proxied("127.0.0.1", behindProxy.port());
  // The first forwarded address is the same in every call and only the last one varies. If the
  // program counted the first, all these posts would share one limit and the fourth would be
  // refused.
  auto from = [&](const std::string& address, const std::string& machine) {
    auto result = post(proxied, signedBody(scoreDocument({Score{}}, machine)),
                       {{"X-Forwarded-For", "203.0.113.7, " + address}});
    return result ? result->status : -1;
  };
  const std::string machine2 = "FFEEDDCCBBAA99887766554433221100";
  EXPECT_EQ(200, from("192.0.2.1", kMachine));
  EXPECT_EQ(200, from("192.0.2.1", machine2));
  EXPECT_EQ(429, from("192.0.2.1", kMachine));  // the address's third
  EXPECT_EQ(200, from("192.0.2.2", kMachine));  // another address
  EXPECT_EQ(429, from("192.0.2.3", kMachine));  // the machine's third
  EXPECT_EQ(200, from("192.0.2.3", machine2));
}

}  // namespace
}  // namespace ruvoreviv::portal::testing

namespace ruvoreviv::portal::testing {
namespace {

// What the library and the browsers send at the edges of what is allowed
// is taken like the rest: a form type with a charset, a name of the full
// 32 bytes; one byte more is refused.
TEST(Receiver, TakesPostsAtTheEdgesOfWhatIsAllowed) {
  TempFolder folder;
  PortalProcess portal(folder, baseConfig());
  httplib::Client client("127.0.0.1", portal.port());
  const std::string full(32, 'N');
  struct Case {
    const char* what;
    std::string contentType;
    std::string name;
    int status;
  };
  // The names are plain ASCII, so 32 characters are 32 bytes. The second and third cases differ by
  // one byte, which pins the bound exactly.
  const Case cases[] = {
      {"a charset", "application/x-www-form-urlencoded; charset=UTF-8", "Anna",
       200},
      {"a name of 32 bytes", kForm, full, 200},
      {"a name of 33 bytes", kForm, full + "N", 400},
  };
  for (const Case& c : cases) {
    auto result = client.Post(postTarget().c_str(),
                              signedBody(scoreDocument({Score{c.name, 700}})),
                              c.contentType.c_str());
    ASSERT_TRUE(result) << c.what;
    EXPECT_EQ(c.status, result->status) << c.what << "\n" << result->body;
  }
  portal.stop(SIGTERM);
  std::vector<std::string> names;
  for (const StoredEntry& stored : storedEntries(folder)) {
    names.push_back(stored.entry.name);
  }
  // The whole list is compared, in posting order: this shows that the 32-byte name was stored
  // uncut and that nothing of the refused post was kept.
  EXPECT_EQ((std::vector<std::string>{"Anna", full}), names);
}

// A burst of 1 lets the first post through and refuses the one right
// after it; behind the proxy, the client is the last forwarded address,
// whatever the client wrote before it; the redirect link takes nothing
// from the posts' limit.
TEST(Receiver, RateLimitsCountTheRightClient) {
  TempFolder folder;
  nlohmann::json config = baseConfig();
  config["trustedProxies"] = {"127.0.0.1"};
  config["rateLimit"]["perAddress"] = {{"perMinute", 1}, {"burst", 1}};
  PortalProcess one(folder, config, "burst1");
  httplib::Client first("127.0.0.1", one.port());
  std::string body = signedBody(scoreDocument({Score{}}));
  // No forwarded header is sent, so the proxy's own address is the client here. The body is the
  // same both times, and a mere repeat would get 200, so the 429 can only come from the limit.
  auto accepted = post(first, body);
  auto refused = post(first, body);
  ASSERT_TRUE(accepted && refused);
  EXPECT_EQ(200, accepted->status);
  EXPECT_EQ(429, refused->status);
  one.stop(SIGTERM);

  // A new folder and a new program, so nothing of the first part counts towards the limit of 2.
  TempFolder other;
  config["rateLimit"]["perAddress"] = {{"perMinute", 1}, {"burst", 2}};
  PortalProcess two(other, config, "burst2");
  httplib::Client client("127.0.0.1", two.port());
  auto status = [&](const std::string& forwardedFor) {
    auto result = post(client, body, {{"X-Forwarded-For", forwardedFor}});
    return result ? result->status : -1;
  };
  // Sent before the posts and from the same client address: had it used up one of the two, the
  // second post below would be refused. httplib does not follow redirects unless told to, so the
  // 302 itself is seen.
  auto redirect = client.Get(
      "/bitrix/redirect.php?event1=vovora_puzzle_demo&event2=look_game",
      {{"X-Forwarded-For", "198.51.100.9"}});
  ASSERT_TRUE(redirect);
  EXPECT_EQ(302, redirect->status);
  EXPECT_EQ(200, status("10.0.0.1, 10.0.0.2, 198.51.100.9"));
  EXPECT_EQ(200, status("10.0.0.3, 10.0.0.4, 198.51.100.9"));
  EXPECT_EQ(429, status("10.0.0.5, 10.0.0.6, 198.51.100.9"));
  EXPECT_EQ(200, status("10.0.0.5, 198.51.100.10"));
}

}  // namespace
}  // namespace ruvoreviv::portal::testing
