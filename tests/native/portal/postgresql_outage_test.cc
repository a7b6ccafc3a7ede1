// A PostgreSQL server that goes away under a receiver: stopped during a
// load and started again, restarted between two posts, slowed by a lock
// past the statement timeout, its processes stopped so that it answers
// nothing. Never a wait, never a 200 without a commit, and the receiver
// reconnects by itself.
#include <dirent.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <stdio.h>

#include <fstream>

#include "portal_test_support.h"
#include "postgresql_test_support.h"
#include "receiver_load.h"

namespace ruvoreviv::portal::testing {
namespace {

// The server stopped at once during a load and started again: while it
// is away every post is refused with 503 and Retry-After, none waits, none
// is acknowledged without being stored, and the receiver reconnects by
// itself. The metrics count each refusal as a store error.
TEST(PostgresqlOutage, ADatabaseThatGoesAwayIsRefusedAndReconnected) {
  REQUIRE_POSTGRESQL();
  TempFolder folder;
  OwnPostgresql server(folder);
  ASSERT_TRUE(server.ready());
  nlohmann::json config = configOn(server.uri());
  config["metricsListen"] = "127.0.0.1:0";
  PortalProcess portal(folder, config);
  Load load(portal.port(), 4, false);

  ASSERT_TRUE(load.awaitCount(200, 40));
  ASSERT_TRUE(server.stop());
  ASSERT_TRUE(load.awaitCount(503, 20));
  int acknowledgedBefore = load.count(200);
  ASSERT_TRUE(server.start());
  ASSERT_TRUE(load.awaitCount(200, acknowledgedBefore + 40));
  load.finish();

  std::vector<Posted> posts = load.posts();
  for (const Posted& posted : posts) {
    ASSERT_TRUE(posted.answered) << "a post got no answer";
    EXPECT_TRUE(posted.status == 200 || posted.status == 503) << posted.status;
    if (posted.status == 503) {
      EXPECT_TRUE(posted.retryAfter);
    }
  }
  std::unique_ptr<Store> store = openOrFail(server.uri());
  ASSERT_TRUE(store);
  expectAcknowledgedStoredOnce(posts, *store);
  int refused = load.count(503);
  for (const char* sample :
       {"ruvoreviv_portal_store_errors_total{kind=\"unavailable\"}",
        "ruvoreviv_portal_posts_total{outcome=\"store_unavailable\"}"}) {
    EXPECT_EQ(refused, metricsSample(portal.metricsPort(), sample)) << sample;
  }
}

// Connections a receiver keeps open are closed by a restart of the server;
// the first post after it finds them closed before it uses one, and the
// metrics count the connection opened again.
TEST(PostgresqlOutage, TheFirstPostAfterARestartIsStored) {
  REQUIRE_POSTGRESQL();
  TempFolder folder;
  OwnPostgresql server(folder);
  ASSERT_TRUE(server.ready());
  nlohmann::json config = configOn(server.uri());
  config["metricsListen"] = "127.0.0.1:0";
  PortalProcess portal(folder, config);
  httplib::Client client("127.0.0.1", portal.port());
  std::string target = postTarget();
  for (const char* name : {"Before", "After"}) {
    auto result = client.Post(
        target, signedBody(scoreDocument({Score{name, 1}})), kFormType);
    ASSERT_TRUE(result);
    EXPECT_EQ(200, result->status) << name << "\n" << portal.log();
    ASSERT_TRUE(server.stop());
    ASSERT_TRUE(server.start());
  }
  EXPECT_GE(metricsSample(portal.metricsPort(),
                          "ruvoreviv_portal_store_reconnects_total"),
            1);
}

// A statement that waits for a lock longer than the session's statement
// timeout: the post is refused with 503, the server goes on answering
// meanwhile, and once the lock is gone the same post is stored.
TEST(PostgresqlOutage, ASlowDatabaseHitsTheStatementTimeout) {
  REQUIRE_POSTGRESQL();
  TempFolder folder;
  std::string uri = schemaUri("-cstatement_timeout%3D300");
  PortalProcess portal(folder, configOn(uri));
  httplib::Client client("127.0.0.1", portal.port());
  std::string target = postTarget();
  std::string body = signedBody(scoreDocument({Score{"Slow", 10}}));

  PGconn* locker = PQconnectdb(uri.c_str());
  ASSERT_EQ(CONNECTION_OK, PQstatus(locker)) << PQerrorMessage(locker);
  PQclear(PQexec(locker, "SET statement_timeout = 0"));
  PGresult* locked =
      PQexec(locker, "BEGIN; LOCK TABLE entries IN ACCESS EXCLUSIVE MODE");
  ASSERT_EQ(PGRES_COMMAND_OK, PQresultStatus(locked));
  PQclear(locked);

  auto refused = client.Post(target, body, kFormType);
  ASSERT_TRUE(refused);
  EXPECT_EQ(503, refused->status);
  EXPECT_TRUE(refused->has_header("Retry-After"));
  auto board = client.Get("/api/v1/games/puzzle_demo/levels/0/scores");
  ASSERT_TRUE(board);
  EXPECT_EQ(503, board->status);
  auto health = client.Get("/healthz");
  ASSERT_TRUE(health);
  EXPECT_EQ(200, health->status);

  PQclear(PQexec(locker, "COMMIT"));
  PQfinish(locker);
  auto stored = client.Post(target, body, kFormType);
  ASSERT_TRUE(stored);
  EXPECT_EQ(200, stored->status);
  EXPECT_EQ(1, newCount(stored->body));
}

// The server's processes: the postmaster, as its pid file names it, and
// its children.
std::vector<pid_t> serverProcesses(const std::string& dataFolder) {
  std::ifstream pidFile(dataFolder + "/postmaster.pid");
  pid_t postmaster = 0;
  pidFile >> postmaster;
  std::vector<pid_t> processes;
  if (postmaster <= 0) return processes;
  processes.push_back(postmaster);
  DIR* proc = opendir("/proc");
  while (dirent* item = proc ? readdir(proc) : nullptr) {
    pid_t pid = atoi(item->d_name);
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(item->d_name) + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state;
    pid_t parent = 0;
    if (sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 &&
        parent == postmaster) {
      processes.push_back(pid);
    }
  }
  if (proc) closedir(proc);
  return processes;
}

// A server that stops answering altogether (its processes stopped) cannot
// time its statements out: the receiver's own bound answers 503, and once
// the server goes on, the receiver does too.
TEST(PostgresqlOutage, AServerThatStopsAnsweringIsRefusedNotWaitedFor) {
  REQUIRE_POSTGRESQL();
  TempFolder folder;
  OwnPostgresql server(folder);
  ASSERT_TRUE(server.ready());
  PortalProcess portal(
      folder, configOn(server.uri() + "&options=-cstatement_timeout%3D500"));
  httplib::Client client("127.0.0.1", portal.port());
  client.set_read_timeout(30);
  std::string target = postTarget();
  auto before = client.Post(
      target, signedBody(scoreDocument({Score{"Before", 1}})), kFormType);
  ASSERT_TRUE(before);
  ASSERT_EQ(200, before->status);

  std::vector<pid_t> processes = serverProcesses(server.dataFolder());
  ASSERT_GT(processes.size(), 1u);
  struct Resume {
    std::vector<pid_t>& processes;
    ~Resume() {
      for (pid_t pid : processes) kill(pid, SIGCONT);
    }
  } resume{processes};
  for (pid_t pid : processes) kill(pid, SIGSTOP);
  std::string frozenBody = signedBody(scoreDocument({Score{"Frozen", 2}}));
  auto frozen = client.Post(target, frozenBody, kFormType);
  ASSERT_TRUE(frozen) << "the post waited for the stopped server";
  EXPECT_EQ(503, frozen->status);
  EXPECT_TRUE(frozen->has_header("Retry-After"));
  for (pid_t pid : processes) kill(pid, SIGCONT);

  auto after = client.Post(target, frozenBody, kFormType);
  ASSERT_TRUE(after);
  EXPECT_EQ(200, after->status);
  std::unique_ptr<Store> store = openOrFail(server.uri());
  ASSERT_TRUE(store);
  EXPECT_EQ(2u, allEntries(*store).size());
}

}  // namespace
}  // namespace ruvoreviv::portal::testing
