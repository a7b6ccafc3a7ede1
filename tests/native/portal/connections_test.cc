// The receiver's HTTP layer on the open internet, as the real program on a
// loopback port: slow and idle clients do not keep others waiting, each
// part of an exchange has its time limit, thousands of keep-alive
// connections are all answered, connections over their limits are
// refused, a head over its limits is refused without the memory it asks
// for, pipelined requests are answered in order, and a request with two
// lengths is refused.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "portal_test_support.h"
#include "raw_http.h"

namespace ruvoreviv::portal::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr char kPostTarget[] =
    "/vovora/score_post.php?kvp=partner-42&referer2=ruvoreviv&event1=vovora_"
    "puzzle_demo&event2=post";

std::string postRequest(const std::string& body,
                        const std::string& extra = "") {
  return std::string("POST ") + kPostTarget +
         " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
         "application/x-www-form-urlencoded\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n" + extra + "\r\n" + body;
}

const char kHealth[] = "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// A request on a connection of its own, and the milliseconds until its
// answer came.
std::pair<int, double> timedExchange(int port, const std::string& request) {
  auto begin = steady_clock::now();
  int socket = connectTo(port);
  if (socket < 0) return {0, 0};
  sendAll(socket, request);
  int status = statusOf(receiveAnswer(socket));
  close(socket);
  return {status,
          std::chrono::duration<double, std::milli>(steady_clock::now() - begin)
              .count()};
}

// A kernel figure of the server process's, in kB (VmRSS, VmHWM).
long memoryKb(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, field.size() + 1, field + ":") == 0) {
      return std::stol(line.substr(field.size() + 1));
    }
  }
  return -1;
}

// 500 idle connections and 50 that send one header line every 200 ms
// (each under the header time limit only in all) are held while a new
// client's /healthz and post are answered within a second, again and
// again; then the trickling ones get 408 at their time limit.
TEST(Operation, SlowAndIdleClientsKeepNoOneWaiting) {
  raiseOpenFileLimit();
  TempFolder folder;
  nlohmann::json config = baseConfig();
  config["http"] = {{"headerTimeoutMs", 3000},
                    {"maxConnectionsPerAddress", 1000}};
  PortalProcess portal(folder, config);
  std::vector<int> idle;
  for (int i = 0; i < 500; ++i) idle.push_back(connectTo(portal.port()));
  std::vector<int> trickling;
  for (int i = 0; i < 50; ++i) {
    int socket = connectTo(portal.port());
    sendAll(socket, "GET /healthz HTTP/1.1\r\n");
    trickling.push_back(socket);
  }
  auto begin = steady_clock::now();
  int line = 0;
  double slowest = 0;
  int answered = 0;
  // Bounded by the header limit: 2.4 s of trickling.
  while (steady_clock::now() - begin < milliseconds(2400)) {
    for (int socket : trickling) {
      sendAll(socket, "X-Line-" + std::to_string(line) + ": 1\r\n");
    }
    ++line;
    for (const std::string& request :
         {std::string(kHealth), postRequest(signedBody(scoreDocument(
                                    {Score{"Anna", 100 + line}}, kMachine)))}) {
      auto [status, ms] = timedExchange(portal.port(), request);
      EXPECT_EQ(200, status);
      slowest = std::max(slowest, ms);
      answered += status == 200;
    }
    std::this_thread::sleep_for(milliseconds(200));
  }
  EXPECT_LT(slowest, 1000) << "of " << answered << " answered";
  EXPECT_GE(answered, 20);
  // All within a few seconds of the limit, not a read timeout each.
  auto deadline = begin + std::chrono::seconds(8);
  for (int socket : trickling) {
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(
        std::max<steady_clock::duration>(deadline - steady_clock::now(),
                                         milliseconds(1)));
    timeval timeout = {static_cast<time_t>(left.count() / 1000000),
                       static_cast<suseconds_t>(left.count() % 1000000)};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    EXPECT_EQ(408, statusOf(receiveAnswer(socket)));
    close(socket);
  }
  for (int socket : idle) {
    EXPECT_GE(socket, 0);
    close(socket);
  }
}

// Each part of an exchange ends at its own limit: a connection that sends
// nothing is closed, a head or a body that stops coming gets 408.
TEST(Operation, EachPartOfAnExchangeHasItsTimeLimit) {
  TempFolder folder;
  nlohmann::json config = baseConfig();
  config["http"] = {
      {"idleTimeoutMs", 300}, {"headerTimeoutMs", 300}, {"bodyTimeoutMs", 300}};
  PortalProcess portal(folder, config);
  std::string post = postRequest("Data1=abcdef");
  struct Case {
    const char* what;
    std::string sent;
    int status;  // 0: closed without an answer
  };
  const Case cases[] = {
      {"nothing", "", 0},
      {"half a head", "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n", 408},
      {"half a body", post.substr(0, post.size() - 6), 408},
      {"a keep-alive connection after its answer", kHealth, 200},
  };
  for (const Case& c : cases) {
    int socket = connectTo(portal.port());
    ASSERT_GE(socket, 0);
    sendAll(socket, c.sent);
    auto begin = steady_clock::now();
    std::string answer = receiveAnswer(socket);
    EXPECT_EQ(c.status, statusOf(answer)) << c.what << "\n" << answer;
    // Then closed: well before the read's own 10 s.
    EXPECT_TRUE(closedByPeer(socket)) << c.what;
    EXPECT_LT(steady_clock::now() - begin, std::chrono::seconds(5)) << c.what;
    close(socket);
  }
}

