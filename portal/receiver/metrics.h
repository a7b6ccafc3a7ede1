// What the receiver counts for its metrics page (`/metrics` on a listen
// address of its own): requests by route and status with their latency,
// posts by outcome, entries by outcome, rate-limited requests and store
// failures; and the page itself in Prometheus' text format, with the
// store's commits and the server's open connections. Counted from any
// thread without a lock.
#pragma once

#include <stdint.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "portal/histogram.h"
#include "portal/receiver/routes.h"
#include "portal/store/store.h"

namespace ruvoreviv::portal {

enum class RateLimited { Address, Machine, Redirect, Pages };

class PortalMetrics {
 public:
  // routes: the portal's route table; requests that fit none are counted
  // as the route "none".
  explicit PortalMetrics(const std::vector<Route>& routes);

  // route: its index in the table, or the table's size for none.
  void answered(size_t route, int status, double seconds);
  void postAnswered(int status);
  void entriesStored(const std::vector<InsertOutcome>& outcomes);
  void rateLimited(RateLimited limit);
  void storeFailed(const StoreStatus& status);

  // The page, in Prometheus' text exposition format (version 0.0.4).
  std::string text(const StoreCounters& store, uint64_t openConnections) const;

 private:
  static constexpr int kFirstStatus = 100;
  static constexpr int kStatuses = 500;  // 100 to 599

  std::vector<std::string> routeLabels_;  // the patterns, then "none"
  // Per route, kStatuses counters.
  std::unique_ptr<std::atomic<uint64_t>[]> requests_;
  std::vector<std::unique_ptr<Histogram>> latency_;  // per route
  std::atomic<uint64_t> posts_[kStatuses] = {};
  std::atomic<uint64_t> entries_[3] = {};      // by InsertOutcome
  std::atomic<uint64_t> rateLimited_[4] = {};  // by RateLimited
  std::atomic<uint64_t> storeFailures_[2] = {};  // unavailable, failed
};

}  // namespace ruvoreviv::portal
