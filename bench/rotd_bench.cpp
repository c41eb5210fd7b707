// Time of the rotated spectra of a pair: RotD00, RotD50 and RotD100 over 180 angles of a pair of
// synthetic records (20,000 samples at 0.01 s, the 111 standard periods, 5 % damping) beside the
// two single-component spectra of the same pair by spectrum(), which RotD should cost at most
// 1.5 times, and beside the brute force: both components' displacement histories of every
// period and the peak of every angle over every sample. Argument: 1 for the automatic sub-step
// rule, 0 for one sub-step per record step. The counter per_step is the time per oscillator step
// of one component (one period over one record step). What bounds RotD from below: the history
// lanes of both components alone (the displacements of every period window by window, nothing
// rotated), and the points that raise the running peak of at least one angle (raising_points,
// counted once over every sample in time order), which any exact method evaluates at that angle.
// Beside the synthetic pair, a real one: RotD and the two spectra of the RSN8883 pair of the
// records beside the project (Chino Hills 2008, 16,396 samples at 0.005 s), skipped with a
// message where the records are absent. BM_RotDPerTwoSpectraRSN8883 times the two in turn in
// every iteration, the order alternating, and states the ratio of their medians (`ratio`), for
// the 111 standard periods and for 100 periods log-spaced from 0.01 s to 20 s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench_inputs.hpp"
#include "spectra/history_pass.hpp"
#include "spectra/spectrum_kernels.hpp"
#include "structnum/histories.hpp"
#include "structnum/records.hpp"
#include "structnum/rotd.hpp"
#include "structnum/spectra.hpp"

