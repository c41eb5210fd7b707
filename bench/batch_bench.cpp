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
// vCPUs on a busy host, say), it is below 1 however well the work is spread. BM_Efficiency8
// measures both ratios side by side and reports them as counters; BM_PoolStart what it costs to
// wake the pool's sleeping threads for a loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "bench_inputs.hpp"
#include "structnum/parallel.hpp"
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

constexpr int kRecords = 64, kFreqs = 100;

// The batch's records: 64 synthetic records of n samples, and views of them.
struct Batch {
  std::vector<std::vector<double>> samples;
  std::vector<structnum::RecordView> records;
  std::vector<double> freqs = logFrequencies(kFreqs);
  double steps = 0.0;  // oscillator steps in the whole batch

  explicit Batch(int n) : steps(static_cast<double>(kRecords) * kFreqs * (n - 1)) {
    for (unsigned k = 0; k < kRecords; ++k) {
      samples.push_back(syntheticRecord(static_cast<std::size_t>(n), k + 1));
    }
    for (const auto& x : samples) records.push_back({x, kTimeStep});
  }
};

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Wall-clock seconds of the batch on `jobs` threads.
double batchSeconds(const Batch& b, unsigned jobs) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<structnum::Spectrum> s =
      structnum::spectra(b.records, b.freqs, kDamping, structnum::SubSteps::one, jobs);
  benchmark::DoNotOptimize(s.data());
  return secondsSince(start);
}

// What `threads` threads give together when each computes spectra of a record of its own (the
// batch's first ones), over and over, for `span`: the wall-clock seconds and the oscillator
// steps done.
struct Capacity {
  double seconds, steps;
  double perStep() const { return seconds / steps; }
};

Capacity capacity(const Batch& b, unsigned threads, std::chrono::milliseconds span) {
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + span;
  std::atomic<long> done{0};
  const auto work = [&](unsigned k) {
    long mine = 0;
    while (std::chrono::steady_clock::now() < end) {
      structnum::Spectrum s =
          structnum::spectrum(b.samples[k], kTimeStep, b.freqs, kDamping, structnum::SubSteps::one);
      benchmark::DoNotOptimize(s.curves.data());
      ++mine;
    }
    done += mine;
  };
  std::vector<std::thread> pool;
  for (unsigned k = 1; k < threads; ++k) pool.emplace_back(work, k);
  work(0);
  for (std::thread& t : pool) t.join();
  return {secondsSince(start), static_cast<double>(done.load()) * (b.steps / kRecords)};
}

// Arguments: threads, samples per record.
void BM_Batch64(benchmark::State& state) {
  const Batch b(static_cast<int>(state.range(1)));
  const auto jobs = static_cast<unsigned>(state.range(0));
  for (auto _ : state) state.SetIterationTime(batchSeconds(b, jobs));
  countSteps(state, b.steps);
}

