// The pools of threads under the parallel loops: a pool's threads are kept from one loop to the
// next, loops nested in a call run inline, loops from several threads share one pool, a failure
// leaves the pool usable, a child of fork() still runs its loops, and a batch on the caller's
// pool gives the same bits as on the process's own.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "structnum/parallel.hpp"
#include "structnum/spectra.hpp"
#include "support/throwing_loop.hpp"

#if defined(__unix__)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

namespace {

using structnum::ThreadPool;

// A number of the calling thread's own, new for every thread started (a thread id can be that of
// a thread that has ended).
std::atomic<int> gThreadsSeen{0};
int threadTag() {
  thread_local const int tag = ++gThreadsSeen;
  return tag;
}

// The threads that ran some call, collected under a lock; each call lingers a little so that
// every free thread of the loop gets indices.
struct Threads {
  std::mutex mutex;
  std::set<int> ids;
  void note() {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    const std::lock_guard<std::mutex> lock(mutex);
    ids.insert(threadTag());
  }
};

TEST(ThreadPool, KeepsItsThreadsFromOneLoopToTheNext) {
  for (const unsigned size : {1u, 2u, 4u}) {
    ThreadPool pool(size);
    ASSERT_GE(pool.threads(), 1u);
    ASSERT_LE(pool.threads(), size);
    Threads seen;
    std::vector<std::atomic<int>> runs(64);
    for (int call = 0; call < 20; ++call) {
      structnum::parallelFor(pool, runs.size(), 8, [&](std::size_t i) {
        ++runs[i];
        seen.note();
      });
    }
    for (std::size_t i = 0; i < runs.size(); ++i)
      EXPECT_EQ(runs[i].load(), 20) << size << ", " << i;
    // Threads started for each loop would show as up to 7 new ids per call.
    EXPECT_LE(seen.ids.size(), pool.threads()) << size << " threads";
    EXPECT_TRUE(seen.ids.count(threadTag())) << "the caller works too";
  }
}

TEST(ThreadPool, OfNoneOrOneThreadRunsOnTheCallerInOrder) {
  for (const unsigned size : {0u, 1u}) {
    ThreadPool pool(size);
    EXPECT_EQ(pool.threads(), 1u);
    std::vector<std::size_t> order;
    structnum::parallelFor(pool, 10, 4, [&](std::size_t i) { order.push_back(i); });
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  }
}

// Every call of an outer loop on all of a pool's threads starts an inner loop on the same pool
// (and on the process's own): were the inner loops to wait for free threads, none would come.
TEST(ThreadPool, LoopsNestedInACallRunInlineInOrder) {
  ThreadPool pool(3);
  std::atomic<int> inner{0}, outOfOrder{0}, offThread{0};
  structnum::parallelFor(pool, 12, 3, [&](std::size_t) {
    const std::thread::id here = std::this_thread::get_id();
    for (const bool own : {true, false}) {
      std::size_t expected = 0;
      const auto f = [&](std::size_t j) {
        if (j != expected++) ++outOfOrder;
        if (std::this_thread::get_id() != here) ++offThread;
        ++inner;
      };
      if (own) {
        structnum::parallelFor(pool, 50, 3, f);
      } else {
        structnum::parallelFor(50, 4, f);
      }
    }
  });
  EXPECT_EQ(inner.load(), 12 * 2 * 50);
  EXPECT_EQ(outOfOrder.load(), 0);
  EXPECT_EQ(offThread.load(), 0);
}

// Indices 13, 40 and 77 throw; index 13 throws last, after index 40 has. The next loop on the
// same pool runs every index: the failed job left nothing behind.
TEST(ThreadPool, RethrowsTheLowestIndexsExceptionAndStaysUsable) {
  using structnum::testing::ThrowingLoop;
  ThreadPool pool(4);
  for (int round = 0; round < 3; ++round) {
    ThrowingLoop loop;
    try {
      structnum::parallelFor(pool, ThrowingLoop::kIndices, 4,
                             [&](std::size_t i) { loop.run(i, pool.threads() > 1); });
      ADD_FAILURE() << "no exception";
    } catch (const ThrowingLoop::Failure& f) {
      EXPECT_EQ(f.index, 13u);
    }
    for (std::size_t i = 0; i <= 13; ++i) EXPECT_EQ(loop.runs[i].load(), 1) << i;
    std::atomic<int> after{0};
    structnum::parallelFor(pool, 1000, 4, [&](std::size_t) { ++after; });
    EXPECT_EQ(after.load(), 1000) << "round " << round;
  }
}

// Loops posted from several threads at once, on one caller's pool and on the process's own,
// each with two loops that must not overlap.
TEST(ThreadPool, IsSharedByLoopsFromSeveralThreads) {
  ThreadPool pool(3);
  std::atomic<int> bad{0};
  const auto caller = [&](bool own) {
    for (int call = 0; call < 50; ++call) {
      std::vector<std::atomic<int>> first(37), second(53);
      std::atomic<std::size_t> firstDone{0};
      std::atomic<int> early{0};
      const structnum::ParallelLoop loops[] = {{first.size(),
                                                [&](std::size_t i) {
                                                  ++first[i];
                                                  ++firstDone;
                                                }},
                                               {second.size(), [&](std::size_t i) {
                                                  if (firstDone.load() != first.size()) ++early;
                                                  ++second[i];
                                                }}};
      if (own) {
        structnum::parallelLoops(pool, 3, loops);
      } else {
        structnum::parallelLoops(4, loops);
      }
      for (auto& r : first) bad += r.load() != 1;
      for (auto& r : second) bad += r.load() != 1;
      bad += early.load();
    }
  };
  std::vector<std::thread> callers;
  for (int t = 0; t < 4; ++t) callers.emplace_back(caller, t % 2 == 0);
  for (std::thread& t : callers) t.join();
  EXPECT_EQ(bad.load(), 0);
}

TEST(ThreadPool, IsEndedRightAfterItsLoops) {
  for (int k = 0; k < 50; ++k) {
    std::atomic<int> runs{0};
    {
      ThreadPool pool(static_cast<unsigned>(1 + k % 5));
      structnum::parallelFor(pool, 20, 8, [&](std::size_t) { ++runs; });
    }
    ASSERT_EQ(runs.load(), 20) << k;
  }
}

#if defined(__unix__)
// After fork() the child has none of the parent's threads; its loops must still run, on the
// process's own pool (made anew) and on a pool made before the fork (on the caller alone).
TEST(ThreadPool, ChildOfForkRunsItsLoops) {
  ThreadPool pool(3);
  std::atomic<int> warm{0};
  structnum::parallelFor(100, 4, [&](std::size_t) { ++warm; });
  structnum::parallelFor(pool, 100, 3, [&](std::size_t) { ++warm; });
  ASSERT_EQ(warm.load(), 200);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::atomic<int> runs{0};
    structnum::parallelFor(1000, 4, [&](std::size_t) { ++runs; });
    structnum::parallelFor(pool, 1000, 3, [&](std::size_t) { ++runs; });
    _exit(runs.load() == 2000 ? 0 : 1);
  }
  int status = 0;
  pid_t done = 0;
  for (int k = 0; k < 3000 && (done = waitpid(child, &status, WNOHANG)) == 0; ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (done == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the child's loops did not end within 30 s";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

std::vector<std::uint64_t> bits(const std::vector<structnum::Spectrum>& spectra) {
  std::vector<std::uint64_t> b;
  for (const structnum::Spectrum& s : spectra) {
    for (const structnum::SpectrumCurve& c : s.curves) {
      for (const auto* q : {&c.sd, &c.sv, &c.psv, &c.sa, &c.psa}) {
        for (const double v : *q) b.push_back(std::bit_cast<std::uint64_t>(v));
      }
    }
  }
  return b;
}

#if defined(__linux__)
// Under a limit of the address space 1 GiB above what is mapped, far too small for a thousand
// threads' stacks and malloc arenas, a loop and a batch asked to run on a thousand threads run
// on as many as fit, leaving room for their work, and give the same results; threadsFor tells
// how many.
TEST(ThreadPool, AThousandJobsRunWithinAnAddressSpaceLimit) {
  std::vector<double> a(2000);
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = std::sin(0.05 * static_cast<double>(i));
  const std::vector<structnum::RecordView> records(40, structnum::RecordView{a, 0.01});
  const std::vector<double> freqs = {0.5, 1.0, 2.0, 5.0, 10.0, 20.0};
  const std::vector<double> dampings = {0.02, 0.05};
  const auto alone =
      structnum::spectra(records, freqs, dampings, structnum::SubSteps::automatic, 1);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    const rlim_t mapped = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlimit limit{mapped + (rlim_t{1} << 30), mapped + (rlim_t{1} << 30)};
    if (pages <= 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    int status = 0;
    try {
      const unsigned threads = structnum::threadsFor(1000);
      if (threads < 1 || threads > 64) status = 4;  // 1 GiB / 2 over 74 MiB a thread: 6
      std::atomic<long> sum{0};
      structnum::parallelFor(10000, 1000, [&](std::size_t i) { sum += static_cast<long>(i); });
      if (sum.load() != 49995000L) status = 5;
      ThreadPool pool(1000);
      if (pool.threads() > 64) status = 6;
      const auto many =
          structnum::spectra(records, freqs, dampings, structnum::SubSteps::automatic, 1000);
      if (bits(many) != bits(alone)) status = 7;
    } catch (...) {
      status = 8;
    }
    _exit(status);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

TEST(ThreadPool, BatchOnTheCallersPoolGivesTheSameBits) {
  std::vector<std::vector<double>> samples;
  std::vector<structnum::RecordView> records;
  for (std::size_t k = 0; k < 6; ++k) {
    std::vector<double> a(300 + 50 * k);
    for (std::size_t i = 0; i < a.size(); ++i) {
      a[i] = static_cast<double>((i * 7919 + k * 104729) % 2001) / 1000.0 - 1.0;
    }
    samples.push_back(std::move(a));
  }
  for (const auto& a : samples) records.push_back({a, 0.01});
  const std::vector<double> freqs = {0.5, 1.0, 2.0, 5.0, 10.0, 20.0};
  const std::vector<double> dampings = {0.02, 0.05};
  const auto alone =
      structnum::spectra(records, freqs, dampings, structnum::SubSteps::automatic, 1);
  ThreadPool pool(4);
  for (const unsigned jobs : {1u, 3u, 8u}) {
    const auto onPool =
        structnum::spectra(pool, records, freqs, dampings, structnum::SubSteps::automatic, jobs);
    EXPECT_EQ(bits(onPool), bits(alone)) << jobs << " jobs";
  }
  EXPECT_THROW(
      structnum::spectra(pool, records, freqs, dampings, structnum::SubSteps::automatic, 0),
      std::invalid_argument);
}

}  // namespace
