/*
 * Limits how often a key may act, using one token bucket per key. take() finds or creates the
 * bucket, refills it for the time passed and then spends a token or reports the wait. No timer
 * runs: refill() works from the time of the last call, and take() holds the mutex around it and
 * prune().
 */
#include "portal/receiver/rate_limiter.h"

#include <algorithm>
#include <cmath>

namespace ruvoreviv::portal {

RateLimiter::RateLimiter(RateLimit limit, size_t maxKeys)
    : limit_(limit), maxKeys_(maxKeys) {}

double RateLimiter::refill(const Bucket& bucket, int64_t nowMs) const {
  // A clock that stepped back counts as no time passed. With burst 10, 6 a minute and 2 tokens
  // left, 30 seconds later gives 2 + 3 = 5.
  double elapsedMinutes =
      static_cast<double>(std::max<int64_t>(0, nowMs - bucket.updatedMs)) /
      60000.0;
  return std::min<double>(limit_.burst,
                          bucket.tokens + elapsedMinutes * limit_.perMinute);
}

void RateLimiter::prune(int64_t nowMs) {
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    if (refill(it->second, nowMs) >= limit_.burst) {
      it = buckets_.erase(it);
    } else {
      ++it;
    }
  }
  if (buckets_.size() >= maxKeys_) buckets_.clear();
}

bool RateLimiter::take(const std::string& key, int64_t nowMs,
                       int* retryAfterSeconds) {
  // A rate of zero or less switches the limit off, and keeps the division below from meeting zero.
  if (limit_.perMinute <= 0) return true;
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = buckets_.find(key);
  if (found == buckets_.end()) {
    if (buckets_.size() >= maxKeys_) prune(nowMs);
    // A new key starts with a full bucket, so its first burst passes at once.
    found = buckets_.emplace(key, Bucket{double(limit_.burst), nowMs}).first;
  }
  Bucket& bucket = found->second;
  bucket.tokens = refill(bucket, nowMs);
  bucket.updatedMs = nowMs;
  if (bucket.tokens >= 1) {
    bucket.tokens -= 1;
    return true;
  }
  // With 0.5 tokens at 6 a minute, 0.5 * 60 / 6 = 5 seconds; rounded up and at least 1.
  double seconds = (1 - bucket.tokens) * 60.0 / limit_.perMinute;
  *retryAfterSeconds = std::max(1, static_cast<int>(std::ceil(seconds)));
  return false;
}

size_t RateLimiter::keptKeys() {
  std::lock_guard<std::mutex> lock(mutex_);
  return buckets_.size();
}

}  // namespace ruvoreviv::portal
