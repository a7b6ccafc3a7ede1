#include "portal/store/postgresql_session.h"

#include <errno.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <thread>

namespace ruvoreviv::portal::postgresql {
namespace {

using Clock = std::chrono::steady_clock;

// Sessions open at most; a call beyond them waits for one.
constexpr size_t kPoolSize = 8;
constexpr auto kPoolWait = std::chrono::seconds(5);
// What libpq waits for a connection, unless the URI says otherwise.
constexpr char kConnectTimeoutSeconds[] = "3";
// A session's statement timeout unless its URI or its role sets one: a
// post waits no longer than this for a slow database.
constexpr char kDefaultStatementTimeoutMs[] = "5000";
// How much longer than the statement timeout the client waits for an
// answer before it gives the session up: a server that stopped answering
// at all cannot time its statements out itself.
constexpr auto kAnswerMargin = std::chrono::milliseconds(2000);
// Tries of a transaction that the server broke off to resolve a deadlock
// or a serialization conflict, and the pause before the next, times the
// tries so far: long enough for the transaction that went on to commit.
constexpr int kTries = 5;
constexpr auto kRetryPause = std::chrono::milliseconds(20);

// Errors worth trying again: the connection (08), a conflict with another
// transaction (40001, 40P01), the server's resources (53), a statement
// timeout or an operator's shutdown (57), a lock not had (55P03).
bool transient(const std::string& state) {
  std::string type = state.substr(0, 2);
  return type == "08" || type == "53" || type == "57" || state == "40001" ||
         state == "40P01" || state == "55P03";
}

void ignoreNotice(void*, const char*) {}

}  // namespace

std::vector<const char*> Params::pointers() const {
  std::vector<const char*> pointers;
  for (size_t i = 0; i < values_.size(); ++i) {
    pointers.push_back(nulls_[i] ? nullptr : values_[i].c_str());
  }
  return pointers;
}

int64_t number(const PGresult* result, int row, int column) {
  return strtoll(PQgetvalue(result, row, column), nullptr, 10);
}

std::string text(const PGresult* result, int row, int column) {
  return std::string(PQgetvalue(result, row, column),
                     PQgetlength(result, row, column));
}

std::string trimmed(std::string text) {
  while (!text.empty() && isspace(static_cast<unsigned char>(text.back()))) {
    text.pop_back();
  }
  return text;
}

Session::Session(PGconn* connection)
    : connection_(connection),
      answerBound_(std::chrono::milliseconds(atoi(kDefaultStatementTimeoutMs)) +
                   kAnswerMargin) {
  PQsetNoticeProcessor(connection_, ignoreNotice, nullptr);
  PQsetnonblocking(connection_, 1);
}

Session::~Session() { PQfinish(connection_); }

bool Session::reusable() const {
  return !broken_ && PQstatus(connection_) == CONNECTION_OK &&
         PQtransactionStatus(connection_) == PQTRANS_IDLE &&
         PQpipelineStatus(connection_) == PQ_PIPELINE_OFF;
}

bool Session::stillOpen() {
  // The server's last words first, then the end: a few reads at most.
  for (int read = 0; read < 4 && !broken_; ++read) {
    pollfd socket = {PQsocket(connection_), POLLIN, 0};
    if (poll(&socket, 1, 0) == 0) break;
    if (!PQconsumeInput(connection_)) broken_ = true;
  }
  return reusable();
}

StoreStatus Session::setUp() {
  const std::string doing = "setting up the connection";
  StoreStatus status =
      run("SELECT set_config('synchronous_commit', 'on', false)"
          " WHERE current_setting('synchronous_commit') = 'off'",
          {}, doing);
  if (status.ok()) {
    status =
        run("SELECT set_config('statement_timeout', $1, false)"
            " WHERE current_setting('statement_timeout') = '0'",
            Params().add(kDefaultStatementTimeoutMs), doing);
  }
  Result result = noResult();
  if (status.ok()) {
    status =
        run("SELECT setting FROM pg_settings WHERE name = 'statement_timeout'",
            {}, doing, &result);
  }
  if (status.ok() && PQntuples(result.get()) == 1) {
    answerBound_ =
        std::chrono::milliseconds(number(result.get(), 0, 0)) + kAnswerMargin;
  }
  return status;
}

StoreStatus Session::run(const std::string& sql, const Params& params,
                         const std::string& doing, Result* result) {
  std::vector<const char*> values = params.pointers();
  if (!PQsendQueryParams(connection_, sql.c_str(), params.size(), nullptr,
                         values.data(), nullptr, nullptr, 0) ||
      !flush()) {
    return failure(nullptr, doing);
  }
  Result first = next();
  if (!first) return failure(nullptr, doing);
  // The null that ends the statement's results.
  for (Result more = next(); more; more = next()) {
  }
  if (broken_) return failure(nullptr, doing);
  ExecStatusType type = PQresultStatus(first.get());
  if (type != PGRES_COMMAND_OK && type != PGRES_TUPLES_OK) {
    return failure(first.get(), doing);
  }
  if (result) *result = std::move(first);
  return StoreStatus::success();
}

StoreStatus Session::finish(StoreStatus status, const std::string& doing) {
  if (status.ok()) {
    Result result = noResult();
    status = run("COMMIT", {}, doing, &result);
    if (status.ok() && strcmp(PQcmdStatus(result.get()), "COMMIT") != 0) {
      status = {StoreCode::Failed, doing + ": the transaction was rolled back"};
    }
    if (status.ok()) return status;
  }
  if (!broken_ && PQtransactionStatus(connection_) != PQTRANS_IDLE) {
    run("ROLLBACK", {}, "rolling back");
  }
  return status;
}

StoreStatus Session::runEach(const std::vector<Step>& steps,
                             std::vector<bool>* changed,
                             const std::string& doing) {
  changed->assign(steps[0].rows.size(), false);
  StoreStatus status = StoreStatus::success();
  for (const Step& step : steps) {
    if (status.ok()) status = prepare(step.name, step.sql, doing);
  }
  for (int attempt = 1; status.ok() && attempt <= kTries; ++attempt) {
    lastState_.clear();
    status = runEachOnce(steps, changed, doing);
    if (status.ok() || broken_ ||
        (lastState_ != "40P01" && lastState_ != "40001") || attempt == kTries) {
      break;
    }
    std::this_thread::sleep_for(kRetryPause * attempt);
    status = StoreStatus::success();
  }
  return status;
}

StoreStatus Session::prepare(const char* name, const std::string& sql,
                             const std::string& doing) {
  if (std::find(prepared_.begin(), prepared_.end(), name) != prepared_.end()) {
    return StoreStatus::success();
  }
  if (!PQsendPrepare(connection_, name, sql.c_str(), 0, nullptr) || !flush()) {
    return failure(nullptr, doing);
  }
  Result result = next();
  for (Result more = next(); more; more = next()) {
  }
  if (!result || broken_) return failure(nullptr, doing);
  if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
    return failure(result.get(), doing);
  }
  prepared_.push_back(name);
  return StoreStatus::success();
}

