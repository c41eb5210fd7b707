// Time of the C++ API's spectra: one record on the calling thread with either sub-step rule, and
// a batch of 64 records (4,000 or 20,000 samples each, 100 log-spaced frequencies from 0.05 Hz to
// 100 Hz, 5 % damping) on 1 to 8 threads, reported per oscillator step (one frequency over one
// record step) in wall-clock time. The parallel efficiency on 8 threads is the 1-thread time over 8
// times the 8-thread time.
//
// BM_Capacity measures what the machine itself gives on k threads, without the batch: each
// thread computes spectra of a record of its own, over and over, for a fixed span of time, and
// the time per oscillator step is the span over all the steps that the threads finished. Its
// 1-thread over 8 times its 8-thread figure is the efficiency that no batch can beat on this
// machine: on cores that share their arithmetic units with other work (a virtual machine's
// vCPUs on a busy host, say), it is below 1 however well the work is spread.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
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

// Arguments: threads, samples per record.
void BM_Capacity(benchmark::State& state) {
  constexpr int kFreqs = 100;
  constexpr auto kSpan = std::chrono::milliseconds(100);
  const auto nThreads = static_cast<unsigned>(state.range(0));
  const int nSamples = static_cast<int>(state.range(1));
  std::vector<std::vector<double>> samples;
  for (unsigned k = 0; k < nThreads; ++k) {
    samples.push_back(syntheticRecord(static_cast<std::size_t>(nSamples), k + 1));
  }
  const std::vector<double> freqs = logFrequencies(kFreqs);
  double spectraDone = 0.0;
  for (auto _ : state) {
    const auto end = std::chrono::steady_clock::now() + kSpan;
    std::atomic<long> done{0};
    const auto work = [&](unsigned k) {
      long mine = 0;
      while (std::chrono::steady_clock::now() < end) {
        structnum::Spectrum s = structnum::spectrum(samples[k], kTimeStep, freqs, kDamping);
        benchmark::DoNotOptimize(s.curves.data());
        ++mine;
      }
      done += mine;
    };
    std::vector<std::thread> pool;
    for (unsigned k = 1; k < nThreads; ++k) pool.emplace_back(work, k);
    work(0);
    for (std::thread& t : pool) t.join();
    spectraDone += static_cast<double>(done.load());
  }
  state.counters["per_step"] =
      benchmark::Counter(spectraDone * kFreqs * (nSamples - 1),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
BENCHMARK(BM_Capacity)
    ->ArgNames({"threads", "samples"})
    ->ArgsProduct({{1, 8}, {4000, 20000}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
