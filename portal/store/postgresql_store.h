// The store on a PostgreSQL server, through libpq, for portals that run
// several receivers against one database. The location is a libpq
// connection URI, "postgresql://user@host:port/dbname"; the password comes
// from libpq's usual places (PGPASSWORD, the password file, the URI in a
// configuration that only its owner reads), never from a command line.
// The database itself keeps each entry once (its unique key and ON
// CONFLICT DO NOTHING), so any number of receivers may post to it at once.
// A server that cannot be reached, or that does not answer in time, is
// reported as Unavailable, and the next call connects again.
#pragma once

#include <memory>
#include <string>

#include "portal/store/store.h"

namespace ruvoreviv::portal {

// Connects once to check the location; nullptr with error set when the
// URI is not understood or the server refuses it.
std::unique_ptr<Store> openPostgresqlStore(const std::string& uri,
                                           std::string* error);

// Whether a connection URI carries a password of its own (which a command
// line must not: every user of the machine can read it).
bool postgresqlUriHasPassword(const std::string& uri);

}  // namespace ruvoreviv::portal
