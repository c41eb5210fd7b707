// The checked record measures: each input checked as the spectra check records, then the
// measures kernels over the record's samples, the results converted to the units the header
// states and checked to be finite.
#include "structnum/measures.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "api/check.hpp"
#include "api/spectrum_checks.hpp"
#include "core/constants.hpp"
#include "core/elementary.hpp"
#include "measures/motion_kernels.hpp"
#include "spectra/spectrum_kernels.hpp"
#include "structnum/spectra.hpp"
#include "structnum/units.hpp"

namespace structnum {

namespace {

using internal::fail;
using internal::show;

// A result that left the range of doubles: the record's values are too large for it.
double finite(double v, const char* what) {
  if (!std::isfinite(v)) {
    fail(std::string(what) + " is " + show(v) + ": the record's values are too large for it");
  }
  return v;
}

// The running integral of a^2 at every sample, whose last value must be positive, and the record
// it is of. A record whose peak lies below kSmallPeak, whose squares would lose their digits in
// the subnormal doubles or vanish, is first scaled by a power of two (exactly) to a peak within
// [0.5, 1): the fractions of the curve and the times they are reached do not depend on the scale.
constexpr double kSmallPeak = 0x1p-480;

struct SquareCurve {
  std::vector<double> scaled;  // the record scaled, where it is
  std::span<const double> of;  // the record the curve is of
  std::vector<double> curve;
};

SquareCurve squareCurve(std::span<const double> record, double timeStep) {
  SquareCurve c;
  c.of = record;
  const double peak = detail::peakMagnitude(record.data(), record.size());
  if (peak > 0.0 && peak < kSmallPeak) {
    int exponent = 0;
    (void)std::frexp(peak, &exponent);
    c.scaled.resize(record.size());
    for (std::size_t k = 0; k < record.size(); ++k) c.scaled[k] = std::ldexp(record[k], -exponent);
    c.of = c.scaled;
  }
  c.curve.resize(record.size());
  detail::squareIntegralCurve(c.of.data(), c.of.size(), timeStep, c.curve.data());
  const double total = finite(c.curve.back(), "the integral of the squared acceleration");
  if (!(total > 0.0)) {
    fail(
        "every sample of the record is 0: the Husid curve and the significant durations are "
        "undefined");
  }
  return c;
}

void checkFraction(const char* what, double fraction) {
  if (!(fraction >= 0.0 && fraction <= 1.0)) {
    fail(std::string(what) + " " + show(fraction) + " is outside [0, 1]");
  }
}

// The first time the running integral `curve` of a^2 reaches fraction * its end.
double crossing(std::span<const double> record,
                double timeStep,
                const std::vector<double>& curve,
                double fraction) {
  const double level = fraction * curve.back();
  const auto it = std::lower_bound(curve.begin(), curve.end(), level);
  const auto i = static_cast<std::size_t>(it - curve.begin());
  if (i == 0) return 0.0;
  // A sample where the curve is the level (the end, for the fraction 1) is the crossing itself;
  // solving the cubic of the step before it would only add the rounding of the level.
  if (i < curve.size() && curve[i] == level) return static_cast<double>(i) * timeStep;
  const std::size_t step = std::min(i, curve.size() - 1) - 1;
  const double s =
      detail::squareIntegralRoot(record[step], record[step + 1], timeStep, level - curve[step]);
  return (static_cast<double>(step) + s) * timeStep;
}

// The directions of the whole degrees 0 to 179: the cosine and sine of each angle in radians.
std::array<detail::Direction, kRotationAngles> wholeDegrees() {
  std::array<detail::Direction, kRotationAngles> v{};
  for (std::size_t k = 0; k < kRotationAngles; ++k) {
    const double radians = static_cast<double>(k) * detail::pi() / 180.0;
    v[k] = {detail::cr::cos(radians), detail::cr::sin(radians)};
  }
  return v;
}

}  // namespace

GroundMotion groundMotion(std::span<const double> record, double timeStep) {
  internal::checkRecord(record, timeStep);
  GroundMotion m;
  m.velocity.resize(record.size());
  m.displacement.resize(record.size());
  detail::integrateFromRest(record.data(), record.size(), timeStep, m.velocity.data());
  detail::integrateFromRest(m.velocity.data(), m.velocity.size(), timeStep, m.displacement.data());
  for (const double v : m.displacement) finite(v, "the displacement");
  return m;
}

PeakMotions peakMotions(std::span<const double> record, double timeStep) {
  const GroundMotion m = groundMotion(record, timeStep);
  return {detail::peakMagnitude(record.data(), record.size()),
          finite(detail::peakMagnitude(m.velocity.data(), m.velocity.size()), "the velocity"),
          finite(detail::peakMagnitude(m.displacement.data(), m.displacement.size()),
                 "the displacement")};
}

RotatedPeakMotions rotatedPeakMotions(std::span<const double> h1,
                                      std::span<const double> h2,
                                      double timeStep) {
  internal::checkRecord(h1, timeStep);
  internal::checkRecord(h2, timeStep);
  if (h1.size() != h2.size()) {
    fail("the components have " + std::to_string(h1.size()) + " and " + std::to_string(h2.size()) +
         " samples; a pair needs the same number");
  }
  const GroundMotion m1 = groundMotion(h1, timeStep), m2 = groundMotion(h2, timeStep);
  static const std::array<detail::Direction, kRotationAngles> directions = wholeDegrees();
  RotatedPeakMotions r;
  const auto n = static_cast<std::int32_t>(h1.size());  // checked: at most kMaxCount
  const auto nd = static_cast<std::int32_t>(kRotationAngles);
  detail::orbitPeaks(h1.data(), h2.data(), n, directions.data(), nd, r.pga.data());
  detail::orbitPeaks(m1.velocity.data(), m2.velocity.data(), n, directions.data(), nd,
                     r.pgv.data());
  detail::orbitPeaks(m1.displacement.data(), m2.displacement.data(), n, directions.data(), nd,
                     r.pgd.data());
  for (std::size_t k = 0; k < kRotationAngles; ++k) {
    finite(r.pga[k], "a rotated acceleration");
    finite(r.pgv[k], "a rotated velocity");
    finite(r.pgd[k], "a rotated displacement");
  }
  return r;
}

double rotDPercentile(std::span<const double> values, double percent) {
  if (!(percent >= 0.0 && percent <= 100.0)) {
    fail("percentile " + show(percent) + " is outside [0, 100]");
  }
  if (values.empty()) fail("no values are given for the percentile");
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (!std::isfinite(values[k])) {
      fail("value " + show(values[k]) + " at position " + std::to_string(k + 1) + " is not finite");
    }
  }
  std::vector<double> sorted(values.begin(), values.end());
  std::sort(sorted.begin(), sorted.end());
  return detail::percentileOfSorted(sorted.data(), sorted.size(), percent);
}

