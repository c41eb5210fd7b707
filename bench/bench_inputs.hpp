// Inputs and counters shared by the benchmarks: a synthetic record of Gaussian noise, log-spaced
// frequencies from 0.05 Hz to 100 Hz, and the time per oscillator step.
#ifndef STRUCTNUM_BENCH_BENCH_INPUTS_HPP
#define STRUCTNUM_BENCH_BENCH_INPUTS_HPP

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace structnum::bench {

inline std::vector<double> syntheticRecord(std::size_t n, unsigned seed = 7) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> dist(0.0, 0.1);
  std::vector<double> a(n);
  for (double& x : a) x = dist(gen);
  return a;
}

inline std::vector<double> logFrequencies(int n) {
  std::vector<double> f(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    f[static_cast<std::size_t>(j)] = 0.05 * std::pow(2000.0, j / (n - 1.0));
  }
  return f;
}

// Time per oscillator step (one frequency over one record step), shown in ns as `per_step`.
inline void countSteps(benchmark::State& state, double stepsPerIteration) {
  state.counters["per_step"] =
      benchmark::Counter(stepsPerIteration * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace structnum::bench

#endif  // STRUCTNUM_BENCH_BENCH_INPUTS_HPP
