// Group commit: posts queue their checked entries, and committer threads
// take whatever is queued when they are free and store it in one
// transaction with one flush of the log, so that the posts a second
// holds are bounded by flushes per second times posts per flush, not by
// the posts' own flushes. Each post is told its outcome once the commit
// that holds it has been answered, on the committer's thread.
#pragma once

#include <stddef.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "portal/histogram.h"
#include "portal/store/store.h"

namespace ruvoreviv::portal {

// One post's entries on their way to a commit; the commit fills status and
// outcomes (one per entry, in order) before done is called.
struct QueuedInsert {
  std::vector<NewEntry> entries;
  InsertDone done;
  StoreStatus status;
  std::vector<InsertOutcome> outcomes;
};

class GroupCommit {
 public:
  // Stores a batch in one transaction, setting each insert's status and
  // outcomes.
  using Commit = std::function<void(std::vector<QueuedInsert>& batch)>;

  // committers: threads that take batches; maxBatch: posts in one
  // transaction at most. inTurn: the committers commit one after the other,
  // in the order they took their batches (a single-writer database), one
  // answering its batch's posts while the next commits.
  GroupCommit(size_t committers, size_t maxBatch, bool inTurn, Commit commit);
  // Commits what is queued, then ends the committers.
  ~GroupCommit();
  GroupCommit(const GroupCommit&) = delete;
  GroupCommit& operator=(const GroupCommit&) = delete;

  void submit(std::vector<NewEntry> entries, InsertDone done);

  // One observation a commit, of its posts.
  HistogramCounts postsPerCommit() const { return postsPerCommit_.counts(); }
  size_t queued();

 private:
  void commitLoop();

  const size_t maxBatch_;
  const bool inTurn_;
  const Commit commit_;
  Histogram postsPerCommit_;
  std::mutex turn_;  // held from taking a batch to its commit, when inTurn_
  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<QueuedInsert> queue_;
  bool ending_ = false;
  std::vector<std::thread> committers_;
};

}  // namespace ruvoreviv::portal
