/*
 * Stores the portal's entries, hidden machines, redirect counts and players' bests in one SQLite
 * file. Posted entries are checked, queued in a GroupCommit and written by commit(), many posts to
 * a transaction; moderation, copies and migration run on the same writer connection under the same
 * mutex. Reads borrow a connection from a pool, and the health check and change mark have one to
 * themselves. New listed entries and moderation update the players' bests in the transaction that
 * changes them, so that boards and entries agree. The schema must be in place, through migrate(),
 * before entries can be stored.
 */
#include "portal/store/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <variant>
#include <vector>

#include "portal/store/board_sql.h"
#include "portal/store/entry_text.h"
#include "portal/store/group_commit.h"
#include "portal/store/schema.h"

namespace ruvoreviv::portal {
namespace {

// INTEGER PRIMARY KEY makes the column an alias of SQLite's rowid, so the inserts below leave id
// out and SQLite numbers the row.
constexpr SqlDialect kSqliteDialect = {"INTEGER PRIMARY KEY", '?', ""};
// How long a statement waits for another process's write lock (the
// moderation command's, or a second receiver's) before it gives up.
constexpr int kBusyTimeoutMs = 5000;
// Reads at once: pages, places and listings, each on a connection of its
// own; more wait for one to be free.
constexpr size_t kReaders = 8;
// Posts in one commit at most, so that one transaction stays short.
constexpr size_t kMaxPostsPerCommit = 512;

// Code and message come from the connection's last call, so this must run before anything else
// uses the connection. Busy and locked become Unavailable, which a later try may get past; the
// rest is Failed.
StoreStatus failure(sqlite3* db, const std::string& doing) {
  int code = sqlite3_extended_errcode(db);
  // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
  // 0xFF is 5, SQLITE_BUSY.
  int primary = code & 0xFF;
  StoreStatus status;
  status.code = primary == SQLITE_BUSY || primary == SQLITE_LOCKED
                    ? StoreCode::Unavailable
                    : StoreCode::Failed;
  status.message = doing + ": " + sqlite3_errmsg(db);
  return status;
}

// One prepared statement, finalized when it goes out of scope. Parameters
// are numbered from 1, columns from 0.
class Statement {
 public:
  // A failure to prepare is only recorded here, so each user must ask prepared() before binding or
  // stepping. Only the first statement of the text is compiled; texts with several go through
  // execute().
  Statement(sqlite3* db, const char* sql) {
    prepared_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
  }
  // After a failed prepare the pointer is null, which sqlite3_finalize takes as nothing to do.
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool prepared() const { return prepared_ == SQLITE_OK; }
  void bind(int index, int64_t value) {
    sqlite3_bind_int64(statement_, index, value);
  }
  void bind(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the string may go before the step.
    // keepBest() depends on it: its values are temporaries that are gone when the statement runs.
    sqlite3_bind_text(statement_, index, text.data(),
                      static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  // An entry counts as listed while held_rule IS NULL, and the partial indexes test just that; an
  // empty text stored as such would make an unheld entry look held.
  void bindNullIfEmpty(int index, const std::string& text) {
    if (text.empty()) {
      sqlite3_bind_null(statement_, index);
    } else {
      bind(index, text);
    }
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int step() { return sqlite3_step(statement_); }
  // Bindings cannot be changed on a statement that has been stepped until it is reset. The reset
  // alone would keep the old values, so they are cleared too.
  void reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  int64_t integer(int column) {
    return sqlite3_column_int64(statement_, column);
  }
  // An SQL NULL comes back as an empty string, the reverse of bindNullIfEmpty().
  std::string text(int column) {
    const unsigned char* bytes = sqlite3_column_text(statement_, column);
    // Asked after sqlite3_column_text, which may convert the value: the size is then that of the
    // converted text.
    int size = sqlite3_column_bytes(statement_, column);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), size)
                 : std::string();
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
  int prepared_;
};

// Runs one or several statements separated by semicolons and stops at the first that fails. Rows
// are dropped, so this suits statements run for their effect.
StoreStatus execute(sqlite3* db, const std::string& sql,
                    const std::string& doing) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) {
    return StoreStatus::success();
  }
  // The connection keeps the error itself, and failure() reads it there, so this copy of the
  // message is not needed.
  sqlite3_free(message);
  return failure(db, doing);
}

// The order is a contract with readEntry(), which reads by position. The last two columns differ:
// the first says whether the entry is hidden by itself or through its machine, the second only
// whether it is hidden by itself.
constexpr char kEntryColumns[] =
    "id, game, machine_id, level, name, points, play_time_ms, mouse_clicks,"
    " key_count, mouse_path, mark, game_version, received_at, held_rule,"
    " hidden OR machine_id IN (SELECT machine_id FROM hidden_machines), hidden";

// The column numbers follow kEntryColumns; a column added or moved there has to be moved here as
// well.
StoredEntry readEntry(Statement& row) {
  StoredEntry stored;
  stored.id = row.integer(0);
  NewEntry& entry = stored.entry;
  entry.game = row.text(1);
  entry.machineId = row.text(2);
  entry.level = static_cast<uint32_t>(row.integer(3));
  entry.name = row.text(4);
  entry.points = row.integer(5);
  entry.playTimeMs = static_cast<uint32_t>(row.integer(6));
  entry.mouseClickCount = static_cast<uint32_t>(row.integer(7));
  entry.keyboardCount = static_cast<uint32_t>(row.integer(8));
  entry.mousePathLength = static_cast<uint32_t>(row.integer(9));
  entry.mark = row.text(10);
  entry.gameVersion = row.text(11);
  entry.receivedAtMs = row.integer(12);
  entry.heldRule = row.text(13);
  // An entry with hidden = 0 from a machine in hidden_machines gives hidden true and entryHidden
  // false. copyEntries() writes entryHidden, so that showing the machine again also shows the
  // copied entry.
  stored.hidden = row.integer(14) != 0;
  stored.entryHidden = row.integer(15) != 0;
  return stored;
}

// An entry's fields as the parameters ?1 to ?13 of an insert, in the
// columns' order.
void bindEntry(Statement* insert, const NewEntry& entry) {
  insert->bind(1, entry.game);
  insert->bind(2, entry.machineId);
  insert->bind(3, entry.level);
  insert->bind(4, entry.name);
  insert->bind(5, entry.points);
  insert->bind(6, entry.playTimeMs);
  insert->bind(7, entry.mouseClickCount);
  insert->bind(8, entry.keyboardCount);
  insert->bind(9, entry.mousePathLength);
  insert->bind(10, entry.mark);
  insert->bind(11, entry.gameVersion);
  insert->bind(12, entry.receivedAtMs);
  // The last parameter the two inserts share; copyEntries() binds ?14, the hidden flag, itself.
  insert->bindNullIfEmpty(13, entry.heldRule);
}

// The read connections: in WAL mode each reads its own snapshot beside the
// writer's commits and the other readers, so that no read waits for
// another; a read waits only when every connection is reading.
class ReaderPool {
 public:
  // Takes over the connections: those idle at the end are closed by the destructor, unless drain()
  // handed them out before.
  explicit ReaderPool(std::vector<sqlite3*> readers)
      : idle_(std::move(readers)) {}
  ~ReaderPool() {
    for (sqlite3* reader : idle_) sqlite3_close_v2(reader);
  }