// Arguments: threads, samples per record. One iteration is 100 ms of every thread computing.
void BM_Capacity(benchmark::State& state) {
  const Batch b(static_cast<int>(state.range(1)));
  const auto threads = static_cast<unsigned>(state.range(0));
  double steps = 0.0;
  for (auto _ : state) {
    const Capacity c = capacity(b, threads, std::chrono::milliseconds(100));
    state.SetIterationTime(c.seconds);
    steps += c.steps;
  }
  state.counters["per_step"] =
      benchmark::Counter(steps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Argument: samples per record. Each iteration runs the batch on 1 thread and on 8, and the
// machine's capacity on 1 and on 8 threads, one right after the other, so that the four see the
// machine in the same state. `efficiency` is the batch's 1-thread time over 8 times its 8-thread
// time, summed over the iterations; `machine` the same ratio for the capacity, the most that any
// way of spreading the work could reach here; `of_machine` the median over the iterations of
// each iteration's efficiency over its machine's (on a machine shared with other work the two
// move together from one iteration to the next, and the median passes over the iterations that
// another program's burst spoilt).
void BM_Efficiency8(benchmark::State& state) {
  const Batch b(static_cast<int>(state.range(0)));
  const auto span = std::chrono::milliseconds(50);
  double one = 0.0, eight = 0.0, capacityOne = 0.0, capacityEight = 0.0;
  std::vector<double> ofMachine;
  for (auto _ : state) {
    const double o = batchSeconds(b, 1), e = batchSeconds(b, 8);
    const double co = capacity(b, 1, span).perStep(), ce = capacity(b, 8, span).perStep();
    one += o;
    eight += e;
    capacityOne += co;
    capacityEight += ce;
    ofMachine.push_back((o / (8.0 * e)) / (co / (8.0 * ce)));
  }
  std::sort(ofMachine.begin(), ofMachine.end());
  const std::size_t m = ofMachine.size();
  state.counters["efficiency"] = one / (8.0 * eight);
  state.counters["machine"] = capacityOne / (8.0 * capacityEight);
  state.counters["of_machine"] =
      m % 2 == 1 ? ofMachine[m / 2] : 0.5 * (ofMachine[m / 2 - 1] + ofMachine[m / 2]);
}

// Argument: threads. What starting a loop costs the pool's threads once they have gone to sleep:
// after 2 ms of rest (untimed), one call on each of `threads` threads that spins for 500 us;
// `start_us` is the loop's wall-clock time less those 500 us, the delay of the last thread to
// join. On a virtual machine most of it is the wake-up of an idle virtual processor, which no
// pool that lets its threads sleep avoids.
void BM_PoolStart(benchmark::State& state) {
  const auto threads = static_cast<unsigned>(state.range(0));
  const auto spin = std::chrono::microseconds(500);
  std::vector<double> late;
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const auto start = std::chrono::steady_clock::now();
    structnum::parallelFor(threads, threads, [&](std::size_t) {
      const auto until = std::chrono::steady_clock::now() + spin;
      while (std::chrono::steady_clock::now() < until) {
      }
    });
    const double seconds = secondsSince(start);
    state.SetIterationTime(seconds);
    late.push_back(seconds * 1e6 - 500.0);
  }
  std::sort(late.begin(), late.end());
  state.counters["start_us"] = late[late.size() / 2];
}

// A job the size of a ground-motion database: response spectra at the 111 standard periods and
// 11 dampings (0.5 % to 30 %) with the automatic sub-step rule, of records whose time steps
// (0.005, 0.01 or 0.02 s) and durations (20 to 100 s) are drawn from a fixed seed, as in such a
// database. The records are drawn from the generator's own output (the Mersenne twister is the
// same everywhere; the standard distributions are not).
struct Database {
  static constexpr std::size_t kRecords = 150;
  std::vector<std::vector<double>> samples;
  std::vector<structnum::RecordView> records;
  std::vector<double> freqs;
  std::vector<double> dampings = {0.005, 0.01, 0.02, 0.03, 0.05, 0.07, 0.1, 0.15, 0.2, 0.25, 0.3};
  double sampleCount = 0.0;

  Database() {
    for (const double period : structnum::kStandardPeriods) freqs.push_back(1.0 / period);
    std::mt19937 gen(20240611);
    constexpr double kSteps[] = {0.005, 0.01, 0.02};
    std::vector<double> steps;
    for (std::size_t k = 0; k < kRecords; ++k) {
      const double step = kSteps[gen() % 3];
      const double duration = 20.0 + 80.0 * (static_cast<double>(gen()) / 4294967296.0);
      const auto n = static_cast<std::size_t>(duration / step) + 1;
      samples.push_back(syntheticRecord(n, static_cast<unsigned>(k + 1)));
      steps.push_back(step);
      sampleCount += static_cast<double>(n);
    }
    for (std::size_t k = 0; k < kRecords; ++k) records.push_back({samples[k], steps[k]});
  }
};

// Argument: threads (0 for defaultJobs()). Counters: the records per second on each thread
// (`records_per_s_core`), and the wall-clock seconds that the 64,000 components of a database the
// size of NGA-West2 would take at this rate on these threads (`s_for_64000`).
void BM_Database(benchmark::State& state) {
  static const Database db;
  const unsigned threads =
      state.range(0) > 0 ? static_cast<unsigned>(state.range(0)) : structnum::defaultJobs();
  for (auto _ : state) {
    std::vector<structnum::Spectrum> s = structnum::spectra(
        db.records, db.freqs, db.dampings, structnum::SubSteps::automatic, threads);
    benchmark::DoNotOptimize(s.data());
  }
  state.counters["threads"] = threads;
  state.counters["records_per_s_core"] = benchmark::Counter(
      static_cast<double>(Database::kRecords) / threads * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
  state.counters["s_for_64000"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * Database::kRecords / 64000.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["mean_samples"] = db.sampleCount / Database::kRecords;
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
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Capacity)
    ->ArgNames({"threads", "samples"})
    ->ArgsProduct({{1, 8}, {4000, 20000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Efficiency8)
    ->ArgName("samples")
    ->Arg(4000)
    ->Arg(20000)
    ->Iterations(20)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Database)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_PoolStart)
    ->ArgName("threads")
    ->Arg(2)
    ->Arg(8)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