namespace {

using structnum::bench::countSteps;
using structnum::bench::syntheticRecord;

constexpr double kTimeStep = 0.01;
constexpr std::size_t kSamples = 20000;
const std::vector<double> kDamping = {0.05};

// The pair and the standard periods' frequencies.
struct Inputs {
  std::vector<double> first = syntheticRecord(kSamples, 7);
  std::vector<double> second = syntheticRecord(kSamples, 8);
  std::vector<double> freqs = structnum::frequencyList({}, structnum::kStandardPeriods);
};

structnum::SubSteps ruleOf(const benchmark::State& state) {
  return state.range(0) != 0 ? structnum::SubSteps::automatic : structnum::SubSteps::one;
}

void count(benchmark::State& state, const Inputs& in) {
  countSteps(state, static_cast<double>(in.freqs.size()) * static_cast<double>(kSamples - 1));
}

// The points of the pair's orbits, over every period, that raise the running peak of at least
// one of 180 angles, every sample in time order.
double raisingPoints(const std::vector<double>& first,
                     const std::vector<double>& second,
                     double timeStep,
                     const std::vector<double>& freqs,
                     structnum::SubSteps rule) {
  double raising = 0.0;
  std::vector<structnum::detail::Direction> directions;
  for (int k = 0; k < 180; ++k) {
    directions.push_back(structnum::detail::directionAt(static_cast<double>(k)));
  }
  for (const double f : freqs) {
    const structnum::ResponseHistory h1 =
        structnum::responseHistory(first, timeStep, f, kDamping[0], rule);
    const structnum::ResponseHistory h2 =
        structnum::responseHistory(second, timeStep, f, kDamping[0], rule);
    std::vector<double> peaks(directions.size(), 0.0);
    for (std::size_t i = 0; i < h1.displacement.size(); ++i) {
      bool raises = false;
      for (std::size_t k = 0; k < directions.size(); ++k) {
        const double v = std::fabs(h1.displacement[i] * directions[k].cosine +
                                   h2.displacement[i] * directions[k].sine);
        if (peaks[k] < v) {
          peaks[k] = v;
          raises = true;
        }
      }
      raising += raises ? 1.0 : 0.0;
    }
  }
  return raising;
}

void BM_TwoSpectra(benchmark::State& state) {
  const Inputs in;
  for (auto _ : state) {
    const structnum::Spectrum a =
        structnum::spectrum(in.first, kTimeStep, in.freqs, kDamping, ruleOf(state));
    const structnum::Spectrum b =
        structnum::spectrum(in.second, kTimeStep, in.freqs, kDamping, ruleOf(state));
    benchmark::DoNotOptimize(a.curves.data());
    benchmark::DoNotOptimize(b.curves.data());
  }
  count(state, in);
}

void BM_RotD(benchmark::State& state) {
  const Inputs in;
  for (auto _ : state) {
    const structnum::RotatedSpectrum r = structnum::rotatedSpectrum(
        in.first, in.second, kTimeStep, in.freqs, kDamping, ruleOf(state));
    benchmark::DoNotOptimize(r.curves.data());
  }
  count(state, in);
}

// Every sample at every angle: the histories one period at a time, then the peak of each of the
// 180 rotated components over all of their points.
void BM_RotDBruteForce(benchmark::State& state) {
  const Inputs in;
  std::vector<structnum::detail::Direction> directions;
  for (int k = 0; k < 180; ++k) {
    directions.push_back(structnum::detail::directionAt(static_cast<double>(k)));
  }
  std::vector<double> peaks(directions.size());
  for (auto _ : state) {
    for (const double f : in.freqs) {
      const structnum::ResponseHistory h1 =
          structnum::responseHistory(in.first, kTimeStep, f, kDamping[0], ruleOf(state));
      const structnum::ResponseHistory h2 =
          structnum::responseHistory(in.second, kTimeStep, f, kDamping[0], ruleOf(state));
      structnum::detail::orbitPeaks(h1.displacement.data(), h2.displacement.data(),
                                    static_cast<std::int32_t>(h1.displacement.size()),
                                    directions.data(), static_cast<std::int32_t>(directions.size()),
                                    peaks.data());
      benchmark::DoNotOptimize(peaks.data());
    }
  }
  count(state, in);
}

// The history lanes of the rotated spectra alone: both components' displacements of every period,
// paired or not and by windows of 1024 or 8192 points as rotatedSpectrum forms them, every point
// written, with no rotation; and the points that raise a running peak.
void BM_RotDLanesOnly(benchmark::State& state) {
  const Inputs in;
  const double* records[] = {in.first.data(), in.second.data()};
  const auto nIntervals = static_cast<std::int32_t>(kSamples - 1);
  std::vector<structnum::detail::Oscillator> oscillators;
  std::vector<std::int32_t> m;
  for (const double f : in.freqs) {
    oscillators.push_back(structnum::detail::oscillatorAt(f, kDamping[0]));
    m.push_back(structnum::subStepsFor(ruleOf(state), f, kTimeStep));
  }
  const bool paired = structnum::detail::pairsRotatedRecords(m);
  for (auto _ : state) {
    structnum::detail::HistoryPass pass =
        structnum::detail::makeHistoryPass(records, nIntervals, kTimeStep, oscillators, m,
                                           paired ? 1024 : 8192, true, false, false, paired);
    for (std::int32_t w = 0; w * pass.windowSteps < nIntervals; ++w) {
      pass.advance(w);
      benchmark::DoNotOptimize(pass.displacement.get());
    }
  }
  count(state, in);
  state.counters["raising_points"] =
      raisingPoints(in.first, in.second, kTimeStep, in.freqs, ruleOf(state));
}

// The RSN8883 pair (360 and 090) from the records folder beside the project's source tree, read
// once; where a file is missing or unreadable, nothing, with the benchmark skipped saying why.
struct RealPair {
  structnum::Record first, second;
  std::vector<double> freqs = structnum::frequencyList({}, structnum::kStandardPeriods);
};

const RealPair* realPair(benchmark::State& state) {
  static std::string message;
  static const std::optional<RealPair> pair = []() -> std::optional<RealPair> {
    const std::filesystem::path folder =
        std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "shared" / "data" / "records";
    try {
      RealPair p;
      p.first = structnum::readRecord(folder / "RSN8883_14383980_13849360.AT2");
      p.second = structnum::readRecord(folder / "RSN8883_14383980_13849090.AT2");
      return p;
    } catch (const std::exception& e) {
      message = "the RSN8883 pair is not readable in " + folder.string() + ": " + e.what();
      return std::nullopt;
    }
  }();
  if (!pair) {
    state.SkipWithError(message.c_str());
    return nullptr;
  }
  return &*pair;
}

void BM_TwoSpectraRSN8883(benchmark::State& state) {
  const RealPair* in = realPair(state);
  if (in == nullptr) return;
  for (auto _ : state) {
    const structnum::Spectrum a = structnum::spectrum(in->first.samples, in->first.timeStep,
                                                      in->freqs, kDamping, ruleOf(state));
    const structnum::Spectrum b = structnum::spectrum(in->second.samples, in->second.timeStep,
                                                      in->freqs, kDamping, ruleOf(state));
    benchmark::DoNotOptimize(a.curves.data());
    benchmark::DoNotOptimize(b.curves.data());
  }
  countSteps(state, static_cast<double>(in->freqs.size()) *
                        static_cast<double>(in->first.samples.size() - 1));
}

void BM_RotDRSN8883(benchmark::State& state) {
  const RealPair* in = realPair(state);
  if (in == nullptr) return;
  for (auto _ : state) {
    const structnum::RotatedSpectrum r =
        structnum::rotatedSpectrum(in->first.samples, in->second.samples, in->first.timeStep,
                                   in->freqs, kDamping, ruleOf(state));
    benchmark::DoNotOptimize(r.curves.data());
  }
  countSteps(state, static_cast<double>(in->freqs.size()) *
                        static_cast<double>(in->first.samples.size() - 1));
  state.counters["raising_points"] = raisingPoints(in->first.samples, in->second.samples,
                                                   in->first.timeStep, in->freqs, ruleOf(state));
}

double medianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? 0.0 : (n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]));
}