  sqlite3* take() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is tested again after each wakeup, so a spurious one, or a connection that
    // another thread took first, only leads to more waiting.
    available_.wait(lock, [&] { return !idle_.empty(); });
    sqlite3* reader = idle_.back();
    idle_.pop_back();
    return reader;
  }
  // Every connection, for closing; the pool is empty after it.
  std::vector<sqlite3*> drain() { return std::move(idle_); }
  void give(sqlite3* reader) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      idle_.push_back(reader);
    }
    // One connection came back, so one waiter is woken, and after the lock is released, so that it
    // does not wake only to wait for the mutex.
    available_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<sqlite3*> idle_;
};

// One read connection of the pool, given back when it goes.
class Reader {
 public:
  // Blocks until a connection is free. A thread that holds one Reader must not make a second: if
  // every holder did so, all would wait for each other. Helpers such as readLines() therefore take
  // the connection as an argument.
  explicit Reader(ReaderPool& pool) : pool_(pool), db(pool.take()) {}
  // A Statement declared after the Reader is destroyed before it, so the connection goes back with
  // its statements finalized and its read transaction ended. Keep that order of declaration.
  ~Reader() { pool_.give(db); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

 private:
  ReaderPool& pool_;

 public:
  sqlite3* const db;
};

// The values go to ?1, ?2 and so on in their order, and each value's type picks the bind overload.
// The vector must therefore list the values in the order in which the text numbers its parameters.
void bindAll(Statement* statement, const std::vector<SqlValue>& values) {
  for (size_t i = 0; i < values.size(); ++i) {
    std::visit([&](const auto& value) { statement->bind(int(i + 1), value); },
               values[i]);
  }
}

// The connections are opened without SQLite's own mutex, so each may serve one thread at a time:
// writer_ and the statements on it are used under writeMutex_, probe_ under probeMutex_, and a
// reader by the thread that took it from the pool.
class SqliteStore : public Store {
 public:
  // Takes over the connections and the lock's descriptor; the destructor closes them.
  SqliteStore(sqlite3* writer, sqlite3* probe, std::vector<sqlite3*> readers,
              int servingLock)
      : writer_(writer),
        probe_(probe),
        readers_(std::move(readers)),
        servingLock_(servingLock),
        // One writer: two committers in turn, each taking every post
        // queued while the other committed.
        commits_(std::make_unique<GroupCommit>(
            2, kMaxPostsPerCommit, true,
            [this](std::vector<QueuedInsert>& batch) { commit(batch); })) {}
  ~SqliteStore() override {
    // The committer goes first, because its callback uses the writer and the two statements that
    // are dropped next.
    commits_.reset();
    // A connection closed with sqlite3_close_v2 lives on until its last statement is finalized.
    // Left to the members' own destruction, these two would keep the writer's descriptors open
    // past the close of servingLock_.
    insert_.reset();
    bestsInsert_.reset();
    sqlite3_close_v2(probe_);
    // Drained here rather than left to the pool's destructor, which runs after this body and so
    // after servingLock_ is closed.
    for (sqlite3* reader : readers_.drain()) sqlite3_close_v2(reader);
    sqlite3_close_v2(writer_);
    // Only after SQLite's own descriptors: closing any descriptor of the
    // file drops the process's POSIX locks on it, SQLite's included.
    if (servingLock_ >= 0) close(servingLock_);
  }