// A client that sends requests and never reads the answers (leaderboards
// of 100 rows, 10 KB each, more than the socket buffers hold) holds the
// connection only until an answer's write has waited its limit: then the
// one connection allowed is free again.
TEST(Operation, AClientThatReadsNothingIsCutOffAtTheWriteLimit) {
  TempFolder folder;
  nlohmann::json config = baseConfig();
  config["http"] = {{"writeTimeoutMs", 300}, {"maxConnections", 1}};
  PortalProcess portal(folder, config);
  std::vector<Score> scores;
  for (int i = 0; i < 100; ++i) {
    scores.push_back(Score{"Player " + std::to_string(i), 1000 + i});
  }
  // The one connection, answered once: it is the server's.
  int stuck = connectTo(portal.port(), 10, 4096);
  ASSERT_GE(stuck, 0);
  sendAll(stuck, postRequest(signedBody(scoreDocument(scores))));
  ASSERT_EQ(200, statusOf(receiveAnswer(stuck)));
  std::string requests;
  for (int i = 0; i < 2000; ++i) {
    requests +=
        "GET /api/v1/games/puzzle_demo/levels/0/scores?limit=100 HTTP/1.1\r\n"
        "Host: 127.0.0.1\r\n\r\n";
  }
  // As much as the buffers take, never waiting.
  for (size_t sent = 0; sent < requests.size();) {
    ssize_t n = send(stuck, requests.data() + sent, requests.size() - sent,
                     MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  EXPECT_EQ(503, timedExchange(portal.port(), kHealth).first);
  int status = 0;
  for (int tries = 0; tries < 200 && status != 200; ++tries) {
    std::this_thread::sleep_for(milliseconds(50));
    status = timedExchange(portal.port(), kHealth).first;
  }
  EXPECT_EQ(200, status);
  close(stuck);
}

// 2,000 keep-alive connections, each with two requests, all answered.
TEST(Operation, ThousandsOfKeepAliveConnectionsAreAllAnswered) {
  raiseOpenFileLimit();
  TempFolder folder;
  nlohmann::json config = baseConfig();
  config["http"] = {{"maxConnectionsPerAddress", 3000}};
  PortalProcess portal(folder, config);
  constexpr int kConnections = 2000;
  std::vector<int> sockets;
  for (int i = 0; i < kConnections; ++i) {
    int socket = connectTo(portal.port(), 30);
    ASSERT_GE(socket, 0) << i;
    sockets.push_back(socket);
    sendAll(socket, kHealth);
  }
  for (int round = 0; round < 2; ++round) {
    int answered = 0;
    for (int socket : sockets) {
      std::string answer = receiveAnswer(socket);
      answered += statusOf(answer) == 200 &&
                  answer.find("Connection: close") == std::string::npos;
      if (round == 0) sendAll(socket, kHealth);
    }
    EXPECT_EQ(kConnections, answered) << "round " << round;
  }
  for (int socket : sockets) close(socket);
}

// Over the limit of one address, or of all connections, a connection gets
// a 503 and is closed; the trusted proxy has no limit of its own.
TEST(Operation, ConnectionsOverTheirLimitsGetA503) {
  struct Case {
    const char* what;
    nlohmann::json http;
    bool proxy;
    int accepted;  // of 12
  };
  const Case cases[] = {
      {"per address", {{"maxConnectionsPerAddress", 8}}, false, 8},
      {"in all", {{"maxConnections", 5}}, false, 5},
      {"per address, from the proxy",
       {{"maxConnectionsPerAddress", 8}},
       true,
       12},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    nlohmann::json config = baseConfig();
    config["http"] = c.http;
    if (c.proxy) config["trustedProxies"] = {"127.0.0.1"};
    PortalProcess portal(folder, config);
    std::vector<int> sockets;
    for (int i = 0; i < 12; ++i) sockets.push_back(connectTo(portal.port()));
    int accepted = 0;
    for (int socket : sockets) {
      sendAll(socket, kHealth);
      int status = statusOf(receiveAnswer(socket));
      accepted += status == 200;
      if (status != 200) {
        EXPECT_EQ(503, status) << c.what;
        EXPECT_TRUE(closedByPeer(socket)) << c.what;
      }
    }
    EXPECT_EQ(c.accepted, accepted) << c.what;
    for (int socket : sockets) close(socket);
    // Closed ones no longer count, once the server has seen them close.
    int status = 0;
    for (int tries = 0; tries < 100 && status != 200; ++tries) {
      std::this_thread::sleep_for(milliseconds(20));
      status = timedExchange(portal.port(), kHealth).first;
    }
    EXPECT_EQ(200, status) << c.what;
  }
}

// A head over a limit is refused with its status as soon as the limit is
// passed, without the memory the rest would take; the log line names the
// method, the path and the request's own duration.
TEST(Operation, AHeadOverItsLimitsIsRefused) {
  TempFolder folder;
  PortalProcess portal(folder, baseConfig());
  std::string manyHeaders = "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  for (int i = 0; i < 10000; ++i) {
    manyHeaders += "X-Header-" + std::to_string(i) + ": value\r\n";
  }
  manyHeaders += "\r\n";
  std::string countedHeaders = "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  for (int i = 0; i < 100; ++i) countedHeaders += "X: 1\r\n";
  countedHeaders += "\r\n";
  const std::pair<std::string, int> cases[] = {
      {manyHeaders, 431},
      {countedHeaders, 431},
      {"GET /games/" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n", 414},
      {"GET /" + std::string(20000, 'a') + " HTTP/1.1\r\n\r\n", 414},
  };
  // Long after the start, so that a duration counted from it shows.
  std::this_thread::sleep_for(milliseconds(1500));
  long before = memoryKb(portal.pid(), "VmRSS");
  for (int round = 0; round < 4; ++round) {
    for (const auto& [request, status] : cases) {
      int socket = connectTo(portal.port());
      ASSERT_GE(socket, 0);
      sendAll(socket, request);
      EXPECT_EQ(status, statusOf(receiveAnswer(socket))) << request.size();
      close(socket);
    }
  }
  // Four requests of 10,000 headers (230 KB each) cost the server no more
  // than a few of its buffers.
  long after = memoryKb(portal.pid(), "VmHWM");
  EXPECT_LT(after - before, 20 * 1024) << before << " kB before";
  EXPECT_EQ(200, timedExchange(portal.port(), kHealth).first);
  portal.stop(SIGTERM);
  std::string log = portal.log();
  size_t at = log.find(" GET /healthz 431 ");
  ASSERT_NE(std::string::npos, at) << log;
  EXPECT_LT(std::stod(log.substr(at + 18)), 1000) << log.substr(at, 40);
  EXPECT_NE(std::string::npos, log.find(" GET /games/aaaa"));
}

// Requests sent in one go on one connection are answered one after the
// other, in order, a post among them waiting for its commit.
TEST(Operation, PipelinedRequestsAreAnsweredInOrder) {
  TempFolder folder;
  PortalProcess portal(folder, baseConfig());
  int socket = connectTo(portal.port());
  ASSERT_GE(socket, 0);
  sendAll(socket,
          std::string(kHealth) +
              postRequest(signedBody(scoreDocument({Score{}}))) +
              "GET /games/puzzle_demo HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" +
              "GET /nowhere HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: "
              "close\r\n\r\n");
  std::string pending;
  const std::pair<int, const char*> expected[] = {
      {200, "ok\n"},
      {200, "1 new, 0 already recorded"},
      {200, "Leicht"},
      {404, "No such page."},
  };
  for (const auto& [status, text] : expected) {
    std::string answer = receiveAnswer(socket, &pending);
    EXPECT_EQ(status, statusOf(answer)) << answer;
    EXPECT_NE(std::string::npos, answer.find(text)) << answer;
  }
  EXPECT_TRUE(pending.empty());
  EXPECT_TRUE(closedByPeer(socket));
  close(socket);
}

// Content-Length and Transfer-Encoding together: 400 and the connection
// closed, so that what follows is never read as a request.
TEST(Operation, ARequestWithBothLengthsIsRefusedAndItsConnectionClosed) {
  TempFolder folder;
  PortalProcess portal(folder, baseConfig());
  int socket = connectTo(portal.port());
  ASSERT_GE(socket, 0);
  std::string smuggled = kHealth;
  sendAll(socket, postRequest("0\r\n\r\n" + smuggled,
                              "Transfer-Encoding: chunked\r\n"));
  std::string pending;
  EXPECT_EQ(400, statusOf(receiveAnswer(socket, &pending)));
  EXPECT_TRUE(pending.empty()) << pending;
  EXPECT_TRUE(closedByPeer(socket));
  close(socket);
  portal.stop(SIGTERM);
  EXPECT_EQ(std::string::npos, portal.log().find("/healthz")) << portal.log();
}

}  // namespace
}  // namespace ruvoreviv::portal::testing
