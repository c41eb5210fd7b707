// The parallel loops of a build without threads (STRUCTNUM_THREADS off, as for a WebAssembly
// module in a browser): every loop runs on the calling thread, in order, and a pool holds no
// thread. The contract of structnum/parallel.hpp holds as for one thread: the first index that
// throws is the lowest, and no later index or loop starts.
#include "structnum/parallel.hpp"

namespace structnum {

namespace detail {

struct PoolState {};

}  // namespace detail

namespace {

void runInOrder(std::span<const ParallelLoop> loops) {
  for (const ParallelLoop& loop : loops) {
    for (std::size_t i = 0; i < loop.n; ++i) loop.f(i);
  }
}

}  // namespace

ThreadPool::ThreadPool(unsigned) : state_(std::make_unique<detail::PoolState>()) {}

ThreadPool::~ThreadPool() = default;

unsigned ThreadPool::threads() const noexcept { return 1; }

unsigned threadsFor(unsigned) { return 1; }

void parallelFor(std::size_t n, unsigned, const std::function<void(std::size_t)>& f) {
  for (std::size_t i = 0; i < n; ++i) f(i);
}

void parallelFor(ThreadPool&, std::size_t n, unsigned, const std::function<void(std::size_t)>& f) {
  for (std::size_t i = 0; i < n; ++i) f(i);
}

void parallelLoops(unsigned, std::span<const ParallelLoop> loops) { runInOrder(loops); }

void parallelLoops(ThreadPool&, unsigned, std::span<const ParallelLoop> loops) {
  runInOrder(loops);
}

}  // namespace structnum
