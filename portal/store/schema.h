// The portal's database schema and its versions, one list for every store:
// each implementation runs the same statements, with the few words that
// differ between databases filled in by instantiate().
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ruvoreviv::portal {

// The version this program writes; a database at a lower version is
// brought forward by the migrations above its version, in order.
constexpr int kSchemaVersion = 3;

// The table that holds the version, one row, created before the first
// migration: CREATE TABLE IF NOT EXISTS in the common subset.
extern const char kSchemaVersionTable[];

struct Migration {
  int version;  // the version the database has after it
  std::vector<std::string> statements;
};

const std::vector<Migration>& schemaMigrations();

// What differs between the databases. The statements use the types TEXT,
// INTEGER and BIGINT, which both know, {id} for the column of an
// automatically numbered 64-bit primary key and {indexRead} after a table
// that its reads find in an index alone.
struct SqlDialect {
  std::string_view idColumn;  // e.g. "INTEGER PRIMARY KEY"
  char placeholder;           // of the Nth parameter, before N: '?' or '$'
  // What keeps such a table's index-only reads so: PostgreSQL's need its
  // pages marked all-visible by a vacuum, soon after they change.
  std::string_view indexReadTable;
};

std::string instantiate(const std::string& statement,
                        const SqlDialect& dialect);

}  // namespace ruvoreviv::portal
