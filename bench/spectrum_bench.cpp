// Time of one spectrum curve through the exported SPECFR: 100 log-spaced frequencies from 0.05 Hz
// to 100 Hz over a synthetic record. Reported per oscillator step (frequency x record step).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "structnum/structnum.h"

namespace {

std::vector<double> syntheticRecord(std::size_t n) {
  std::mt19937 gen(7);
  std::normal_distribution<double> dist(0.0, 0.1);
  std::vector<double> a(n);
  for (double& x : a) x = dist(gen);
  return a;
}

std::vector<double> logFrequencies(int n) {
  std::vector<double> f(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) f[static_cast<std::size_t>(j)] = 0.05 * std::pow(2000.0, j / (n - 1.0));
  return f;
}

void BM_Specfr(benchmark::State& state) {
  const std::vector<double> record = syntheticRecord(static_cast<std::size_t>(state.range(0)));
  const std::vector<double> freqs = logFrequencies(100);
  const int32_t one = 1, five = 5;
  INITRS(&one, &one, &five, &one);
  const int32_t n = static_cast<int32_t>(record.size()), nf = 100, curve = 1;
  const double damping = 0.05, dt = 0.01;
  std::vector<double> values(100);
  for (auto _ : state) {
    SPECFR(record.data(), freqs.data(), &damping, values.data(), &n, &nf, &nf, &curve, &dt);
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
  const double steps = static_cast<double>(nf) * static_cast<double>(n - 1);
  // Seconds per oscillator step, shown with its unit (ns).
  state.counters["per_step"] = benchmark::Counter(
      steps * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Specfr)->Arg(4000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