  // Brings the database to kSchemaVersion in one transaction, so that a failure leaves it at the
  // version it had. A new database reads as version 0 and gets all the migrations; one at version
  // 1 skips the first, runs 2 and 3, and records 3.
  StoreStatus migrate() override {
    std::lock_guard<std::mutex> lock(writeMutex_);
    StoreStatus status =
        execute(writer_, kSchemaVersionTable, "creating the version table");
    if (!status.ok()) return status;
    // IMMEDIATE takes the write lock before the version is read. Of two processes that migrate at
    // once, the second waits, then reads the version the first one committed and has nothing left
    // to run.
    status = execute(writer_, "BEGIN IMMEDIATE", "starting the migration");
    if (!status.ok()) return status;
    int version = 0;
    status = readVersion(writer_, &version);
    // Statements written for this schema may not fit a later one, so a newer database is refused
    // and left as it is.
    if (status.ok() && version > kSchemaVersion) {
      status = {StoreCode::Failed, "the database is at schema version " +
                                       std::to_string(version) +
                                       ", newer than this program's " +
                                       std::to_string(kSchemaVersion)};
    }
    for (const Migration& migration : schemaMigrations()) {
      if (!status.ok()) break;
      if (migration.version <= version) continue;
      for (const std::string& statement : migration.statements) {
        status = execute(
            writer_, instantiate(statement, kSqliteDialect),
            "migrating to schema version " + std::to_string(migration.version));
        // This leaves the inner loop only; the test of status at the head of the outer loop stops
        // the later migrations.
        if (!status.ok()) break;
      }
    }
    // The old row is replaced, which keeps the table at one row. A database already at the version
    // is not written to.
    if (status.ok() && version < kSchemaVersion) {
      status = execute(writer_,
                       "DELETE FROM portal_schema; INSERT INTO portal_schema "
                       "VALUES (" +
                           std::to_string(kSchemaVersion) + ")",
                       "recording the schema version");
    }
    if (status.ok()) {
      return execute(writer_, "COMMIT", "committing the migration");
    }
    // Its own result is dropped, so that the caller gets the failure that led here.
    execute(writer_, "ROLLBACK", "rolling back");
    return status;
  }

  // Passes when the version can be read, whatever it is. It takes neither writeMutex_ nor a pooled
  // reader, so a long commit or eight busy reads do not delay it.
  StoreStatus probe() override {
    std::lock_guard<std::mutex> lock(probeMutex_);
    int version = 0;
    return readVersion(probe_, &version);
  }

  StoreStatus changeMark(uint64_t* mark) override {
    // data_version moves with the commits of every other connection, the
    // writer's among them; the probe writes nothing.
    std::lock_guard<std::mutex> lock(probeMutex_);
    // SQLite's data_version can be compared only with values read earlier on the same connection.
    // Each mark must come from probe_; marks from changing pool readers would not tell whether
    // anything changed.
    Statement select(probe_, "PRAGMA data_version");
    if (!select.prepared() || select.step() != SQLITE_ROW) {
      return failure(probe_, "reading the change mark");
    }
    *mark = static_cast<uint64_t>(select.integer(0));
    return StoreStatus::success();
  }

  StoreStatus schemaVersion(int* version) override {
    Reader reader(readers_);
    return readVersion(reader.db, version);
  }

  // The outcome arrives through done, not as a return value. Texts are checked before queueing
  // because commit() fails a whole batch together: one entry the database refused would take down
  // other receivers' posts. A refused post gets its answer at once, with no outcomes.
  void submitEntries(std::vector<NewEntry> entries, InsertDone done) override {
    StoreStatus clean = checkEntryTexts(entries);
    if (!clean.ok()) return done(clean, {});
    commits_->submit(std::move(entries), std::move(done));
  }

  StoreStatus leaderboard(const LeaderboardQuery& query,
                          std::vector<RankedEntry>* rows) override {
    Reader reader(readers_);
    StoreStatus status = readLines(reader.db, pageStatement(query, kSqliteDialect),
                                   rows, "reading a leaderboard");
    // Rows come in rank order, so ranks are counted on from the page's start: with afterRank 50
    // and offset 20 the first row gets rank 71, the next 72.
    uint32_t rank = query.afterRank + query.offset;
    for (RankedEntry& row : *rows) row.rank = ++rank;
    return status;
  }

  // Finds the player's best entry, counts the players above it, then reads the neighbours on both
  // sides, all on one connection. The result is filled in only at the end, so that a failure
  // leaves it empty.
  StoreStatus place(const PlaceQuery& query, Place* place) override {
    *place = {};
    const std::string doing = "finding a player's place";
    Reader reader(readers_);
    std::vector<RankedEntry> best;
    StoreStatus status = readLines(
        reader.db, playerBestStatement(query, kSqliteDialect), &best, doing);
    // A player without a listed entry is no error: the status is Ok and the place stays empty.
    if (!status.ok() || best.empty()) return status;
    BoardKey key = best[0].key();
    SqlStatement above = playersAboveStatement(query, key, kSqliteDialect);
    Statement counted(reader.db, above.text.c_str());
    if (!counted.prepared()) return failure(reader.db, doing);
    bindAll(&counted, above.values);
    // The statement stays at its row until the method returns, which keeps the connection's read
    // transaction open. The two neighbour reads thus see the same snapshot as the count, even if a
    // commit comes between.
    if (counted.step() != SQLITE_ROW) return failure(reader.db, doing);
    int64_t playersAbove = counted.integer(0);
    std::vector<RankedEntry> before;
    std::vector<RankedEntry> after;
    status = readLines(reader.db,
                       nearStatement(query, key, Side::Above, query.around,
                                     kSqliteDialect),
                       &before, doing);
    if (status.ok()) {
      status = readLines(reader.db,
                         nearStatement(query, key, Side::Below, query.around,
                                       kSqliteDialect),
                         &after, doing);
    }
    if (status.ok()) *place = placeOf(best[0], playersAbove, before, after);
    return status;
  }

