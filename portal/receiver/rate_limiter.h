// Token buckets per key (a client address, a machine identifier), in a
// bounded amount of memory, safe to use from several threads.
#pragma once

#include <stdint.h>

#include <mutex>
#include <string>
#include <unordered_map>

#include "portal/receiver/config.h"

namespace ruvoreviv::portal {

class RateLimiter {
 public:
  // At most maxKeys buckets are kept. A bucket that has filled up again is
  // the same as none and is dropped first; when every kept bucket is still
  // in use, all are dropped, so that memory stays bounded under a flood of
  // keys (the flood itself meets the limit of its addresses).
  explicit RateLimiter(RateLimit limit, size_t maxKeys = 100000);

  // True when key may go on now; otherwise false with retryAfterSeconds
  // set to when its next token is due.
  bool take(const std::string& key, int64_t nowMs, int* retryAfterSeconds);

  size_t keptKeys();

 private:
  struct Bucket {
    double tokens;
    int64_t updatedMs;
  };

  double refill(const Bucket& bucket, int64_t nowMs) const;
  void prune(int64_t nowMs);

  RateLimit limit_;
  size_t maxKeys_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace ruvoreviv::portal
