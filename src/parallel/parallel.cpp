// The parallel loops of the C++ API and the pools of threads they run on. A loop is a job that
// the calling thread posts to a pool and works on itself; the pool's threads join it until it has
// as many helpers as it asked for. A thread that finds no job watches for one a short while
// before it sleeps on a condition variable of its own, so that loops in quick succession find the
// threads awake. Waking a sleeping thread costs the waker a system call (on a virtual machine, a
// signal to another virtual processor, some ten microseconds) and the thread woken much longer
// before it runs: the caller wakes three and goes to work, and every thread that joins the job
// wakes two more before it works, so that the wake-ups run side by side rather than one after
// the other on the caller. An atomic counter per loop hands out the indices, so threads that
// wake late take fewer of them; the threads wait for one another between loops, and the
// exception of the lowest index that threw is kept for the caller. The process's own pool is
// never destroyed: its threads wait until the process ends, so that exiting (from main, exit()
// or a static destructor, with the pool alive) neither joins nor destroys what a thread still
// uses.
#include "structnum/parallel.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

#include "parallel/processors.hpp"

namespace structnum {

namespace {

// The process a pool's threads belong to: after fork() the child has none of them.
long currentProcess() noexcept {
#if defined(__unix__) || defined(__APPLE__)
  return static_cast<long>(::getpid());
#else
  return 0;
#endif
}

void runInOrder(std::span<const ParallelLoop> loops) {
  for (const ParallelLoop& loop : loops) {
    for (std::size_t i = 0; i < loop.n; ++i) loop.f(i);
  }
}

}  // namespace

namespace detail {

// A lock for the pool's few short sections (a scan of the posted jobs, a count): a thread that
// finds it held spins rather than sleeping, so that threads woken together do not wake one
// another in turn, each after the last has slept and been woken again.
class SpinLock {
 public:
  void lock() noexcept {
    while (held_.test_and_set(std::memory_order_acquire)) {
      while (held_.test(std::memory_order_relaxed)) std::this_thread::yield();
    }
  }
  void unlock() noexcept { held_.clear(std::memory_order_release); }

 private:
  std::atomic_flag held_;
};

// The threads that run the calls of a loop now, a node on each one's stack: a loop started on
// one of them runs inline. Kept without thread-local storage: a thread's block of a library's
// thread-local variables is allocated on its first use where the library was loaded at run time
// (as the Python module is), and glibc ends the process when that allocation fails, as it can
// under a limit of the address space.
class InLoop {
 public:
  InLoop() noexcept {
    const std::lock_guard<SpinLock> guard(lock_);
    next_ = first_;
    first_ = this;
  }
  ~InLoop() {
    const std::lock_guard<SpinLock> guard(lock_);
    InLoop** at = &first_;
    while (*at != this) at = &(*at)->next_;
    *at = next_;
  }
  InLoop(const InLoop&) = delete;
  InLoop& operator=(const InLoop&) = delete;

  // Whether the calling thread is running calls of a loop.
  static bool here() noexcept {
    const std::thread::id self = std::this_thread::get_id();
    const std::lock_guard<SpinLock> guard(lock_);
    for (const InLoop* n = first_; n != nullptr; n = n->next_) {
      if (n->thread_ == self) return true;
    }
    return false;
  }

 private:
  const std::thread::id thread_ = std::this_thread::get_id();
  InLoop* next_ = nullptr;
  static inline SpinLock lock_;
  static inline InLoop* first_ = nullptr;
};

struct Sleeper;

// One call of parallelLoops on a pool: its loops, their counters, the first failure, the helpers
// it asks for and those that have joined (under the pool's lock), and those still working.
struct Job {
  struct Counters {
    std::atomic<std::size_t> next{0}, done{0};
  };

  explicit Job(std::span<const ParallelLoop> l) : loops(l), counters(l.size()) {}

  std::span<const ParallelLoop> loops;
  std::vector<Counters> counters;
  std::atomic<bool> failed{false};
  std::mutex failureMutex;  // guards failedIndex and failure
  std::size_t failedIndex = 0;
  std::exception_ptr failure;
  unsigned helpersWanted = 0, helpersJoined = 0;  // under the pool's lock
  std::atomic<unsigned> helpersActive{0};
  std::vector<Sleeper*> toWake;       // the threads asleep when the job was posted
  std::atomic<std::size_t> woken{0};  // those of toWake taken to be woken

  // Wakes up to `count` of the threads still to be woken for the job.
  void wakeSome(std::size_t count) noexcept;