// RotD of the RSN8883 pair and its two components' spectra by spectrum() (the same periods,
// sub-step rule and thread), one after the other in each iteration, which of them first
// alternating; the iteration's time is RotD's. Counters: the medians of both in milliseconds and
// `ratio`, RotD's median over the two spectra's. Second argument: 0 for the 111 standard
// periods, 1 for 100 periods log-spaced from 0.01 s to 20 s.
void BM_RotDPerTwoSpectraRSN8883(benchmark::State& state) {
  const RealPair* in = realPair(state);
  if (in == nullptr) return;
  const std::vector<double> freqs =
      state.range(1) != 0 ? structnum::bench::logFrequencies(100) : in->freqs;
  using Clock = std::chrono::steady_clock;
  std::vector<double> rotd, spectra;
  bool rotdFirst = false;
  for (auto _ : state) {
    double rotdSeconds = 0.0, spectraSeconds = 0.0;
    for (int turn = 0; turn < 2; ++turn) {
      const auto start = Clock::now();
      if ((turn == 0) == rotdFirst) {
        const structnum::RotatedSpectrum r =
            structnum::rotatedSpectrum(in->first.samples, in->second.samples, in->first.timeStep,
                                       freqs, kDamping, ruleOf(state));
        benchmark::DoNotOptimize(r.curves.data());
        rotdSeconds = std::chrono::duration<double>(Clock::now() - start).count();
      } else {
        const structnum::Spectrum a = structnum::spectrum(in->first.samples, in->first.timeStep,
                                                          freqs, kDamping, ruleOf(state));
        const structnum::Spectrum b = structnum::spectrum(in->second.samples, in->second.timeStep,
                                                          freqs, kDamping, ruleOf(state));
        benchmark::DoNotOptimize(a.curves.data());
        benchmark::DoNotOptimize(b.curves.data());
        spectraSeconds = std::chrono::duration<double>(Clock::now() - start).count();
      }
    }
    rotdFirst = !rotdFirst;
    rotd.push_back(rotdSeconds);
    spectra.push_back(spectraSeconds);
    state.SetIterationTime(rotdSeconds);
  }
  const double rotdMedian = medianOf(rotd), spectraMedian = medianOf(spectra);
  state.counters["rotd_ms"] = 1e3 * rotdMedian;
  state.counters["two_spectra_ms"] = 1e3 * spectraMedian;
  state.counters["ratio"] = spectraMedian > 0.0 ? rotdMedian / spectraMedian : 0.0;
}

void rules(benchmark::internal::Benchmark* b) {
  b->ArgNames({"automatic"})->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_TwoSpectra)->Apply(rules);
BENCHMARK(BM_RotD)->Apply(rules);
BENCHMARK(BM_RotDBruteForce)->Apply(rules);
BENCHMARK(BM_RotDLanesOnly)->Apply(rules);
BENCHMARK(BM_TwoSpectraRSN8883)->Apply(rules);
BENCHMARK(BM_RotDRSN8883)->Apply(rules);
BENCHMARK(BM_RotDPerTwoSpectraRSN8883)
    ->ArgNames({"automatic", "log100"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
