// The leaderboards' statements, written once for every store: each is its
// text in the store's dialect (schema.h) and its values, in the order of
// their placeholders. A board is read from the indexes that the schema
// gives it (one per period), in its listing order, from a place onward:
// a page costs O(log n + limit), however deep, and no statement sorts a
// level.
#pragma once

#include <stdint.h>

#include <string>
#include <variant>
#include <vector>

#include "portal/store/schema.h"
#include "portal/store/store.h"

namespace ruvoreviv::portal {

using SqlValue = std::variant<int64_t, std::string>;

struct SqlStatement {
  std::string text;
  std::vector<SqlValue> values;
};

// The levels a document may hold: 0 to 9.
constexpr uint32_t kLevels = 10;

// Whether the level has a listed entry: one row if so.
SqlStatement levelListedStatement(const std::string& game, uint32_t level,
                                  const SqlDialect& dialect);

// The lines of a page. Each statement's rows are lines: id, name, points,
// play_time_ms, received_at (readLine).
SqlStatement pageStatement(const LeaderboardQuery& query,
                           const SqlDialect& dialect);

// Up to limit lines next to key: after it in rank order (below), or before
// it (above), the nearest first.
enum class Side { Below, Above };
SqlStatement nearStatement(const PlaceQuery& query, const BoardKey& key,
                           Side side, uint32_t limit,
                           const SqlDialect& dialect);

// The player's best listed entry in the period, as a line; no row when
// there is none.
SqlStatement playerBestStatement(const PlaceQuery& query,
                                 const SqlDialect& dialect);

// How many other players rank above the key: one row, one number.
SqlStatement playersAboveStatement(const PlaceQuery& query, const BoardKey& key,
                                   const SqlDialect& dialect);

// The statements that keep board_bests (schema.cc) what the entries say,
// each in the transaction of the change it follows.
//
// After an insert: the entry, when listed, on its player's row of each of
// its periods that it ranks before (or that has none yet). Its text is the
// same for every entry.
SqlStatement bestsInsertStatement(const NewEntry& entry,
                                  const SqlDialect& dialect);

// After a moderation: the rows of the players whose entries it changed
// (those of the entry with the id value, or of the machine value), cleared
// and then filled again from their listed entries.
enum class BestsScope { EntrysPlayer, Machine };
std::vector<SqlStatement> bestsRefreshStatements(BestsScope scope,
                                                 const SqlValue& value,
                                                 const SqlDialect& dialect);

// Every player's rows from the entries, for a table that has none; no
// values.
std::string boardBestsFillText();

// How many rows of board_bests are not what the entries say, missing or
// stale: one row, one number; no values.
std::string bestsAsideText();
// What check reports of that many.
std::string bestsAsideReport(int64_t differing);

// A line from a row of those statements, through the store's own reader
// of a row's columns (integer(column) and text(column), from 0).
template <typename Row>
RankedEntry readLine(Row& row) {
  RankedEntry line;
  line.id = row.integer(0);
  line.name = row.text(1);
  line.points = row.integer(2);
  line.playTimeMs = static_cast<uint32_t>(row.integer(3));
  line.receivedAtMs = row.integer(4);
  return line;
}

// A player's place from its parts: the best line, how many rank above it,
// and the lines above (nearest first) and below.
Place placeOf(const RankedEntry& best, int64_t playersAbove,
              const std::vector<RankedEntry>& above,
              const std::vector<RankedEntry>& below);

}  // namespace ruvoreviv::portal