  // The calls of every loop that this thread takes. Indices are taken in increasing order, so
  // when index i throws, every index below i has already been taken and will run: the lowest
  // index that throws is always among those run.
  void work() noexcept {
    const InLoop inLoop;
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
      if (l + 1 == loops.size()) break;  // the caller waits for the last loop's helpers
      // Until the other threads' calls of this loop have returned (spinning: the calls of a
      // loop end close together, and a sleeping thread would be slow to wake).
      while (c.done.load() < loop.n) {
        if (failed.load()) return;
        std::this_thread::yield();
      }
    }
  }
};

// Where a worker sleeps: a mutex and condition variable of its own, so that the threads woken for
// a job do not queue for one mutex. `asleep` is set, under the mutex, before the worker's last
// look at the pool's count of posted jobs, and a poster reads it after changing the count: so
// either the worker sees the new job or the poster sees it asleep, and one who is not asleep is
// spared the call.
struct Sleeper {
  std::mutex mutex;
  std::condition_variable wake;
  std::atomic<bool> asleep{false};

  void notify() noexcept {
    { const std::lock_guard<std::mutex> sleeping(mutex); }
    wake.notify_one();
  }
};

void Job::wakeSome(std::size_t count) noexcept {
  for (; count > 0; --count) {
    const std::size_t k = woken.fetch_add(1);
    if (k >= toWake.size()) return;
    toWake[k]->notify();
  }
}

// How long a worker that finds no job watches for one before it sleeps.
constexpr auto kWatch = std::chrono::microseconds(50);
// The sleeping threads that the caller of a loop wakes, and that each thread joining it wakes.
constexpr std::size_t kCallerWakes = 3, kHelperWakes = 2;

struct PoolState {
  const long owner = currentProcess();
  SpinLock lock;  // guards workers, sleepers, jobs, stopping and the jobs' helper counts
  std::atomic<std::uint32_t> posted{0};  // counts the jobs posted, and the pool's stop
  std::vector<std::thread> workers;
  std::vector<std::unique_ptr<Sleeper>> sleepers;  // one per worker
  std::vector<Job*> jobs;                          // the jobs that still take helpers
  bool stopping = false;

  // Starts threads until there are `wanted`, or the system gives no more; the caller holds the
  // lock.
  void grow(std::size_t wanted) {
    if (workers.size() >= wanted) return;
    // No more than the address space leaves room for (a thread that started there could still
    // fail to get its memory, and end the process).
    if (const std::optional<unsigned> room = threadsAddressSpaceAllows()) {
      wanted = std::min(wanted, workers.size() + *room);
    }
    while (workers.size() < wanted) {
      try {
        if (sleepers.size() == workers.size()) sleepers.push_back(std::make_unique<Sleeper>());
        Sleeper* sleeper = sleepers.back().get();
        workers.emplace_back([this, sleeper] { serve(*sleeper); });
      } catch (const std::system_error&) {
        return;  // no more threads to be had: the ones running share the work
      } catch (const std::bad_alloc&) {
        return;
      }
    }
  }

  // A worker: joins the first posted job that wants another helper, until the pool stops. A job
  // posted after `seen` was read changes `posted`, so neither the watch nor the wait can miss it.
  void serve(Sleeper& sleeper) noexcept {
    while (true) {
      const std::uint32_t seen = posted.load();
      Job* job = nullptr;
      bool stop = false;
      {
        const std::lock_guard<SpinLock> guard(lock);
        stop = stopping;
        const auto open = std::find_if(jobs.begin(), jobs.end(), [](const Job* j) {
          return j->helpersJoined < j->helpersWanted;
        });
        if (open != jobs.end()) {
          job = *open;
          ++job->helpersJoined;
          job->helpersActive.fetch_add(1);
        }
      }
      if (job != nullptr) {
        job->wakeSome(kHelperWakes);
        job->work();
        job->helpersActive.fetch_sub(1, std::memory_order_release);  // the last touch of the job
        continue;
      }
      if (stop) return;
      if (watch(seen)) continue;
      std::unique_lock<std::mutex> sleeping(sleeper.mutex);
      sleeper.asleep.store(true);
      sleeper.wake.wait(sleeping, [&] { return posted.load() != seen; });
      sleeper.asleep.store(false);
    }
  }

  // True once `posted` differs from `seen`, false when it has not within kWatch.
  bool watch(std::uint32_t seen) const noexcept {
    const auto until = std::chrono::steady_clock::now() + kWatch;
    do {
      for (int k = 0; k < 64; ++k) {
        if (posted.load(std::memory_order_relaxed) != seen) return true;
      }
      std::this_thread::yield();
    } while (std::chrono::steady_clock::now() < until);
    return false;
  }

  // Tells the sleeping workers that `posted` has changed: each one's mutex is taken once, so
  // that a worker between its test of `posted` and its wait cannot miss the call.
  void wakeAll() {
    const std::lock_guard<SpinLock> guard(lock);
    for (const std::unique_ptr<Sleeper>& s : sleepers) s->notify();
  }

