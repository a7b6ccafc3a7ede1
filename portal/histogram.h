// A histogram for the metrics page: counts of observed values at or below
// each upper bound, their sum and their count, as Prometheus' histograms
// are. Observed from any thread without a lock.
#pragma once

#include <stdint.h>

#include <atomic>
#include <memory>
#include <vector>

namespace ruvoreviv::portal {

struct HistogramCounts {
  std::vector<double> bounds;       // ascending; +Inf follows them
  std::vector<uint64_t> cumulative; // one per bound, then the count
  double sum = 0;
};

class Histogram {
 public:
  explicit Histogram(std::vector<double> bounds)
      : bounds_(std::move(bounds)),
        buckets_(std::make_unique<std::atomic<uint64_t>[]>(bounds_.size() + 1)) {}

  void observe(double value) {
    size_t bucket = 0;
    while (bucket < bounds_.size() && value > bounds_[bucket]) ++bucket;
    buckets_[bucket].fetch_add(1, std::memory_order_relaxed);
    double sum = sum_.load(std::memory_order_relaxed);
    while (!sum_.compare_exchange_weak(sum, sum + value,
                                       std::memory_order_relaxed)) {
    }
  }

  HistogramCounts counts() const {
    HistogramCounts counts{bounds_, {}, sum_.load(std::memory_order_relaxed)};
    uint64_t below = 0;
    for (size_t i = 0; i <= bounds_.size(); ++i) {
      below += buckets_[i].load(std::memory_order_relaxed);
      counts.cumulative.push_back(below);
    }
    return counts;
  }

 private:
  const std::vector<double> bounds_;
  std::unique_ptr<std::atomic<uint64_t>[]> buckets_;  // one past the bounds
  std::atomic<double> sum_{0};
};

}  // namespace ruvoreviv::portal
