// The moderation command's work on a store: listing held entries,
// releasing, hiding and showing entries and players, checking the
// database and backing it up. Each returns the process's exit status and prints what it did.
#pragma once

#include <stdint.h>

#include <string>

#include "portal/store/store.h"

namespace ruvoreviv::portal {

int listHeld(Store& store);
int releaseEntry(Store& store, int64_t id);
int hideEntry(Store& store, int64_t id, bool hidden);
int hidePlayer(Store& store, const std::string& machineId, bool hidden);
int checkStore(Store& store);
int backupStore(Store& store, const std::string& file);

}  // namespace ruvoreviv::portal