  // The loops on the calling thread and up to nThreads - 1 of the pool's.
  void run(std::size_t nThreads, std::span<const ParallelLoop> loops) {
    Job job(loops);
    job.toWake.reserve(nThreads - 1);  // filled under the lock, where nothing may throw
    {
      const std::lock_guard<SpinLock> guard(lock);
      job.helpersWanted = static_cast<unsigned>(std::min(nThreads - 1, workers.size()));
      jobs.push_back(&job);
    }
    posted.fetch_add(1);
    {
      // The threads asleep now, as many as the job wants: those awake see `posted` change.
      const std::lock_guard<SpinLock> guard(lock);
      for (const std::unique_ptr<Sleeper>& s : sleepers) {
        if (job.toWake.size() == job.helpersWanted) break;
        if (s->asleep.load()) job.toWake.push_back(s.get());
      }
    }
    job.wakeSome(kCallerWakes);
    job.work();
    {
      // No helper joins once the job is withdrawn.
      const std::lock_guard<SpinLock> guard(lock);
      jobs.erase(std::find(jobs.begin(), jobs.end(), &job));
    }
    // Those that joined are finishing their last calls, at most one each: spinning, since a
    // sleeping caller would be slow to wake.
    while (job.helpersActive.load(std::memory_order_acquire) != 0) std::this_thread::yield();
    if (job.failure) std::rethrow_exception(job.failure);
  }
};

}  // namespace detail

namespace {

using detail::PoolState;

// The largest index count of the loops.
std::size_t longest(std::span<const ParallelLoop> loops) {
  std::size_t most = 0;
  for (const ParallelLoop& loop : loops) most = std::max(most, loop.n);
  return most;
}

// The process's own pool, made on first use, and made anew in a child of fork() (the parent's
// is left as it is: its threads are not in this process, and its lock may have been held).
std::atomic<PoolState*> gShared{nullptr};

PoolState& sharedPool() {
  PoolState* p = gShared.load(std::memory_order_acquire);
  if (p != nullptr && p->owner == currentProcess()) return *p;
  auto* fresh = new PoolState;
  if (gShared.compare_exchange_strong(p, fresh, std::memory_order_acq_rel)) return *fresh;
  delete fresh;  // another thread made it first
  return *p;
}

}  // namespace

ThreadPool::ThreadPool(unsigned threads) : state_(std::make_unique<PoolState>()) {
  const std::lock_guard<detail::SpinLock> guard(state_->lock);
  state_->grow(std::max(threads, 1u) - 1);
}

ThreadPool::~ThreadPool() {
  if (state_->owner != currentProcess()) {
    // A child of fork(): the threads are the parent's, and the lock may have been held there.
    (void)state_.release();
    return;
  }
  {
    const std::lock_guard<detail::SpinLock> guard(state_->lock);
    state_->stopping = true;
  }
  state_->posted.fetch_add(1);
  state_->wakeAll();
  for (std::thread& t : state_->workers) t.join();
}

unsigned ThreadPool::threads() const noexcept {
  const std::lock_guard<detail::SpinLock> guard(state_->lock);
  return static_cast<unsigned>(state_->workers.size()) + 1;
}

void parallelFor(std::size_t n, unsigned jobs, const std::function<void(std::size_t)>& f) {
  const ParallelLoop loop{n, f};
  parallelLoops(jobs, std::span<const ParallelLoop>(&loop, 1));
}

void parallelFor(ThreadPool& pool,
                 std::size_t n,
                 unsigned jobs,
                 const std::function<void(std::size_t)>& f) {
  const ParallelLoop loop{n, f};
  parallelLoops(pool, jobs, std::span<const ParallelLoop>(&loop, 1));
}

unsigned threadsFor(unsigned jobs) {
  const std::size_t wanted = std::max(jobs, 1u);
  if (wanted <= 1) return 1;
  PoolState& pool = sharedPool();
  const std::lock_guard<detail::SpinLock> guard(pool.lock);
  pool.grow(wanted - 1);
  return static_cast<unsigned>(std::min(wanted, pool.workers.size() + 1));
}

void parallelLoops(unsigned jobs, std::span<const ParallelLoop> loops) {
  const std::size_t nThreads = std::min<std::size_t>(std::max(jobs, 1u), longest(loops));
  if (nThreads <= 1 || detail::InLoop::here()) return runInOrder(loops);
  PoolState& pool = sharedPool();
  {
    const std::lock_guard<detail::SpinLock> guard(pool.lock);
    pool.grow(nThreads - 1);
  }
  pool.run(nThreads, loops);
}

void parallelLoops(ThreadPool& pool, unsigned jobs, std::span<const ParallelLoop> loops) {
  const std::size_t nThreads = std::min<std::size_t>(std::max(jobs, 1u), longest(loops));
  if (nThreads <= 1 || detail::InLoop::here() || pool.state_->owner != currentProcess()) {
    return runInOrder(loops);
  }
  pool.state_->run(nThreads, loops);
}

}  // namespace structnum
