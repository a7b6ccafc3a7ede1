// The configuration: what a short one means, and every kind of mistake
// refused with its reason and where it is.
#include "portal/receiver/config.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "portal/receiver/clock.h"
#include "portal_test_support.h"

namespace ruvoreviv::portal::testing {
namespace {

// Both configurations are parsed into the same object: the first leaves out nearly every setting
// to show the defaults, the second gives them to show that the given values win. The second
// argument stands for the folder of the configuration and need not exist, since the expected
// results use it only as text in paths.
TEST(PortalConfig, AShortConfigurationGetsTheDefaults) {
  PortalConfig config;
  std::string error;
  ASSERT_TRUE(parseConfig(
      R"({"games": [{"name": "puzzle_demo", "signingString": "S3cretS3cr",
                     "levels": [{"level": 2, "caption": "Schwer",
                                 "rules": {"minPlayTimeMs": 500}}],
                     "rules": {"maxPoints": 100, "minPlayTimeMs": 1000}}]})",
      "/srv/portal", &config, &error))
      << error;
  EXPECT_EQ("127.0.0.1", config.host);
  EXPECT_EQ(8080, config.port);
  EXPECT_EQ("", config.metricsHost) << "no metrics page unless asked";
  // With no "database" given, the file is placed in the folder passed to parseConfig, not in the
  // working directory of the process.
  EXPECT_EQ("sqlite:/srv/portal/ruvoreviv-portal.db", config.database);
  ASSERT_EQ(1u, config.games.size());
  const GameConfig& game = config.games[0];
  EXPECT_EQ("/vovora/post.php", game.postPath);
  EXPECT_EQ("Schwer", game.caption(2));
  // Level 3 has no entry in "levels", so its caption is made from its number.
  EXPECT_EQ("Level 3", game.caption(3));
  // A level's rule replaces the game's rule of that name only.
  Rules level2 = game.rulesFor(2);
  // Level 2 sets only minPlayTimeMs, so it gets 500 in place of the game's 1000 but keeps the
  // game's maxPoints of 100. Level 0 has no entry and gets the game's 1000. A rule set at neither
  // place stays without a value, which differs from a limit of 0.
  EXPECT_EQ(500u, level2.minPlayTimeMs.value());
  EXPECT_EQ(100, level2.maxPoints.value());
  EXPECT_EQ(1000u, game.rulesFor(0).minPlayTimeMs.value());
  EXPECT_FALSE(level2.maxPointsPerSecond.has_value());

  ASSERT_TRUE(parseConfig(
      R"({"listen": "[::1]:9000", "metricsListen": "10.0.0.5:9464",
          "database": "sqlite:data/p.db",
          "http": {"maxHeaders": 20, "idleTimeoutMs": 1500},
          "games": [{"name": "g", "signingString": "s"}]})",
      "/srv/portal", &config, &error))
      << error;
  // The brackets keep the colons of an IPv6 address apart from the one before the port; they are
  // not part of the host.
  EXPECT_EQ("::1", config.host);
  EXPECT_EQ(9000, config.port);
  EXPECT_EQ("10.0.0.5", config.metricsHost);
  EXPECT_EQ(9464, config.metricsPort);
  // A relative path after "sqlite:" is joined to the configuration's folder.
  EXPECT_EQ("sqlite:/srv/portal/data/p.db", config.database);
  EXPECT_EQ(20u, config.http.maxHeaders);
  EXPECT_EQ(1500u, config.http.idleTimeoutMs);
  // Giving "http" replaces just the limits it names. Comparing with a fresh HttpLimits keeps this
  // check right when a default changes.
  EXPECT_EQ(HttpLimits{}.headerTimeoutMs, config.http.headerTimeoutMs);
}

// The example shipped beside the docs is a configuration this program takes.
TEST(PortalConfig, TheShippedExampleIsValid) {
  PortalConfig config;
  std::string error;
  // The example is read when the test runs, so editing its games, the caption of level 2 or its
  // trusted proxies means changing the expectations below as well.
  ASSERT_TRUE(parseConfig(readFile(RUVOREVIV_PORTAL_EXAMPLE), "/srv/portal",
                          &config, &error))
      << error;
  ASSERT_EQ(1u, config.games.size());
  EXPECT_EQ("Hard", config.games[0].caption(2));
  EXPECT_EQ(std::vector<std::string>{"127.0.0.1"}, config.trustedProxies);
}

