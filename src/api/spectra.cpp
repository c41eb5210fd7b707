// The checked spectrum functions of the C++ API: each validates its inputs, then calls the same
// kernels as the exported routines.
#include "structnum/spectra.hpp"

#include <cmath>
#include <cstdint>
#include <string>

#include "api/check.hpp"
#include "frame/settings.hpp"
#include "spectra/spectra.hpp"

namespace structnum {

namespace {

using api::fail;
using api::show;

// The constants of the C routines' settings (pi and the near-duplicate tolerance).
const detail::SharedSettings kSettings = detail::INITRS(1, 1, 5, 1);

void checkTimeStep(double timeStep) {
  if (!(timeStep > 0.0)) fail("time step " + show(timeStep) + " must be positive");
  if (!std::isfinite(timeStep)) fail("time step " + show(timeStep) + " must be finite");
}

void checkTimeFunction(std::span<const double> times, std::span<const double> values) {
  if (times.size() != values.size()) {
    fail("the time function has " + std::to_string(times.size()) + " times but " +
         std::to_string(values.size()) + " values; they must pair up");
  }
  if (times.size() < 2) {
    fail("the time function has " + std::to_string(times.size()) +
         (times.size() == 1 ? " point" : " points") + "; at least 2 are needed");
  }
  if (times.size() > api::kMaxCount) {
    fail("the time function has " + std::to_string(times.size()) + " points; at most " +
         std::to_string(api::kMaxCount) + " are possible");
  }
  for (std::size_t k = 0; k < times.size(); ++k) {
    if (!std::isfinite(times[k])) {
      fail("time " + show(times[k]) + " at position " + std::to_string(k + 1) + " is not finite");
    }
    if (!std::isfinite(values[k])) {
      fail("value " + show(values[k]) + " at position " + std::to_string(k + 1) + " is not finite");
    }
    if (k > 0 && times[k] < times[k - 1]) {
      fail("time " + show(times[k]) + " at position " + std::to_string(k + 1) +
           " is before the time " + show(times[k - 1]) + " of the point before it");
    }
  }
  if (times.front() == times.back()) {
    fail("the points all lie at t = " + show(times.front()) + " s and span no time");
  }
}

}  // namespace

std::size_t samplesUpTo(double endTime, double timeStep) {
  checkTimeStep(timeStep);
  if (!std::isfinite(endTime)) fail("end time " + show(endTime) + " must be finite");
  if (endTime < 0.0) {
    fail("the points end at t = " + show(endTime) + " s, before the first sample at t = 0 s");
  }
  if (endTime / timeStep >= static_cast<double>(api::kMaxCount)) {
    fail("a time step of " + show(timeStep) + " s up to t = " + show(endTime) +
         " s gives more than " + std::to_string(api::kMaxCount) + " samples");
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
  if (nSamples > api::kMaxCount) {
    fail("the number of samples " + std::to_string(nSamples) + " exceeds " +
         std::to_string(api::kMaxCount));
  }
  double last = 0.0;
  for (std::size_t j = 1; j < nSamples; ++j) last = last + timeStep;
  // Beyond the last point the resampling would read past the end of the points.
  if (times.back() < last) {
    std::string end, sample;
    api::showApart(times.back(), last, end, sample);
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

std::vector<double> frequencyList(std::span<const double> frequencies,
                                  std::span<const double> periods) {
  if (frequencies.empty() && periods.empty()) fail("no frequencies or periods are given");
  if (frequencies.size() > api::kMaxCount - periods.size() || periods.size() > api::kMaxCount) {
    fail("the frequency list would hold more than " + std::to_string(api::kMaxCount) + " values");
  }
  for (std::size_t k = 0; k < frequencies.size(); ++k) {
    api::requirePositive("frequency", frequencies[k], k + 1);
  }
  for (std::size_t k = 0; k < periods.size(); ++k)
    api::requirePositive("period", periods[k], k + 1);
  std::vector<double> list(frequencies.size() + periods.size());
  const std::int32_t count =
      detail::FRELST(kSettings, frequencies.data(), nullptr, periods.data(), list.data(),
                     static_cast<std::int32_t>(frequencies.size()), 0,
                     static_cast<std::int32_t>(periods.size()), 1, 0, 1);
  list.resize(static_cast<std::size_t>(count));
  return list;
}

std::string_view name(Quantity q) noexcept {
  switch (q) {
    case Quantity::displacement:
      return "sd";
    case Quantity::velocity:
      return "sv";
    case Quantity::pseudoVelocity:
      return "psv";
    case Quantity::acceleration:
      return "sa";
    case Quantity::pseudoAcceleration:
      return "psa";
  }
  return "?";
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
  if (!(m <= static_cast<double>(api::kMaxCount))) {
    fail("frequency " + show(frequency) + " at a time step of " + show(timeStep) + " s needs " +
         show(m) + " sub-steps per step, more than " + std::to_string(api::kMaxCount));
  }
  return m < 1.0 ? 1 : static_cast<int>(m);
}

Spectrum spectrum(std::span<const double> record,
                  double timeStep,
                  std::span<const double> frequencies,
                  std::span<const double> dampings,
                  SubSteps rule) {
  if (record.size() < 2) {
    fail("the record has " + std::to_string(record.size()) +
         (record.size() == 1 ? " sample" : " samples") + "; at least 2 are needed");
  }
  if (record.size() > api::kMaxCount) {
    fail("the record has " + std::to_string(record.size()) + " samples; at most " +
         std::to_string(api::kMaxCount) + " are possible");
  }
  for (std::size_t k = 0; k < record.size(); ++k) {
    if (!std::isfinite(record[k])) {
      fail("record sample " + show(record[k]) + " at position " + std::to_string(k + 1) +
           " is not finite");
    }
  }
  checkTimeStep(timeStep);
  if (frequencies.empty()) fail("no frequencies are given");
  for (std::size_t k = 0; k < frequencies.size(); ++k) {
    api::requirePositive("frequency", frequencies[k], k + 1);
  }
  if (dampings.empty()) fail("no dampings are given");
  for (const double xi : dampings) {
    if (!(xi >= 0.0 && xi < 1.0)) fail("damping " + show(xi) + " is outside [0, 1)");
  }
  std::vector<std::int32_t> subSteps(frequencies.size());
  for (std::size_t j = 0; j < frequencies.size(); ++j) {
    subSteps[j] = subStepsFor(rule, frequencies[j], timeStep);
  }

  Spectrum result;
  result.frequencies.assign(frequencies.begin(), frequencies.end());
  const auto nIntervals = static_cast<std::int32_t>(record.size() - 1);
  const std::size_t n = frequencies.size();
  for (const double xi : dampings) {
    SpectrumCurve curve;
    curve.damping = xi;
    curve.sd.resize(n);
    curve.sv.resize(n);
    curve.psv.resize(n);
    curve.sa.resize(n);
    curve.psa.resize(n);
    // The arithmetic of the exported spectrum routine, with all five quantities from one pass.
    const double root = std::sqrt(1.0 - xi * xi);
    for (std::size_t j = 0; j < n; ++j) {
      const double omega = (2.0 * kSettings.pi) * frequencies[j];
      const double omega2 = omega * omega;
      const double omega3 = omega2 * omega;
      const double omegaD = omega * root;
      const detail::Peaks p = detail::SDOFRS(record.data(), nIntervals, omega, omega2, omega3,
                                             omegaD, xi, timeStep, subSteps[j]);
      curve.sd[j] = p.maxDisplacement;
      curve.sv[j] = p.maxVelocity;
      curve.psv[j] = omega * p.maxDisplacement;
      curve.sa[j] = p.maxAcceleration;
      curve.psa[j] = p.maxDisplacement * omega2;
    }
    result.curves.push_back(std::move(curve));
  }
  return result;
}

const std::array<double, 111> kStandardPeriods = {
    0.01,  0.02, 0.022, 0.025, 0.029, 0.03,  0.032, 0.035, 0.036, 0.04,  0.042, 0.044, 0.045, 0.046,
    0.048, 0.05, 0.055, 0.06,  0.065, 0.067, 0.07,  0.075, 0.08,  0.085, 0.09,  0.095, 0.1,   0.11,
    0.12,  0.13, 0.133, 0.14,  0.15,  0.16,  0.17,  0.18,  0.19,  0.2,   0.22,  0.24,  0.25,  0.26,
    0.28,  0.29, 0.3,   0.32,  0.34,  0.35,  0.36,  0.38,  0.4,   0.42,  0.44,  0.45,  0.46,  0.48,
    0.5,   0.55, 0.6,   0.65,  0.667, 0.7,   0.75,  0.8,   0.85,  0.9,   0.95,  1.0,   1.1,   1.2,
    1.3,   1.4,  1.5,   1.6,   1.7,   1.8,   1.9,   2.0,   2.2,   2.4,   2.5,   2.6,   2.8,   3.0,
    3.2,   3.4,  3.5,   3.6,   3.8,   4.0,   4.2,   4.4,   4.6,   4.8,   5.0,   5.5,   6.0,   6.5,
    7.0,   7.5,  8.0,   8.5,   9.0,   9.5,   10.0,  11.0,  12.0,  13.0,  14.0,  15.0,  20.0};

TimeFunction syntheticAcceleration() {
  constexpr int kPoints = 1011;
  constexpr int kHarmonics = 24;
  constexpr double pi = 3.14159265358979323846;
  constexpr double pointStep = 0.02;
  TimeFunction f;
  f.times.resize(kPoints);
  f.values.resize(kPoints);
  for (int k = 0; k < kPoints; ++k) {
    const double t = k * pointStep;
    double a = 0.0;
    for (int j = 0; j < kHarmonics; ++j) {
      const double frequency = 0.25 * std::pow(48.0, j / (kHarmonics - 1.0));  // 0.25 to 12 Hz
      const double phase = 2.0 * pi * std::fmod(0.6180339887498949 * (j + 1), 1.0);
      a += std::sin(2.0 * pi * frequency * t + phase) / std::sqrt(1.0 + frequency);
    }
    const double envelope = (t / 2.0) * (t / 2.0) * std::exp(2.0 - t);  // rise and decay
    f.times[static_cast<std::size_t>(k)] = t;
    f.values[static_cast<std::size_t>(k)] = 0.075 * envelope * a;
  }
  return f;
}

}  // namespace structnum
