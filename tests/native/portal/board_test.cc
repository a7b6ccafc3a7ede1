// The leaderboards as each store reads them from its indexes: pages, going
// on with after=, the periods and a player's place, each against a plain
// model of the listing rule over the same entries; and the plans of the
// statements, which must read the indexes and sort nothing.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "portal/store/board_sql.h"
#include "postgresql_test_support.h"

namespace ruvoreviv::portal::testing {
namespace {

// Monday 2 September 2024, noon UTC, and the days around it.
constexpr int64_t kDay = kDayMs;
constexpr int64_t kMonday = 19968 * kDay + kDay / 2;

struct Backend {
  std::string name;
  bool postgresql;
};

void PrintTo(const Backend& backend, std::ostream* out) {
  *out << backend.name;
}

const std::string kMachines[] = {
    "00000000000000000000000000000001", "00000000000000000000000000000002",
    "00000000000000000000000000000003", "00000000000000000000000000000004"};

NewEntry entry(int machine, const std::string& name, int64_t points,
               int64_t receivedAtMs, uint32_t level = 0) {
  NewEntry e;
  e.game = "puzzle_demo";
  e.machineId = kMachines[machine];
  e.level = level;
  e.name = name;
  e.points = points;
  e.playTimeMs = static_cast<uint32_t>(points % 1000) * 100;
  e.receivedAtMs = receivedAtMs;
  return e;
}

// Players on four machines, several entries each, ties of points and of
// time, over eight days; a held entry and a hidden machine.
std::vector<NewEntry> crowd() {
  std::vector<NewEntry> entries;
  for (int i = 0; i < 90; ++i) {
    int64_t points = (i * 37) % 23 * 10;  // many ties
    int64_t at = kMonday - 2 * kDay + (i % 8) * kDay + (i % 3) * 1000;
    entries.push_back(entry((i / 3) % 4, "p" + std::to_string(i % 11), points,
                            at, (i / 8) % 2));
  }
  entries.push_back(entry(0, "cheat", 99999, kMonday));
  entries.back().heldRule = "maxPoints: too many";
  return entries;
}

std::vector<std::string> shown(const std::vector<RankedEntry>& lines) {
  std::vector<std::string> text;
  for (const RankedEntry& line : lines) {
    text.push_back(std::to_string(line.rank) + " " + line.name + ":" +
                   std::to_string(line.points) + "#" + std::to_string(line.id));
  }
  return text;
}

class BoardTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    if (GetParam().postgresql) {
      REQUIRE_POSTGRESQL();
      location_ = schemaUri();
    } else {
      location_ = "sqlite:" + folder_.file("store.db");
    }
    store_ = openOrFail(location_);
    ASSERT_TRUE(store_);
    StoreStatus migrated = store_->migrate();
    ASSERT_TRUE(migrated.ok()) << migrated.message;
  }

  void insert(const std::vector<NewEntry>& entries) {
    std::vector<InsertOutcome> outcomes;
    StoreStatus status = store_->insertEntries(entries, &outcomes);
    ASSERT_TRUE(status.ok()) << status.message;
  }

  // The board as the listing rule says, from every stored entry: each
  // player's best listed entry in the period, best first.
  std::vector<RankedEntry> model(uint32_t level, Period period, int64_t now) {
    std::map<std::pair<std::string, std::string>, RankedEntry> best;
    for (const StoredEntry& stored : allEntries(*store_)) {
      const NewEntry& e = stored.entry;
      if (e.level != level || !e.heldRule.empty() || stored.hidden ||
          (period != Period::All &&
           periodBucket(period, e.receivedAtMs) != periodBucket(period, now))) {
        continue;
      }
      RankedEntry line;
      line.name = e.name;
      line.points = e.points;
      line.playTimeMs = e.playTimeMs;
      line.receivedAtMs = e.receivedAtMs;
      line.id = stored.id;
      auto [at, added] = best.try_emplace({e.machineId, e.name}, line);
      if (!added && before(line, at->second)) at->second = line;
    }
    std::vector<RankedEntry> lines;
    for (const auto& [player, line] : best) lines.push_back(line);
    std::sort(lines.begin(), lines.end(), before);
    for (size_t i = 0; i < lines.size(); ++i) lines[i].rank = i + 1;
    return lines;
  }

