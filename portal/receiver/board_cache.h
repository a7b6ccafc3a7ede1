// A cache of the leaderboards' first pages, per game, level, period and
// length: a popular board read again and again costs the database one
// read for each change. Each page is kept with the store's change mark
// read before it (Store::changeMark): a commit, the receiver's own, a
// moderator's or another receiver's, moves the mark and so drops every
// kept page.
#pragma once

#include <stdint.h>

#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "portal/store/store.h"

namespace ruvoreviv::portal {

class BoardCache {
 public:
  // Whether the query is a first page, the kind kept.
  static bool keeps(const LeaderboardQuery& query);

  // The page, when one is kept from the same period and mark.
  bool find(const LeaderboardQuery& query, uint64_t mark,
            std::vector<RankedEntry>* rows);
  // Keeps a page read from the store after the mark was read.
  void keep(const LeaderboardQuery& query, uint64_t mark,
            const std::vector<RankedEntry>& rows);

 private:
  using Key = std::tuple<std::string, uint32_t, Period, uint32_t>;
  struct Page {
    int64_t bucket;
    uint64_t mark;
    std::vector<RankedEntry> rows;
  };

  std::mutex mutex_;
  // Bounded: the configured games, ten levels, three periods, the limits.
  std::map<Key, Page> pages_;
};

}  // namespace ruvoreviv::portal
