/*
 * Walks the source's entries by id, storing each batch in the target before reading the next. The
 * hidden machines follow, then the redirect counts. The first failing status ends the copy, and
 * counts keeps what was done up to there.
 */
#include "portal/store/copy_store.h"

#include <algorithm>

#include "portal/store/entry_text.h"

namespace ruvoreviv::portal {
namespace {

constexpr uint32_t kBatch = 500;

}  // namespace

StoreStatus copyStore(CopyingStore& from, Store& to, CopyCounts* counts) {
  *counts = {};
  std::vector<StoredEntry> batch;
  for (int64_t after = 0;;) {
    StoreStatus status = from.entriesAfter(after, kBatch, &batch);
    if (!status.ok()) return status;
    if (batch.empty()) break;
    // A row that cannot be copied stops the copy there, named, with every
    // row before it copied.
    StoreStatus unclean = checkEntryTexts(batch);
    if (!unclean.ok()) {
      // If the third row of 500 is unclean, the batch shrinks to the first two.
      batch.erase(std::find_if(batch.begin(), batch.end(),
                               [](const StoredEntry& stored) {
                                 return uncleanField(stored.entry) != nullptr;
                               }),
                  batch.end());
    }
    int64_t added = 0;
    status = to.copyEntries(batch, &added);
    if (!status.ok()) return status;
    counts->entries += static_cast<int64_t>(batch.size());
    counts->added += added;
    // Must come before back() below: an unclean first row leaves the batch empty.
    if (!unclean.ok()) return unclean;
    after = batch.back().id;
  }
  std::vector<std::string> machines;
  StoreStatus status = from.hiddenMachines(&machines);
  for (const std::string& machineId : machines) {
    if (!status.ok()) break;
    int64_t affected = 0;
    status = to.setPlayerHidden(machineId, true, &affected);
  }
  // Covers both a failed read of the list and a failed hide.
  if (!status.ok()) return status;
  counts->hiddenMachines = machines.size();
  std::vector<RedirectCount> redirects;
  status = from.redirectCounts(&redirects);
  if (status.ok()) status = to.copyRedirectCounts(redirects);
  if (status.ok()) counts->redirectCounts = redirects.size();
  return status;
}

}  // namespace ruvoreviv::portal
