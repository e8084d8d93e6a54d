// The in-order helpers: whatever the helpers' timing, the batches come back
// in the order they were handed on, a failure comes out in its place, and a
// run given up part way stops cleanly.
#include "btrt/in_order.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "btrt/in_parts.h"

namespace {

struct Batch {
  int first = 0;
  std::string text;  // kept between uses: its room is reused
};

struct Maker {
  int made = 0;
};

// A batch of ten numbers; the helpers sleep unevenly so that later batches
// are often done before earlier ones.
void make(Maker& m, Batch& b) {
  ++m.made;
  if ((b.first / 10) % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
  b.text.clear();
  for (int k = b.first; k < b.first + 10; ++k) {
    if (k == 4242) throw std::runtime_error("no 4242");
    b.text += std::to_string(k) + ' ';
  }
}

std::string expected_upto(int last) {
  std::string all;
  for (int k = 0; k < last; ++k) all += std::to_string(k) + ' ';
  return all;
}

// Hands on batches from 0 to `count` numbers, writing what is ready as it
// goes, as the reports do.
std::string run(unsigned most_helpers, int count, std::string* error = nullptr) {
  btrt::InOrder<Batch, Maker> work(
      most_helpers, [] { return std::make_unique<Maker>(); }, make);
  std::string out;
  auto use = [&](Batch& b) { out += b.text; };
  try {
    for (int first = 0; first < count; first += 10) {
      work.to_fill(use).first = first;
      work.hand_on();
      work.take_ready(use);
    }
    work.take_all(use);
  } catch (const std::runtime_error& e) {
    if (!error) throw;
    *error = e.what();
  }
  return out;
}

TEST(InOrder, BatchesComeBackInTheOrderHandedOnWithOrWithoutHelpers) {
  for (unsigned helpers : {0u, 1u, 3u, 8u}) {
    SCOPED_TRACE(helpers);
    EXPECT_EQ(run(helpers, 3000), expected_upto(3000));
    EXPECT_EQ(run(helpers, 10), expected_upto(10));
    EXPECT_EQ(run(helpers, 0), "");
  }
}

TEST(InOrder, AFailureComesOutAfterTheBatchesBeforeIt) {
  for (unsigned helpers : {0u, 3u}) {
    SCOPED_TRACE(helpers);
    std::string error;
    const std::string out = run(helpers, 6000, &error);
    EXPECT_EQ(error, "no 4242");
    // Everything before the failing batch, nothing of it or after it.
    EXPECT_EQ(out, expected_upto(4240));
  }
}

TEST(InOrder, GivenUpPartWayItStopsWithBatchesStillWaiting) {
  std::atomic<int> worked{0};
  {
    btrt::InOrder<Batch, Maker> work(
        3, [] { return std::make_unique<Maker>(); },
        [&](Maker&, Batch&) {
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
          ++worked;
        });
    for (int k = 0; k < 4; ++k) {
      work.to_fill([](Batch&) {});
      work.hand_on();
    }
  }  // dropped with batches handed on and not taken: joins, drops the rest
  EXPECT_LE(worked.load(), 4);
}

TEST(InOrder, EachHelperMakesItsStateOnce) {
  std::atomic<int> states{0};
  btrt::InOrder<Batch, Maker> work(
      3,
      [&] {
        ++states;
        return std::make_unique<Maker>();
      },
      make);
  auto use = [](Batch&) {};
  for (int first = 0; first < 2000; first += 10) {
    work.to_fill(use).first = first;
    work.hand_on();
  }
  work.take_all(use);
  EXPECT_GE(states.load(), 1);
  EXPECT_LE(states.load(), static_cast<int>(std::max(1u, work.helpers())));
}

// A program kept to a few processors (taskset, a container's share) starts
// helpers for those, not for the whole machine's.
TEST(InOrder, HelpersAreCountedFromTheProcessorsTheProcessMayUse) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  int first = 0;
  while (first < CPU_SETSIZE && !CPU_ISSET(first, &before)) ++first;
  ASSERT_LT(first, CPU_SETSIZE);
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const unsigned on_one = btrt::helper_threads(3);
  btrt::InOrder<Batch, Maker> work(
      3, [] { return std::make_unique<Maker>(); }, make);
  const unsigned started = work.helpers();
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(on_one, 0u);
  EXPECT_EQ(started, 0u);
}

}  // namespace

namespace {

// Every part runs, side by side, and the failure of the lowest part is the
// one thrown, after all have ended.
TEST(InParts, EveryPartRunsAndTheLowestFailureIsThrown) {
  std::vector<int> done(5, 0);
  btrt::run_in_parts(5, [&](std::size_t k) { done[k] = static_cast<int>(k) + 1; });
  EXPECT_EQ(done, (std::vector<int>{1, 2, 3, 4, 5}));
  std::atomic<int> ended{0};
  try {
    btrt::run_in_parts(4, [&](std::size_t k) {
      ++ended;
      if (k == 1 || k == 3) throw std::runtime_error("part " + std::to_string(k));
    });
    ADD_FAILURE() << "nothing thrown";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "part 1");
  }
  EXPECT_EQ(ended.load(), 4);
}

}  // namespace