  // Asks one small question per level from 0 to kLevels - 1, so the levels come out in ascending
  // order.
  StoreStatus levels(const std::string& game,
                     std::vector<uint32_t>* levels) override {
    levels->clear();
    Reader reader(readers_);
    for (uint32_t level = 0; level < kLevels; ++level) {
      SqlStatement listed = levelListedStatement(game, level, kSqliteDialect);
      Statement select(reader.db, listed.text.c_str());
      if (!select.prepared()) return failure(reader.db, "reading the levels");
      bindAll(&select, listed.values);
      // One step is enough: a row means the level is listed, SQLITE_DONE that it is not, and any
      // other code is an error.
      int result = select.step();
      if (result == SQLITE_ROW) levels->push_back(level);
      if (result != SQLITE_ROW && result != SQLITE_DONE) {
        return failure(reader.db, "reading the levels");
      }
    }
    return StoreStatus::success();
  }

  // The condition is that of the partial index entries_held, so that listing the few held entries
  // need not pass over all the others. There is nothing to bind, hence the nullptr.
  StoreStatus heldEntries(std::vector<StoredEntry>* entries) override {
    return selectEntries(std::string("SELECT ") + kEntryColumns +
                             " FROM entries WHERE held_rule IS NOT NULL"
                             " ORDER BY id",
                         nullptr, entries);
  }

  // Pages by id: the last id of one page is the afterId of the next. With ids 3, 7 and 9, afterId
  // 3 and limit 1 give entry 7. Gaps in the ids do no harm, and entries added meanwhile do not
  // shift the pages.
  StoreStatus entriesAfter(int64_t afterId, uint32_t limit,
                           std::vector<StoredEntry>* entries) override {
    return selectEntries(
        std::string("SELECT ") + kEntryColumns +
            " FROM entries WHERE id > ?1 ORDER BY id"
            " LIMIT ?2",
        [&](Statement& select) {
          select.bind(1, afterId);
          select.bind(2, limit);
        },
        entries);
  }

  StoreStatus release(int64_t id) override {
    // The second condition makes releasing an entry that is not held change no row, which
    // updateOne() reports as NotFound. The 0 is meant for ?2, which this text does not have;
    // SQLite refuses that binding, and the statement runs without it.
    return updateOne(
        "UPDATE entries SET held_rule = NULL WHERE id = ?1"
        " AND held_rule IS NOT NULL",
        id, 0, "no held entry has the id " + std::to_string(id));
  }

  // SQLite counts a matched row as changed even when the value stays the same, so hiding an entry
  // twice succeeds both times; NotFound means that the id does not exist.
  StoreStatus setHidden(int64_t id, bool hidden) override {
    return updateOne("UPDATE entries SET hidden = ?2 WHERE id = ?1", id,
                     hidden ? 1 : 0,
                     "no entry has the id " + std::to_string(id));
  }

  // The machine is added to or removed from hidden_machines and its entries stay untouched, so
  // entries hidden one by one remain hidden when the machine is shown again. Repeating the call
  // does no harm. The count covers all of the machine's entries, held and hidden ones included.
  StoreStatus setPlayerHidden(const std::string& machineId, bool hidden,
                              int64_t* affected) override {
    std::lock_guard<std::mutex> lock(writeMutex_);
    return inTransaction("hiding a player", [&]() {
      Statement change(writer_,
                       hidden ? "INSERT INTO hidden_machines VALUES (?1)"
                                " ON CONFLICT DO NOTHING"
                              : "DELETE FROM hidden_machines"
                                " WHERE machine_id = ?1");
      if (!change.prepared()) return failure(writer_, "hiding a player");
      change.bind(1, machineId);
      if (change.step() != SQLITE_DONE) {
        return failure(writer_, "hiding a player");
      }
      Statement count(writer_,
                      "SELECT COUNT(*) FROM entries WHERE machine_id = ?1");
      if (!count.prepared()) return failure(writer_, "counting entries");
      count.bind(1, machineId);
      if (count.step() != SQLITE_ROW) {
        return failure(writer_, "counting entries");
      }
      *affected = count.integer(0);
      // Hiding or showing a machine changes which of its entries may stand on the boards, so its
      // bests are worked out again before the same commit.
      return runAll(bestsRefreshStatements(BestsScope::Machine, machineId,
                                           kSqliteDialect),
                    "keeping the players' bests");
    });
  }

  // A single statement is a transaction of its own here. The first redirect inserts a count of 1;
  // later ones add 1 to the stored value inside the database, so nothing is read and written back
  // in between.
  StoreStatus countRedirect(const std::string& game, const std::string& mark,
                            const std::string& event) override {
    StoreStatus clean = checkRedirectTexts({{game, mark, event, 1}});
    if (!clean.ok()) return clean;
    std::lock_guard<std::mutex> lock(writeMutex_);
    Statement upsert(writer_,
                     "INSERT INTO redirects (game, mark, event, times)"
                     " VALUES (?1, ?2, ?3, 1) ON CONFLICT (game, mark, event)"
                     " DO UPDATE SET times = redirects.times + 1");
    if (!upsert.prepared()) return failure(writer_, "counting a redirect");
    upsert.bind(1, game);
    upsert.bind(2, mark);
    upsert.bind(3, event);
    return done(writer_, upsert.step(), "counting a redirect");
  }