  static bool before(const RankedEntry& a, const RankedEntry& b) {
    return std::make_tuple(-a.points, a.receivedAtMs, a.id) <
           std::make_tuple(-b.points, b.receivedAtMs, b.id);
  }

  // The plan the database makes for a statement, one line a step.
  std::string plan(const SqlStatement& statement) {
    return GetParam().postgresql ? postgresqlPlan(statement)
                                 : sqlitePlan(statement);
  }

  const SqlDialect& dialect() const {
    static const SqlDialect kSqlite = {"", '?', ""};
    static const SqlDialect kPostgresql = {"", '$', ""};
    return GetParam().postgresql ? kPostgresql : kSqlite;
  }

  // Every listed player's place in every period, as the model's board
  // has it: its rank and the lines around, cut at the board's ends.
  void expectPlacesAsTheModel(const std::string& after) {
    const int64_t now = kMonday + kDay;
    for (Period period : {Period::All, Period::Week, Period::Day}) {
      std::vector<RankedEntry> board = model(0, period, now);
      std::map<std::pair<std::string, std::string>, size_t> players;
      for (const StoredEntry& stored : allEntries(*store_)) {
        for (size_t i = 0; i < board.size(); ++i) {
          if (board[i].id == stored.id) {
            players[{stored.entry.machineId, stored.entry.name}] = i;
          }
        }
      }
      ASSERT_GT(players.size(), 3u) << after;
      for (const auto& [player, at] : players) {
        std::string what = after + ", period " + std::to_string(int(period)) +
                           ", " + player.second;
        PlaceQuery query{"puzzle_demo", 0,  period, now, player.first,
                         player.second, 2};
        Place place;
        ASSERT_TRUE(store_->place(query, &place).ok()) << what;
        ASSERT_TRUE(place.found) << what;
        EXPECT_EQ(at + 1, place.player.rank) << what;
        size_t first = at < 2 ? 0 : at - 2;
        size_t end = std::min(board.size(), at + 3);
        EXPECT_EQ(shown({board.begin() + first, board.begin() + end}),
                  shown(place.lines))
            << what;
      }
    }
  }

