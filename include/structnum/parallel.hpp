// Parallel loops over the indices 0 to n - 1 on threads of the standard library, whose exceptions
// reach the caller: the batch spectra and the tool run their work through them.
#ifndef STRUCTNUM_PARALLEL_HPP
#define STRUCTNUM_PARALLEL_HPP

#include <cstddef>
#include <functional>
#include <span>

namespace structnum {

// Runs f(i) for every i in [0, n) on up to `jobs` threads, the calling thread among them; the
// threads take the indices in increasing order as they come free. With jobs 0 or 1, or n 1, the
// calls run in order on the calling thread alone; fewer threads than asked for run when the
// system gives no more. Returns once every call has returned.
// Throws: whatever f throws. Once a call has thrown, no index not yet taken is started; the calls
// already running finish, and once the threads have joined the exception of the lowest index that
// threw is rethrown. Every index below that one has run, so which exception arrives does not
// depend on the scheduling when f's failures do not.
void parallelFor(std::size_t n, unsigned jobs, const std::function<void(std::size_t)>& f);

// One loop of parallelLoops: f(i) for every i in [0, n).
struct ParallelLoop {
  std::size_t n = 0;
  std::function<void(std::size_t)> f;
};

// The loops one after the other, each as parallelFor runs it, on threads started once for all of
// them (starting threads can cost more than a short loop): every call of a loop has returned
// before any call of the next one starts.
// Throws: as parallelFor, for the first loop in which a call throws; the loops after it do not
// start.
void parallelLoops(unsigned jobs, std::span<const ParallelLoop> loops);

}  // namespace structnum

#endif  // STRUCTNUM_PARALLEL_HPP