StoreStatus Session::runEachOnce(const std::vector<Step>& steps,
                                 std::vector<bool>* changed,
                                 const std::string& doing) {
  const size_t rows = steps[0].rows.size();
  changed->assign(rows, false);
  // The rows and then a sync: the server runs the rows as one implicit
  // transaction and commits it at the sync, which it answers only once
  // the commit is durable.
  if (!PQenterPipelineMode(connection_)) return failure(nullptr, doing);
  bool sent = true;
  for (size_t k = 0; k < rows; ++k) {
    for (const Step& step : steps) {
      std::vector<const char*> values = step.rows[k].pointers();
      sent = sent && PQsendQueryPrepared(connection_, step.name,
                                         step.rows[k].size(), values.data(),
                                         nullptr, nullptr, 0);
    }
  }
  sent = sent && PQpipelineSync(connection_);
  if (!sent || !flush()) {
    broken_ = true;
    return failure(nullptr, doing);
  }
  // Each row answers one result, ended by a null; after a failed row the
  // rest answer "aborted", and nothing is committed.
  StoreStatus status;
  for (size_t k = 0; k < rows * steps.size() && !broken_; ++k) {
    Result result = next();
    if (!result) break;
    ExecStatusType type = PQresultStatus(result.get());
    if (type == PGRES_COMMAND_OK) {
      if (k % steps.size() == 0) {
        (*changed)[k / steps.size()] =
            strcmp(PQcmdTuples(result.get()), "1") == 0;
      }
    } else if (type != PGRES_PIPELINE_ABORTED && status.ok()) {
      status = failure(result.get(), doing);
    }
    if (next()) broken_ = true;  // more than one result: not understood
  }
  bool synced = false;
  if (!broken_) {
    Result sync = next();
    synced = sync && PQresultStatus(sync.get()) == PGRES_PIPELINE_SYNC;
    if (!synced && status.ok() && sync) status = failure(sync.get(), doing);
    if (!synced || !PQexitPipelineMode(connection_)) broken_ = true;
  }
  // Only an answered sync means the rows are stored; a connection lost
  // before it leaves them unknown, which is not a success.
  if (status.ok() && !synced) status = failure(nullptr, doing);
  if (!status.ok()) {
    changed->assign(rows, false);
    if (!broken_ && PQtransactionStatus(connection_) != PQTRANS_IDLE) {
      run("ROLLBACK", {}, "rolling back");
    }
  }
  return status;
}