  // Statements run on the database beside the store.
  void execute(const std::string& sql) {
    if (GetParam().postgresql) {
      PGconn* connection = PQconnectdb(location_.c_str());
      PGresult* result = PQexec(connection, sql.c_str());
      EXPECT_EQ(PGRES_COMMAND_OK, PQresultStatus(result))
          << PQresultErrorMessage(result);
      PQclear(result);
      PQfinish(connection);
      return;
    }
    sqlite3* db = nullptr;
    sqlite3_open(folder_.file("store.db").c_str(), &db);
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr))
        << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

  bool found(int machine, const std::string& name) {
    Place place;
    EXPECT_TRUE(store_
                    ->place({"puzzle_demo", 0, Period::All, kMonday,
                             kMachines[machine], name, 2},
                            &place)
                    .ok());
    return place.found;
  }

  int64_t idOf(int machine, const std::string& name, int64_t points) {
    for (const StoredEntry& stored : allEntries(*store_)) {
      if (stored.entry.machineId == kMachines[machine] &&
          stored.entry.name == name && stored.entry.points == points) {
        return stored.id;
      }
    }
    ADD_FAILURE() << name << " has no entry of " << points;
    return 0;
  }

  TempFolder folder_;
  std::string location_;
  std::unique_ptr<Store> store_;

 private:
  std::string sqlitePlan(const SqlStatement& statement) {
    sqlite3* db = nullptr;
    sqlite3_open(folder_.file("store.db").c_str(), &db);
    sqlite3_stmt* explain = nullptr;
    std::string text = "EXPLAIN QUERY PLAN " + statement.text;
    EXPECT_EQ(SQLITE_OK,
              sqlite3_prepare_v2(db, text.c_str(), -1, &explain, nullptr))
        << sqlite3_errmsg(db);
    for (size_t i = 0; i < statement.values.size(); ++i) {
      if (const int64_t* number = std::get_if<int64_t>(&statement.values[i])) {
        sqlite3_bind_int64(explain, int(i + 1), *number);
      } else {
        const std::string& value = std::get<std::string>(statement.values[i]);
        sqlite3_bind_text(explain, int(i + 1), value.data(), int(value.size()),
                          SQLITE_TRANSIENT);
      }
    }
    std::string lines;
    while (sqlite3_step(explain) == SQLITE_ROW) {
      lines += reinterpret_cast<const char*>(sqlite3_column_text(explain, 3));
      lines += "\n";
    }
    sqlite3_finalize(explain);
    sqlite3_close(db);
    return lines;
  }

  std::string postgresqlPlan(const SqlStatement& statement) {
    PGconn* connection = PQconnectdb(location_.substr(0).c_str());
    std::vector<std::string> values;
    for (const SqlValue& value : statement.values) {
      values.push_back(std::visit(
          [](const auto& given) {
            if constexpr (std::is_same_v<std::decay_t<decltype(given)>,
                                         int64_t>) {
              return std::to_string(given);
            } else {
              return given;
            }
          },
          value));
    }
    std::vector<const char*> pointers;
    for (const std::string& value : values) pointers.push_back(value.c_str());
    PGresult* result =
        PQexecParams(connection, ("EXPLAIN " + statement.text).c_str(),
                     static_cast<int>(pointers.size()), nullptr,
                     pointers.data(), nullptr, nullptr, 0);
    std::string lines;
    EXPECT_EQ(PGRES_TUPLES_OK, PQresultStatus(result))
        << PQresultErrorMessage(result);
    for (int row = 0; row < PQntuples(result); ++row) {
      lines += PQgetvalue(result, row, 0);
      lines += "\n";
    }
    PQclear(result);
    PQfinish(connection);
    return lines;
  }
};

// Every period's board read whole, by offset and by after=, is the model's,
// with its ranks: at the time of each day of the week.
TEST_P(BoardTest, PagesAndAfterFollowTheListingRuleInEveryPeriod) {
  insert(crowd());
  int64_t affected = 0;
  ASSERT_TRUE(store_->setPlayerHidden(kMachines[3], true, &affected).ok());
  for (int64_t now : {kMonday, kMonday + 3 * kDay, kMonday + 5 * kDay}) {
    for (Period period : {Period::All, Period::Week, Period::Day}) {
      for (uint32_t level : {0u, 1u}) {
        std::vector<RankedEntry> expected = model(level, period, now);
        LeaderboardQuery query;
        query.game = "puzzle_demo";
        query.level = level;
        query.period = period;
        query.nowMs = now;
        query.limit = 4;
        std::vector<RankedEntry> byOffset, byAfter, page;
        do {
          ASSERT_TRUE(store_->leaderboard(query, &page).ok());
          byOffset.insert(byOffset.end(), page.begin(), page.end());
          query.offset += query.limit;
        } while (!page.empty());
        query.offset = 0;
        do {
          ASSERT_TRUE(store_->leaderboard(query, &page).ok());
          byAfter.insert(byAfter.end(), page.begin(), page.end());
          if (!page.empty()) {
            query.after = page.back().key();
            query.afterRank = page.back().rank;
          }
        } while (!page.empty());
        std::string at = "period " + std::to_string(int(period)) + " level " +
                         std::to_string(level) + " now " + std::to_string(now);
        EXPECT_FALSE(expected.empty()) << at;
        EXPECT_EQ(shown(expected), shown(byOffset)) << at;
        EXPECT_EQ(shown(expected), shown(byAfter)) << at;
      }
    }
  }
}

