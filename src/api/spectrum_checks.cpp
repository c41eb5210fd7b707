// The checks of the spectrum functions' inputs: records, time functions, steps, frequencies and
// dampings.
#include "api/spectrum_checks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "api/check.hpp"
#include "core/constants.hpp"

namespace structnum::internal {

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
  if (times.size() > internal::kMaxCount) {
    fail("the time function has " + std::to_string(times.size()) + " points; at most " +
         std::to_string(internal::kMaxCount) + " are possible");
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

void checkRecord(std::span<const double> record, double timeStep) {
  if (record.size() < 2) {
    fail("the record has " + std::to_string(record.size()) +
         (record.size() == 1 ? " sample" : " samples") + "; at least 2 are needed");
  }
  if (record.size() > internal::kMaxCount) {
    fail("the record has " + std::to_string(record.size()) + " samples; at most " +
         std::to_string(internal::kMaxCount) + " are possible");
  }
  for (std::size_t k = 0; k < record.size(); ++k) {
    if (!std::isfinite(record[k])) {
      fail("record sample " + show(record[k]) + " at position " + std::to_string(k + 1) +
           " is not finite");
    }
  }
  checkTimeStep(timeStep);
}

void checkFrequenciesAndDampings(std::span<const double> frequencies,
                                 std::span<const double> dampings) {
  if (frequencies.empty()) fail("no frequencies are given");
  if (frequencies.size() > internal::kMaxCount) {
    fail("the spectrum has " + std::to_string(frequencies.size()) + " frequencies; at most " +
         std::to_string(internal::kMaxCount) + " are possible");
  }
  for (std::size_t k = 0; k < frequencies.size(); ++k) {
    internal::requirePositive("frequency", frequencies[k], k + 1);
  }
  if (dampings.empty()) fail("no dampings are given");
  for (const double xi : dampings) {
    if (!(xi >= 0.0 && xi < 1.0)) fail("damping " + show(xi) + " is outside [0, 1)");
  }
}

namespace {

// A ratio to three significant digits: "1e+08", "2.5e+05", "99900".
std::string roughly(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", v);
  return text;
}

}  // namespace

void checkOscillators(std::span<const double> record,
                      double timeStep,
                      std::span<const double> frequencies,
                      std::span<const std::int32_t> subSteps,
                      std::span<const double> dampings) {
  double peak = 0.0;
  for (const double a : record) peak = std::max(peak, std::fabs(a));
  // The largest magnitude the particular solution's terms may reach (the record's peak times the
  // coefficients) with room to spare for the sums of a step and the growth of a response.
  const double roomy = std::numeric_limits<double>::max() / 1048576.0;
  for (std::size_t j = 0; j < frequencies.size(); ++j) {
    const double period = 1.0 / frequencies[j];
    const double h = (1.0 / static_cast<double>(subSteps[j])) * timeStep;
    // Words only for a message: formed where one is given, not for every period.
    const auto step = [&] {
      return subSteps[j] == 1 ? "time steps of " + show(timeStep) + " s"
                              : "sub-steps of " + show(h) + " s";
    };
    const double ratio = period / h;
    if (ratio > kMaxPeriodPerStep) {
      fail("period " + show(period) + " s is " + roughly(ratio) + " " + step() +
           "; beyond T/dt = 1e5 the oscillator's recurrence loses its accuracy (its terms "
           "cancel)");
    }
    if (ratio < kMinPeriodPerStep) {
      fail("period " + show(period) + " s is " + roughly(ratio) + " " + step() +
           "; below T/dt = 1e-6 the oscillator's phase over a step is lost to rounding (the "
           "automatic sub-steps follow short periods)");
    }
    // The set-up of the recurrence, formed as the kernels form it.
    const double omega = (2.0 * detail::pi()) * frequencies[j];
    const double omega2 = omega * omega;
    const double omega3 = omega2 * omega;
    for (const double xi : dampings) {
      const double omegaD = omega * std::sqrt(1.0 - xi * xi);
      const double c1 = 1.0 / omega2;
      const double c2 = (xi * 2.0) * (1.0 / (omega3 * h));
      const double c4 = 1.0 / omegaD;
      const double c3 = (xi * omega) * c4;
      const double scale = c1 + std::fabs(c2) + c1 * (1.0 / h) * (1.0 + c4) + c3;
      if (!std::isfinite(omega3 * h) || !(omega2 > 0.0) || !std::isfinite(scale) ||
          !(peak * scale <= roomy)) {
        fail("period " + show(period) + " s at a time step of " + show(timeStep) +
             " s and damping " + show(xi) +
             " takes the oscillator's arithmetic past the range of doubles" +
             (peak > 0.0 ? " with record values up to " + show(peak) : std::string()));
      }
    }
  }
}

void checkResponses(const SpectrumCurve& curve, std::span<const double> frequencies) {
  for (const Quantity q : kQuantities) {
    const std::vector<double>& values = curve[q];
    for (std::size_t j = 0; j < values.size(); ++j) {
      if (!std::isfinite(values[j])) {
        fail("the " + std::string(name(q)) + " response at period " + show(1.0 / frequencies[j]) +
             " s and damping " + show(curve.damping) +
             " overflows: the record's values are too large");
      }
    }
  }
}

// The number of points of a history of `samples` record samples with m sub-steps per step.
std::size_t historyLength(std::size_t samples, int m) {
  const std::size_t steps = samples - 1;
  const auto perStep = static_cast<std::size_t>(m);
  if (steps > (internal::kMaxCount - 1) / perStep) {
    fail("a history of " + std::to_string(steps) + " steps of " + std::to_string(m) +
         " sub-steps has more than " + std::to_string(internal::kMaxCount) + " points");
  }
  return steps * perStep + 1;
}

// The checks of spectrum() for one record at the frequencies and dampings; the sub-step counts.
std::vector<std::int32_t> checkedSubSteps(std::span<const double> record,
                                          double timeStep,
                                          std::span<const double> frequencies,
                                          std::span<const double> dampings,
                                          SubSteps rule) {
  internal::checkRecord(record, timeStep);
  internal::checkFrequenciesAndDampings(frequencies, dampings);
  std::vector<std::int32_t> m(frequencies.size());
  for (std::size_t j = 0; j < frequencies.size(); ++j) {
    m[j] = subStepsFor(rule, frequencies[j], timeStep);
    historyLength(record.size(), m[j]);
  }
  internal::checkOscillators(record, timeStep, frequencies, m, dampings);
  return m;
}

}  // namespace structnum::internal
