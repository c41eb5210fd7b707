// The baseline of the benchmarks' speed-ups: the oscillator's exact recurrence as a plain scalar
// loop, one frequency at a time, as a program without lanes would write it (plain_loop.cpp,
// compiled with -O2 whatever the build type).
#ifndef STRUCTNUM_BENCH_PLAIN_LOOP_HPP
#define STRUCTNUM_BENCH_PLAIN_LOOP_HPP

namespace structnum::bench {

// The largest |x| of the oscillator of circular frequency omega and damping ratio xi, at rest at
// first, over the n samples of a (time step dt), one step per sample interval.
double plainPeakDisplacement(const double* a, int n, double omega, double xi, double dt);

}  // namespace structnum::bench

#endif  // STRUCTNUM_BENCH_PLAIN_LOOP_HPP
