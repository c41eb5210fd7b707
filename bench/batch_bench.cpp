// Time of the C++ API's spectra: one record on the calling thread with either sub-step rule, and
// a batch of 64 records (4,000 or 20,000 samples each, 100 log-spaced frequencies from 0.05 Hz to
// 100 Hz, 5 % damping) on 1 to 8 threads, reported per oscillator step (one frequency over one
// record step) in wall-clock time. The parallel efficiency on 8 threads is the 1-thread time over 8
// times the 8-thread time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_inputs.hpp"
#include "structnum/spectra.hpp"

namespace {

using structnum::bench::countSteps;
using structnum::bench::logFrequencies;
using structnum::bench::syntheticRecord;

constexpr double kTimeStep = 0.01;
const std::vector<double> kDamping = {0.05};

// Arguments: frequencies, samples, 1 for the automatic sub-step rule. Steps are record steps:
// with the automatic rule a short period takes several sub-steps per step.
void BM_ApiSpectrum(benchmark::State& state) {
  const int nFreq = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
  const auto rule = state.range(2) != 0 ? structnum::SubSteps::automatic : structnum::SubSteps::one;
  const std::vector<double> record = syntheticRecord(static_cast<std::size_t>(n), 7);
  const std::vector<double> freqs = logFrequencies(nFreq);
  for (auto _ : state) {
    structnum::Spectrum s = structnum::spectrum(record, kTimeStep, freqs, kDamping, rule);
    benchmark::DoNotOptimize(s.curves.data());
  }
  countSteps(state, static_cast<double>(nFreq) * (n - 1));
}

// Arguments: threads, samples per record.
void BM_Batch64(benchmark::State& state) {
  constexpr int kRecords = 64, kFreqs = 100;
  const auto jobs = static_cast<unsigned>(state.range(0));
  const int nSamples = static_cast<int>(state.range(1));
  std::vector<std::vector<double>> samples;
  std::vector<structnum::RecordView> records;
  for (unsigned k = 0; k < kRecords; ++k) {
    samples.push_back(syntheticRecord(static_cast<std::size_t>(nSamples), k + 1));
  }
  for (const auto& s : samples) records.push_back({s, kTimeStep});
  const std::vector<double> freqs = logFrequencies(kFreqs);
  for (auto _ : state) {
    std::vector<structnum::Spectrum> s =
        structnum::spectra(records, freqs, kDamping, structnum::SubSteps::one, jobs);
    benchmark::DoNotOptimize(s.data());
  }
  countSteps(state, static_cast<double>(kRecords) * kFreqs * (nSamples - 1));
}

BENCHMARK(BM_ApiSpectrum)
    ->ArgNames({"freqs", "samples", "auto"})
    ->Args({100, 4000, 0})
    ->Args({100, 4000, 1})
    ->Args({111, 4000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Batch64)
    ->ArgNames({"threads", "samples"})
    ->ArgsProduct({{1, 2, 4, 8}, {4000, 20000}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
