// The PostgreSQL servers of the portal's tests: the one the test script
// started for all of them (its URI in RUVOREVIV_TEST_POSTGRESQL), a new
// schema of it for each test, and a server of a test's own, which it may
// stop and start again.
#pragma once

#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>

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

}  // namespace ruvoreviv::portal::testing
