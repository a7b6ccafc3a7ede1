#include "portal/store/schema.h"

#include <utility>

#include "portal/store/board_sql.h"

namespace ruvoreviv::portal {

const char kSchemaVersionTable[] =
    "CREATE TABLE IF NOT EXISTS portal_schema (version INTEGER NOT NULL)";

const std::vector<Migration>& schemaMigrations() {
  // An entry's identity is its unique key: the receiver inserts with ON
  // CONFLICT DO NOTHING, so the database itself keeps each entry once, also
  // for several receivers on one database. Times are milliseconds since
  // 1970 in UTC. held_rule is set while a rule holds the entry; hidden is a
  // moderator's word on the entry alone, hidden_machines on a machine's.
  static const std::vector<Migration> migrations = {
      {1,
       {"CREATE TABLE entries ("
        " id {id},"
        " game TEXT NOT NULL,"
        " machine_id TEXT NOT NULL,"
        " level INTEGER NOT NULL,"
        " name TEXT NOT NULL,"
        " points BIGINT NOT NULL,"
        " play_time_ms BIGINT NOT NULL,"
        " mouse_clicks BIGINT NOT NULL,"
        " key_count BIGINT NOT NULL,"
        " mouse_path BIGINT NOT NULL,"
        " mark TEXT NOT NULL,"
        " game_version TEXT NOT NULL,"
        " received_at BIGINT NOT NULL,"
        " held_rule TEXT,"
        " hidden INTEGER NOT NULL DEFAULT 0,"
        " CONSTRAINT entries_once UNIQUE (game, level, points, name,"
        " machine_id, play_time_ms, mouse_clicks, key_count, mouse_path))",
        "CREATE INDEX entries_held ON entries (id)"
        " WHERE held_rule IS NOT NULL",
        "CREATE TABLE hidden_machines (machine_id TEXT PRIMARY KEY)",
        "CREATE TABLE redirects ("
        " game TEXT NOT NULL,"
        " mark TEXT NOT NULL,"
        " event TEXT NOT NULL,"
        " times BIGINT NOT NULL,"
        " PRIMARY KEY (game, mark, event))"}},
      // The leaderboards, each period from an index of its own in listing
      // order (its day or week number leading, as store/period.h counts
      // them), and each player's entries in the same order, which tells
      // whether an entry is its player's best and finds a player's place.
      // Only listed entries are indexed: held and hidden ones cost no
      // board anything.
      {2,
       {"CREATE INDEX entries_board ON entries (game, level, points DESC,"
        " received_at, id) WHERE held_rule IS NULL AND hidden = 0",
        "CREATE INDEX entries_board_day ON entries (game, level,"
        " (received_at / 86400000), points DESC, received_at, id)"
        " WHERE held_rule IS NULL AND hidden = 0",
        "CREATE INDEX entries_board_week ON entries (game, level,"
        " ((received_at / 86400000 + 3) / 7), points DESC, received_at, id)"
        " WHERE held_rule IS NULL AND hidden = 0",
        "CREATE INDEX entries_player ON entries (game, level, machine_id,"
        " name, points DESC, received_at, id)"
        " WHERE held_rule IS NULL AND hidden = 0"}},
      // Each player's best listed entry on each board (period_kind 0 all
      // time, 1 a day, 2 a week, period_key its number), kept with every
      // insert and moderation: a board is read from this index in rank
      // order, and a rank is a count over its range, one row a player, with
      // no look into anyone's entries. The day's and the week's indexes of
      // the entries, which no statement reads any more, go.
      {3,
       {"CREATE TABLE board_bests ("
        " game TEXT NOT NULL,"
        " level INTEGER NOT NULL,"
        " period_kind INTEGER NOT NULL,"
        " period_key BIGINT NOT NULL,"
        " machine_id TEXT NOT NULL,"
        " name TEXT NOT NULL,"
        " points BIGINT NOT NULL,"
        " received_at BIGINT NOT NULL,"
        " id BIGINT NOT NULL,"
        " PRIMARY KEY (game, level, period_kind, period_key, machine_id,"
        " name)){indexRead}",
        "CREATE INDEX board_bests_rank ON board_bests (game, level,"
        " period_kind, period_key, points DESC, received_at, id)",
        boardBestsFillText(), "DROP INDEX IF EXISTS entries_board_day",
        "DROP INDEX IF EXISTS entries_board_week"}},
  };
  return migrations;
}

std::string instantiate(const std::string& statement,
                        const SqlDialect& dialect) {
  std::string text = statement;
  for (const auto& [word, meaning] :
       {std::pair{std::string_view("{id}"), dialect.idColumn},
        std::pair{std::string_view("{indexRead}"), dialect.indexReadTable}}) {
    for (size_t at = text.find(word); at != std::string::npos;
         at = text.find(word, at)) {
      text.replace(at, word.size(), meaning);
      at += meaning.size();
    }
  }
  return text;
}

}  // namespace ruvoreviv::portal
