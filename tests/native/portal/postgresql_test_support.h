// The PostgreSQL servers of the portal's tests: the one ctest started for
// all of them (its URI in RUVOREVIV_TEST_POSTGRESQL), a new schema of it
// for each test, and a server of a test's own, which it may stop and
// start again; and what the tests on them share: stores opened, their
// entries read, the program run.
#pragma once

#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "portal/store/open_store.h"
#include "portal_test_support.h"
#include "support/files.h"

namespace ruvoreviv::portal::testing {

// Empty when no server was started for the tests.
inline std::string testPostgresqlUri() {
  const char* uri = getenv("RUVOREVIV_TEST_POSTGRESQL");
  return uri ? uri : "";
}

// A new, empty schema in the database at uri, and the URI whose sessions
// work in it, with options (server settings, "-cNAME%3DVALUE" each,
// separated by %20) added; empty, with why set, when it cannot be made.
inline std::string freshSchemaUri(const std::string& uri, std::string* why,
                                  const std::string& options = "") {
  static std::atomic<int> made{0};
  std::string schema =
      "test_" + std::to_string(getpid()) + "_" +
      std::to_string(
          std::chrono::system_clock::now().time_since_epoch().count()) +
      "_" + std::to_string(made++);
  PGconn* connection = PQconnectdb(uri.c_str());
  bool created = false;
  if (PQstatus(connection) == CONNECTION_OK) {
    PGresult* result = PQexec(connection, ("CREATE SCHEMA " + schema).c_str());
    created = PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!created) *why = PQresultErrorMessage(result);
    PQclear(result);
  } else {
    *why = "the tests' PostgreSQL server cannot be reached: " +
           std::string(PQerrorMessage(connection));
  }
  PQfinish(connection);
  if (!created) return "";
  return uri + (uri.find('?') == std::string::npos ? "?" : "&") +
         "options=-csearch_path%3D" + schema +
         (options.empty() ? "" : "%20" + options);
}

inline int freeLoopbackPort() {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(listener, reinterpret_cast<sockaddr*>(&address), size);
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  close(listener);
  return ntohs(address.sin_port);
}

// A PostgreSQL server of one test's own, on a free loopback port, removed
// when the object goes. Made only where the tests' server is (the same
// installation makes it).
class OwnPostgresql {
 public:
  explicit OwnPostgresql(const TempFolder& folder)
      : state_(folder.file("postgresql")) {
    ready_ = cluster("init", std::to_string(freeLoopbackPort()));
    if (ready_) {
      uri_ = readFile(state_ + "/uri");
      while (!uri_.empty() && uri_.back() == '\n') uri_.pop_back();
    }
  }
  ~OwnPostgresql() { cluster("destroy"); }
  OwnPostgresql(const OwnPostgresql&) = delete;
  OwnPostgresql& operator=(const OwnPostgresql&) = delete;

  bool ready() const { return ready_; }
  const std::string& uri() const { return uri_; }
  // The folder of the cluster's data, for the server's process id.
  std::string dataFolder() const {
    std::string folder = readFile(state_ + "/cluster");
    while (!folder.empty() && folder.back() == '\n') folder.pop_back();
    return folder + "/data";
  }
  // Stops the server at once, as if it died; start() brings it back.
  bool stop() { return cluster("stop"); }
  bool start() { return cluster("start"); }

 private:
  bool cluster(const std::string& command, const std::string& port = "") {
    std::string line = "bash '" RUVOREVIV_POSTGRESQL_CLUSTER "' " + command +
                       " '" + state_ + "' " + port;
    return std::system(line.c_str()) == 0;
  }

  std::string state_;
  std::string uri_;
  bool ready_ = false;
};

// Skips the test where no server was started for the tests.
#define REQUIRE_POSTGRESQL()                                         \
  if (testPostgresqlUri().empty()) {                                 \
    GTEST_SKIP() << "RUVOREVIV_TEST_POSTGRESQL names no PostgreSQL " \
                    "server (ctest starts one)";                     \
  }

// A new schema of the tests' server, with options as freshSchemaUri's.
inline std::string schemaUri(const std::string& options = "") {
  std::string why;
  std::string uri = freshSchemaUri(testPostgresqlUri(), &why, options);
  EXPECT_FALSE(uri.empty()) << why;
  return uri;
}

// The base configuration on that database.
inline nlohmann::json configOn(const std::string& database) {
  nlohmann::json config = baseConfig();
  config["database"] = database;
  return config;
}

// The store at a location, not migrated; a failure of the test when it
// cannot be opened.
inline std::unique_ptr<Store> openOrFail(const std::string& location) {
  std::string error;
  std::unique_ptr<Store> store = openStore(location, &error);
  EXPECT_TRUE(store) << error;
  return store;
}

// Every entry of a store, read page by page.
inline std::vector<StoredEntry> allEntries(Store& store) {
  std::vector<StoredEntry> all;
  std::vector<StoredEntry> page;
  for (int64_t after = 0;;) {
    StoreStatus status = store.entriesAfter(after, 1000, &page);
    EXPECT_TRUE(status.ok()) << status.message;
    if (!status.ok() || page.empty()) return all;
    after = page.back().id;
    all.insert(all.end(), page.begin(), page.end());
  }
}

// The program's output and exit status for those arguments.
inline std::string runProgram(const std::string& arguments, int* status) {
  std::string line =
      std::string("'") + RUVOREVIV_PORTAL_PROGRAM + "' " + arguments + " 2>&1";
  FILE* pipe = popen(line.c_str(), "r");
  std::string output;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    output.append(buffer, got);
  }
  int result = pclose(pipe);
  *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

}  // namespace ruvoreviv::portal::testing
