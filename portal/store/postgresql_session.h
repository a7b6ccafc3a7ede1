// Connections of the PostgreSQL store to its server. Every call on a
// Session waits for the server's answer at most the session's statement
// timeout and a margin, so that a server that stopped answering makes the
// call fail as Unavailable rather than wait; a session that broke or did
// not answer in time is not used again. The Pool opens sessions as calls
// need them, up to a bound, and opens new ones after the server went away.
#pragma once

#include <libpq-fe.h>
#include <stdint.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "portal/store/store.h"

namespace ruvoreviv::portal::postgresql {

using Result = std::unique_ptr<PGresult, void (*)(PGresult*)>;

inline Result noResult() { return Result(nullptr, PQclear); }

// A statement's parameters as text; an absent value is SQL NULL.
class Params {
 public:
  Params& add(std::string value) {
    values_.push_back(std::move(value));
    nulls_.push_back(false);
    return *this;
  }
  Params& add(int64_t value) { return add(std::to_string(value)); }
  Params& addNullIfEmpty(const std::string& value) {
    add(value);
    nulls_.back() = value.empty();
    return *this;
  }
  int size() const { return static_cast<int>(values_.size()); }
  std::vector<const char*> pointers() const;

 private:
  std::vector<std::string> values_;
  std::vector<bool> nulls_;
};

// A value of a result's row, as a number and as text.
int64_t number(const PGresult* result, int row, int column);
std::string text(const PGresult* result, int row, int column);

// A message of libpq's without its line end.
std::string trimmed(std::string text);

class Session {
 public:
  explicit Session(PGconn* connection);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Connected, answering, and between transactions: fit for the next call.
  bool reusable() const;
  // Whether an idle session is still open: one that the server closed
  // meanwhile (it restarted) has its end waiting to be read, which this
  // sees without a wait, so that no call fails on it.
  bool stillOpen();

  // The session's settings: every commit durable before it is answered,
  // and a statement timeout unless the URI or the role sets one.
  StoreStatus setUp();

  // Runs one statement; result, when given, gets its rows.
  StoreStatus run(const std::string& sql, const Params& params,
                  const std::string& doing, Result* result = nullptr);
  // Commits the transaction begun when status is Ok, else rolls it back;
  // the outcome.
  StoreStatus finish(StoreStatus status, const std::string& doing);

  // A statement prepared once in the session under name, and the values
  // of each of its runs.
  struct Step {
    const char* name;
    std::string sql;
    std::vector<Params> rows;
  };
  // Runs the steps' statements for each row, one row's after another's, in
  // one transaction, sent in one pipeline: one round trip for all. Every
  // step has as many rows. changed: whether each row of the first step
  // changed one row of its table. A transaction that the server broke off
  // for a deadlock or a serialization conflict is tried again.
  StoreStatus runEach(const std::vector<Step>& steps,
                      std::vector<bool>* changed, const std::string& doing);

 private:
  StoreStatus prepare(const char* name, const std::string& sql,
                      const std::string& doing);
  StoreStatus runEachOnce(const std::vector<Step>& steps,
                          std::vector<bool>* changed, const std::string& doing);
  bool wait(short events, std::chrono::steady_clock::time_point deadline);
  bool flush();
  Result next();
  StoreStatus failure(const PGresult* result, const std::string& doing);

  PGconn* connection_;
  std::chrono::milliseconds answerBound_;
  bool broken_ = false;
  bool timedOut_ = false;
  std::vector<std::string> prepared_;
  std::string lastState_;  // the SQLSTATE of the last failure
};

// The open sessions: taken for one call, given back after it.
class Pool {
 public:
  explicit Pool(std::string uri) : uri_(std::move(uri)) {}

  // A session, idle or new; nullptr with status set when none can be had.
  std::unique_ptr<Session> take(StoreStatus* status);
  void give(std::unique_ptr<Session> session);
  // Sessions opened in place of one that broke.
  uint64_t reconnects();

 private:
  std::unique_ptr<Session> connect(StoreStatus* status);

  const std::string uri_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<std::unique_ptr<Session>> idle_;
  size_t open_ = 0;  // idle and taken
  size_t lost_ = 0;  // broken sessions not yet replaced
  uint64_t reconnects_ = 0;
};

}  // namespace ruvoreviv::portal::postgresql
