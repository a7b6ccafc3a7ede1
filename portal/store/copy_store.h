// Copies one store into another, as a portal moves from SQLite to a
// PostgreSQL server (ruvoreviv-portal migrate): every entry with its
// state, the hidden machines and the redirect counts. Copying again, or
// again after an interrupted copy, adds only what the target lacks.
#pragma once

#include <stdint.h>

#include "portal/store/store.h"

namespace ruvoreviv::portal {

struct CopyCounts {
  int64_t entries = 0;  // read from the source
  int64_t added = 0;    // of those, new in the target
  size_t hiddenMachines = 0;
  size_t redirectCounts = 0;
};

// Both stores migrated. Entries go in batches, each its own transaction,
// so a copy that stops keeps the batches it committed. The target's hidden
// machines are set as a moderator sets them.
StoreStatus copyStore(CopyingStore& from, Store& to, CopyCounts* counts);

}  // namespace ruvoreviv::portal
