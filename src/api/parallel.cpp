// The parallel loop of the C++ API: an atomic counter hands out the indices, and the exception of
// the lowest index that threw is kept for the caller.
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
  const std::size_t nThreads = std::min<std::size_t>(std::max(jobs, 1u), n);
  if (nThreads <= 1) {
    for (std::size_t i = 0; i < n; ++i) f(i);
    return;
  }
  // Indices are taken in increasing order, so when index i throws, every index below i has
  // already been taken and will run: the lowest index that throws is always among those run.
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex failureMutex;  // guards failedIndex and failure
  std::size_t failedIndex = n;
  std::exception_ptr failure;
  const auto work = [&]() noexcept {
    for (std::size_t i; !failed.load() && (i = next++) < n;) {
      try {
        f(i);
      } catch (...) {
        const std::lock_guard<std::mutex> lock(failureMutex);
        if (i < failedIndex) {
          failedIndex = i;
          failure = std::current_exception();
        }
        failed.store(true);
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
