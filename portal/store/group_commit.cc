/*
 * Committer threads wait on queued_ for inserts, move up to maxBatch_ of them out of the queue in
 * order of arrival, run commit_ on them and then call each one's done. mutex_ guards the queue and
 * ending_, and is not held during the commit or the callbacks. With inTurn_, turn_ is taken first,
 * so one committer at a time waits, takes and commits.
 */
#include "portal/store/group_commit.h"

#include <pthread.h>
#include <signal.h>

#include <iterator>

namespace ruvoreviv::portal {

GroupCommit::GroupCommit(size_t committers, size_t maxBatch, bool inTurn,
                         Commit commit)
    : maxBatch_(maxBatch),
      inTurn_(inTurn),
      commit_(std::move(commit)),
      postsPerCommit_(
          {1, 2, 4, 8, 16, 32, 64, 128, 256, static_cast<double>(maxBatch)}) {
  for (size_t i = 0; i < committers; ++i) {
    committers_.emplace_back([this] { commitLoop(); });
  }
}

GroupCommit::~GroupCommit() {
  {
    // Set under the lock, so that a committer about to wait cannot miss the change.
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  queued_.notify_all();
  for (std::thread& committer : committers_) committer.join();
}

void GroupCommit::submit(std::vector<NewEntry> entries, InsertDone done) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back({std::move(entries), std::move(done), {}, {}});
  }
  queued_.notify_one();
}

size_t GroupCommit::queued() {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

void GroupCommit::commitLoop() {
  // Signals are the program's to take on a thread of its choosing (the
  // server's stop), never a committer's.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  for (;;) {
    std::unique_lock<std::mutex> turn(turn_, std::defer_lock);
    if (inTurn_) turn.lock();
    std::unique_lock<std::mutex> lock(mutex_);
    queued_.wait(lock, [this] { return ending_ || !queue_.empty(); });
    if (queue_.empty()) return;  // ending, and nothing left to commit
    // With 10 posts queued and maxBatch_ 4, this takes 4 and leaves 6 for the next round.
    size_t taken = std::min(queue_.size(), maxBatch_);
    std::vector<QueuedInsert> batch(
        std::make_move_iterator(queue_.begin()),
        std::make_move_iterator(queue_.begin() + taken));
    queue_.erase(queue_.begin(), queue_.begin() + taken);
    lock.unlock();
    commit_(batch);
    postsPerCommit_.observe(static_cast<double>(batch.size()));
    // Released before the callbacks, so that the next committer need not wait for them.
    if (turn.owns_lock()) turn.unlock();
    for (QueuedInsert& insert : batch) {
      insert.done(insert.status, std::move(insert.outcomes));
    }
  }
}

}  // namespace ruvoreviv::portal
