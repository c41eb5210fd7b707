// The parallel loops: every index runs exactly once whatever the number of threads, one thread
// runs inline and in order, of several exceptions the lowest index's reaches the caller after the
// threads have joined, and loops run in turn on the same threads.
#include "structnum/parallel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/throwing_loop.hpp"

namespace {

struct Loop {
  std::size_t n;
  unsigned jobs;
};

void PrintTo(const Loop& l, std::ostream* os) { *os << l.n << " indices, " << l.jobs << " jobs"; }

class ParallelFor : public ::testing::TestWithParam<Loop> {};

TEST_P(ParallelFor, RunsEveryIndexExactlyOnce) {
  const auto [n, jobs] = GetParam();
  std::vector<std::atomic<int>> runs(n);
  std::atomic<std::size_t> offCaller{0};
  const std::thread::id caller = std::this_thread::get_id();
  structnum::parallelFor(n, jobs, [&](std::size_t i) {
    ++runs[i];
    if (std::this_thread::get_id() != caller) ++offCaller;
  });
  for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(runs[i].load(), 1) << "index " << i;
  if (jobs <= 1 || n <= 1) {
    EXPECT_EQ(offCaller.load(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Api,
                         ParallelFor,
                         ::testing::Values(Loop{0, 0},
                                           Loop{0, 4},
                                           Loop{1, 8},
                                           Loop{5, 0},
                                           Loop{5, 1},
                                           Loop{7, 16},
                                           Loop{1000, 3},
                                           Loop{1000, 8}));

TEST(ParallelFor, OneJobRunsInOrderAndStopsAtTheFirstException) {
  std::vector<std::size_t> order;
  EXPECT_THROW(structnum::parallelFor(10, 1,
                                      [&](std::size_t i) {
                                        order.push_back(i);
                                        if (i == 4) throw std::runtime_error("4");
                                      }),
               std::runtime_error);
  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
}

// Indices 13, 40 and 77 throw; on several threads index 13 throws last, after index 40 has
// (so that the first exception in time is not the one expected).
TEST(ParallelFor, RethrowsTheLowestIndexsExceptionAfterAllHaveRun) {
  using structnum::testing::ThrowingLoop;
  for (const unsigned jobs : {1u, 2u, 4u, 8u}) {
    ThrowingLoop loop;
    std::size_t caught = 0;
    try {
      structnum::parallelFor(ThrowingLoop::kIndices, jobs,
                             [&](std::size_t i) { loop.run(i, structnum::threadsFor(jobs) > 1); });
      ADD_FAILURE() << jobs << " jobs: no exception";
    } catch (const ThrowingLoop::Failure& f) {
      caught = f.index;
    }
    EXPECT_EQ(caught, 13u) << jobs << " jobs";
    for (std::size_t i = 0; i <= 13; ++i)
      EXPECT_EQ(loop.runs[i].load(), 1) << jobs << " jobs, " << i;
    for (std::size_t i = 14; i < 100; ++i)
      EXPECT_LE(loop.runs[i].load(), 1) << jobs << " jobs, " << i;
  }
}

TEST(ParallelLoops, EachLoopEndsBeforeTheNextStartsAndAFailureStopsTheRest) {
  for (const unsigned jobs : {1u, 3u, 8u}) {
    std::atomic<int> clock{0}, lastOfFirst{-1}, firstOfSecond{1 << 30};
    std::vector<std::atomic<int>> runs(40 + 300);
    const auto stamp = [&](std::atomic<int>& bound, bool latest) {
      const int now = clock++;
      for (int seen = bound.load(); latest ? now > seen : now < seen;) {
        if (bound.compare_exchange_weak(seen, now)) break;
      }
    };
    // A short loop and a long one: without waiting for one another, threads done with the first
    // would start the second while a slow call of the first still runs.
    const structnum::ParallelLoop loops[] = {{40,
                                              [&](std::size_t i) {
                                                if (i == 39) std::this_thread::yield();
                                                ++runs[i];
                                                stamp(lastOfFirst, true);
                                              }},
                                             {300, [&](std::size_t i) {
                                                stamp(firstOfSecond, false);
                                                ++runs[40 + i];
                                              }}};
    structnum::parallelLoops(jobs, loops);
    for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].load(), 1) << jobs << ", " << i;
    EXPECT_LT(lastOfFirst.load(), firstOfSecond.load()) << jobs << " jobs";

    std::atomic<int> secondRuns{0};
    const structnum::ParallelLoop failing[] = {{50,
                                                [](std::size_t i) {
                                                  if (i % 10 == 7)
                                                    throw std::out_of_range(std::to_string(i));
                                                }},
                                               {50, [&](std::size_t) { ++secondRuns; }}};
    try {
      structnum::parallelLoops(jobs, failing);
      ADD_FAILURE() << jobs << " jobs: no exception";
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "7") << jobs << " jobs";
    }
    EXPECT_EQ(secondRuns.load(), 0) << jobs << " jobs";
  }
}

}  // namespace
