// The Fourier amplitude spectrum of a 20,000-sample record: the library's transform (and at other
// lengths) against the defining sum, and the Konno-Ohmachi smoothing (b = 40) windowed against the
// sum over every frequency, on the default grid and at every frequency of the transform. The
// counters give the frequencies summed per output frequency and the largest relative difference
// from the full sum.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "measures/fourier_kernels.hpp"
#include "structnum/elementary.hpp"
#include "structnum/fourier.hpp"
#include "support/fourier_oracles.hpp"

namespace {

namespace d = structnum::detail;

constexpr std::size_t kSamples = 20000;
constexpr double kStep = 0.01;

std::vector<double> record(std::size_t samples = kSamples) {
  std::vector<double> a(samples);
  std::uint32_t state = 12345;
  for (std::size_t j = 0; j < samples; ++j) {
    state = state * 1664525u + 1013904223u;
    const double t = kStep * static_cast<double>(j);
    const double noise = static_cast<double>(state >> 8) / 16777216.0 - 0.5;
    a[j] = std::exp(-0.05 * t) * (std::sin(7.0 * t) + 0.5 * std::sin(31.0 * t + 1.0)) + 0.1 * noise;
  }
  return a;
}

const structnum::FourierSpectrum& spectrum() {
  static const structnum::FourierSpectrum s = structnum::fourierSpectrum(record(), kStep);
  return s;
}

// The output frequencies: 0 every 10^(i/20) within the transform's frequencies (the 80 the
// figures of bench/README.md were measured at; the default grid leaves out those whose window's
// main lobe holds too few frequencies), 1 every frequency of the transform above zero.
std::vector<double> outputs(std::int64_t which) {
  const structnum::FourierSpectrum& s = spectrum();
  if (which == 0) {
    std::vector<double> grid;
    const double lowest = s.frequencies[1], highest = s.frequencies.back();
    for (int i = -200; i <= 200; ++i) {
      const double f = structnum::elementary::exp10(i / 20.0);
      if (f >= lowest && f <= highest) grid.push_back(f);
    }
    return grid;
  }
  return {s.frequencies.begin() + 1, s.frequencies.end()};
}

// The transform of the record's first n samples (its decaying motion repeated past 20,000): the
// 20,000 of the record, powers of two, a mixed radix and the prime 65,537 (the chirp transform).
void transform(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::vector<double> a = record(n);
  std::vector<double> re, im;
  for (auto _ : state) {
    d::realDft(a.data(), a.size(), re, im);
    benchmark::DoNotOptimize(re.data());
  }
}
BENCHMARK(transform)
    ->Arg(20000)
    ->Arg(4096)
    ->Arg(16384)
    ->Arg(65536)
    ->Arg(1 << 20)
    ->Arg(36000)
    ->Arg(65537)
    ->Unit(benchmark::kMillisecond);

void transformDirect(benchmark::State& state) {
  const std::vector<double> a = record();
  std::vector<double> re, im;
  for (auto _ : state) {
    structnum::testing::realDftDirect(a.data(), a.size(), re, im);
    benchmark::DoNotOptimize(re.data());
  }
}
BENCHMARK(transformDirect)->Unit(benchmark::kMillisecond)->Iterations(1);

void smoothingDirect(benchmark::State& state) {
  const structnum::FourierSpectrum& s = spectrum();
  const std::vector<double> fcs = outputs(state.range(0));
  std::vector<double> out(fcs.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < fcs.size(); ++i) {
      out[i] = structnum::testing::konnoOhmachiDirect(s.frequencies.data(), s.amplitudes.data(),
                                                      s.frequencies.size(), fcs[i], 40.0);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["outputs"] = static_cast<double>(fcs.size());
}
BENCHMARK(smoothingDirect)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void smoothingFast(benchmark::State& state) {
  const structnum::FourierSpectrum& s = spectrum();
  const std::vector<double> fcs = outputs(state.range(0));
  const double tolerance = static_cast<double>(state.range(1)) == 0.0
                               ? 0.0
                               : std::pow(10.0, -static_cast<double>(state.range(1)));
  std::vector<double> out(fcs.size());
  std::size_t summed = 0;
  for (auto _ : state) {
    const d::KonnoOhmachi smooth(s.frequencies.data(), s.amplitudes.data(), s.frequencies.size(),
                                 40.0);
    summed = 0;
    for (std::size_t i = 0; i < fcs.size(); ++i) {
      const d::KonnoOhmachi::Result r = smooth(fcs[i], tolerance);
      out[i] = r.value;
      summed += r.summed;
    }
    benchmark::DoNotOptimize(out.data());
  }
  double worst = 0.0;
  for (std::size_t i = 0; i < fcs.size(); ++i) {
    const double full = structnum::testing::konnoOhmachiDirect(
        s.frequencies.data(), s.amplitudes.data(), s.frequencies.size(), fcs[i], 40.0);
    worst = std::max(worst, std::fabs(out[i] - full) / full);
  }
  state.counters["outputs"] = static_cast<double>(fcs.size());
  state.counters["summed_per_output"] =
      static_cast<double>(summed) / static_cast<double>(fcs.size());
  state.counters["max_rel_diff"] = worst;
}
// The truncated window as the compiled peers evaluate it (esi-core's C, pykooh's simplified
// mode): for each output frequency the transform frequencies within fc 10^(+-3/b) found by
// bisection, each weight from the platform's log10 and sin, a plain -O2 loop; beside it the
// library's truncated window (SmoothingOptions::window = 3) and its table kept between calls.
void smoothingTruncatedPlain(benchmark::State& state) {
  const structnum::FourierSpectrum& s = spectrum();
  const std::vector<double> fcs = outputs(state.range(0));
  const double b = 40.0, ratio = std::pow(10.0, 3.0 / b);
  const std::vector<double>& f = s.frequencies;
  std::vector<double> out(fcs.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < fcs.size(); ++i) {
      const double fc = fcs[i];
      auto j =
          static_cast<std::size_t>(std::lower_bound(f.begin(), f.end(), fc / ratio) - f.begin());
      double weighted = 0.0, weights = 0.0;
      for (; j < f.size() && f[j] <= fc * ratio; ++j) {
        if (!(f[j] > 0.0)) continue;
        const double x = b * std::log10(f[j] / fc);
        double w = 1.0;
        if (x != 0.0) {
          const double r = std::sin(x) / x, r2 = r * r;
          w = r2 * r2;
        }
        weighted += w * s.amplitudes[j];
        weights += w;
      }
      out[i] = weighted / weights;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["outputs"] = static_cast<double>(fcs.size());
}
BENCHMARK(smoothingTruncatedPlain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void smoothingTruncated(benchmark::State& state) {
  const structnum::FourierSpectrum& s = spectrum();
  const std::vector<double> fcs = outputs(state.range(0));
  for (auto _ : state) {
    const std::vector<double> out =
        structnum::konnoOhmachi(s, fcs, {40.0, structnum::kSmoothingTolerance, 3.0});
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["outputs"] = static_cast<double>(fcs.size());
}
BENCHMARK(smoothingTruncated)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The per-spectrum table alone (log10 f, sin and cos of b log10 f, the running maxima): the part
// of every smoothing that does not depend on the number of outputs.
void smoothingTable(benchmark::State& state) {
  const structnum::FourierSpectrum& s = spectrum();
  for (auto _ : state) {
    const d::KonnoOhmachi smooth(s.frequencies.data(), s.amplitudes.data(), s.frequencies.size(),
                                 40.0);
    benchmark::DoNotOptimize(&smooth);
  }
}
BENCHMARK(smoothingTable)->Unit(benchmark::kMillisecond);

// Arguments: the outputs (0 the grid, 1 every frequency) and the tolerance 10^-arg (0: none).
BENCHMARK(smoothingFast)->ArgsProduct({{0, 1}, {0, 12, 9, 6, 3}})->Unit(benchmark::kMillisecond);

}  // namespace
