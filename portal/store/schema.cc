#include "portal/store/schema.h"

namespace ruvoreviv::portal {

const char kSchemaVersionTable[] =
    "CREATE TABLE IF NOT EXISTS portal_schema (version INTEGER NOT NULL)";

const std::vector<Migration>& schemaMigrations() {
  // An entry's identity is its unique key: the receiver inserts with ON
  // CONFLICT DO NOTHING, so the database itself keeps each entry once, also
  // for several receivers on one database. Its columns start with those a
  // leaderboard selects and ranks by, so that it is the leaderboards'
  // index too and a commit writes one index fewer. Times are milliseconds since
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
  };
  return migrations;
}

std::string instantiate(const char* statement, const SqlDialect& dialect) {
  std::string text = statement;
  constexpr std::string_view kId = "{id}";
  for (size_t at = text.find(kId); at != std::string::npos;
       at = text.find(kId, at)) {
    text.replace(at, kId.size(), dialect.idColumn);
    at += dialect.idColumn.size();
  }
  return text;
}

}  // namespace ruvoreviv::portal
