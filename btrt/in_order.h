// Work shared out to a few helper threads a batch at a time and taken back
// in the order it was handed on: a report's forms or rows, a file's lines,
// a job's pages, each batch made by one helper, all of them written by the
// thread that hands them on, so the output is byte for byte what that
// thread alone would have made.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "btrt/util.h"

namespace btrt {

// Batch: the work of one hand-on and what it makes (reused: the ring keeps
// its batches, so buffers in them keep their room). State: what a helper
// keeps between batches (a formatter, a compressor), made by each helper
// when it first needs one.
//
// The thread that owns the InOrder fills the batch `to_fill` gives it,
// hands it on, and takes the batches back, oldest first, each given to
// `use`. Work that throws is not lost in a helper: the batch carries the
// exception, and taking it rethrows it in place of giving the batch to
// `use`, after the batches before it (work that wants what it made before
// it failed to go out too catches its error and keeps it in the batch).
// Without helpers (one processor, or none could be started) the work is
// done in `hand_on` itself.
//
// Dropping an InOrder part way drops the batches still waiting; a helper
// finishes the one it holds first.
template <class Batch, class State>
class InOrder {
 public:
  using MakeState = std::function<std::unique_ptr<State>()>;
  using Work = std::function<void(State&, Batch&)>;

  InOrder(unsigned most_helpers, MakeState make_state, Work work, std::size_t batches_a_helper = 2)
      : make_state_(std::move(make_state)), work_(std::move(work)) {
    const unsigned wanted = helper_threads(most_helpers);
    // Everything that may throw comes before the first helper starts: a
    // constructor that throws joins no thread.
    ring_.resize(std::max<std::size_t>(1, batches_a_helper * wanted));
    helpers_.reserve(wanted);
    for (unsigned k = 0; k < wanted; ++k) {
      try {
        helpers_.emplace_back([this] { help(); });
      } catch (const std::system_error&) {
        break;  // a system out of threads gets the work done by fewer, or here
      }
    }
    if (helpers_.size() < wanted) {
      std::lock_guard lock(mutex_);
      // The ring may only shrink before the first batch is handed on.
      ring_.resize(std::max<std::size_t>(1, batches_a_helper * helpers_.size()));
    }
  }

  ~InOrder() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    work_ready_.notify_all();
    for (std::thread& t : helpers_) t.join();
  }

  InOrder(const InOrder&) = delete;
  InOrder& operator=(const InOrder&) = delete;

  unsigned helpers() const { return static_cast<unsigned>(helpers_.size()); }

  // The batch to fill next. When every batch of the ring is handed on, the
  // oldest is waited for and given to `use` first.
  template <class Use>
  Batch& to_fill(Use&& use) {
    if (handed_ - taken_ == ring_.size()) take_oldest(use);
    return ring_[handed_ % ring_.size()].batch;
  }

  // Hands the batch `to_fill` gave to the helpers.
  void hand_on() {
    Slot& s = ring_[handed_ % ring_.size()];
    s.failed = nullptr;
    if (helpers_.empty()) {
      run(s, inline_state_);
      s.done = true;
    } else {
      {
        std::lock_guard lock(mutex_);
        s.done = false;
        published_ = handed_ + 1;
      }
      work_ready_.notify_one();
    }
    ++handed_;
  }

  // Gives the batches that are done to `use`, oldest first, stopping at the
  // first that is not: keeps the writing in pace with the handing on.
  template <class Use>
  void take_ready(Use&& use) {
    while (handed_ > taken_ && oldest_done()) take_oldest(use);
  }

  // Gives every batch handed on to `use`, oldest first, waiting for each.
  template <class Use>
  void take_all(Use&& use) {
    while (handed_ > taken_) take_oldest(use);
  }

  // Handed on and not taken back yet.
  std::size_t in_flight() const { return handed_ - taken_; }

 private:
  // Each batch on cache lines of its own: a helper writing into its batch
  // never slows the one beside it.
  struct alignas(64) Slot {
    Batch batch{};
    bool done = true;
    std::exception_ptr failed;
  };

  void run(Slot& s, std::unique_ptr<State>& state) {
    try {
      if (!state) state = make_state_();
      work_(*state, s.batch);
    } catch (...) {
      s.failed = std::current_exception();
    }
  }

  bool oldest_done() {
    if (helpers_.empty()) return true;
    std::lock_guard lock(mutex_);
    return ring_[taken_ % ring_.size()].done;
  }

  template <class Use>
  void take_oldest(Use& use) {
    Slot& s = ring_[taken_ % ring_.size()];
    if (!helpers_.empty()) {
      std::unique_lock lock(mutex_);
      done_.wait(lock, [&] { return s.done; });
    }
    ++taken_;
    if (s.failed) std::rethrow_exception(std::exchange(s.failed, nullptr));
    use(s.batch);
  }

  void help() {
    std::unique_ptr<State> state;
    for (;;) {
      Slot* s = nullptr;
      {
        std::unique_lock lock(mutex_);
        work_ready_.wait(lock, [&] { return stopping_ || picked_ < published_; });
        if (stopping_) return;
        s = &ring_[picked_++ % ring_.size()];
      }
      run(*s, state);
      {
        std::lock_guard lock(mutex_);
        s->done = true;
      }
      done_.notify_all();
    }
  }

  MakeState make_state_;
  Work work_;
  std::vector<Slot> ring_;
  std::unique_ptr<State> inline_state_;
  // Counts of batches since the start; a batch's slot is its count modulo
  // the ring. handed_ and taken_ belong to the owner's thread; published_
  // (what the helpers may see of handed_) and picked_ are kept under the lock.
  std::size_t handed_ = 0, taken_ = 0;
  std::size_t published_ = 0, picked_ = 0;
  std::mutex mutex_;
  std::condition_variable work_ready_, done_;
  bool stopping_ = false;
  std::vector<std::thread> helpers_;
};

}  // namespace btrt