bool Session::wait(short events, Clock::time_point deadline) {
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - Clock::now());
    if (left.count() <= 0) {
      timedOut_ = true;
      return false;
    }
    pollfd socket = {PQsocket(connection_), events, 0};
    int ready = poll(&socket, 1, static_cast<int>(left.count()) + 1);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

bool Session::flush() {
  Clock::time_point deadline = Clock::now() + answerBound_;
  for (;;) {
    int left = PQflush(connection_);
    if (left == 0) return true;
    if (left < 0 || !wait(POLLIN | POLLOUT, deadline) ||
        !PQconsumeInput(connection_)) {
      broken_ = true;
      return false;
    }
  }
}

// The next result, or null: at the end of a statement's results, or when
// the connection broke or did not answer in time (broken_ set).
Result Session::next() {
  Clock::time_point deadline = Clock::now() + answerBound_;
  while (PQisBusy(connection_)) {
    if (!wait(POLLIN, deadline) || !PQconsumeInput(connection_)) {
      broken_ = true;
      return noResult();
    }
  }
  return Result(PQgetResult(connection_), PQclear);
}

StoreStatus Session::failure(const PGresult* result, const std::string& doing) {
  const char* state =
      result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  lastState_ = state ? state : "";
  std::string message = result ? PQresultErrorMessage(result) : "";
  if (message.empty()) message = PQerrorMessage(connection_);
  if (timedOut_) {
    message =
        "no answer within " + std::to_string(answerBound_.count()) + " ms";
  }
  if (PQstatus(connection_) != CONNECTION_OK) broken_ = true;
  bool unavailable = broken_ || !state || transient(lastState_);
  return {unavailable ? StoreCode::Unavailable : StoreCode::Failed,
          doing + ": " + trimmed(message)};
}

std::unique_ptr<Session> Pool::take(StoreStatus* status) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!available_.wait_for(lock, kPoolWait, [this] {
        return !idle_.empty() || open_ < kPoolSize;
      })) {
    *status = {StoreCode::Unavailable,
               "all connections to the database are busy"};
    return nullptr;
  }
  while (!idle_.empty()) {
    std::unique_ptr<Session> session = std::move(idle_.back());
    idle_.pop_back();
    if (session->stillOpen()) return session;
    --open_;
    ++lost_;
  }
  ++open_;
  lock.unlock();
  std::unique_ptr<Session> session = connect(status);
  lock.lock();
  if (!session) {
    --open_;
    available_.notify_one();
  } else if (lost_ > 0) {
    --lost_;
    ++reconnects_;
  }
  return session;
}

uint64_t Pool::reconnects() {
  std::lock_guard<std::mutex> lock(mutex_);
  return reconnects_;
}

void Pool::give(std::unique_ptr<Session> session) {
  if (!session->reusable()) session.reset();
  std::lock_guard<std::mutex> lock(mutex_);
  if (session) {
    idle_.push_back(std::move(session));
  } else {
    --open_;
    ++lost_;
  }
  available_.notify_one();
}

std::unique_ptr<Session> Pool::connect(StoreStatus* status) {
  // The URI's own values override these defaults.
  const char* keywords[] = {"connect_timeout", "fallback_application_name",
                            "dbname", nullptr};
  const char* values[] = {kConnectTimeoutSeconds, "ruvoreviv-portal",
                          uri_.c_str(), nullptr};
  PGconn* connection = PQconnectdbParams(keywords, values, 1);
  if (!connection || PQstatus(connection) != CONNECTION_OK) {
    *status = {
        StoreCode::Unavailable,
        "cannot connect to the database: " +
            trimmed(connection ? PQerrorMessage(connection) : "out of memory")};
    PQfinish(connection);
    return nullptr;
  }
  auto session = std::make_unique<Session>(connection);
  *status = session->setUp();
  if (!status->ok()) return nullptr;
  return session;
}

}  // namespace ruvoreviv::portal::postgresql
