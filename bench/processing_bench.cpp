// Record processing of a 20,000-sample record (0.01 s): the whole of process() (the mean, the
// least-squares line, a 5 % taper, the pads of 1.5 n / fc, a band-pass 0.1-25 Hz of order 4
// acausal, the integration and the NGA-West2 baseline), its filter alone on the padded record
// (the kernel, as scipy.signal's sosfilt forward and backward), the corners from the
// signal-to-noise ratio, and beside them the spectrum of the 111 standard periods (5 %, automatic
// sub-steps) of the same record. The counter per_sample is the filter's time per sample and
// section pass.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "bench_inputs.hpp"
#include "processing/processing_kernels.hpp"
#include "structnum/processing.hpp"
#include "structnum/spectra.hpp"

namespace {

namespace sn = structnum;
namespace d = structnum::detail;

constexpr std::size_t kSamples = 20000;
constexpr double kStep = 0.01;

sn::Record record() {
  sn::Record r;
  r.name = "synthetic";
  r.timeStep = kStep;
  r.samples = sn::bench::syntheticRecord(kSamples);
  r.unit = sn::AccelerationUnit::g;
  return r;
}

sn::ProcessingSteps bandPass() {
  sn::ProcessingSteps s;
  s.highpass = 0.1;
  s.lowpass = 25.0;
  s.order = 4;
  s.convention = sn::FilterConvention::acausal;
  return s;
}

void BM_Process(benchmark::State& state) {
  const sn::Record r = record();
  sn::ProcessingSteps s = bandPass();
  s.mean = sn::MeanRemoval::whole;
  s.detrendDegree = 1;
  s.taperFraction = 0.05;
  s.baseline = sn::Baseline::nga;
  for (auto _ : state) {
    sn::ProcessedRecord p = sn::process(r, s);
    benchmark::DoNotOptimize(p.displacement.data());
  }
}

// The filter alone: band-pass order 4 is 2 + 2 sections, each passed forward and backward.
void BM_FilterKernel(benchmark::State& state) {
  const sn::Record r = record();
  const sn::ProcessingSteps s = bandPass();
  std::vector<d::Biquad> sections(4);
  std::size_t count =
      d::butterworthSections(d::PassBand::highPass, 4, *s.highpass, kStep, sections.data());
  count +=
      d::butterworthSections(d::PassBand::lowPass, 4, *s.lowpass, kStep, sections.data() + count);
  const std::size_t pads = 6000;  // ceil(1.5 * 4 / 0.1 / 0.01)
  std::vector<double> padded(pads / 2, 0.0);
  padded.insert(padded.end(), r.samples.begin(), r.samples.end());
  padded.insert(padded.end(), pads / 2, 0.0);
  std::vector<double> x(padded.size());
  for (auto _ : state) {
    x = padded;
    d::filterForward(sections.data(), count, x.data(), x.size());
    d::filterBackward(sections.data(), count, x.data(), x.size());
    benchmark::DoNotOptimize(x.data());
  }
  state.counters["samples"] = static_cast<double>(x.size());
  state.counters["per_sample"] = benchmark::Counter(
      static_cast<double>(2 * count * x.size()) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SnrCorners(benchmark::State& state) {
  const sn::Record r = record();
  sn::ProcessingSteps s;
  s.noiseSeconds = 20.0;
  for (auto _ : state) {
    sn::SnrCorners c{};
    try {
      c = sn::snrCorners(r, s);
    } catch (const std::invalid_argument&) {
      // Noise throughout: no run may reach the threshold; the work is done all the same.
    }
    benchmark::DoNotOptimize(c.snr.data());
  }
}

void BM_Spectrum111(benchmark::State& state) {
  const sn::Record r = record();
  std::vector<double> freqs;
  for (const double period : sn::kStandardPeriods) freqs.push_back(1.0 / period);
  const std::vector<double> dampings = {0.05};
  for (auto _ : state) {
    sn::Spectrum sp = sn::spectrum(r.samples, kStep, freqs, dampings, sn::SubSteps::automatic);
    benchmark::DoNotOptimize(sp.curves.data());
  }
}

BENCHMARK(BM_Process)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterKernel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnrCorners)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spectrum111)->Unit(benchmark::kMillisecond);

}  // namespace
