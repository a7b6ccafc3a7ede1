#include "portal/store/board_sql.h"

#include <algorithm>

namespace ruvoreviv::portal {
namespace {

// A statement being written: each value given becomes the next
// placeholder.
class Writer {
 public:
  explicit Writer(const SqlDialect& dialect) : dialect_(dialect) {}

  std::string value(int64_t number) {
    statement_.values.emplace_back(number);
    return placeholder();
  }
  std::string value(const std::string& text) {
    statement_.values.emplace_back(text);
    return placeholder();
  }
  Writer& operator<<(const std::string& text) {
    statement_.text += text;
    return *this;
  }
  SqlStatement done() { return std::move(statement_); }

 private:
  // The last value's.
  std::string placeholder() const {
    return dialect_.placeholder + std::to_string(statement_.values.size());
  }

  const SqlDialect& dialect_;
  SqlStatement statement_;
};

// The period's number of an entry, as the schema's indexes compute it.
std::string bucketOf(Period period, const std::string& alias) {
  return period == Period::Day
             ? "(" + alias + ".received_at / 86400000)"
             : "((" + alias + ".received_at / 86400000 + 3) / 7)";
}

constexpr char kLineColumns[] =
    "e.id, e.name, e.points, e.play_time_ms, e.received_at";

// Of the board's game and level; gameAndLevel: their placeholders.
struct Board {
  std::string game;
  std::string level;
  Period period;
  std::string bucket;  // its placeholder, when the period is not All
};

Board boardOf(Writer& sql, const std::string& game, uint32_t level,
              Period period, int64_t nowMs) {
  Board board{sql.value(game), sql.value(int64_t{level}), period, ""};
  if (period != Period::All) {
    board.bucket = sql.value(periodBucket(period, nowMs));
  }
  return board;
}

// An entry of alias that no moderator hid and no rule holds, and whose
// machine is not hidden: the listing rule without the board.
std::string entryShown(const std::string& alias) {
  return alias + ".held_rule IS NULL AND " + alias + ".hidden = 0";
}
std::string machineShown(const std::string& alias) {
  return alias + ".machine_id NOT IN (SELECT machine_id FROM hidden_machines)";
}

// The listing rule for the entries called alias: the board's, neither
// held nor hidden, in the period. Its first terms are the leading columns
// of the period's index, whose condition is the rest.
std::string listed(const Board& board, const std::string& alias) {
  std::string text = alias + ".game = " + board.game + " AND " + alias +
                     ".level = " + board.level;
  if (board.period != Period::All) {
    text += " AND " + bucketOf(board.period, alias) + " = " + board.bucket;
  }
  return text + " AND " + entryShown(alias) + " AND " + machineShown(alias);
}

// What ranks an entry: its points, its time received and its id, as
// columns of an alias or as values.
struct KeyTerms {
  std::string points, receivedAt, id;
};

KeyTerms columnsOf(const std::string& alias) {
  return {alias + ".points", alias + ".received_at", alias + ".id"};
}

KeyTerms valuesOf(Writer& sql, const BoardKey& key) {
  return {sql.value(key.points), sql.value(key.receivedAtMs),
          sql.value(key.id)};
}

// first ranks before second: more points, or as many received earlier, or
// at the same moment with a lower id. Written with its leading range term
// (points at least), which the index seeks to.
std::string ranksBefore(const KeyTerms& first, const KeyTerms& second) {
  return first.points + " >= " + second.points + " AND (" + first.points +
         " > " + second.points + " OR " + first.receivedAt + " < " +
         second.receivedAt + " OR (" + first.receivedAt + " = " +
         second.receivedAt + " AND " + first.id + " < " + second.id + "))";
}

const char* kRankOrder = " ORDER BY e.points DESC, e.received_at, e.id";
const char* kBestsOrder = " ORDER BY b.points DESC, b.received_at, b.id";
const char* kBestsReverseOrder =
    " ORDER BY b.points, b.received_at DESC, b.id DESC";

// The board_bests rows of a board: board_bests.period_kind is its
// period's number in Period, period_key its bucket.
std::string bestsOfBoard(Writer& sql, const std::string& game, uint32_t level,
                         Period period, int64_t nowMs) {
  return "b.game = " + sql.value(game) +
         " AND b.level = " + sql.value(int64_t{level}) +
         " AND b.period_kind = " + sql.value(int64_t(period)) +
         " AND b.period_key = " + sql.value(periodBucket(period, nowMs));
}

constexpr Period kPeriods[] = {Period::All, Period::Day, Period::Week};

// The period kinds as rows k(kind).
std::string periodKinds() {
  std::string rows;
  for (Period period : kPeriods) {
    rows += (rows.empty() ? "(SELECT " : " UNION ALL SELECT ") +
            std::to_string(int(period)) + (rows.empty() ? " AS kind" : "");
  }
  return rows + ")";
}

// The bucket of the entry alias in the period of the kind column.
std::string periodKeyOf(const std::string& kind, const std::string& alias) {
  std::string text = "CASE " + kind;
  for (Period period : kPeriods) {
    if (period != Period::All) {
      text += " WHEN " + std::to_string(int(period)) + " THEN " +
              bucketOf(period, alias);
    }
  }
  return text + " ELSE 0 END";
}

constexpr char kBestsColumns[] =
    "game, level, period_kind, period_key, machine_id, name, points,"
    " received_at, id";
constexpr char kBestsKey[] =
    "(game, level, period_kind, period_key, machine_id, name)";

// The row of board_bests that the entry e is in the period (kind, key).
std::string bestsRowOf(const std::string& kind, const std::string& key) {
  return "e.game, e.level, " + kind + " AS period_kind, " + key +
         " AS period_key, e.machine_id, e.name, e.points, e.received_at, e.id";
}

// The best of each player's listed entries e in each period (kind, key)
// of from's rows, where also condition holds: rows of board_bests.
std::string firstOfEach(const std::string& from, const std::string& kind,
                        const std::string& key, const std::string& condition) {
  return std::string("SELECT ") + kBestsColumns + " FROM (SELECT " +
         bestsRowOf(kind, key) +
         ", ROW_NUMBER() OVER (PARTITION BY e.game, e.level, e.machine_id,"
         " e.name, " +
         kind + ", " + key + kRankOrder + ") AS place FROM " + from +
         " WHERE " + entryShown("e") + " AND " + machineShown("e") +
         condition + ") ranked WHERE place = 1";
}

std::string everyPlayersBests() {
  return firstOfEach("entries e CROSS JOIN " + periodKinds() + " k", "k.kind",
                     periodKeyOf("k.kind", "e"), "");
}

std::string intoBests(const std::string& rows) {
  return std::string("INSERT INTO board_bests (") + kBestsColumns + ") " + rows;
}

// The board's lines from its top, or from key on to one side of it: the
// players' bests in rank order, read from their index, and each line's
// columns from its entry.
SqlStatement linesNear(const std::string& game, uint32_t level, Period period,
                       int64_t nowMs, const BoardKey* key, Side side,
                       uint32_t limit, uint32_t offset,
                       const SqlDialect& dialect) {
  Writer sql(dialect);
  sql << std::string("SELECT ") + kLineColumns +
             " FROM board_bests b JOIN entries e ON e.id = b.id WHERE " +
             bestsOfBoard(sql, game, level, period, nowMs);
  if (key) {
    KeyTerms at = valuesOf(sql, *key);
    sql << " AND " + (side == Side::Below ? ranksBefore(at, columnsOf("b"))
                                          : ranksBefore(columnsOf("b"), at));
  }
  sql << std::string(side == Side::Below ? kBestsOrder : kBestsReverseOrder) +
             " LIMIT " + sql.value(int64_t{limit}) + " OFFSET " +
             sql.value(int64_t{offset});
  return sql.done();
}

}  // namespace

SqlStatement levelListedStatement(const std::string& game, uint32_t level,
                                  const SqlDialect& dialect) {
  Writer sql(dialect);
  Board board = boardOf(sql, game, level, Period::All, 0);
  sql << "SELECT 1 FROM entries e WHERE " << listed(board, "e")
      << " LIMIT 1";
  return sql.done();
}

SqlStatement pageStatement(const LeaderboardQuery& query,
                           const SqlDialect& dialect) {
  return linesNear(query.game, query.level, query.period, query.nowMs,
                   query.after ? &*query.after : nullptr, Side::Below,
                   query.limit, query.offset, dialect);
}

SqlStatement nearStatement(const PlaceQuery& query, const BoardKey& key,
                           Side side, uint32_t limit,
                           const SqlDialect& dialect) {
  return linesNear(query.game, query.level, query.period, query.nowMs, &key,
                   side, limit, 0, dialect);
}

SqlStatement playerBestStatement(const PlaceQuery& query,
                                 const SqlDialect& dialect) {
  Writer sql(dialect);
  sql << std::string("SELECT ") + kLineColumns +
             " FROM board_bests b JOIN entries e ON e.id = b.id WHERE " +
             bestsOfBoard(sql, query.game, query.level, query.period,
                          query.nowMs) +
             " AND b.machine_id = " + sql.value(query.machineId) +
             " AND b.name = " + sql.value(query.name);
  return sql.done();
}

SqlStatement playersAboveStatement(const PlaceQuery& query, const BoardKey& key,
                                   const SqlDialect& dialect) {
  Writer sql(dialect);
  auto count = [&](const std::string& condition) {
    return "(SELECT COUNT(*) FROM board_bests b WHERE " +
           bestsOfBoard(sql, query.game, query.level, query.period,
                        query.nowMs) +
           " AND " + condition + ")";
  };
  // Those with more points, a range of the index counted without a test
  // of each row; then those of as many points before the key.
  std::string more = count("b.points > " + sql.value(key.points));
  std::string tied =
      count("b.points = " + sql.value(key.points) + " AND (b.received_at < " +
            sql.value(key.receivedAtMs) + " OR (b.received_at = " +
            sql.value(key.receivedAtMs) + " AND b.id < " + sql.value(key.id) +
            "))");
  sql << "SELECT " + more + " + " + tied;
  return sql.done();
}

SqlStatement bestsInsertStatement(const NewEntry& entry,
                                  const SqlDialect& dialect) {
  Writer sql(dialect);
  // The entry by its identity: the unique key's columns.
  std::string entryIs =
      " AND e.game = " + sql.value(entry.game) +
      " AND e.level = " + sql.value(int64_t{entry.level}) +
      " AND e.points = " + sql.value(entry.points) +
      " AND e.name = " + sql.value(entry.name) +
      " AND e.machine_id = " + sql.value(entry.machineId) +
      " AND e.play_time_ms = " + sql.value(int64_t{entry.playTimeMs}) +
      " AND e.mouse_clicks = " + sql.value(int64_t{entry.mouseClickCount}) +
      " AND e.key_count = " + sql.value(int64_t{entry.keyboardCount}) +
      " AND e.mouse_path = " + sql.value(int64_t{entry.mousePathLength});
  sql << intoBests("SELECT " + bestsRowOf("k.kind", periodKeyOf("k.kind", "e")) +
                   " FROM entries e CROSS JOIN " + periodKinds() + " k WHERE " +
                   entryShown("e") + " AND " + machineShown("e") + entryIs) +
             " ON CONFLICT " + kBestsKey +
             " DO UPDATE SET points = excluded.points, received_at ="
             " excluded.received_at, id = excluded.id WHERE " +
             ranksBefore(columnsOf("excluded"), columnsOf("board_bests"));
  return sql.done();
}

std::vector<SqlStatement> bestsRefreshStatements(BestsScope scope,
                                                 const SqlValue& value,
                                                 const SqlDialect& dialect) {
  // The rows that the scope's entries are on, whether listed or not.
  auto rowsOf = [&](Writer& sql) {
    return "SELECT DISTINCT s.game, s.level, k.kind, " +
           periodKeyOf("k.kind", "s") +
           " AS period_key, s.machine_id, s.name FROM entries s CROSS JOIN " +
           periodKinds() + " k WHERE s." +
           (scope == BestsScope::EntrysPlayer ? "id" : "machine_id") + " = " +
           std::visit([&](const auto& given) { return sql.value(given); },
                      value);
  };
  Writer clear(dialect);
  clear << std::string("DELETE FROM board_bests WHERE ") + kBestsKey + " IN (" +
               rowsOf(clear) + ")";
  Writer refill(dialect);
  refill << intoBests(firstOfEach(
      "(" + rowsOf(refill) +
          ") t JOIN entries e ON e.game = t.game AND e.level = t.level AND"
          " e.machine_id = t.machine_id AND e.name = t.name",
      "t.kind", "t.period_key",
      " AND " + periodKeyOf("t.kind", "e") + " = t.period_key"));
  return {clear.done(), refill.done()};
}

std::string boardBestsFillText() { return intoBests(everyPlayersBests()); }

std::string bestsAsideText() {
  const std::string kept = std::string("SELECT ") + kBestsColumns +
                           " FROM board_bests";
  return "SELECT (SELECT COUNT(*) FROM (" + everyPlayersBests() + " EXCEPT " +
         kept + ") missing) + (SELECT COUNT(*) FROM (" + kept + " EXCEPT " +
         everyPlayersBests() + ") stale)";
}

std::string bestsAsideReport(int64_t differing) {
  return std::to_string(differing) +
         " rows of the players' bests differ from their entries";
}

Place placeOf(const RankedEntry& best, int64_t playersAbove,
              const std::vector<RankedEntry>& above,
              const std::vector<RankedEntry>& below) {
  Place place;
  place.found = true;
  place.player = best;
  place.player.rank = static_cast<uint32_t>(playersAbove + 1);
  for (size_t i = above.size(); i-- > 0;) {
    place.lines.push_back(above[i]);
    place.lines.back().rank = place.player.rank - static_cast<uint32_t>(i + 1);
  }
  place.lines.push_back(place.player);
  for (size_t i = 0; i < below.size(); ++i) {
    place.lines.push_back(below[i]);
    place.lines.back().rank = place.player.rank + static_cast<uint32_t>(i + 1);
  }
  return place;
}

}  // namespace ruvoreviv::portal
