// The check that keeps every stored text clean (portal/clean_text.h):
// each store refuses an entry or a redirect count with a text that is not,
// and the copy and the consistency check name the row that holds one.
#pragma once

#include <string>
#include <vector>

#include "portal/store/store.h"

namespace ruvoreviv::portal {

// The first text field that is not clean text, by its column's name, or
// nullptr when all are.
const char* uncleanField(const NewEntry& entry);
const char* uncleanField(const RedirectCount& count);

// Failed, naming the row and its field, for the first row that holds a
// text that is not clean; Ok when none does. Entries are named by their id
// where they have one (stored entries), else by their place in the list.
StoreStatus checkEntryTexts(const std::vector<NewEntry>& entries);
StoreStatus checkEntryTexts(const std::vector<StoredEntry>& entries);
StoreStatus checkRedirectTexts(const std::vector<RedirectCount>& counts);

// Every stored entry and redirect count read through, one line in found
// for each that holds a text that is not clean.
StoreStatus findUncleanRows(CopyingStore& store,
                            std::vector<std::string>* found);

}  // namespace ruvoreviv::portal