  StoreStatus redirectCounts(std::vector<RedirectCount>* counts) override {
    counts->clear();
    Reader reader(readers_);
    Statement select(reader.db,
                     "SELECT game, mark, event, times FROM redirects"
                     " ORDER BY game, mark, event");
    if (!select.prepared()) return failure(reader.db, "reading the redirects");
    int result;
    // The loop ends at SQLITE_DONE or at an error, which done() tells apart; after an error the
    // list may hold the rows read until then.
    while ((result = select.step()) == SQLITE_ROW) {
      counts->push_back(
          {select.text(0), select.text(1), select.text(2), select.integer(3)});
    }
    return done(reader.db, result, "reading the redirects");
  }

  // Copies all entries or none. Entries already there are passed over, so a copy can be repeated:
  // of three entries with one present, added is 2, and 0 on a second run.
  StoreStatus copyEntries(const std::vector<StoredEntry>& entries,
                          int64_t* added) override {
    *added = 0;
    StoreStatus clean = checkEntryTexts(entries);
    if (!clean.ok()) return clean;
    std::lock_guard<std::mutex> lock(writeMutex_);
    StoreStatus status = execute(writer_, "BEGIN IMMEDIATE", "copying entries");
    if (!status.ok()) return status;
    Statement insert(writer_,
                     "INSERT INTO entries (game, machine_id, level, name,"
                     " points, play_time_ms, mouse_clicks, key_count,"
                     " mouse_path, mark, game_version, received_at, held_rule,"
                     " hidden) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9,"
                     " ?10, ?11, ?12, ?13, ?14) ON CONFLICT DO NOTHING");
    // bestsInsert() is called for its effect too: it prepares the statement that keepBest() uses
    // without a check of its own.
    if (!insert.prepared() || !bestsInsert()) {
      status = failure(writer_, "copying entries");
    }
    for (const StoredEntry& stored : entries) {
      if (!status.ok()) break;
      const NewEntry& entry = stored.entry;
      bindEntry(&insert, entry);
      insert.bind(14, stored.entryHidden ? 1 : 0);
      if (insert.step() != SQLITE_DONE) {
        status = failure(writer_, "copying an entry");
        break;
      }
      *added += sqlite3_changes(writer_);
      insert.reset();
      status = keepBest(entry);
    }
    if (status.ok()) status = execute(writer_, "COMMIT", "committing the copy");
    if (!status.ok()) {
      // After some errors, a full disk for one, SQLite rolls the transaction back itself.
      // Autocommit is then on again, and a ROLLBACK would only fail.
      if (!sqlite3_get_autocommit(writer_)) {
        execute(writer_, "ROLLBACK", "rolling back");
      }
      *added = 0;
    }
    return status;
  }

  StoreStatus hiddenMachines(std::vector<std::string>* machineIds) override {
    machineIds->clear();
    Reader reader(readers_);
    Statement select(reader.db,
                     "SELECT machine_id FROM hidden_machines ORDER BY"
                     " machine_id");
    if (!select.prepared()) return failure(reader.db, "reading hidden machines");
    int result;
    while ((result = select.step()) == SQLITE_ROW) {
      machineIds->push_back(select.text(0));
    }
    return done(reader.db, result, "reading hidden machines");
  }

  // Keeps the larger of the two counts instead of adding them, so that a repeated copy does not
  // count twice: 7 stored and 5 copied stays 7, while 9 copied makes it 9.
  StoreStatus copyRedirectCounts(
      const std::vector<RedirectCount>& counts) override {
    StoreStatus clean = checkRedirectTexts(counts);
    if (!clean.ok()) return clean;
    std::lock_guard<std::mutex> lock(writeMutex_);
    StoreStatus status =
        execute(writer_, "BEGIN IMMEDIATE", "copying redirect counts");
    if (!status.ok()) return status;
    Statement upsert(writer_,
                     "INSERT INTO redirects (game, mark, event, times)"
                     " VALUES (?1, ?2, ?3, ?4) ON CONFLICT (game, mark, event)"
                     " DO UPDATE SET times = MAX(times, excluded.times)");
    if (!upsert.prepared()) status = failure(writer_, "copying redirects");
    for (const RedirectCount& count : counts) {
      if (!status.ok()) break;
      upsert.bind(1, count.game);
      upsert.bind(2, count.mark);
      upsert.bind(3, count.event);
      upsert.bind(4, count.count);
      // The status is taken before the reset below, while the connection still has the step's
      // error.
      status = done(writer_, upsert.step(), "copying a redirect count");
      upsert.reset();
    }
    if (status.ok()) status = execute(writer_, "COMMIT", "committing the copy");
    if (!status.ok() && !sqlite3_get_autocommit(writer_)) {
      execute(writer_, "ROLLBACK", "rolling back");
    }
    return status;
  }