RotDPeakMotions rotDPeakMotions(std::span<const double> h1,
                                std::span<const double> h2,
                                double timeStep) {
  const RotatedPeakMotions r = rotatedPeakMotions(h1, h2, timeStep);
  const auto at = [&r](double p) {
    return PeakMotions{rotDPercentile(r.pga, p), rotDPercentile(r.pgv, p),
                       rotDPercentile(r.pgd, p)};
  };
  return {at(0.0), at(50.0), at(100.0)};
}

double ariasIntensity(std::span<const double> record, double timeStep, AccelerationUnit unit) {
  internal::checkRecord(record, timeStep);
  double sum = 0.0;
  for (std::size_t i = 0; i + 1 < record.size(); ++i) {
    sum += detail::squareIntegralOfStep(record[i], record[i + 1], timeStep);
  }
  const double toMetres = centimetresPerSecondSquared(unit) / 100.0;
  return finite(detail::pi() / (2.0 * kStandardGravity) * (sum * toMetres * toMetres),
                "the Arias intensity");
}

std::vector<double> husidCurve(std::span<const double> record, double timeStep) {
  internal::checkRecord(record, timeStep);
  std::vector<double> curve = squareCurve(record, timeStep).curve;
  const double total = curve.back();
  for (double& v : curve) v /= total;
  return curve;
}

double husidTime(std::span<const double> record, double timeStep, double fraction) {
  checkFraction("fraction", fraction);
  internal::checkRecord(record, timeStep);
  const SquareCurve c = squareCurve(record, timeStep);
  return crossing(c.of, timeStep, c.curve, fraction);
}