TEST(PortalConfig, RefusesMistakesWithTheirPosition) {
  const std::string game = R"({"name": "g", "signingString": "s"})";
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"{\"games\": [\n  " + game + ",\n  }", "not JSON (line 3, column 3)"},
      {"{}", "/: needs \"games\""},
      {R"({"games": []})", "/games: must be a list of at least one game"},
      {R"({"games": [{"name": "g"}]})", "/games/0: needs \"signingString\""},
      {R"({"games": [{"name": "g", "signingstring": "s"}]})",
       "/games/0/signingstring: is not a known setting"},
      {R"({"games": [{"name": "a b", "signingString": "s"}]})",
       "/games/0/name: must be the game's name"},
      {"{\"games\": [" + game + ", " + game + "]}",
       "/games/1/name: names a game given before"},
      {R"({"games": [{"name": "g", "signingString": "s", "postPath": "x"}]})",
       "/games/0/postPath: must be a path"},
      {R"({"games": [{"name": "g", "signingString": "s",
                      "postPath": "/games/g"}]})",
       "/games/0/postPath: is one of the receiver's own pages"},
      {R"({"games": [{"name": "g", "signingString": "s",
                      "rules": {"maxPoints": "many"}}]})",
       "/games/0/rules/maxPoints: must be a whole number"},
      {R"({"games": [{"name": "g", "signingString": "s",
                      "levels": [{"level": 10}]}]})",
       "/games/0/levels/0/level: must be from 0 to 9"},
      {R"({"games": [{"name": "g", "signingString": "s",
                      "levels": [{"level": 1}, {"level": 1}]}]})",
       "/games/0/levels/1/level: is given twice"},
      {"{\"listen\": \"localhost\", \"games\": [" + game + "]}",
       "/listen: must be HOST:PORT"},
      {"{\"listen\": \"127.0.0.1:70000\", \"games\": [" + game + "]}",
       "/listen: must be HOST:PORT"},
      // Not wrapped round to port 0, which takes any free one.
      {"{\"listen\": \"127.0.0.1:65536\", \"games\": [" + game + "]}",
       "/listen: must be HOST:PORT"},
      {"{\"metricsListen\": \"9464\", \"games\": [" + game + "]}",
       "/metricsListen: must be HOST:PORT"},
      {"{\"http\": {\"listenBacklog\": 5}, \"games\": [" + game + "]}",
       "/http/listenBacklog: must be from 1024"},
      {"{\"http\": {\"headerTimeout\": 5}, \"games\": [" + game + "]}",
       "/http/headerTimeout: is not a known setting"},
      {"{\"redirectPath\": \"/api/go\", \"games\": [" + game + "]}",
       "/redirectPath: must be a path from the portal's root that is not"},
      {"{\"rateLimit\": {\"perAddress\": {\"perMinute\": -1}}, \"games\": [" +
           game + "]}",
       "/rateLimit/perAddress/perMinute: must be from 0"},
      {"{\"trustedProxies\": \"127.0.0.1\", \"games\": [" + game + "]}",
       "/trustedProxies: must be a list"},
  };
  for (const Case& c : cases) {
    PortalConfig config;
    std::string error;
    EXPECT_FALSE(parseConfig(c.text, "/srv", &config, &error)) << c.text;
    // The error must begin with the expected text, position first, but may go on after it. That
    // lets a case stop early, as "must be from 1024" does before the upper bound.
    EXPECT_EQ(0u, error.find(c.error)) << c.text << "\ngave: " << error;
  }
}

TEST(PortalConfig, WarnsWhenOthersMayReadTheSigningStrings) {
  TempFolder folder;
  std::string path = folder.file("portal.json");
  ASSERT_TRUE(writeFile(
      path, R"({"games": [{"name": "g", "signingString": "secret"}]})"));
  // 0600 leaves the file to its owner and gives no warning; 0640 adds the group and 0644 everyone,
  // and either gives exactly one. chmod sets these bits whatever the umask was when the file was
  // written.
  for (mode_t mode : {0600, 0640, 0644}) {
    chmod(path.c_str(), mode);
    PortalConfig config;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(loadConfig(path, &config, &error, &warnings)) << error;
    EXPECT_EQ(mode == 0600 ? 0u : 1u, warnings.size()) << mode;
    for (const std::string& warning : warnings) {
      EXPECT_EQ(std::string::npos, warning.find("secret"));
    }
    // loadConfig takes the folder from the file's own path, so the default database lies beside
    // the configuration.
    EXPECT_EQ("sqlite:" + folder.file("ruvoreviv-portal.db"), config.database);
  }
}

