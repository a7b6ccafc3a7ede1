// The moderation command's work on a store: listing held entries,
// releasing, hiding and showing entries and players, checking the
// database and backing it up. Each returns the process's exit status and prints what it did.
#pragma once

#include <stdint.h>

#include <string>

#include "portal/store/store.h"

namespace ruvoreviv::portal {

int listHeld(ModerationStore& store);
int releaseEntry(ModerationStore& store, int64_t id);
int hideEntry(ModerationStore& store, int64_t id, bool hidden);
int hidePlayer(ModerationStore& store, const std::string& machineId,
               bool hidden);
int checkStore(CopyingStore& store);
int backupStore(CopyingStore& store, const std::string& file);

}  // namespace ruvoreviv::portal
