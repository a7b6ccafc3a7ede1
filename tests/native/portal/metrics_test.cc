// The metrics page as a scraper reads it: parsed by the Prometheus client's
// own parser, and its counters moving with the requests of the test.
#include <gtest/gtest.h>
#include <httplib.h>

#include <map>
#include <sstream>

#include "portal_test_support.h"

namespace ruvoreviv::portal::testing {
namespace {

constexpr char kForm[] = "application/x-www-form-urlencoded";

// The samples of a page by `name{labels}`, labels sorted; empty, with the
// reason as a test failure, when the page does not parse. The families'
// types under "# TYPE name".
std::map<std::string, std::string> parse(const TempFolder& folder,
                                         const std::string& page) {
  std::string file = folder.file("metrics.txt");
  writeFile(file, page);
  Command parsed = runCommand(std::string(RUVOREVIV_PYTHON) + " '" +
                              RUVOREVIV_PARSE_METRICS + "' '" + file + "'");
  EXPECT_EQ(0, parsed.status) << parsed.output << "\n" << page;
  std::map<std::string, std::string> samples;
  std::istringstream lines(parsed.output);
  for (std::string line; std::getline(lines, line);) {
    size_t space = line.rfind(' ');
    samples[line.substr(0, space)] = line.substr(space + 1);
  }
  return samples;
}

TEST(PortalMetrics, ThePageParsesAndItsCountersMoveWithThePosts) {
  Command available =
      runCommand(std::string(RUVOREVIV_PYTHON) + " -c 'import prometheus_client'");
  if (available.status != 0) {
    GTEST_SKIP() << "no Prometheus client for Python (python3-prometheus-client)";
  }
  TempFolder folder;
  nlohmann::json config = baseConfig();
  config["metricsListen"] = "127.0.0.1:0";
  // Two posts a machine, then 429.
  config["rateLimit"]["perMachine"] = {{"perMinute", 1}, {"burst", 2}};
  PortalProcess portal(folder, config);
  ASSERT_NE(0, portal.metricsPort()) << portal.log();
  httplib::Client metrics("127.0.0.1", portal.metricsPort());
  auto scrape = [&] {
    auto page = metrics.Get("/metrics");
    EXPECT_TRUE(page && page->status == 200);
    return page ? parse(folder, page->body)
                : std::map<std::string, std::string>{};
  };

  std::map<std::string, std::string> before = scrape();
  EXPECT_EQ("counter", before["# TYPE ruvoreviv_portal_requests"]);
  EXPECT_EQ("histogram",
            before["# TYPE ruvoreviv_portal_request_duration_seconds"]);
  EXPECT_EQ("gauge", before["# TYPE ruvoreviv_portal_open_connections"]);
  EXPECT_EQ("0", before["ruvoreviv_portal_posts_total{outcome=\"stored\"}"]);

  httplib::Client client("127.0.0.1", portal.port());
  client.set_keep_alive(true);
  std::string target = "/vovora/score_post.php?" + postQuery("puzzle_demo");
  std::string table = signedBody(scoreDocument(
      {Score{"Anna", 300, 0}, Score{"Ben", 200, 1}, Score{"Cleo", 100, 0}}));
  std::string forged = table;
  forged[forged.size() / 2] ^= 1;
  struct Request {
    std::string body;
    int status;
  } requests[] = {{table, 200}, {table, 200}, {table, 429}, {forged, 403}};
  for (const Request& request : requests) {
    auto answer = client.Post(target.c_str(), request.body, kForm);
    ASSERT_TRUE(answer);
    EXPECT_EQ(request.status, answer->status) << answer->body;
  }
  auto missing = client.Get("/no/such/page");
  ASSERT_TRUE(missing && missing->status == 404);

  std::map<std::string, std::string> after = scrape();
  const std::string post = "route=\"/vovora/score_post.php\"";
  std::pair<std::string, std::string> expected[] = {
      {"ruvoreviv_portal_requests_total{" + post + ",status=\"200\"}", "2"},
      {"ruvoreviv_portal_requests_total{" + post + ",status=\"429\"}", "1"},
      {"ruvoreviv_portal_requests_total{" + post + ",status=\"403\"}", "1"},
      {"ruvoreviv_portal_requests_total{route=\"none\",status=\"404\"}", "1"},
      {"ruvoreviv_portal_request_duration_seconds_count{" + post + "}", "4"},
      {"ruvoreviv_portal_request_duration_seconds_bucket{le=\"+Inf\"," + post + "}", "4"},
      {"ruvoreviv_portal_posts_total{outcome=\"stored\"}", "2"},
      {"ruvoreviv_portal_posts_total{outcome=\"rate_limited\"}", "1"},
      {"ruvoreviv_portal_posts_total{outcome=\"bad_signature\"}", "1"},
      {"ruvoreviv_portal_entries_total{outcome=\"new\"}", "3"},
      {"ruvoreviv_portal_entries_total{outcome=\"duplicate\"}", "3"},
      {"ruvoreviv_portal_entries_total{outcome=\"held\"}", "0"},
      {"ruvoreviv_portal_rate_limited_total{limit=\"machine\"}", "1"},
      {"ruvoreviv_portal_store_errors_total{kind=\"failed\"}", "0"},
      {"ruvoreviv_portal_posts_per_commit_count{}", "2"},
      {"ruvoreviv_portal_posts_per_commit_sum{}", "2"},
      {"ruvoreviv_portal_commit_queue_posts{}", "0"},
      // The test's keep-alive connection.
      {"ruvoreviv_portal_open_connections{}", "1"},
  };
  for (const auto& [sample, value] : expected) {
    EXPECT_EQ(value, after[sample]) << sample;
  }
  // The page is not among the portal's own.
  auto onPortal = client.Get("/metrics");
  ASSERT_TRUE(onPortal);
  EXPECT_EQ(404, onPortal->status);
}

}  // namespace
}  // namespace ruvoreviv::portal::testing
