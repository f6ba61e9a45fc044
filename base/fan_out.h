#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

namespace torvelin {

// A stream of pieces (bands of a picture's rows, say) made one after another
// and taken, each in order, by every one of several takers (compressors of
// the same rows in different ways). Each piece is made into one of `slots`
// slots that the caller keeps, and stays there until every taker has taken
// it; then the slot takes the next piece.
struct FanOutSteps {
  size_t pieces = 0;
  size_t takers = 0;
  size_t slots = 1;
  // Makes piece `piece` into slot `slot`: on the calling thread, in order.
  std::function<void(size_t piece, size_t slot)> make;
  // Hands piece `piece` in slot `slot` to taker `taker`: each taker gets
  // every piece in order, on one thread at a time, but any thread.
  std::function<void(size_t taker, size_t piece, size_t slot)> take;
};

namespace fan_out_detail {

class Run {
 public:
  explicit Run(const FanOutSteps& steps)
      : steps_(steps), next_(steps.takers, 0), busy_(steps.takers, false) {}

  // The calling thread: makes a piece whenever a slot is free, else takes.
  void MakeAndTake() {
    std::unique_lock lock(mutex_);
    while (!failure_) {
      if (made_ < steps_.pieces && made_ - OldestUntaken() < steps_.slots) {
        const size_t piece = made_;
        if (!Unlocked(lock, [&] { steps_.make(piece, piece % steps_.slots); })) break;
        ++made_;
        changed_.notify_all();
      } else if (!TakeOne(lock) && !WaitForWork(lock)) {
        break;
      }
    }
  }

  // A helper: takes pieces until every taker has them all.
  void Take() {
    std::unique_lock lock(mutex_);
    while (!failure_) {
      if (!TakeOne(lock) && !WaitForWork(lock)) break;
    }
  }

  void RethrowFailure() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  // The first piece some taker has yet to take: the oldest piece held.
  size_t OldestUntaken() const { return *std::min_element(next_.begin(), next_.end()); }

  bool AllTaken() const { return OldestUntaken() == steps_.pieces; }

  // A taker that is free and whose next piece is made, the furthest behind
  // first (so that its slot comes free soonest); runs it. False if none.
  bool TakeOne(std::unique_lock<std::mutex>& lock) {
    std::optional<size_t> chosen;
    for (size_t taker = 0; taker < next_.size(); ++taker) {
      if (busy_[taker] || next_[taker] >= made_) continue;
      if (!chosen || next_[taker] < next_[*chosen]) chosen = taker;
    }
    if (!chosen) return false;
    const size_t taker = *chosen;
    const size_t piece = next_[taker];
    busy_[taker] = true;
    const bool done = Unlocked(lock, [&] { steps_.take(taker, piece, piece % steps_.slots); });
    busy_[taker] = false;
    if (done) ++next_[taker];
    changed_.notify_all();
    return done;
  }

  // Waits for a piece or a slot to come free; false once there is nothing
  // left to wait for, or a step failed.
  bool WaitForWork(std::unique_lock<std::mutex>& lock) {
    if (failure_ || AllTaken()) return false;
    changed_.wait(lock);
    return true;
  }

  // Runs `step` with the lock let go; false if it threw, its exception kept
  // unless another came first.
  template <class Step>
  bool Unlocked(std::unique_lock<std::mutex>& lock, const Step& step) {
    lock.unlock();
    std::exception_ptr thrown;
    try {
      step();
    } catch (...) {
      thrown = std::current_exception();
    }
    lock.lock();
    if (!thrown) return true;
    if (!failure_) failure_ = thrown;
    changed_.notify_all();
    return false;
  }

  const FanOutSteps& steps_;
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t made_ = 0;           // pieces 0 .. made_ - 1 are made
  std::vector<size_t> next_;  // each taker's next piece
  std::vector<bool> busy_;    // whether a thread is running the taker
  std::exception_ptr failure_;
};

}  // namespace fan_out_detail

// Runs the steps on the calling thread and `helpers` threads beside it,
// which take pieces while the calling thread makes the next (and takes
// when every slot is full). The first exception a step throws stops the
// rest (a step begun is finished) and is thrown again here, once every
// thread is done.
inline void FanOut(const FanOutSteps& steps, size_t helpers) {
  if (steps.pieces == 0 || steps.takers == 0) return;
  fan_out_detail::Run run(steps);
  std::vector<std::future<void>> threads;
  for (size_t i = 0; i < helpers; ++i) {
    // Without another thread the work is only slower.
    try {
      threads.push_back(std::async(std::launch::async, [&run] { run.Take(); }));
    } catch (const std::system_error&) {
      break;
    }
  }
  run.MakeAndTake();
  for (std::future<void>& thread : threads) thread.get();
  run.RethrowFailure();
}

}  // namespace torvelin
