// The checked spectrum functions of the C++ API: resampling, frequency lists, sub-step counts
// and the spectrum of one record, with the lane passes of a record's oscillators that the batch
// shares. Each validates its inputs, then calls the same kernels as the exported routines.
#include "structnum/spectra.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>

#include "api/check.hpp"
#include "api/spectrum_checks.hpp"
#include "api/spectrum_pass.hpp"
#include "core/constants.hpp"
#include "spectra/spectrum_kernels.hpp"

namespace structnum {

using internal::checkFrequenciesAndDampings;
using internal::checkRecord;
using internal::checkTimeFunction;
using internal::checkTimeStep;
using internal::fail;
using internal::show;

std::size_t samplesUpTo(double endTime, double timeStep) {
  checkTimeStep(timeStep);
  if (!std::isfinite(endTime)) fail("end time " + show(endTime) + " must be finite");
  if (endTime < 0.0) {
    fail("the points end at t = " + show(endTime) + " s, before the first sample at t = 0 s");
  }
  if (endTime / timeStep >= static_cast<double>(internal::kMaxCount)) {
    fail("a time step of " + show(timeStep) + " s up to t = " + show(endTime) +
         " s gives more than " + std::to_string(internal::kMaxCount) + " samples");
  }
  // The sample times are the running sum that the resampling forms, not products.
  std::size_t n = 0;
  for (double t = 0.0; t <= endTime; t = t + timeStep) ++n;
  return n;
}

std::vector<double> resample(std::span<const double> times,
                             std::span<const double> values,
                             double timeStep,
                             std::size_t nSamples) {
  checkTimeFunction(times, values);
  checkTimeStep(timeStep);
  if (nSamples < 1) fail("the number of samples 0 must be at least 1");
  if (nSamples > internal::kMaxCount) {
    fail("the number of samples " + std::to_string(nSamples) + " exceeds " +
         std::to_string(internal::kMaxCount));
  }
  double last = 0.0;
  for (std::size_t j = 1; j < nSamples; ++j) last = last + timeStep;
  // Beyond the last point the resampling would read past the end of the points.
  if (times.back() < last) {
    std::string end, sample;
    internal::showApart(times.back(), last, end, sample);
    fail("points end at t = " + end + " s before the last sample at t = " + sample + " s");
  }
  std::vector<double> points(2 * times.size());
  for (std::size_t k = 0; k < times.size(); ++k) {
    points[2 * k] = times[k];
    points[2 * k + 1] = values[k];
  }
  std::vector<double> samples(nSamples);
  detail::EQUAL(points.data(), samples.data(), 1, static_cast<std::int32_t>(nSamples), timeStep);
  return samples;
}

std::vector<double> resample(std::span<const double> times,
                             std::span<const double> values,
                             double timeStep) {
  checkTimeFunction(times, values);
  return resample(times, values, timeStep, samplesUpTo(times.back(), timeStep));
}

namespace {

// Frequencies apart by no more than this part of the larger are one: above the rounding of
// 1 / period (a frequency and the period it is the inverse of agree to a few units in the last
// place) and of a period written with a digit more or less (0.1 and 0.1000000001), far below
// the spacing of any periods meant to be told apart (parts in a thousand for a spectrum).
constexpr double kDuplicate = 1e-8;

}  // namespace

std::vector<double> frequencyList(std::span<const double> frequencies,
                                  std::span<const double> periods) {
  if (frequencies.empty() && periods.empty()) fail("no frequencies or periods are given");
  if (frequencies.size() > internal::kMaxCount - periods.size() ||
      periods.size() > internal::kMaxCount) {
    fail("the frequency list would hold more than " + std::to_string(internal::kMaxCount) +
         " values");
  }
  for (std::size_t k = 0; k < frequencies.size(); ++k) {
    internal::requirePositive("frequency", frequencies[k], k + 1);
  }
  for (std::size_t k = 0; k < periods.size(); ++k)
    internal::requirePositive("period", periods[k], k + 1);
  std::vector<double> list(frequencies.begin(), frequencies.end());
  list.reserve(frequencies.size() + periods.size());
  for (const double p : periods) list.push_back(1.0 / p);
  std::sort(list.begin(), list.end());
  // A run of duplicates is measured from its first (lowest) value, not from neighbour to
  // neighbour, so that no chain of close values merges distinct ones; its last value is kept.
  std::size_t count = 0;
  for (std::size_t k = 0; k < list.size();) {
    std::size_t last = k;
    while (last + 1 < list.size() && list[last + 1] - list[k] <= kDuplicate * list[last + 1]) {
      ++last;
    }
    list[count++] = list[last];
    k = last + 1;
  }
  list.resize(count);
  return list;
}

const std::vector<double>& SpectrumCurve::operator[](Quantity q) const noexcept {
  switch (q) {
    case Quantity::displacement:
      return sd;
    case Quantity::velocity:
      return sv;
    case Quantity::pseudoVelocity:
      return psv;
    case Quantity::acceleration:
      return sa;
    case Quantity::pseudoAcceleration:
      break;
  }
  return psa;
}

int subStepsFor(SubSteps rule, double frequency, double timeStep) {
  if (rule == SubSteps::one) return 1;
  // m = ceil(10 dt / T), formed in double and bounded before it becomes an integer.
  const double period = 1.0 / frequency;
  const double m = std::ceil((10.0 * timeStep) / period);
  if (!(m <= static_cast<double>(internal::kMaxCount))) {
    fail("frequency " + show(frequency) + " at a time step of " + show(timeStep) + " s needs " +
         show(m) + " sub-steps per step, more than " + std::to_string(internal::kMaxCount));
  }
  return m < 1.0 ? 1 : static_cast<int>(m);
}

namespace internal {

PreparedRecord prepare(std::span<const double> record,
                       double timeStep,
                       std::span<const double> frequencies,
                       SubSteps rule) {
  PreparedRecord p{record, timeStep, std::vector<std::int32_t>(frequencies.size()), {}};
  for (std::size_t j = 0; j < frequencies.size(); ++j) {
    p.subSteps[j] = subStepsFor(rule, frequencies[j], timeStep);
  }
  p.byCount.resize(frequencies.size());
  std::iota(p.byCount.begin(), p.byCount.end(), 0);
  std::stable_sort(p.byCount.begin(), p.byCount.end(), [&](std::int32_t a, std::int32_t b) {
    return p.subSteps[static_cast<std::size_t>(a)] < p.subSteps[static_cast<std::size_t>(b)];
  });
  return p;
}

namespace {

// An empty curve of every quantity at n frequencies for damping xi.
SpectrumCurve emptyCurve(double xi, std::size_t n) {
  SpectrumCurve curve;
  curve.damping = xi;
  curve.sd.resize(n);
  curve.sv.resize(n);
  curve.psv.resize(n);
  curve.sa.resize(n);
  curve.psa.resize(n);
  return curve;
}

}  // namespace

std::size_t curvesPerPass(std::size_t n) noexcept {
  return std::max<std::size_t>(1, internal::kMaxCount / n);
}

void fillCurves(const PreparedRecord& r,
                std::span<const double> frequencies,
                SpectrumCurve* curves,
                std::size_t nCurves,
                std::size_t begin,
                std::size_t end,
                Workspace& w) {
  const std::size_t n = frequencies.size();
  const std::size_t total = nCurves * n;
  const auto nIntervals = static_cast<std::int32_t>(r.samples.size() - 1);
  w.oscillators.resize(total);
  w.subSteps.resize(total);
  w.order.resize(total);
  w.peaks.resize(total);
  std::size_t next = 0;
  for (std::size_t start = 0; start < n;) {
    std::size_t stop = start + 1;
    const std::int32_t m = r.subSteps[static_cast<std::size_t>(r.byCount[start])];
    while (stop < n && r.subSteps[static_cast<std::size_t>(r.byCount[stop])] == m) ++stop;
    for (std::size_t c = 0; c < nCurves; ++c) {
      for (std::size_t k = start; k < stop; ++k) {
        w.order[next++] = static_cast<std::int32_t>(c * n) + r.byCount[k];
      }
    }
    start = stop;
  }
  // The oscillators of the slice, with the arithmetic of the exported spectrum routine (all
  // five quantities come from one pass).
  for (std::size_t k = begin; k < end; ++k) {
    const auto index = static_cast<std::size_t>(w.order[k]);
    w.oscillators[index] = detail::oscillatorAt(frequencies[index % n], curves[index / n].damping);
    w.subSteps[index] = r.subSteps[index % n];
  }
  detail::oscillatorPeaksBySubSteps(r.samples.data(), nIntervals, r.timeStep, w.subSteps.data(),
                                    w.oscillators.data(), w.order.data() + begin,
                                    static_cast<std::int32_t>(end - begin), w.peaks.data());
  for (std::size_t k = begin; k < end; ++k) {
    const auto index = static_cast<std::size_t>(w.order[k]);
    const detail::Oscillator& o = w.oscillators[index];
    const detail::Peaks& p = w.peaks[index];
    SpectrumCurve& curve = curves[index / n];
    const std::size_t j = index % n;
    curve.sd[j] = detail::spectralValue(detail::SpectralQuantity::displacement, o, p);
    curve.sv[j] = detail::spectralValue(detail::SpectralQuantity::velocity, o, p);
    curve.psv[j] = detail::spectralValue(detail::SpectralQuantity::pseudoVelocity, o, p);
    curve.sa[j] = detail::spectralValue(detail::SpectralQuantity::acceleration, o, p);
    curve.psa[j] = detail::spectralValue(detail::SpectralQuantity::pseudoAcceleration, o, p);
  }
}

Spectrum emptySpectrum(std::span<const double> frequencies, std::span<const double> dampings) {
  Spectrum result;
  result.frequencies.assign(frequencies.begin(), frequencies.end());
  result.curves.reserve(dampings.size());
  for (const double xi : dampings) result.curves.push_back(emptyCurve(xi, frequencies.size()));
  return result;
}

}  // namespace internal

Spectrum spectrum(std::span<const double> record,
                  double timeStep,
                  std::span<const double> frequencies,
                  std::span<const double> dampings,
                  SubSteps rule) {
  checkRecord(record, timeStep);
  checkFrequenciesAndDampings(frequencies, dampings);
  const internal::PreparedRecord r = internal::prepare(record, timeStep, frequencies, rule);
  internal::checkOscillators(record, timeStep, frequencies, r.subSteps, dampings);
  Spectrum result = internal::emptySpectrum(frequencies, dampings);
  internal::Workspace w;
  const std::size_t perPass = internal::curvesPerPass(frequencies.size());
  for (std::size_t first = 0; first < result.curves.size(); first += perPass) {
    const std::size_t count = std::min(perPass, result.curves.size() - first);
    internal::fillCurves(r, frequencies, result.curves.data() + first, count, 0,
                         count * frequencies.size(), w);
  }
  for (const SpectrumCurve& curve : result.curves) internal::checkResponses(curve, frequencies);
  return result;
}

}  // namespace structnum