  // Checks two things: the file's structure, by SQLite's own check, and then whether the players'
  // bests agree with the entries.
  StoreStatus checkIntegrity(std::string* report) override {
    report->clear();
    Reader reader(readers_);
    Statement check(reader.db, "PRAGMA integrity_check");
    if (!check.prepared()) return failure(reader.db, "checking the database");
    int result;
    while ((result = check.step()) == SQLITE_ROW) {
      if (!report->empty()) report->append("\n");
      report->append(check.text(0));
    }
    StoreStatus status = done(reader.db, result, "checking the database");
    // A sound database gives the single row "ok"; otherwise each row names a problem, and the
    // report joins them by line ends.
    if (status.ok() && *report != "ok") {
      return {StoreCode::Failed, "the integrity check found: " + *report};
    }
    if (!status.ok()) return status;
    Statement aside(reader.db, bestsAsideText().c_str());
    if (!aside.prepared() || aside.step() != SQLITE_ROW) {
      return failure(reader.db, "checking the players' bests");
    }
    // The statement yields a count; anything but 0 fails the check, although the file itself is
    // intact.
    if (aside.integer(0) != 0) {
      *report = bestsAsideReport(aside.integer(0));
      return {StoreCode::Failed, "the integrity check found: " + *report};
    }
    return status;
  }

  StoreCounters counters() override {
    return {commits_->postsPerCommit(), commits_->queued(), 0};
  }

  // The copy is written beside the target under a name of its own and renamed when complete, so
  // that the target is at each moment either the old file or a whole new one.
  StoreStatus backupTo(const std::string& file) override {
    Reader reader(readers_);
    struct stat target;
    struct stat served;
    // Device and inode are compared rather than the paths, which also catches a link to the
    // database or another spelling of its path. A target that does not exist yet fails stat and
    // passes.
    if (stat(file.c_str(), &target) == 0 &&
        stat(sqlite3_db_filename(reader.db, "main"), &served) == 0 &&
        target.st_dev == served.st_dev && target.st_ino == served.st_ino) {
      return {StoreCode::Failed, "the backup would replace the database itself"};
    }
    std::string partial = file + ".partial";
    // Clears what an interrupted backup left behind, as O_EXCL below would otherwise refuse the
    // name.
    unlink(partial.c_str());
    // Created here with mode 0600, so that the copy is readable by its owner alone from the start;
    // SQLite then opens a file that exists, without SQLITE_OPEN_CREATE.
    int created = open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                       0600);
    if (created < 0) {
      return {StoreCode::Failed,
              "cannot create " + partial + ": " + strerror(errno)};
    }
    close(created);
    sqlite3* copy = nullptr;
    sqlite3_open_v2(partial.c_str(), &copy,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_backup* backup =
        copy ? sqlite3_backup_init(copy, "main", reader.db, "main") : nullptr;
    // Every page in one step: one read transaction, so one snapshot of the
    // log, while the receiver's commits go on beside it.
    int result = backup ? sqlite3_backup_step(backup, -1) : SQLITE_ERROR;
    // A null backup, when the copy could not be opened or the backup not begun, is accepted here
    // and does nothing.
    sqlite3_backup_finish(backup);
    StoreStatus status =
        result == SQLITE_DONE
            // One file without a -wal beside it; a receiver started on a
            // restored copy switches it back to WAL.
            ? execute(copy, "PRAGMA journal_mode=DELETE", "backing up")
            : StoreStatus{StoreCode::Failed,
                          std::string("backing up: ") +
                              (copy ? sqlite3_errmsg(copy)
                                    : "cannot open the copy")};
    sqlite3_close_v2(copy);
    // Renamed only after the copy's connection is closed. rename() replaces an existing target in
    // one step.
    if (status.ok() && rename(partial.c_str(), file.c_str()) != 0) {
      status = {StoreCode::Failed, "cannot rename " + partial + " to " + file +
                                       ": " + strerror(errno)};
    }
    if (!status.ok()) unlink(partial.c_str());
    return status;
  }

 private:
  // For a statement that should have run to its end. Call it right after the step, while the
  // connection still has that step's error.
  static StoreStatus done(sqlite3* db, int result, const std::string& doing) {
    return result == SQLITE_DONE ? StoreStatus::success() : failure(db, doing);
  }

  static StoreStatus readVersion(sqlite3* db, int* version) {
    *version = 0;
    // MAX over an empty table still gives one row, holding NULL, which integer() reads as 0; a
    // version table just created thus counts as version 0.
    Statement select(db, "SELECT MAX(version) FROM portal_schema");
    if (!select.prepared()) {
      // No version table yet: a database nothing was written to.
      return StoreStatus::success();
    }
    if (select.step() != SQLITE_ROW) {
      return failure(db, "reading the schema version");
    }
    *version = static_cast<int>(select.integer(0));
    return StoreStatus::success();
  }

