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

// The listing rule for the entries called alias: the board's, neither
// held nor hidden, in the period. Its first terms are the leading columns
// of the period's index, whose condition is the rest. Within a player's
// entries (withMachine false) the period is a filter only ("+" keeps it
// off the index), so that the player's index is the one read.
std::string listed(const Board& board, const std::string& alias,
                   bool withMachine) {
  std::string text = alias + ".game = " + board.game + " AND " + alias +
                     ".level = " + board.level;
  if (board.period != Period::All) {
    text += std::string(" AND ") + (withMachine ? "" : "+") +
            bucketOf(board.period, alias) + " = " + board.bucket;
  }
  text += " AND " + alias + ".held_rule IS NULL AND " + alias + ".hidden = 0";
  if (withMachine) {
    text += " AND " + alias +
            ".machine_id NOT IN (SELECT machine_id FROM hidden_machines)";
  }
  return text;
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

// The entry e is its player's best in the period: a look into the
// player's index for each line read (the dialect's fence keeps it that).
std::string playersBest(const Board& board, const SqlDialect& dialect) {
  return "NOT EXISTS (SELECT 1 FROM entries b WHERE " +
         listed(board, "b", false) +
         " AND b.machine_id = e.machine_id AND b.name = e.name AND " +
         ranksBefore(columnsOf("b"), columnsOf("e")) +
         std::string(dialect.subqueryFence) + ")";
}

const char* kRankOrder = " ORDER BY e.points DESC, e.received_at, e.id";
const char* kReverseOrder = " ORDER BY e.points, e.received_at DESC, e.id DESC";

// The board's lines from its top, or from key on to one side of it.
SqlStatement linesNear(const std::string& game, uint32_t level, Period period,
                       int64_t nowMs, const BoardKey* key, Side side,
                       uint32_t limit, uint32_t offset,
                       const SqlDialect& dialect) {
  Writer sql(dialect);
  Board board = boardOf(sql, game, level, period, nowMs);
  sql << std::string("SELECT ") + kLineColumns + " FROM entries e WHERE " +
             listed(board, "e", true);
  if (key) {
    KeyTerms at = valuesOf(sql, *key);
    sql << " AND " + (side == Side::Below ? ranksBefore(at, columnsOf("e"))
                                          : ranksBefore(columnsOf("e"), at));
  }
  sql << " AND " + playersBest(board, dialect) +
             (side == Side::Below ? kRankOrder : kReverseOrder) + " LIMIT " +
             sql.value(int64_t{limit}) + " OFFSET " +
             sql.value(int64_t{offset});
  return sql.done();
}

}  // namespace

SqlStatement levelListedStatement(const std::string& game, uint32_t level,
                                  const SqlDialect& dialect) {
  Writer sql(dialect);
  Board board = boardOf(sql, game, level, Period::All, 0);
  sql << "SELECT 1 FROM entries e WHERE " << listed(board, "e", true)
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
  Board board =
      boardOf(sql, query.game, query.level, query.period, query.nowMs);
  sql << std::string("SELECT ") + kLineColumns + " FROM entries e WHERE " +
             listed(board, "e", true) +
             " AND e.machine_id = " + sql.value(query.machineId) +
             " AND e.name = " + sql.value(query.name) + kRankOrder + " LIMIT 1";
  return sql.done();
}

SqlStatement playersAboveStatement(const PlaceQuery& query, const BoardKey& key,
                                   const SqlDialect& dialect) {
  Writer sql(dialect);
  Board board =
      boardOf(sql, query.game, query.level, query.period, query.nowMs);
  // The players' bests before the key, each counted once.
  sql << "SELECT COUNT(*) FROM entries e WHERE " + listed(board, "e", true) +
             " AND " + ranksBefore(columnsOf("e"), valuesOf(sql, key)) +
             " AND " + playersBest(board, dialect);
  return sql.done();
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
