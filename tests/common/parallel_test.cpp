// The thread pool: every part runs once whatever the threads, the ranges of
// parallel_for cover [0, n) once, a throwing part's exception comes back to
// the caller (the lowest-numbered one), a part may start parallel work of its
// own, and the thread count follows TARVENHOLD_THREADS only downwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <stdexcept>
#include <vector>

#include "common/parallel.h"

TEST(Parallel, EveryPartRunsOnce) {
  for (int nparts : {1, 7, 1000}) {
    std::vector<std::atomic<int>> runs(nparts);
    parallel_parts(nparts, [&](int k) { ++runs[k]; });
    for (int k = 0; k < nparts; ++k) EXPECT_EQ(runs[k].load(), 1) << nparts << " parts, part " << k;
  }
  parallel_parts(0, [](int) { FAIL() << "no part to run"; });
}

TEST(Parallel, RangesCoverEveryIndexOnce) {
  for (int n : {1, 5, 1001}) {
    std::vector<std::atomic<int>> seen(n);
    parallel_for(n, [&](int lo, int hi) {
      EXPECT_LT(lo, hi);
      for (int i = lo; i < hi; ++i) ++seen[i];
    });
    for (int i = 0; i < n; ++i) EXPECT_EQ(seen[i].load(), 1) << n << ": " << i;
  }
}

TEST(Parallel, LowestThrowingPartIsRethrownAfterTheOthersRan) {
  std::atomic<int> ran{0};
  try {
    parallel_parts(50, [&](int k) {
      ++ran;
      if (k == 31 || k == 12) throw std::runtime_error(std::to_string(k));
    });
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "12");
  }
  if (thread_count() > 1) {
    EXPECT_EQ(ran.load(), 50);
  } else {
    EXPECT_EQ(ran.load(), 13) << "one after another, the first throw ends the loop";
  }
  // The pool works on after a throw.
  std::atomic<int> again{0};
  parallel_parts(20, [&](int) { ++again; });
  EXPECT_EQ(again.load(), 20);
}

// A loop run again and again (the same function's type each round) is soon
// known to be cheap and runs on the caller alone: every part still runs once,
// and the lowest throwing part still comes back, as on the pool.
TEST(Parallel, ACheapLoopRunAgainKeepsItsOutcome) {
  for (int round = 0; round < 20; ++round) {
    std::vector<std::atomic<int>> runs(50);
    try {
      parallel_parts(50, [&](int k) {
        ++runs[k];
        if (k == 31 || k == 12) throw std::runtime_error(std::to_string(k));
      });
      FAIL() << "no exception, round " << round;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "12") << "round " << round;
    }
    if (thread_count() > 1) {
      for (int k = 0; k < 50; ++k) EXPECT_EQ(runs[k].load(), 1) << "round " << round << ", part " << k;
    }
  }
}

// Jobs back to back, the caller returning once the parts are done while
// workers may still be waking for the job before: each job's parts run once,
// by the job's own function, none after its call returned (its counters are
// gone then, which the sanitizer builds see). Threads spinning beside the
// pool take processors from its workers, so that some wake late. Parts of
// varied length keep some jobs on the pool and let others run on the caller
// alone.
TEST(Parallel, BackToBackJobsRunEachPartOnce) {
  std::atomic<bool> busy{true};
  std::vector<std::thread> spinners;
  for (unsigned i = 0; i < 2 * std::max(1u, std::thread::hardware_concurrency()); ++i)
    spinners.emplace_back([&] {
      while (busy.load(std::memory_order_relaxed)) {
      }
    });
  for (int round = 0; round < 20000; ++round) {
    const int nparts = 1 + round % 9;
    const int spin = (round % 5) * 2000;
    std::vector<std::atomic<int>> runs(nparts);
    parallel_parts(nparts, [&](int k) {
      volatile int sink = 0;
      for (int i = 0; i < spin; ++i) sink = sink + i;
      ++runs[k];
    });
    for (int k = 0; k < nparts; ++k) EXPECT_EQ(runs[k].load(), 1) << "round " << round << ", part " << k;
    if (::testing::Test::HasFailure()) break;
  }
  busy = false;
  for (auto& t : spinners) t.join();
}

TEST(Parallel, PartsMayStartParallelWork) {
  std::vector<std::atomic<int>> cells(8 * 16);
  parallel_parts(8, [&](int k) { parallel_parts(16, [&](int j) { ++cells[k * 16 + j]; }); });
  for (auto& c : cells) EXPECT_EQ(c.load(), 1);
}

// A small data set gets as many threads as it has work for: every part still
// runs once, on no more threads than that.
TEST(Parallel, ASmallDataSetUsesFewerThreads) {
  for (const long values : {3999L, 8000L, 1000000L}) {
    fit_threads_to(values);
    const size_t most = std::min<size_t>(std::max(values / 4000, 1L), thread_count());
    std::mutex m;
    std::set<std::thread::id> used;
    std::vector<std::atomic<int>> runs(64);
    parallel_parts(64, [&](int k) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ++runs[k];
      std::lock_guard<std::mutex> lk(m);
      used.insert(std::this_thread::get_id());
    });
    for (const auto& r : runs) EXPECT_EQ(r.load(), 1) << values;
    EXPECT_LE(used.size(), most) << values;
  }
}

TEST(Parallel, ThreadsWantedOnlyLowersTheCores) {
  struct Case {
    const char* value;
    int cores, want;
  } cases[] = {
      {nullptr, 8, 8}, {"4", 8, 4}, {"1", 8, 1},  {"8", 8, 8},    {"16", 8, 8},
      {"0", 8, 8},     {"-2", 8, 8}, {"", 8, 8},  {"3x", 8, 8},   {"abc", 8, 8},
      {nullptr, 0, 1}, {"2", 1, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(threads_wanted(c.value, c.cores), c.want)
        << (c.value ? c.value : "(unset)") << " on " << c.cores << " cores";
}