  // Every queued insert in one transaction: one sync of the log for all.
  void commit(std::vector<QueuedInsert>& inserts) {
    // The committers take turns at this lock, and with the moderation and copy calls. All posts of
    // a batch share one fate: if one entry of three posts fails, the transaction is rolled back
    // and all three get the failure and no outcomes.
    std::lock_guard<std::mutex> lock(writeMutex_);
    // Prepared once, after the migration has made the table.
    if (!insert_) {
      insert_ = std::make_unique<Statement>(
          writer_,
          "INSERT INTO entries (game, machine_id, level, name, points,"
          " play_time_ms, mouse_clicks, key_count, mouse_path, mark,"
          " game_version, received_at, held_rule) VALUES (?1, ?2, ?3, ?4,"
          " ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13) ON CONFLICT DO NOTHING");
      // Both statements are needed before anything is written. insert_ is dropped on failure so
      // that the next batch tries again, for instance once migrate() has made the tables.
      if (!insert_->prepared() || !bestsInsert()) {
        StoreStatus status = failure(writer_, "storing entries");
        insert_.reset();
        for (QueuedInsert& batch : inserts) batch.status = status;
        return;
      }
    }
    // If this fails, the loop below only clears the outcomes, and every post gets this status.
    StoreStatus status = execute(writer_, "BEGIN IMMEDIATE", "storing entries");
    Statement& insert = *insert_;
    for (QueuedInsert& batch : inserts) {
      batch.outcomes.clear();
      for (const NewEntry& entry : batch.entries) {
        if (!status.ok()) break;
        bindEntry(&insert, entry);
        if (insert.step() != SQLITE_DONE) {
          status = failure(writer_, "storing an entry");
          insert.reset();
          break;
        }
        // One outcome per entry, in the entries' order. The change count belongs to the latest
        // write, so it is read before keepBest() runs another: 0 means that ON CONFLICT skipped an
        // entry already stored.
        batch.outcomes.push_back(
            sqlite3_changes(writer_) == 0 ? InsertOutcome::Duplicate
            : entry.heldRule.empty()      ? InsertOutcome::New
                                          : InsertOutcome::Held);
        insert.reset();
        // A duplicate changed nothing, and a held entry is not listed, so neither can alter a
        // best; a held one is taken into account when release() refreshes its player's bests.
        if (batch.outcomes.back() == InsertOutcome::New) {
          status = keepBest(entry);
        }
      }
    }
    if (status.ok()) {
      status = execute(writer_, "COMMIT", "committing entries");
    }
    if (!status.ok()) {
      // A failed COMMIT may leave the transaction open.
      if (!sqlite3_get_autocommit(writer_)) {
        execute(writer_, "ROLLBACK", "rolling back");
      }
      // Outcomes gathered before the failure speak of rows that are no longer there.
      for (QueuedInsert& batch : inserts) batch.outcomes.clear();
    }
    for (QueuedInsert& batch : inserts) batch.status = status;
  }

  static StoreStatus readLines(sqlite3* db, const SqlStatement& sql,
                               std::vector<RankedEntry>* lines,
                               const std::string& doing) {
    lines->clear();
    Statement select(db, sql.text.c_str());
    if (!select.prepared()) return failure(db, doing);
    bindAll(&select, sql.values);
    int result;
    while ((result = select.step()) == SQLITE_ROW) {
      lines->push_back(readLine(select));
    }
    return done(db, result, doing);
  }

  template <typename Binder>
  StoreStatus selectEntries(const std::string& sql, Binder bind,
                            std::vector<StoredEntry>* entries) {
    entries->clear();
    Reader reader(readers_);
    Statement select(reader.db, sql.c_str());
    if (!select.prepared()) return failure(reader.db, "reading entries");
    // if constexpr leaves the call out when nullptr is passed; an ordinary if would still have to
    // compile a call of nullptr.
    if constexpr (!std::is_same_v<Binder, std::nullptr_t>) bind(select);
    int result;
    while ((result = select.step()) == SQLITE_ROW) {
      entries->push_back(readEntry(select));
    }
    return done(reader.db, result, "reading entries");
  }

  // The entry changed, and its player's bests with it, in one transaction.
  StoreStatus updateOne(const char* sql, int64_t id, int64_t value,
                        const std::string& notFound) {
    // The SQL must take the id as ?1 and may take the value as ?2.
    std::lock_guard<std::mutex> lock(writeMutex_);
    return inTransaction("changing an entry", [&]() {
      Statement update(writer_, sql);
      if (!update.prepared()) return failure(writer_, "changing an entry");
      update.bind(1, id);
      update.bind(2, value);
      if (update.step() != SQLITE_DONE) {
        return failure(writer_, "changing an entry");
      }
      // Read before runAll(), whose own writes would replace the count. NotFound also makes
      // inTransaction() roll back, with nothing to undo.
      if (sqlite3_changes(writer_) == 0) {
        return StoreStatus{StoreCode::NotFound, notFound};
      }
      // A change to one entry can move the best to another: with a player's 500 points hidden, an
      // entry of 300 may become the best.
      return runAll(
          bestsRefreshStatements(BestsScope::EntrysPlayer, id, kSqliteDialect),
          "keeping the player's bests");
    });
  }

  // work on the writer between BEGIN and COMMIT, rolled back when it fails.
  template <typename Work>
  StoreStatus inTransaction(const std::string& doing, Work work) {
    // The caller must hold writeMutex_. Taking the write lock at the start means that a wait for
    // another process happens here, before work has done anything.
    StoreStatus status = execute(writer_, "BEGIN IMMEDIATE", doing);
    // Statements local to work are finalized when it returns, so none is still open on the writer
    // at the COMMIT.
    if (status.ok()) status = work();
    if (status.ok()) status = execute(writer_, "COMMIT", doing);
    // When BEGIN itself failed there is no transaction and autocommit is on, so no ROLLBACK is
    // sent.
    if (!status.ok() && !sqlite3_get_autocommit(writer_)) {
      execute(writer_, "ROLLBACK", "rolling back");
    }
    return status;
  }

  // Stops at the first failure and undoes nothing itself; it has to run inside a transaction that
  // the caller rolls back.
  StoreStatus runAll(const std::vector<SqlStatement>& statements,
                     const std::string& doing) {
    for (const SqlStatement& sql : statements) {
      Statement statement(writer_, sql.text.c_str());
      if (!statement.prepared()) return failure(writer_, doing);
      bindAll(&statement, sql.values);
      StoreStatus status = done(writer_, statement.step(), doing);
      if (!status.ok()) return status;
    }
    return StoreStatus::success();
  }