// A player's place, after each change of what the boards list: entries
// that beat a player's best or do not, an entry held and released, one
// hidden and shown again, a machine hidden and shown again. None for a
// held, hidden or unknown player.
TEST_P(BoardTest, APlayersPlaceIsItsRankWithTheLinesAroundThroughEveryChange) {
  insert(crowd());
  int64_t affected = 0;
  ASSERT_TRUE(store_->setPlayerHidden(kMachines[3], true, &affected).ok());
  expectPlacesAsTheModel("inserted");
  EXPECT_FALSE(found(0, "cheat"));  // held only
  EXPECT_FALSE(found(3, "p3"));     // hidden machine
  EXPECT_FALSE(found(0, "nobody"));

  // Better than p1's best in each period, a tie of p2's best received
  // earlier, and one worse than p4's best.
  insert({entry(0, "p1", 221, kMonday + kDay), entry(1, "p2", 220, kMonday),
          entry(2, "p4", 1, kMonday + kDay)});
  expectPlacesAsTheModel("improved");

  ASSERT_TRUE(store_->release(idOf(0, "cheat", 99999)).ok());
  EXPECT_TRUE(found(0, "cheat"));
  expectPlacesAsTheModel("released");

  // The first on the board, then its player's next best shows.
  int64_t top = model(0, Period::All, kMonday)[0].id;
  ASSERT_TRUE(store_->setHidden(top, true).ok());
  expectPlacesAsTheModel("entry hidden");
  ASSERT_TRUE(store_->setHidden(top, false).ok());
  expectPlacesAsTheModel("entry shown");

  ASSERT_TRUE(store_->setPlayerHidden(kMachines[1], true, &affected).ok());
  EXPECT_FALSE(found(1, "p2"));
  expectPlacesAsTheModel("machine hidden");
  ASSERT_TRUE(store_->setPlayerHidden(kMachines[3], false, &affected).ok());
  expectPlacesAsTheModel("machine shown");

  // check finds the bests kept through it all as the entries say, and
  // the rows that a change behind the store's back leaves wrong.
  std::string report;
  EXPECT_TRUE(store_->checkIntegrity(&report).ok()) << report;
  execute("UPDATE board_bests SET points = points + 1 WHERE period_kind = 1;"
          " DELETE FROM board_bests WHERE period_kind = 2");
  StoreStatus check = store_->checkIntegrity(&report);
  EXPECT_FALSE(check.ok());
  EXPECT_NE(std::string::npos,
            check.message.find("rows of the players' bests differ from their"
                               " entries"))
      << check.message;
}

