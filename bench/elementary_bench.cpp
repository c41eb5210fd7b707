// The library's correctly rounded elementary functions against the platform's (std::), each on a
// fixed table of arguments over the range the library uses and over a wider one: ns per call
// (items/s counts calls). The ranges: exp on the oscillator's decay [-2, 0] and on [-700, 700];
// sin and cos on the oscillator steps [0, 4] and on [-1e5, 1e5] (and on [2^20, 2^40], where ours
// reduces exactly by Payne and Hanek in multi-precision); log10 and log on the frequencies
// [1e-3, 1e3] and on every binade; atan and asin on [-1, 1] and [-100, 100]; atan2 on [-1, 1]^2;
// 10^x on the axis decades and the smoothing's x = i/20.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "core/elementary.hpp"

namespace {

namespace cr = structnum::detail::cr;

constexpr std::size_t kArguments = 4096;

std::vector<double> uniform(double a, double b, std::uint64_t seed) {
  std::mt19937_64 g(seed);
  std::vector<double> v(kArguments);
  for (double& x : v) x = a + (b - a) * (static_cast<double>(g() >> 11) * 0x1p-53);
  return v;
}

std::vector<double> binades(int lo, int hi, std::uint64_t seed) {
  std::mt19937_64 g(seed);
  std::vector<double> v(kArguments);
  for (double& x : v)
    x = std::ldexp(1.0 + static_cast<double>(g() >> 12) * 0x1p-52,
                   lo + static_cast<int>(g() % static_cast<std::uint64_t>(hi - lo)));
  return v;
}

template <class F>
void run(benchmark::State& state, const std::vector<double>& args, F f) {
  for (auto _ : state) {
    double sum = 0.0;
    for (const double x : args) sum += f(x);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(args.size()));
}

#define STRUCTNUM_BENCH_PAIR(name, args, ours, theirs) \
  void BM_##name##_ours(benchmark::State& s) {         \
    static const std::vector<double> a = args;         \
    run(s, a, [](double x) { return ours(x); });       \
  }                                                    \
  void BM_##name##_platform(benchmark::State& s) {     \
    static const std::vector<double> a = args;         \
    run(s, a, [](double x) { return theirs(x); });     \
  }                                                    \
  BENCHMARK(BM_##name##_ours);                         \
  BENCHMARK(BM_##name##_platform)

STRUCTNUM_BENCH_PAIR(ExpDecay, uniform(-2.0, 0.0, 1), cr::exp, std::exp);
STRUCTNUM_BENCH_PAIR(ExpWide, uniform(-700.0, 700.0, 2), cr::exp, std::exp);
STRUCTNUM_BENCH_PAIR(SinStep, uniform(0.0, 4.0, 3), cr::sin, std::sin);
STRUCTNUM_BENCH_PAIR(SinWide, uniform(-1e5, 1e5, 4), cr::sin, std::sin);
STRUCTNUM_BENCH_PAIR(SinHuge, binades(20, 40, 5), cr::sin, std::sin);
STRUCTNUM_BENCH_PAIR(CosStep, uniform(0.0, 4.0, 6), cr::cos, std::cos);
STRUCTNUM_BENCH_PAIR(CosWide, uniform(-1e5, 1e5, 7), cr::cos, std::cos);
STRUCTNUM_BENCH_PAIR(Log10Frequencies, uniform(1e-3, 1e3, 8), cr::log10, std::log10);
STRUCTNUM_BENCH_PAIR(Log10Binades, binades(-1022, 1023, 9), cr::log10, std::log10);
STRUCTNUM_BENCH_PAIR(LogFrequencies, uniform(1e-3, 1e3, 10), cr::log, std::log);
STRUCTNUM_BENCH_PAIR(AtanUnit, uniform(-1.0, 1.0, 11), cr::atan, std::atan);
STRUCTNUM_BENCH_PAIR(AtanWide, uniform(-100.0, 100.0, 12), cr::atan, std::atan);
STRUCTNUM_BENCH_PAIR(Asin, uniform(-1.0, 1.0, 13), cr::asin, std::asin);

double pow10(double x) { return std::pow(10.0, x); }
STRUCTNUM_BENCH_PAIR(Exp10Twentieths, uniform(-60.0, 60.0, 14), cr::exp10, pow10);

void BM_Atan2_ours(benchmark::State& s) {
  static const std::vector<double> y = uniform(-1.0, 1.0, 15), x = uniform(-1.0, 1.0, 16);
  for (auto _ : s) {
    double sum = 0.0;
    for (std::size_t i = 0; i < kArguments; ++i) sum += cr::atan2(y[i], x[i]);
    benchmark::DoNotOptimize(sum);
  }
  s.SetItemsProcessed(s.iterations() * static_cast<std::int64_t>(kArguments));
}
void BM_Atan2_platform(benchmark::State& s) {
  static const std::vector<double> y = uniform(-1.0, 1.0, 15), x = uniform(-1.0, 1.0, 16);
  for (auto _ : s) {
    double sum = 0.0;
    for (std::size_t i = 0; i < kArguments; ++i) sum += std::atan2(y[i], x[i]);
    benchmark::DoNotOptimize(sum);
  }
  s.SetItemsProcessed(s.iterations() * static_cast<std::int64_t>(kArguments));
}
BENCHMARK(BM_Atan2_ours);
BENCHMARK(BM_Atan2_platform);

}  // namespace
