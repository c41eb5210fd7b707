// Time of one spectrum curve: log-spaced frequencies from 0.05 Hz to 100 Hz over a synthetic
// record, 5 % damping, reported per oscillator step (one frequency over one record step). The
// scalar reference runs scalarPeaks once per frequency, as the curve was computed before the
// frequencies shared lanes; the others go through SPECFR on each lane path, and through the
// exported routine. BM_AutomaticAgainstUniform sets the C++ API's spectrum with automatic
// sub-steps at the 111 standard periods beside the uniform lanes at the same periods.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "bench_inputs.hpp"
#include "plain_loop.hpp"
#include "spectra/spectrum_kernels.hpp"
#include "structnum/spectra.hpp"
#include "structnum/structnum.h"

namespace {

using structnum::bench::countSteps;
using structnum::bench::logFrequencies;
using structnum::bench::syntheticRecord;

namespace sn = structnum::detail;

constexpr double kDamping = 0.05;
constexpr double kTimeStep = 0.01;

// Time per oscillator step, shown in ns.
void countSteps(benchmark::State& state, int nFreq, int nSamples) {
  structnum::bench::countSteps(state,
                               static_cast<double>(nFreq) * static_cast<double>(nSamples - 1));
}

// Arguments: number of frequencies, number of samples.
void BM_ScalarReference(benchmark::State& state) {
  const int nFreq = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
  const std::vector<double> record = syntheticRecord(static_cast<std::size_t>(n));
  const std::vector<double> freqs = logFrequencies(nFreq);
  const double pi = std::atan(1.0) * 4.0, root = std::sqrt(1.0 - kDamping * kDamping);
  std::vector<double> values(static_cast<std::size_t>(nFreq));
  for (auto _ : state) {
    for (int j = 0; j < nFreq; ++j) {
      const double omega = (2.0 * pi) * freqs[static_cast<std::size_t>(j)];
      const double omega2 = omega * omega;
      const sn::Peaks p = sn::scalarPeaks(record.data(), n - 1, omega, omega2, omega2 * omega,
                                          omega * root, kDamping, kTimeStep, 1);
      values[static_cast<std::size_t>(j)] = p.maxDisplacement * omega2;
    }
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
  countSteps(state, nFreq, n);
}

void runSpecfr(benchmark::State& state, sn::LanePath path) {
  const int nFreq = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
  if (!sn::lanePathAvailable(path)) {
    state.SkipWithError("lane path not available on this processor");
    return;
  }
  const std::vector<double> record = syntheticRecord(static_cast<std::size_t>(n));
  const std::vector<double> freqs = logFrequencies(nFreq);
  std::vector<double> values(static_cast<std::size_t>(nFreq));
  // The kernels on `path` for the benchmark's run, the path chosen for the processor after it.
  const sn::ScopedLanePath forced(path);
  for (auto _ : state) {
    sn::SPECFR(sn::SpectralQuantity::pseudoAcceleration, record.data(), freqs.data(), &kDamping,
               sn::MatrixView{values.data(), nFreq}, n, nFreq, 1, kTimeStep);
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
  countSteps(state, nFreq, n);
}

void BM_LanesAvx512(benchmark::State& state) { runSpecfr(state, sn::LanePath::kAvx512); }
void BM_LanesAvx2(benchmark::State& state) { runSpecfr(state, sn::LanePath::kAvx2); }
// The two-lane path (SSE2 registers on x86), named as in earlier measurements.
void BM_LanesSse2(benchmark::State& state) { runSpecfr(state, sn::LanePath::kTwoLanes); }
void BM_LanesPortable(benchmark::State& state) { runSpecfr(state, sn::LanePath::kPortable); }

// The exported routine as the host calls it (the best path of this processor).
void BM_Specfr(benchmark::State& state) {
  const int nFreq = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
  const std::vector<double> record = syntheticRecord(static_cast<std::size_t>(n));
  const std::vector<double> freqs = logFrequencies(nFreq);
  const int32_t one = 1, five = 5, nf = nFreq, ns = n, curve = 1;
  INITRS(&one, &one, &five, &one);
  std::vector<double> values(static_cast<std::size_t>(nFreq));
  for (auto _ : state) {
    SPECFR(record.data(), freqs.data(), &kDamping, values.data(), &ns, &nf, &nf, &curve,
           &kTimeStep);
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
  countSteps(state, nFreq, n);
}

// The 111 standard periods as ascending frequencies.
std::vector<double> standardFrequencies() {
  return structnum::frequencyList({}, structnum::kStandardPeriods);
}

// The median of the values (the mean of the middle two of an even count).
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 == 1 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

double secondsOf(const auto& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Argument: samples. At the 111 standard periods and 5 % damping, each iteration times, one right
// after the other so that they see the machine in the same state: the uniform lanes (one sub-step
// per record step, as SPECFR runs them) tracking the displacement peak alone and tracking all
// three peaks, and the C++ API's spectrum with automatic sub-steps (ceil(10 dt / T) per record
// step: up to 10 at T = 0.01 s with dt = 0.01 s), which gives all five quantities. Counters, in
// ns: `uniform_d` and `uniform_all` per oscillator step, `api_auto` per oscillator sub-step;
// `all_over_d` is uniform_all / uniform_d and `auto_over_d` api_auto / uniform_d.
void BM_AutomaticAgainstUniform(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> record = syntheticRecord(static_cast<std::size_t>(n));
  const std::vector<double> freqs = standardFrequencies();
  const auto nFreq = static_cast<std::int32_t>(freqs.size());
  std::vector<sn::Oscillator> oscillators;
  double subSteps = 0.0;  // oscillator sub-steps per record step
  for (const double f : freqs) {
    oscillators.push_back(sn::oscillatorAt(f, kDamping));
    subSteps += structnum::subStepsFor(structnum::SubSteps::automatic, f, kTimeStep);
  }
  const std::vector<double> dampings = {kDamping};
  std::vector<sn::Peaks> peaks(freqs.size());
  double displacement = 0.0, all = 0.0, automatic = 0.0;
  for (auto _ : state) {
    for (const sn::PeakSet tracked : {sn::PeakSet::kDisplacement, sn::PeakSet::kAll}) {
      const double t = secondsOf([&] {
        sn::oscillatorPeaks(record.data(), n - 1, kTimeStep, 1, oscillators.data(), nullptr, nFreq,
                            peaks.data(), tracked);
        benchmark::DoNotOptimize(peaks.data());
        benchmark::ClobberMemory();
      });
      (tracked == sn::PeakSet::kAll ? all : displacement) += t;
    }
    automatic += secondsOf([&] {
      structnum::Spectrum s =
          structnum::spectrum(record, kTimeStep, freqs, dampings, structnum::SubSteps::automatic);
      benchmark::DoNotOptimize(s.curves.data());
    });
  }
  const double iterations = static_cast<double>(state.iterations());
  const double steps = iterations * nFreq * (n - 1), sub = iterations * subSteps * (n - 1);
  state.counters["uniform_d"] = displacement / steps * 1e9;
  state.counters["uniform_all"] = all / steps * 1e9;
  state.counters["api_auto"] = automatic / sub * 1e9;
  state.counters["all_over_d"] = all / displacement;
  state.counters["auto_over_d"] = (automatic / sub) / (displacement / steps);
}

// The periods of BM_SubStepCost: the 111 standard periods, or 100 log-spaced from 0.01 s to
// 20 s, as ascending frequencies.
std::vector<double> subStepCostFrequencies(std::int64_t set) {
  if (set == 0) return standardFrequencies();
  std::vector<double> periods(100);
  for (std::size_t j = 0; j < periods.size(); ++j) {
    periods[j] = 0.01 * std::pow(2000.0, static_cast<double>(j) / 99.0);
  }
  return structnum::frequencyList({}, periods);
}

// Arguments: the periods (0: the 111 standard ones, 1: 100 log-spaced from 0.01 s to 20 s), the
// samples and the lane path (0: the processor's best, 1: AVX2). What automatic sub-steps cost
// against one sub-step: the C++ API's spectrum at 5 % with SubSteps::one and with
// SubSteps::automatic, one right after the other each iteration. Counters: `one_ms` and `auto_ms`,
// the medians of each, `auto_over_one` their ratio and `work` the ratio of the oscillator sub-steps
// the two take (the least the ratio could be).
void BM_SubStepCost(benchmark::State& state) {
  const sn::LanePath path = state.range(2) == 1 ? sn::LanePath::kAvx2 : sn::LanePath::kBest;
  if (!sn::lanePathAvailable(path)) {
    state.SkipWithError("lane path not available on this processor");
    return;
  }
  const sn::ScopedLanePath forced(path);
  const std::vector<double> freqs = subStepCostFrequencies(state.range(0));
  const int n = static_cast<int>(state.range(1));
  const std::vector<double> record = syntheticRecord(static_cast<std::size_t>(n));
  const std::vector<double> dampings = {kDamping};
  double subSteps = 0.0;
  for (const double f : freqs) {
    subSteps += structnum::subStepsFor(structnum::SubSteps::automatic, f, kTimeStep);
  }
  std::vector<double> one, automatic;
  for (auto _ : state) {
    for (const structnum::SubSteps rule :
         {structnum::SubSteps::one, structnum::SubSteps::automatic}) {
      const double t = secondsOf([&] {
        structnum::Spectrum s = structnum::spectrum(record, kTimeStep, freqs, dampings, rule);
        benchmark::DoNotOptimize(s.curves.data());
      });
      (rule == structnum::SubSteps::one ? one : automatic).push_back(t);
    }
  }
  const double mOne = median(one), mAuto = median(automatic);
  state.counters["one_ms"] = mOne * 1e3;
  state.counters["auto_ms"] = mAuto * 1e3;
  state.counters["auto_over_one"] = mAuto / mOne;
  state.counters["work"] = subSteps / static_cast<double>(freqs.size());
}

// Arguments: number of frequencies, number of samples. The baseline of the speed-ups: in each
// iteration, one right after the other, PSA at 5 % by the plain -O2 scalar loop (plain_loop.cpp),
// by the exported SPECFR on the processor's best lane path, and by the scalar reference. Counters,
// in ns per oscillator step: `plain`, `specfr`, `reference` (medians over the iterations);
// `plain_over_specfr` and `reference_over_plain` their ratios, and `max_rel_diff` the largest
// relative difference of the plain loop's PSA from SPECFR's (the plain loop takes the platform's
// exp, sin and cos).
void BM_AgainstPlainLoop(benchmark::State& state) {
  const int nFreq = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
  const std::vector<double> record = syntheticRecord(static_cast<std::size_t>(n));
  const std::vector<double> freqs = logFrequencies(nFreq);
  const double pi = std::atan(1.0) * 4.0, root = std::sqrt(1.0 - kDamping * kDamping);
  std::vector<double> plain(static_cast<std::size_t>(nFreq)), lanes(plain.size()),
      reference(plain.size());
  const auto runPlain = [&] {
    for (std::size_t j = 0; j < plain.size(); ++j) {
      const double omega = (2.0 * pi) * freqs[j];
      plain[j] =
          structnum::bench::plainPeakDisplacement(record.data(), n, omega, kDamping, kTimeStep) *
          (omega * omega);
    }
    benchmark::DoNotOptimize(plain.data());
  };
  const auto runSpecfr = [&] {
    sn::SPECFR(sn::SpectralQuantity::pseudoAcceleration, record.data(), freqs.data(), &kDamping,
               sn::MatrixView{lanes.data(), nFreq}, n, nFreq, 1, kTimeStep);
    benchmark::DoNotOptimize(lanes.data());
  };
  const auto runReference = [&] {
    for (std::size_t j = 0; j < reference.size(); ++j) {
      const double omega = (2.0 * pi) * freqs[j];
      const double omega2 = omega * omega;
      reference[j] = sn::scalarPeaks(record.data(), n - 1, omega, omega2, omega2 * omega,
                                     omega * root, kDamping, kTimeStep, 1)
                         .maxDisplacement *
                     omega2;
    }
    benchmark::DoNotOptimize(reference.data());
  };
  std::vector<double> tPlain, tSpecfr, tReference;
  for (auto _ : state) {
    tPlain.push_back(secondsOf(runPlain));
    tSpecfr.push_back(secondsOf(runSpecfr));
    tReference.push_back(secondsOf(runReference));
  }
  double worst = 0.0;
  for (std::size_t j = 0; j < plain.size(); ++j) {
    worst = std::max(worst, std::fabs(plain[j] - lanes[j]) / std::fabs(lanes[j]));
  }
  const double steps = static_cast<double>(nFreq) * (n - 1);
  const double mPlain = median(tPlain), mSpecfr = median(tSpecfr), mRef = median(tReference);
  state.counters["plain"] = mPlain / steps * 1e9;
  state.counters["specfr"] = mSpecfr / steps * 1e9;
  state.counters["reference"] = mRef / steps * 1e9;
  state.counters["plain_over_specfr"] = mPlain / mSpecfr;
  state.counters["reference_over_plain"] = mRef / mPlain;
  state.counters["max_rel_diff"] = worst;
}

void sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"freqs", "samples"})->Unit(benchmark::kMillisecond);
  for (int nFreq : {100, 500}) {
    for (int n : {4000, 20000}) b->Args({nFreq, n});
  }
}

BENCHMARK(BM_ScalarReference)->Apply(sizes);
BENCHMARK(BM_LanesAvx512)->Apply(sizes);
BENCHMARK(BM_LanesAvx2)->Apply(sizes);
BENCHMARK(BM_LanesSse2)->Apply(sizes);
BENCHMARK(BM_LanesPortable)->Apply(sizes);
// 111 frequencies (the standard periods): the last vector of lanes is partly filled.
BENCHMARK(BM_Specfr)->Apply(sizes)->Args({111, 4000});
BENCHMARK(BM_AutomaticAgainstUniform)
    ->ArgName("samples")
    ->Arg(4000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AgainstPlainLoop)
    ->ArgNames({"freqs", "samples"})
    ->Args({100, 4000})
    ->Args({111, 4000})
    ->Args({100, 20000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubStepCost)
    ->ArgNames({"periods", "samples", "avx2"})
    ->Args({0, 4000, 0})
    ->Args({1, 4000, 0})
    ->Args({0, 4000, 1})
    ->Args({1, 4000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
