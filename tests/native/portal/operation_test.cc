// The program as an operator runs it: stopped with SIGTERM it answers the
// request in flight and closes its database; killed with SIGKILL under load
// and started again it has every post it acknowledged, once, in a database
// that passes its integrity check.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "portal/store/open_store.h"
#include "portal_test_support.h"
#include "raw_http.h"

namespace ruvoreviv::portal::testing {
namespace {

constexpr char kForm[] = "application/x-www-form-urlencoded";

std::string target() {
  return "/vovora/score_post.php?" + postQuery("puzzle_demo");
}

// Machine number n, as 32 hexadecimal digits.
std::string machine(unsigned n) {
  char text[33];
  snprintf(text, sizeof text, "%032X", n);
  return text;
}

// A table of three entries from machine n.
std::string tableOf(unsigned n) {
  return signedBody(scoreDocument(
      {Score{"Anna", 300, 0}, Score{"Anna", 200, 1}, Score{"Ben", 100, 2}},
      machine(n)));
}

// The stored entries by machine.
std::map<std::string, int> entriesPerMachine(Store& store) {
  std::map<std::string, int> counts;
  std::vector<StoredEntry> page;
  for (int64_t after = 0;;) {
    EXPECT_TRUE(store.entriesAfter(after, 1000, &page).ok());
    if (page.empty()) break;
    for (const StoredEntry& stored : page) ++counts[stored.entry.machineId];
    after = page.back().id;
  }
  return counts;
}

TEST(Operation, SigtermAnswersTheRequestInFlightAndClosesTheDatabase) {
  TempFolder folder;
  PortalProcess portal(folder, baseConfig());
  std::string body = tableOf(1);
  int socket = connectTo(portal.port());
  ASSERT_GE(socket, 0);
  // The headers and half the body, then the stop, then the rest.
  sendAll(socket, target().insert(0, "POST ") +
                      " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + kForm +
                      "\r\nContent-Length: " + std::to_string(body.size()) +
                      "\r\n\r\n" + body.substr(0, body.size() / 2));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::thread stopping([&] { portal.stop(SIGTERM); });
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  // No new connection is taken meanwhile.
  int late = connectTo(portal.port());
  EXPECT_LT(late, 0);
  if (late >= 0) close(late);
  sendAll(socket, body.substr(body.size() / 2));
  std::string answer = receiveAll(socket);
  close(socket);
  stopping.join();
  EXPECT_EQ(0u, answer.find("HTTP/1.1 200 OK")) << answer;
  EXPECT_NE(std::string::npos, answer.find("3 new, 0 already recorded"));
  EXPECT_NE(std::string::npos, portal.log().find("stopping on signal 15"));
  EXPECT_NE(std::string::npos, portal.log().find("ruvoreviv-portal: stopped"));
  // A cleanly closed SQLite database leaves no write-ahead log behind.
  EXPECT_FALSE(std::filesystem::exists(folder.file("ruvoreviv-portal.db-wal")));
  std::unique_ptr<Store> store = receiverStore(folder);
  ASSERT_TRUE(store);
  EXPECT_EQ(3, entriesPerMachine(*store)[machine(1)]);
}

// Posts wait for their commit without holding a thread: while another
// process holds the database's write lock, a receiver with one thread
// still answers /healthz at once; the posts are answered, 200 and stored,
// only once the lock is let go and their commit is made.
TEST(Operation, APostWaitingForItsCommitHoldsNoThread) {
  TempFolder folder;
  nlohmann::json config = baseConfig();
  config["threads"] = 1;
  PortalProcess portal(folder, config);
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK,
            sqlite3_open(folder.file("ruvoreviv-portal.db").c_str(), &db));
  ASSERT_EQ(SQLITE_OK,
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
  std::vector<int> posts;
  for (unsigned n : {1u, 2u}) {
    int socket = connectTo(portal.port());
    ASSERT_GE(socket, 0);
    std::string body = tableOf(n);
    sendAll(socket,
            target().insert(0, "POST ") +
                " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + kForm +
                "\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\n\r\n" + body);
    posts.push_back(socket);
  }
  // Both read and queued by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int health = connectTo(portal.port(), 1);
  ASSERT_GE(health, 0);
  sendAll(health, "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_EQ(200, statusOf(receiveAnswer(health)));
  close(health);
  // Still waiting for the lock: no answer yet.
  timeval brief = {0, 200 * 1000};
  setsockopt(posts[0], SOL_SOCKET, SO_RCVTIMEO, &brief, sizeof brief);
  EXPECT_EQ(0, statusOf(receiveAnswer(posts[0])));
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  timeval patient = {10, 0};
  for (int socket : posts) {
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &patient, sizeof patient);
    std::string answer = receiveAnswer(socket);
    EXPECT_EQ(200, statusOf(answer)) << answer.substr(0, 300);
    close(socket);
  }
  portal.stop(SIGTERM);
  std::unique_ptr<Store> store = receiverStore(folder);
  ASSERT_TRUE(store);
  std::map<std::string, int> stored = entriesPerMachine(*store);
  EXPECT_EQ(3, stored[machine(1)]);
  EXPECT_EQ(3, stored[machine(2)]);
}

// A body over the bound is read to its end and dropped, whether its length
// is announced or it comes in chunks, and so is a multipart one: requests
// written into it are never answered, and the connection stays in step for
// the next request.
TEST(Operation, AnOversizeBodyCannotSmuggleRequests) {
  TempFolder folder;
  PortalProcess portal(folder, baseConfig());
  std::string smuggled;
  while (smuggled.size() <= 70 * 1024) {
    smuggled += "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  }
  char chunkSize[16];
  snprintf(chunkSize, sizeof chunkSize, "%zx", smuggled.size());
  auto head = [](const std::string& type) {
    return target().insert(0, "POST ") +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + type + "\r\n";
  };
  const std::string length =
      "Content-Length: " + std::to_string(smuggled.size()) + "\r\n\r\n";
  const std::pair<std::string, const char*> requests[] = {
      {head(kForm) + length + smuggled, "413"},
      {head(kForm) + "Transfer-Encoding: chunked\r\n\r\n" + chunkSize + "\r\n" +
           smuggled + "\r\n0\r\n\r\n",
       "413"},
      // Under the bound, but of a type that is not read as a form.
      {head("multipart/form-data; boundary=x") + "Content-Length: 42\r\n\r\n" +
           smuggled.substr(0, 42),
       "415"},
  };
  for (const auto& [request, status] : requests) {
    int socket = connectTo(portal.port());
    ASSERT_GE(socket, 0);
    sendAll(socket, request);
    std::string refused = receiveAnswer(socket);
    EXPECT_EQ(0u, refused.find(std::string("HTTP/1.1 ") + status + " "))
        << refused.substr(0, 200);
    sendAll(socket,
            "GET /games/puzzle_demo HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    std::string next = receiveAnswer(socket);
    EXPECT_EQ(0u, next.find("HTTP/1.1 200 ")) << next.substr(0, 200);
    close(socket);
  }
  portal.stop(SIGTERM);
  EXPECT_EQ(std::string::npos, portal.log().find("/healthz")) << portal.log();
  EXPECT_NE(std::string::npos,
            portal.log().find(" GET /games/puzzle_demo 200 "));
}

// A second receiver on the first's port or on its SQLite file stops at
// start with the reason, rather than serving beside it.
TEST(Operation, ASecondReceiverOnATakenPortOrDatabaseDoesNotStart) {
  TempFolder folder;
  PortalProcess first(folder, baseConfig());
  struct Case {
    const char* shared;
    std::string listen;
    std::string database;
    const char* reason;
  } cases[] = {
      {"port", "127.0.0.1:" + std::to_string(first.port()),
       "sqlite:" + folder.file("second.db"), "cannot listen on"},
      {"database", "127.0.0.1:0", "sqlite:" + folder.file("ruvoreviv-portal.db"),
       "is served by another receiver already"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.shared);
    nlohmann::json config = baseConfig();
    config["listen"] = test.listen;
    config["database"] = test.database;
    std::string path = folder.file("second.json");
    ASSERT_TRUE(writeFile(path, config.dump()));
    chmod(path.c_str(), 0600);
    Command second = runPortal("serve --config '" + path + "'");
    EXPECT_NE(0, second.status) << second.output;
    EXPECT_NE(124, second.status) << "it started:\n" << second.output;
    EXPECT_NE(std::string::npos, second.output.find(test.reason))
        << second.output;
  }
  // The moderation command still works beside the receiver.
  EXPECT_EQ(0, runPortal("moderate --config '" + first.configPath() + "' held")
                   .status);
}

TEST(Operation, VersionAndOwnerOnlyDatabase) {
  Command version = runPortal("--version");
  EXPECT_EQ(0, version.status) << version.output;
  EXPECT_EQ("ruvoreviv-portal " RUVOREVIV_PORTAL_VERSION "\n", version.output);

  // Under the usual umask the database and its WAL files are the owner's
  // alone: they hold machine identifiers.
  mode_t previous = umask(022);
  TempFolder folder;
  {
    PortalProcess portal(folder, baseConfig());
    httplib::Client client("127.0.0.1", portal.port());
    auto posted = client.Post(target().c_str(), tableOf(1), kForm);
    ASSERT_TRUE(posted && posted->status == 200);
    for (const char* suffix : {"", "-wal", "-shm"}) {
      std::string file = folder.file(std::string("ruvoreviv-portal.db") + suffix);
      struct stat status;
      ASSERT_EQ(0, stat(file.c_str(), &status)) << file;
      EXPECT_EQ(0600u, status.st_mode & 0777) << file;
    }
  }
  umask(previous);
}

TEST(Operation, SigkillUnderLoadLosesNoAcknowledgedPost) {
  TempFolder folder;
  PortalProcess portal(folder, baseConfig());
  constexpr int kClients = 64;
  constexpr int kRounds = 3;
  std::mutex mutex;
  std::set<unsigned> acknowledged;
  std::atomic<unsigned> next{1};
  for (int round = 0; round < kRounds; ++round) {
    if (round > 0) portal.start();
    std::atomic<bool> dead{false};
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
      clients.emplace_back([&] {
        httplib::Client client("127.0.0.1", portal.port());
        client.set_keep_alive(true);
        client.set_read_timeout(5, 0);
        // Bounded in count as well as by the kill.
        for (int i = 0; i < 2000 && !dead; ++i) {
          unsigned n = next++;
          auto result = client.Post(target().c_str(), tableOf(n), kForm);
          if (!result) {
            if (dead) break;
            continue;
          }
          if (result->status == 200) {
            std::lock_guard<std::mutex> lock(mutex);
            acknowledged.insert(n);
            ++answered;
          }
        }
      });
    }
    // Killed once the load is well under way.
    for (int wait = 0; wait < 500 && answered < 150; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    int status = portal.stop(SIGKILL);
    dead = true;
    for (std::thread& client : clients) client.join();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_GE(answered.load(), 150) << "round " << round;
  }

  portal.start();
  portal.stop(SIGTERM);
  std::unique_ptr<Store> store = receiverStore(folder);
  ASSERT_TRUE(store);
  std::string report;
  StoreStatus integrity = store->checkIntegrity(&report);
  EXPECT_TRUE(integrity.ok()) << integrity.message;
  std::map<std::string, int> stored = entriesPerMachine(*store);
  size_t missing = 0;
  for (unsigned n : acknowledged) missing += stored[machine(n)] != 3;
  EXPECT_EQ(0u, missing) << "of " << acknowledged.size() << " acknowledged";
  for (const auto& [id, count] : stored) {
    // A post in flight at the kill is there whole or not at all.
    EXPECT_TRUE(count == 3 || count == 0) << id << ": " << count;
  }
}

}  // namespace
}  // namespace ruvoreviv::portal::testing
