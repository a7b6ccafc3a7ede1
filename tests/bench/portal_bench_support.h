// What the portal's benchmarks share: their --name=value options, a
// percentile of latencies, and a statement run on a PostgreSQL server of
// its own connection.
#pragma once

#include <libpq-fe.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ruvoreviv::portal::bench {

// What follows name ("--rows=") in arg, or null when arg is another option.
inline const char* optionValue(const char* arg, const char* name) {
  size_t size = strlen(name);
  return strncmp(arg, name, size) == 0 ? arg + size : nullptr;
}

inline double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  size_t at = static_cast<size_t>(fraction * (values.size() - 1));
  std::nth_element(values.begin(), values.begin() + at, values.end());
  return values[at];
}

inline void ignoreNotice(void*, const char*) {}

// Runs sql on a connection of its own; false after printing the server's
// message.
inline bool executeOn(const std::string& uri, const std::string& sql) {
  PGconn* connection = PQconnectdb(uri.c_str());
  bool done = PQstatus(connection) == CONNECTION_OK;
  if (done) {
    PQsetNoticeProcessor(connection, ignoreNotice, nullptr);
    PGresult* result = PQexec(connection, sql.c_str());
    done = PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!done) fprintf(stderr, "%s", PQresultErrorMessage(result));
    PQclear(result);
  } else {
    fprintf(stderr, "%s", PQerrorMessage(connection));
  }
  PQfinish(connection);
  return done;
}

}  // namespace ruvoreviv::portal::bench
