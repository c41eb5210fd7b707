// Parallel loops over the indices 0 to n - 1 whose exceptions reach the caller, run on threads
// that are kept between loops: the process's own pool, started on first use and grown to the
// largest number of threads asked for, or a ThreadPool of the caller's. The batch spectra and the
// tool run their work through them.
#ifndef STRUCTNUM_PARALLEL_HPP
#define STRUCTNUM_PARALLEL_HPP

#include <cstddef>
#include <functional>
#include <memory>
#include <span>

namespace structnum {

namespace detail {
struct PoolState;
}

// One loop of parallelLoops: f(i) for every i in [0, n).
struct ParallelLoop {
  std::size_t n = 0;
  std::function<void(std::size_t)> f;
};

// Threads kept for parallel loops. A loop on the pool runs on the calling thread and on as many
// of the pool's threads as it asks for and finds free; loops from several threads at once share
// the pool's threads. A loop started from inside a call of a loop (of any pool) runs on that
// thread alone, in order, so nested loops never wait for threads that are busy with their
// callers. A pool made before fork() runs its loops on the calling thread alone in the child.
class ThreadPool {
 public:
  // A pool for loops of up to `threads` threads, the caller's among them: threads - 1 are started
  // here, fewer when the system gives no more (threads() tells).
  explicit ThreadPool(unsigned threads);
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;
  // Ends the pool's threads. No loop may be running on the pool.
  ~ThreadPool();

  // The most threads a loop on this pool runs on, the caller's among them: at least 1.
  unsigned threads() const noexcept;

 private:
  friend void parallelLoops(ThreadPool&, unsigned, std::span<const ParallelLoop>);
  std::unique_ptr<detail::PoolState> state_;
};

// Runs f(i) for every i in [0, n) on up to `jobs` threads, the calling thread among them, of the
// process's own pool (started on the first loop that asks for more than one thread, and grown
// as later loops ask for more; its threads wait, without spinning, between loops and stay until
// the process ends). The threads take the indices in increasing order as they come free. With
// jobs 0 or 1, or n 1, or from inside a call of a parallel loop, the calls run in order on the
// calling thread alone; fewer threads than asked for run when the system gives no more (see
// threadsFor). Returns once every call has returned.
// Throws: whatever f throws. Once a call has thrown, no index not yet taken is started; the calls
// already running finish, and once they have, the exception of the lowest index that threw is
// rethrown. Every index below that one has run, so which exception arrives does not depend on
// the scheduling when f's failures do not.
void parallelFor(std::size_t n, unsigned jobs, const std::function<void(std::size_t)>& f);

// The most threads a loop of the process's own pool asked to run on `jobs` threads runs on, the
// caller's among them: jobs (at least 1) bounded by the threads the system gives, those the pool
// has started or can start now, within the room that a limit of the address space (ulimit -v)
// leaves; 1 in a build without threads. Starts them, as a loop would.
unsigned threadsFor(unsigned jobs);

// The loops one after the other, each as parallelFor runs it, on the same threads: every call of
// a loop has returned before any call of the next one starts.
// Throws: as parallelFor, for the first loop in which a call throws; the loops after it do not
// start.
void parallelLoops(unsigned jobs, std::span<const ParallelLoop> loops);

// As the two above, on the threads of `pool` (at most pool.threads() of them) rather than the
// process's own.
void parallelFor(ThreadPool& pool,
                 std::size_t n,
                 unsigned jobs,
                 const std::function<void(std::size_t)>& f);
void parallelLoops(ThreadPool& pool, unsigned jobs, std::span<const ParallelLoop> loops);

}  // namespace structnum

#endif  // STRUCTNUM_PARALLEL_HPP
