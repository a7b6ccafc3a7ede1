/*
 * Runs the text fields of entries and redirect counts through isCleanText and turns the first bad
 * one into a Failed status that names its row and column. The checks over a list stop at the first
 * bad row. findUncleanRows therefore calls them with one row at a time, so that it can go on and
 * collect a message for each.
 */
#include "portal/store/entry_text.h"

#include <initializer_list>
#include <utility>

#include "portal/clean_text.h"

namespace ruvoreviv::portal {
namespace {

StoreStatus unclean(const std::string& row, const char* field) {
  return {StoreCode::Failed,
          row + ": its " + field + " is not valid UTF-8 or holds a NUL"};
}

constexpr uint32_t kBatch = 1000;

using Field = std::pair<const char*, const std::string*>;

// Fields are tested in the order listed, so a row with a bad name and a bad mark is reported for
// its name. The pairs point at the caller's strings, which must outlive the call.
const char* firstUnclean(std::initializer_list<Field> fields) {
  for (const auto& [name, text] : fields) {
    if (!isCleanText(*text)) return name;
  }
  return nullptr;
}

}  // namespace

const char* uncleanField(const NewEntry& entry) {
  return firstUnclean({{"game", &entry.game},
                       {"machine_id", &entry.machineId},
                       {"name", &entry.name},
                       {"mark", &entry.mark},
                       {"game_version", &entry.gameVersion},
                       {"held_rule", &entry.heldRule}});
}

const char* uncleanField(const RedirectCount& count) {
  return firstUnclean(
      {{"game", &count.game}, {"mark", &count.mark}, {"event", &count.event}});
}

StoreStatus checkEntryTexts(const std::vector<NewEntry>& entries) {
  for (size_t i = 0; i < entries.size(); ++i) {
    if (const char* field = uncleanField(entries[i])) {
      // Counted from 1: entries[0] is "entry 1 of the post".
      return unclean("entry " + std::to_string(i + 1) + " of the post", field);
    }
  }
  return StoreStatus::success();
}

StoreStatus checkEntryTexts(const std::vector<StoredEntry>& entries) {
  for (const StoredEntry& stored : entries) {
    if (const char* field = uncleanField(stored.entry)) {
      return unclean("the entry with the id " + std::to_string(stored.id),
                     field);
    }
  }
  return StoreStatus::success();
}

StoreStatus checkRedirectTexts(const std::vector<RedirectCount>& counts) {
  for (const RedirectCount& count : counts) {
    if (const char* field = uncleanField(count)) {
      // The texts that name the row are the ones checked, so at least one of them is unclean here,
      // hence the escaping.
      return unclean("the redirect count of game \"" +
                         escapedForTerminal(count.game) + "\", mark \"" +
                         escapedForTerminal(count.mark) + "\", event \"" +
                         escapedForTerminal(count.event) + "\"",
                     field);
    }
  }
  return StoreStatus::success();
}

StoreStatus findUncleanRows(CopyingStore& store,
                            std::vector<std::string>* found) {
  found->clear();
  std::vector<StoredEntry> batch;
  for (int64_t after = 0;;) {
    StoreStatus status = store.entriesAfter(after, kBatch, &batch);
    if (!status.ok()) return status;
    if (batch.empty()) break;
    for (const StoredEntry& stored : batch) {
      StoreStatus clean = checkEntryTexts({stored});
      if (!clean.ok()) found->push_back(clean.message);
    }
    // The next read starts after the last id of this one, until an empty batch ends the loop.
    after = batch.back().id;
  }
  std::vector<RedirectCount> counts;
  StoreStatus status = store.redirectCounts(&counts);
  for (const RedirectCount& count : counts) {
    StoreStatus clean = checkRedirectTexts({count});
    if (!clean.ok()) found->push_back(clean.message);
  }
  // A failed read of the counts is returned here, with the lines for the entries still in found.
  return status;
}

}  // namespace ruvoreviv::portal
