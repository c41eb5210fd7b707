// The parallel loops of the C++ API: an atomic counter per loop hands out the indices, the threads
// wait for one another between loops, and the exception of the lowest index that threw is kept
// for the caller.
#include "structnum/parallel.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace structnum {

void parallelFor(std::size_t n, unsigned jobs, const std::function<void(std::size_t)>& f) {
  const ParallelLoop loop{n, f};
  parallelLoops(jobs, std::span<const ParallelLoop>(&loop, 1));
}

void parallelLoops(unsigned jobs, std::span<const ParallelLoop> loops) {
  std::size_t most = 0;
  for (const ParallelLoop& loop : loops) most = std::max(most, loop.n);
  const std::size_t nThreads = std::min<std::size_t>(std::max(jobs, 1u), most);
  if (nThreads <= 1) {
    for (const ParallelLoop& loop : loops) {
      for (std::size_t i = 0; i < loop.n; ++i) loop.f(i);
    }
    return;
  }
  // Indices are taken in increasing order, so when index i throws, every index below i has
  // already been taken and will run: the lowest index that throws is always among those run.
  struct Counters {
    std::atomic<std::size_t> next{0}, done{0};
  };
  std::vector<Counters> counters(loops.size());
  std::atomic<bool> failed{false};
  std::mutex failureMutex;  // guards failedIndex and failure
  std::size_t failedIndex = 0;
  std::exception_ptr failure;
  const auto work = [&]() noexcept {
    for (std::size_t l = 0; l < loops.size(); ++l) {
      const ParallelLoop& loop = loops[l];
      Counters& c = counters[l];
      for (std::size_t i; !failed.load() && (i = c.next++) < loop.n; ++c.done) {
        try {
          loop.f(i);
        } catch (...) {
          const std::lock_guard<std::mutex> lock(failureMutex);
          if (!failure || i < failedIndex) {
            failedIndex = i;
            failure = std::current_exception();
          }
          failed.store(true);
        }
      }
      if (l + 1 == loops.size()) break;  // the caller's join waits for the last loop
      // Until the other threads' calls of this loop have returned (spinning: a sleeping thread
      // would be slow to wake).
      while (c.done.load() < loop.n) {
        if (failed.load()) return;
        std::this_thread::yield();
      }
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(nThreads - 1);
  try {
    for (std::size_t t = 1; t < nThreads; ++t) pool.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had: the ones running, and this one, share the work.
  }
  work();
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace structnum
