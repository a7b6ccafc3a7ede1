// A load of posts at a running receiver, from client threads, with what
// each post got; and the check that follows a load: every acknowledged
// post's entry stored, none twice.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <stdio.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "portal_test_support.h"
#include "postgresql_test_support.h"

namespace ruvoreviv::portal::testing {

inline constexpr char kLoadPostPath[] = "/vovora/score_post.php";
inline constexpr char kFormType[] = "application/x-www-form-urlencoded";

// The target of a post of the configuration's game.
inline std::string postTarget() {
  return std::string(kLoadPostPath) + "?" + postQuery("puzzle_demo");
}

// "N new" from an answer page's summary.
inline int newCount(const std::string& page) {
  const std::string mark = "<p id=\"summary\">";
  size_t at = page.find(mark);
  return at == std::string::npos ? -1 : atoi(page.c_str() + at + mark.size());
}

// The machine identifier of post number n.
inline std::string machine(int n) {
  char id[33];
  snprintf(id, sizeof id, "%032X", n);
  return id;
}

// One post of a load: whether it was answered, how, and the machine it
// posted for (one entry each).
struct Posted {
  std::string machineId;
  bool answered = false;
  int status = 0;
  bool retryAfter = false;
};

// Client threads posting distinct one-entry tables until told to stop or
// until a post goes unanswered (when stopOnSilence: the receiver died).
class Load {
 public:
  Load(int port, int threads, bool stopOnSilence) {
    for (int t = 0; t < threads; ++t) {
      threads_.emplace_back([this, port, t, stopOnSilence] {
        httplib::Client client("127.0.0.1", port);
        client.set_connection_timeout(5);
        // Far above any bound of the receiver's: a post that waits this
        // long is a hang.
        client.set_read_timeout(30);
        for (int n = t; !stop_; n += 1000) {
          Posted posted;
          posted.machineId = machine(n);
          auto result = client.Post(
              postTarget(),
              signedBody(scoreDocument({Score{}}, posted.machineId)),
              kFormType);
          posted.answered = static_cast<bool>(result);
          if (result) {
            posted.status = result->status;
            posted.retryAfter = result->has_header("Retry-After");
          }
          record(posted);
          if (!posted.answered && stopOnSilence) return;
        }
      });
    }
  }
  ~Load() { finish(); }

  void finish() {
    stop_ = true;
    for (std::thread& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }

  int count(int status) {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const Posted& posted : posts_) n += posted.status == status;
    return n;
  }

  // Waits until there are at least n answers of status, up to a bound.
  bool awaitCount(int status, int n) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (count(status) < n) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  std::vector<Posted> posts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return posts_;
  }

 private:
  void record(const Posted& posted) {
    std::lock_guard<std::mutex> lock(mutex_);
    posts_.push_back(posted);
  }

  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<Posted> posts_;
  std::vector<std::thread> threads_;
};

// Every acknowledged post's entry is stored, and no entry twice.
inline void expectAcknowledgedStoredOnce(const std::vector<Posted>& posts,
                                         Store& store) {
  std::map<std::string, int> stored;
  for (const StoredEntry& entry : allEntries(store)) {
    ++stored[entry.entry.machineId];
  }
  int acknowledged = 0;
  for (const Posted& posted : posts) {
    if (posted.status != 200) continue;
    ++acknowledged;
    EXPECT_EQ(1, stored[posted.machineId]) << posted.machineId;
  }
  for (const auto& [machineId, times] : stored) {
    EXPECT_EQ(1, times) << machineId;
  }
  EXPECT_GT(acknowledged, 0);
  std::string report;
  StoreStatus checked = store.checkIntegrity(&report);
  EXPECT_TRUE(checked.ok()) << checked.message;
}

}  // namespace ruvoreviv::portal::testing