  // The statement of bestsInsertStatement on the writer, prepared once;
  // false when it cannot be.
  bool bestsInsert() {
    if (!bestsInsert_) {
      // Only the text is used here, from an empty entry. The text must therefore be the same for
      // every entry, as keepBest() binds each entry's values to this one statement.
      bestsInsert_ = std::make_unique<Statement>(
          writer_, bestsInsertStatement({}, kSqliteDialect).text.c_str());
    }
    if (bestsInsert_->prepared()) return true;
    // Dropped so that a later call prepares it anew instead of finding the failed one.
    bestsInsert_.reset();
    return false;
  }

  // The inserted entry on its player's bests.
  StoreStatus keepBest(const NewEntry& entry) {
    // Needs a bestsInsert() that returned true and an open transaction, the one that inserted the
    // entry, so that both are kept or neither.
    bindAll(bestsInsert_.get(),
            bestsInsertStatement(entry, kSqliteDialect).values);
    StoreStatus status =
        done(writer_, bestsInsert_->step(), "keeping the player's bests");
    bestsInsert_->reset();
    return status;
  }

  sqlite3* writer_;
  sqlite3* probe_;  // the health check's own, so that it waits for no read
  ReaderPool readers_;
  int servingLock_;  // the file, locked while it is served; or -1
  std::unique_ptr<Statement> insert_;       // on writer_
  std::unique_ptr<Statement> bestsInsert_;  // on writer_
  std::mutex writeMutex_;  // the writer connection and its statements
  std::mutex probeMutex_;              // the probe connection
  // Declared last, so that the mutexes and statements its callback uses exist before it is built.
  std::unique_ptr<GroupCommit> commits_;
};

sqlite3* openConnection(const std::string& path, std::string* error) {
  sqlite3* db = nullptr;
  int result = sqlite3_open_v2(
      path.c_str(), &db,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
      nullptr);
  if (result == SQLITE_OK) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // WAL lets readers go on while a commit runs; FULL syncs the log at
    // every commit, so that a 2xx answer means the entries are on disk.
    result =
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL",
                     nullptr, nullptr, nullptr);
  }
  // SQLite usually hands out a connection even when opening fails, and it holds the message and
  // must be closed. Without one the text comes from the code alone, and closing null does nothing.
  if (result != SQLITE_OK) {
    *error = "cannot open the database " + path + ": " +
             (db ? sqlite3_errmsg(db) : sqlite3_errstr(result));
    sqlite3_close_v2(db);
    return nullptr;
  }
  return db;
}

// Creates the file owner-only when it is new (it holds machine
// identifiers); SQLite gives its -wal and -shm files the same mode. When
// serving, the descriptor keeps an exclusive flock(2), apart from SQLite's
// POSIX locks, which a second receiver on the file cannot take; else it is
// closed and servingLock is -1. False with error set on failure.
bool createOwnerOnly(const std::string& path, bool serving, int* servingLock,
                     std::string* error) {
  *servingLock = -1;
  // Unless serving, an existing file is not opened here: closing a
  // descriptor of it would drop the locks of this process's other SQLite
  // connections to it.
  int file = open(path.c_str(),
                  O_RDWR | O_CREAT | O_CLOEXEC | (serving ? 0 : O_EXCL), 0600);
  // The file is there already, so there is nothing to create and its mode stays as it is.
  if (file < 0 && !serving && errno == EEXIST) return true;
  if (file < 0) {
    *error = "cannot open the database " + path + ": " + strerror(errno);
    return false;
  }
  if (!serving) {
    close(file);
    return true;
  }
  // LOCK_NB makes a second receiver fail at once instead of waiting. The lock belongs to this
  // opening of the file, so even a second serving store in the same process is refused.
  if (flock(file, LOCK_EX | LOCK_NB) != 0) {
    *error = errno == EWOULDBLOCK
                 ? "the database " + path +
                       " is served by another receiver already: SQLite "
                       "serves one receiver (several share a PostgreSQL "
                       "database)"
                 : "cannot lock the database " + path + ": " + strerror(errno);
    close(file);
    return false;
  }
  *servingLock = file;
  return true;
}

}  // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path,
                                       std::string* error, bool serving) {
  int servingLock;
  // Runs before SQLite opens the path: SQLite would create a missing file with its own default
  // mode, and a file served elsewhere is refused before any connection touches it.
  if (!createOwnerOnly(path, serving, &servingLock, error)) return nullptr;
  // The writer, the probe, then the readers.
  std::vector<sqlite3*> opened;
  // Ten connections in all, 2 and the 8 of kReaders. If one cannot be opened, those before it are
  // closed first and the lock's descriptor last, the order the destructor keeps too.
  while (opened.size() < 2 + kReaders) {
    sqlite3* db = openConnection(path, error);
    if (!db) {
      for (sqlite3* open : opened) sqlite3_close_v2(open);
      if (servingLock >= 0) close(servingLock);
      return nullptr;
    }
    opened.push_back(db);
  }
  // The store owns everything from here on. No table has been made yet; that is left to migrate().
  return std::make_unique<SqliteStore>(
      opened[0], opened[1],
      std::vector<sqlite3*>(opened.begin() + 2, opened.end()), servingLock);
}

}  // namespace ruvoreviv::portal