// The statements of the boards and places read their indexes: no sort,
// no scan of the entries. PostgreSQL plans by its statistics, so it is
// given enough entries, vacuumed and analyzed as its autovacuum leaves a
// table, to plan as it would at scale.
TEST_P(BoardTest, ThePlansReadTheIndexesAndSortNothing) {
  std::vector<NewEntry> many;
  // Most on the level read, as on a board that pages cannot read whole.
  for (int i = 0; i < 8000; ++i) {
    many.push_back(entry(i % 4, "n" + std::to_string(i % 3000),
                         (i * 7919) % 5003, kMonday - (i % 20) * kDay,
                         i % 4 == 0 ? i % 10 : 3));
  }
  insert(many);
  if (GetParam().postgresql) {
    PGconn* connection = PQconnectdb(location_.c_str());
    PQclear(PQexec(connection, "VACUUM ANALYZE"));
    PQfinish(connection);
  }
  LeaderboardQuery page;
  page.game = "puzzle_demo";
  page.level = 3;
  page.nowMs = kMonday;
  page.limit = 100;
  PlaceQuery place{"puzzle_demo", 3, Period::All, kMonday, kMachines[1],
                   "n3",          5};
  BoardKey key{2000, kMonday, 77};
  std::vector<std::pair<std::string, SqlStatement>> statements = {
      {"levels", levelListedStatement("puzzle_demo", 3, dialect())},
      {"best", playerBestStatement(place, dialect())},
      {"above", playersAboveStatement(place, key, dialect())},
      {"near above", nearStatement(place, key, Side::Above, 5, dialect())},
      {"near below", nearStatement(place, key, Side::Below, 5, dialect())},
  };
  for (Period period : {Period::All, Period::Week, Period::Day}) {
    page.period = period;
    page.after.reset();
    statements.push_back({"page", pageStatement(page, dialect())});
    page.after = key;
    statements.push_back({"page after", pageStatement(page, dialect())});
    place.period = period;
    statements.push_back({"place best", playerBestStatement(place, dialect())});
    statements.push_back(
        {"place above", playersAboveStatement(place, key, dialect())});
  }
  for (const auto& [what, statement] : statements) {
    std::string steps = plan(statement);
    // A level's first listed entry is found by a scan too where the
    // planner expects one soon; it sorts nothing either way.
    bool mayScan = what == "levels";
    std::vector<const char*> refused =
        GetParam().postgresql
            ? std::vector<const char*>{"Sort", "Seq Scan on entries"}
            : std::vector<const char*>{"TEMP B-TREE", "SCAN e", "SCAN b"};
    if (mayScan) refused.resize(1);
    for (const char* refused : refused) {
      EXPECT_EQ(std::string::npos, steps.find(refused))
          << what << ": " << refused << " in\n"
          << steps << statement.text;
    }
    // A rank counts the players' bests in its range of their index alone;
    // a player's best is one row of them; lines are read from their index
    // in rank order.
    const bool postgresql = GetParam().postgresql;
    const char* read =
        what == "above" || what == "place above"
            ? (postgresql ? "Index Only Scan using board_bests_rank"
                          : "COVERING INDEX board_bests_rank")
        : what == "best" || what == "place best"
            ? (postgresql ? "Index Scan using board_bests_pkey"
                          : "SEARCH b USING INDEX sqlite_autoindex_board_bests")
        : what == "levels"
            ? (postgresql ? "Index" : "INDEX entries_")
            : (postgresql ? "using board_bests_rank"
                          : "INDEX board_bests_rank");
    if (!mayScan) {
      EXPECT_NE(std::string::npos, steps.find(read)) << what << "\n" << steps;
    }
  }
}

// A database of an earlier schema, as receivers before the boards'
// indexes or before the players' bests left it, is brought forward when
// opened: its listed entries on the boards, its places as the model's.
TEST_P(BoardTest, AnOlderDatabaseGetsTheIndexesAndBestsWhenMigrated) {
  insert(crowd());
  int64_t affected = 0;
  ASSERT_TRUE(store_->setPlayerHidden(kMachines[3], true, &affected).ok());
  ASSERT_TRUE(store_->setHidden(model(0, Period::All, kMonday)[0].id, true).ok());
  const std::string kUndoBests =
      "DROP TABLE board_bests; UPDATE portal_schema SET version = 2";
  const std::string kUndoIndexes =
      "DROP INDEX entries_board; DROP INDEX entries_player; UPDATE"
      " portal_schema SET version = 1";
  for (const auto& [from, undo] :
       {std::pair{2, kUndoBests}, std::pair{1, kUndoBests + ";" + kUndoIndexes}}) {
    store_.reset();
    execute(undo);
    store_ = openOrFail(location_);
    ASSERT_TRUE(store_);
    ASSERT_TRUE(store_->migrate().ok());
    int version = 0;
    ASSERT_TRUE(store_->schemaVersion(&version).ok());
    EXPECT_EQ(3, version);
    LeaderboardQuery query;
    query.game = "puzzle_demo";
    query.limit = 100;
    std::vector<RankedEntry> rows;
    ASSERT_TRUE(store_->leaderboard(query, &rows).ok());
    EXPECT_EQ(shown(model(0, Period::All, kMonday)), shown(rows));
    // PostgreSQL's planner reads a table this small whole, index or not.
    if (!GetParam().postgresql) {
      EXPECT_NE(std::string::npos,
                plan(pageStatement(query, dialect())).find("board_bests_rank"));
    }
    expectPlacesAsTheModel("migrated from " + std::to_string(from));
    std::string report;
    EXPECT_TRUE(store_->checkIntegrity(&report).ok()) << report;
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, BoardTest,
                         ::testing::Values(Backend{"Sqlite", false},
                                           Backend{"Postgresql", true}),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace ruvoreviv::portal::testing