double significantDuration(std::span<const double> record,
                           double timeStep,
                           double from,
                           double to) {
  checkFraction("fraction from", from);
  checkFraction("fraction to", to);
  if (!(from < to)) {
    fail("fraction from " + show(from) + " must be below fraction to " + show(to));
  }
  internal::checkRecord(record, timeStep);
  const SquareCurve c = squareCurve(record, timeStep);
  return crossing(c.of, timeStep, c.curve, to) - crossing(c.of, timeStep, c.curve, from);
}

double cumulativeAbsoluteVelocity(std::span<const double> record,
                                  double timeStep,
                                  AccelerationUnit unit) {
  internal::checkRecord(record, timeStep);
  return finite(detail::absoluteIntegral(record.data(), record.size(), timeStep) *
                    centimetresPerSecondSquared(unit),
                "the cumulative absolute velocity");
}

double cav5(std::span<const double> record, double timeStep, AccelerationUnit unit) {
  internal::checkRecord(record, timeStep);
  const double centimetres = centimetresPerSecondSquared(unit);
  return finite(detail::thresholdedAbsoluteIntegral(record.data(), record.size(), timeStep,
                                                    kCav5Threshold / centimetres) *
                    centimetres,
                "CAV5");
}

double standardizedCav(std::span<const double> record, double timeStep, AccelerationUnit unit) {
  internal::checkRecord(record, timeStep);
  const double threshold = kCavStdThreshold * accelerationFactor(AccelerationUnit::g, unit);
  return finite(detail::windowedAbsoluteIntegral(record.data(), record.size(), timeStep, kCavWindow,
                                                 threshold) *
                    centimetresPerSecondSquared(unit),
                "the standardized CAV");
}

std::array<double, kSpectrumIntensityPeriods> spectrumIntensityPeriods() {
  std::array<double, kSpectrumIntensityPeriods> periods{};
  for (std::size_t k = 0; k < kSpectrumIntensityPeriods; ++k) {
    periods[k] = static_cast<double>(k + 10) / 100.0;
  }
  return periods;
}

double spectrumIntensity(std::span<const double> record,
                         double timeStep,
                         AccelerationUnit unit,
                         double damping) {
  internal::checkRecord(record, timeStep);
  const std::array<double, kSpectrumIntensityPeriods> periods = spectrumIntensityPeriods();
  std::array<double, kSpectrumIntensityPeriods> frequencies{};
  for (std::size_t k = 0; k < kSpectrumIntensityPeriods; ++k) frequencies[k] = 1.0 / periods[k];
  const std::array<double, 1> dampings = {damping};
  const Spectrum s = spectrum(record, timeStep, frequencies, dampings);
  const std::vector<double>& psv = s.curves.front().psv;
  double sum = 0.0;
  for (std::size_t k = 0; k + 1 < kSpectrumIntensityPeriods; ++k) {
    sum += (periods[k + 1] - periods[k]) * (psv[k] + psv[k + 1]) / 2.0;
  }
  return finite(sum * centimetresPerSecondSquared(unit), "the spectrum intensity");
}

RecordMeasures recordMeasures(std::span<const double> record,
                              double timeStep,
                              AccelerationUnit unit,
                              double spectrumIntensityDamping) {
  internal::checkRecord(record, timeStep);
  const double centimetres = centimetresPerSecondSquared(unit);
  RecordMeasures m;
  const PeakMotions peaks = peakMotions(record, timeStep);
  m.peaks = {peaks.pga, finite(peaks.pgv * centimetres, "PGV"),
             finite(peaks.pgd * centimetres, "PGD")};
  m.arias = ariasIntensity(record, timeStep, unit);
  const SquareCurve c = squareCurve(record, timeStep);
  const double t5 = crossing(c.of, timeStep, c.curve, 0.05);
  m.d5_75 = crossing(c.of, timeStep, c.curve, 0.75) - t5;
  m.d5_95 = crossing(c.of, timeStep, c.curve, 0.95) - t5;
  m.cav = cumulativeAbsoluteVelocity(record, timeStep, unit);
  m.cav5 = cav5(record, timeStep, unit);
  m.cavStd = standardizedCav(record, timeStep, unit);
  m.spectrumIntensity = spectrumIntensity(record, timeStep, unit, spectrumIntensityDamping);
  m.spectrumIntensityDamping = spectrumIntensityDamping;
  return m;
}

}  // namespace structnum
