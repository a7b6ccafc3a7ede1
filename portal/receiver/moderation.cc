/*
 * Carries out the moderation, check and backup commands against a store and turns the outcome into
 * an exit status. The functions make their store call, hand a bad status to failed(), which prints
 * the message and picks the exit status, and otherwise report on stdout and return 0. checkStore
 * differs in running two checks before it decides.
 */
#include "portal/receiver/moderation.h"

#include <stdio.h>

#include "portal/clean_text.h"
#include "portal/receiver/clock.h"
#include "portal/store/entry_text.h"

namespace ruvoreviv::portal {
namespace {

// 2 is kept for the store's NotFound; every other failure gives 1.
int failed(const StoreStatus& status) {
  fprintf(stderr, "ruvoreviv-portal: %s\n", status.message.c_str());
  return status.code == StoreCode::NotFound ? 2 : 1;
}

}  // namespace

int listHeld(ModerationStore& store) {
  std::vector<StoredEntry> held;
  StoreStatus status = store.heldEntries(&held);
  if (!status.ok()) return failed(status);
  // An empty list is a success: the loop below has nothing to do and the status is 0.
  if (held.empty()) printf("No entry is held.\n");
  for (const StoredEntry& stored : held) {
    const NewEntry& entry = stored.entry;
    // Escaped as the log does, so that a name cannot steer the terminal.
    printf(
        "%lld\t%s\tlevel %u\t%s\t%lld points\t%u ms\t%u clicks\t%u keys\t"
        "machine %s\treceived %s%s\n\theld by %s\n",
        static_cast<long long>(stored.id),
        escapedForTerminal(entry.game).c_str(), entry.level,
        escapedForTerminal(entry.name).c_str(),
        static_cast<long long>(entry.points), entry.playTimeMs,
        entry.mouseClickCount, entry.keyboardCount,
        escapedForTerminal(entry.machineId).c_str(),
        isoTime(entry.receivedAtMs).c_str(), stored.hidden ? "\thidden" : "",
        escapedForTerminal(entry.heldRule).c_str());
  }
  return 0;
}

int releaseEntry(ModerationStore& store, int64_t id) {
  StoreStatus status = store.release(id);
  if (!status.ok()) return failed(status);
  printf("Entry %lld is released.\n", static_cast<long long>(id));
  return 0;
}

int hideEntry(ModerationStore& store, int64_t id, bool hidden) {
  StoreStatus status = store.setHidden(id, hidden);
  if (!status.ok()) return failed(status);
  printf("Entry %lld is %s.\n", static_cast<long long>(id),
         hidden ? "hidden" : "shown again");
  return 0;
}

int hidePlayer(ModerationStore& store, const std::string& machineId,
               bool hidden) {
  // Filled in by the store. With 12, hiding reports "12 stored entries, and every later one"; a
  // count of 0 is not treated as a failure.
  int64_t affected = 0;
  StoreStatus status = store.setPlayerHidden(machineId, hidden, &affected);
  if (!status.ok()) return failed(status);
  printf("Machine %s is %s: %lld stored entries%s.\n", machineId.c_str(),
         hidden ? "hidden" : "shown again", static_cast<long long>(affected),
         hidden ? ", and every later one" : "");
  return 0;
}

int checkStore(CopyingStore& store) {
  std::string report;
  // What the database's own check finds is told beside the rows of
  // unclean text, which it may follow from.
  StoreStatus integrity = store.checkIntegrity(&report);
  // The returned exit status is dropped because the second check still has to run. integrity is
  // tested again below, so the command still ends in 1.
  if (!integrity.ok()) failed(integrity);
  std::vector<std::string> unclean;
  StoreStatus status = findUncleanRows(store, &unclean);
  if (!status.ok()) return failed(status);
  if (!unclean.empty()) {
    for (const std::string& row : unclean) {
      fprintf(stderr, "ruvoreviv-portal: %s\n", row.c_str());
    }
    fprintf(stderr,
            "ruvoreviv-portal: %zu rows hold text that is not valid UTF-8 "
            "or holds a NUL; migrate stops at the first of them\n",
            unclean.size());
    return 1;
  }
  if (!integrity.ok()) return 1;
  // Reached when both checks have passed. A version that cannot be read still fails the command,
  // before anything is called consistent.
  int version = 0;
  status = store.schemaVersion(&version);
  if (!status.ok()) return failed(status);
  printf("The database is consistent (schema version %d).\n", version);
  return 0;
}

int backupStore(CopyingStore& store, const std::string& file) {
  StoreStatus status = store.backupTo(file);
  // The success line names the file, so it must not be printed unless the store reported a
  // finished backup.
  if (!status.ok()) return failed(status);
  printf("Backed up into %s.\n", file.c_str());
  return 0;
}

}  // namespace ruvoreviv::portal