TEST(PortalClock, PeriodsStartAtMidnightAndMondayInUtc) {
  // Thursday 1970-01-01, Sunday 2024-03-10 23:59:59.999, Monday 2024-03-11.
  const int64_t kDay = 86400000;
  // Day 19792 after the epoch is 2024-03-10, and adding a day less 1 ms gives its last
  // millisecond. Its week began six days earlier, on day 19786, while one millisecond later a new
  // week starts on day 19793.
  const int64_t sunday = 19792 * kDay + kDay - 1;
  const int64_t monday = 19793 * kDay;
  EXPECT_EQ("2024-03-10T23:59:59.999Z", isoTime(sunday));
  EXPECT_EQ(19792 * kDay, periodStartMs(sunday, Period::Day));
  EXPECT_EQ(19786 * kDay, periodStartMs(sunday, Period::Week));
  EXPECT_EQ(monday, periodStartMs(monday, Period::Week));
  EXPECT_EQ(monday, periodStartMs(monday + 5 * kDay, Period::Week));
  // The epoch was a Thursday, so its week began three days before it, at a negative time. Division
  // that rounds toward zero would get this wrong.
  EXPECT_EQ(-3 * kDay, periodStartMs(0, Period::Week));
  // The start for Period::All lies below 0, so a time of 0 still comes after it.
  EXPECT_LT(periodStartMs(sunday, Period::All), 0);
}

// The status is the exit code, or -1 if popen failed or the process did not end by exiting.
struct Outcome {
  int status;
  std::string output;
};

// The arguments are shell text, so callers quote paths themselves. Standard error is merged into
// the output, which lets the tests find messages on either stream.
Outcome runProgram(const std::string& arguments) {
  std::string command =
      std::string(RUVOREVIV_PORTAL_PROGRAM) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  Outcome outcome{-1, ""};
  if (!pipe) return outcome;
  char buffer[4096];
  size_t n;
  // The output is read to its end before pclose: closing the pipe sooner would lose text and could
  // end the program by SIGPIPE instead of with its own exit code. The buffer has no terminating
  // NUL, so the count goes along to append.
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    outcome.output.append(buffer, n);
  }
  // pclose gives a wait status, not the exit code itself, so it has to be unpacked before a test
  // can compare it with 0 or 1.
  int status = pclose(pipe);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

// The program itself: a bad configuration stops it with the reason and
// where it is; a readable one holding signing strings gets a warning that
// does not repeat them.
TEST(PortalConfig, TheProgramStopsOnABadConfigurationAndWarnsOnAReadableOne) {
  TempFolder folder;
  std::string path = folder.file("portal.json");
  ASSERT_TRUE(writeFile(path, R"({"games": [{"name": "g"}]})"));
  // runProgram returns once the output ends, so this call relies on serve stopping at the bad
  // configuration instead of starting to listen.
  Outcome bad = runProgram("serve --config '" + path + "'");
  EXPECT_EQ(1, bad.status);
  EXPECT_NE(std::string::npos,
            bad.output.find(path + ": /games/0: needs \"signingString\""))
      << bad.output;

  ASSERT_TRUE(writeFile(
      path, R"({"games": [{"name": "g", "signingString": "s3cr3t-S1gn"}]})"));
  chmod(path.c_str(), 0644);
  // The warning alone must not make check fail: the exit code stays 0 and the check still runs
  // through to its "consistent" result.
  Outcome readable = runProgram("check --config '" + path + "'");
  EXPECT_EQ(0, readable.status) << readable.output;
  EXPECT_NE(std::string::npos, readable.output.find("warning: " + path))
      << readable.output;
  EXPECT_EQ(std::string::npos, readable.output.find("s3cr3t-S1gn"));
  EXPECT_NE(std::string::npos, readable.output.find("consistent"));
}

}  // namespace
}  // namespace ruvoreviv::portal::testing
