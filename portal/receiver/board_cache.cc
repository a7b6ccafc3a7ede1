/*
 * Keeps one page per game, level, period and limit under a mutex, and serves it only while both
 * the store's mark and the period's bucket match.
 */
#include "portal/receiver/board_cache.h"

namespace ruvoreviv::portal {

// Callers must ask this first: the map's key leaves out offset and after, so a later page would be
// kept as the first.
bool BoardCache::keeps(const LeaderboardQuery& query) {
  return query.offset == 0 && !query.after;
}

bool BoardCache::find(const LeaderboardQuery& query, uint64_t mark,
                      std::vector<RankedEntry>* rows) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto kept = pages_.find({query.game, query.level, query.period, query.limit});
  if (kept == pages_.end() || kept->second.mark != mark ||
      kept->second.bucket != periodBucket(query.period, query.nowMs)) {
    return false;
  }
  *rows = kept->second.rows;
  return true;
}

void BoardCache::keep(const LeaderboardQuery& query, uint64_t mark,
                      const std::vector<RankedEntry>& rows) {
  std::lock_guard<std::mutex> lock(mutex_);
  pages_[{query.game, query.level, query.period, query.limit}] = {
      periodBucket(query.period, query.nowMs), mark, rows};
}

}  // namespace ruvoreviv::portal
