// The embedded store: one SQLite file in WAL mode with synchronous=FULL, so
// that a commit survives a crash of the process or the machine. Posts
// share commits: one committer thread takes every post queued while the
// last commit ran (store/group_commit.h).
#pragma once

#include <memory>
#include <string>

#include "portal/store/store.h"

namespace ruvoreviv::portal {

// Opens the file, creating it owner-only (0600) when it does not exist;
// nullptr with error set when it cannot be opened. serving: the store of
// a receiver, refused while another receiver serves the file.
std::unique_ptr<Store> openSqliteStore(const std::string& path,
                                       std::string* error,
                                       bool serving = false);

}  // namespace ruvoreviv::portal
