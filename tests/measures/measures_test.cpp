// The record measures on records small enough to integrate by hand: a constant, ramps (whose Husid
// curve is a cubic in t, so that its crossings tell a solved cubic from a line between samples), a
// sign change within a step, a triangle wave and a sampled sine of known integrals; CAV5's
// threshold and CAVSTD's windows; the spectrum intensity at its dampings; the rotated peaks of
// pairs of known rotation; and the checks of the inputs.
#include "structnum/measures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "structnum/records.hpp"
#include "structnum/spectra.hpp"

namespace {

using structnum::AccelerationUnit;

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();  // not checked in that case
const double kPi = std::acos(-1.0);

// Within rounding of sums of a few hundred terms.
void expectClose(double actual, double expected, const std::string& what) {
  if (std::isnan(expected)) return;
  EXPECT_NEAR(actual, expected, 1e-13 * std::max(1.0, std::fabs(expected))) << what;
}

std::vector<double> ramp(std::size_t n, double h) {
  std::vector<double> a(n);
  for (std::size_t i = 0; i < n; ++i) a[i] = static_cast<double>(i) * h;  // a(t) = t
  return a;
}

// 10 A {0, 1, 0, -1, ...}: a sine sampled at its quarter periods (period 4 h), a triangle wave.
std::vector<double> triangle(std::size_t steps) {
  std::vector<double> a(steps + 1);
  const double cycle[4] = {0.0, 10.0, 0.0, -10.0};
  for (std::size_t i = 0; i <= steps; ++i) a[i] = cycle[i % 4];
  return a;
}

// 10 sin(2 pi t) sampled 20 times a period at h = 0.05 over 10 periods.
std::vector<double> sine() {
  std::vector<double> a(201);
  for (std::size_t i = 0; i < a.size(); ++i) {
    a[i] = 10.0 * std::sin(2.0 * kPi * static_cast<double>(i) / 20.0);
  }
  return a;
}

struct Case {
  const char* name;
  std::vector<double> a;  // cm/s2
  double h;
  double pga, pgv, pgd;  // cm/s2, cm/s, cm
  double squares;        // integral of a^2 dt [cm2/s3]
  double cav;            // cm/s
  double t05, t75, t95;  // s: the Husid curve's crossings of f[0], f[1], f[2]
  std::array<double, 3> f = {0.05, 0.75, 0.95};
};

std::vector<Case> cases() {
  // The piecewise-linear sine: per period of N samples the integral of a^2 is
  // h A^2 (N / 2) (2 + cos(2 pi / N)) / 3, and of |a| 2 h A cot(pi / N).
  const double sineSquares = 10.0 * 0.05 * 100.0 * 10.0 * (2.0 + std::cos(2.0 * kPi / 20.0)) / 3.0;
  const double sineCav = 10.0 * 2.0 * 0.05 * 10.0 / std::tan(kPi / 20.0);
  // {1, -3} at h = 1: 3 I(s) = 16 s^3 - 12 s^2 + 3 s = ((4 s - 1)^3 + 1) / 4 of the 7 in all.
  const auto signChange = [](double f) { return (1.0 + std::cbrt(28.0 * f - 1.0)) / 4.0; };
  return {
      // v = 2 t, d = t^2 (the trapezoidal rule is exact for the line v), the Husid curve t / 4.
      {"constant", std::vector<double>(17, 2.0), 0.25, 2.0, 8.0, 16.0, 16.0, 8.0, 0.2, 3.0, 3.8},
      // a = t on [0, 1]: v = t^2 / 2 exactly at the samples, d by the trapezoidal rule on v
      // 1/6 + h^2 / 12; the Husid curve t^3, crossing f at its cube root.
      {"ramp", ramp(5, 0.25), 0.25, 1.0, 0.5, 1.0 / 6.0 + 0.0625 / 12.0, 1.0 / 3.0, 0.5,
       std::cbrt(0.05), std::cbrt(0.75), std::cbrt(0.95)},
      {"ramp in one step",
       {0.0, 1.0},
       1.0,
       1.0,
       0.5,
       0.25,
       1.0 / 3.0,
       0.5,
       std::cbrt(0.05),
       std::cbrt(0.75),
       std::cbrt(0.95)},
      // The zero at s = 1/4: |a| is two triangles, 1/8 + 9/8 (the trapezoid would give 2).
      {"sign change within a step",
       {1.0, -3.0},
       1.0,
       3.0,
       1.0,
       0.5,
       7.0 / 3.0,
       1.25,
       signChange(0.05),
       signChange(0.75),
       signChange(0.95)},
      // 20 steps of equal integrals: the crossings at whole steps. v rises 1.25 a step to 2.5 and
      // back to 0 each period; d gains 1.25 a period.
      {"triangle wave", triangle(20), 0.25, 10.0, 2.5, 6.25, 20.0 * 0.25 * 100.0 / 3.0, 25.0, 0.25,
       3.75, 4.75},
      // 40 quarter periods of equal integrals (the samples are symmetric about each peak and
      // zero): the crossings of odd multiples of 1/40 at the peaks. (At the zeros the curve is
      // flat, and a crossing there moves by the cube root of the level's rounding.)
      {"sampled sine",
       sine(),
       0.05,
       10.0,
       kNone,
       kNone,
       sineSquares,
       sineCav,
       0.25,
       7.25,
       9.75,
       {0.025, 0.725, 0.975}},
  };
}

TEST(RecordMeasures, SmallRecordsGiveTheirHandComputedValues) {
  const AccelerationUnit cm = AccelerationUnit::centimetresPerSecondSquared;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const structnum::PeakMotions p = structnum::peakMotions(c.a, c.h);
    expectClose(p.pga, c.pga, "pga");
    expectClose(p.pgv, c.pgv, "pgv");
    expectClose(p.pgd, c.pgd, "pgd");
    const double arias = kPi / (2.0 * 9.80665) * c.squares * 1e-4;
    expectClose(structnum::ariasIntensity(c.a, c.h, cm), arias, "arias");
    expectClose(structnum::cumulativeAbsoluteVelocity(c.a, c.h, cm), c.cav, "cav");
    expectClose(structnum::husidTime(c.a, c.h, c.f[0]), c.t05, "first crossing");
    expectClose(structnum::husidTime(c.a, c.h, c.f[1]), c.t75, "second crossing");
    expectClose(structnum::husidTime(c.a, c.h, c.f[2]), c.t95, "third crossing");
    expectClose(structnum::significantDuration(c.a, c.h, c.f[0], c.f[1]), c.t75 - c.t05,
                "first duration");
    expectClose(structnum::significantDuration(c.a, c.h, c.f[0], c.f[2]), c.t95 - c.t05,
                "second duration");
    EXPECT_EQ(structnum::husidTime(c.a, c.h, 0.0), 0.0);
    // The whole curve: from 0 to 1, never falling, its last step reached at the end.
    const std::vector<double> husid = structnum::husidCurve(c.a, c.h);
    ASSERT_EQ(husid.size(), c.a.size());
    EXPECT_EQ(husid.front(), 0.0);
    EXPECT_EQ(husid.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(husid.begin(), husid.end()));
    EXPECT_EQ(structnum::husidTime(c.a, c.h, 1.0), static_cast<double>(c.a.size() - 1) * c.h);

    const structnum::RecordMeasures m = structnum::recordMeasures(c.a, c.h, cm);
    EXPECT_EQ(m.peaks.pga, p.pga);
    EXPECT_EQ(m.peaks.pgv, p.pgv);
    EXPECT_EQ(m.peaks.pgd, p.pgd);
    EXPECT_EQ(m.arias, structnum::ariasIntensity(c.a, c.h, cm));
    EXPECT_EQ(m.d5_75, structnum::significantDuration(c.a, c.h, 0.05, 0.75));
    EXPECT_EQ(m.d5_95, structnum::significantDuration(c.a, c.h, 0.05, 0.95));
    EXPECT_EQ(m.cav, structnum::cumulativeAbsoluteVelocity(c.a, c.h, cm));
    EXPECT_EQ(m.cav5, structnum::cav5(c.a, c.h, cm));
    EXPECT_EQ(m.cavStd, structnum::standardizedCav(c.a, c.h, cm));
  }
}

// The crossing of every fraction satisfies the cubic within its step: on the ramp the curve is t^3.
TEST(RecordMeasures, HusidCrossingsSolveTheCubicOfTheStep) {
  const std::vector<double> a = ramp(9, 0.125);
  for (const double f : {0.001, 0.01, 0.2, 0.5, 0.9, 0.999}) {
    const double t = structnum::husidTime(a, 0.125, f);
    EXPECT_NEAR(t, std::cbrt(f), 1e-15) << f;
  }
  // Any pair of fractions.
  EXPECT_NEAR(structnum::significantDuration(a, 0.125, 0.2, 0.6), std::cbrt(0.6) - std::cbrt(0.2),
              1e-15);
}

TEST(RecordMeasures, UnitsConvertToMetresAndCentimetres) {
  const std::vector<double> a = triangle(20);  // as cm/s2: integral of a^2 500/3, of |a| 25
  const struct {
    AccelerationUnit unit;
    double centimetres;
  } units[] = {{AccelerationUnit::centimetresPerSecondSquared, 1.0},
               {AccelerationUnit::metresPerSecondSquared, 100.0},
               {AccelerationUnit::g, 980.665}};
  for (const auto& u : units) {
    SCOPED_TRACE(std::string(structnum::name(u.unit)));
    const double metres = u.centimetres / 100.0;
    expectClose(structnum::ariasIntensity(a, 0.25, u.unit),
                kPi / (2.0 * 9.80665) * (500.0 / 3.0) * metres * metres, "arias");
    expectClose(structnum::cumulativeAbsoluteVelocity(a, 0.25, u.unit), 25.0 * u.centimetres,
                "cav");
    const structnum::RecordMeasures m = structnum::recordMeasures(a, 0.25, u.unit);
    EXPECT_EQ(m.peaks.pga, 10.0);  // in the record's unit
    expectClose(m.peaks.pgv, 2.5 * u.centimetres, "pgv");
    expectClose(m.peaks.pgd, 6.25 * u.centimetres, "pgd");
    // The durations do not depend on the unit.
    expectClose(m.d5_75, 3.5, "d5-75");
    expectClose(m.d5_95, 4.5, "d5-95");
  }
  // With 1 g = 980.665 cm/s2 the Arias intensity of a record in g is pi g / 2 times its integral.
  expectClose(structnum::ariasIntensity(a, 0.25, AccelerationUnit::g),
              kPi * 9.80665 / 2.0 * (500.0 / 3.0), "arias in g");
}

// The integral of |a| where |a| >= threshold of the piecewise-linear record, by the midpoint rule
// on `parts` pieces of every step: an approximation independent of the split at the crossings,
// within about the threshold times a piece's length of each crossing.
double denseThresholdedIntegral(const std::vector<double>& a,
                                double h,
                                double threshold,
                                int parts) {
  double sum = 0.0;
  for (std::size_t i = 0; i + 1 < a.size(); ++i) {
    for (int k = 0; k < parts; ++k) {
      const double s = (k + 0.5) / parts;
      const double v = std::fabs(a[i] + (a[i + 1] - a[i]) * s);
      if (v >= threshold) sum += v * h / parts;
    }
  }
  return sum;
}

// Kramer and Mitchell's CAV5: |a| integrated only where it reaches 5 cm/s2, each step split at its
// crossings of the threshold (the parts above it trapezoids ending at exactly 5).
TEST(RecordMeasures, Cav5IntegratesOnlyWhereTheAccelerationReachesFiveGal) {
  const AccelerationUnit cm = AccelerationUnit::centimetresPerSecondSquared;
  const AccelerationUnit g = AccelerationUnit::g;
  const double a6 = 0.006 * 980.665;  // cm/s2
  const struct {
    const char* name;
    std::vector<double> a;
    double h;
    AccelerationUnit unit;
    double cav5;  // cm/s
  } cases[] = {
      // A triangle of peak 9.8 over 0.8 s: each side is above 5 for 0.4 * 4.8 / 9.8 s.
      {"one triangle", {0, 0, 0, 9.8, 0, 0, 0, 0}, 0.4, cm, 0.4 * 4.8 * 14.8 / 9.8},
      // The triangle wave of amplitude 10: every step above 5 for half its length.
      {"triangle wave", triangle(20), 0.25, cm, 20 * 0.125 * 7.5},
      {"never reaching 5 cm/s2", {0, 4, 0, -4, 0, 4.9, 0}, 0.5, cm, 0.0},
      // Steps wholly above the threshold count whole, of either sign; the step across zero
      // counts its two ends down to +5 and from -5.
      {"above, and across zero",
       {6, 8, -7, -9},
       0.5,
       cm,
       0.5 * 7.0 + 0.5 * (3.0 / 15.0) * 13.0 / 2.0 + 0.5 * (2.0 / 15.0) * 12.0 / 2.0 + 0.5 * 8.0},
      // 0.004 g = 3.92 cm/s2 never counts; 0.006 g = 5.88 cm/s2 over 0.5 * 0.88 / 5.88 s a side.
      {"record in g", {0, 0.004, 0, 0.006, 0}, 0.5, g, 0.5 * (a6 - 5.0) * (a6 + 5.0) / a6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectClose(structnum::cav5(c.a, c.h, c.unit), c.cav5, "cav5");
    const double centimetres = structnum::centimetresPerSecondSquared(c.unit);
    EXPECT_NEAR(structnum::cav5(c.a, c.h, c.unit),
                denseThresholdedIntegral(c.a, c.h, 5.0 / centimetres, 200000) * centimetres, 2e-5);
  }
  // The sampled sine of amplitude 10 against the dense midpoint sums.
  const std::vector<double> s = sine();
  EXPECT_NEAR(structnum::cav5(s, 0.05, cm), denseThresholdedIntegral(s, 0.05, 5.0, 200000), 2e-5);
  EXPECT_LT(structnum::cav5(s, 0.05, cm), structnum::cumulativeAbsoluteVelocity(s, 0.05, cm));
}

// EPRI's standardized CAV: |a| over the one-second windows whose peak reaches 0.025 g.
TEST(RecordMeasures, StandardizedCavCountsOnlyTheWindowsThatReachTheThreshold) {
  const AccelerationUnit cm = AccelerationUnit::centimetresPerSecondSquared;
  const AccelerationUnit g = AccelerationUnit::g;
  const double gal = 980.665;
  const struct {
    const char* name;
    std::vector<double> a;
    double h;
    AccelerationUnit unit;
    double cav, cavStd;  // cm/s
  } cases[] = {
      // The window edge t = 1 s halves the step from 0.8 s to 1.2 s: a(1) = 0.0245 g, below
      // 0.025 g, so the first second's 0.2 * 0.0245 / 2 is left out.
      {"edge within a step, below",
       {0, 0, 0, 0.049, 0, 0, 0, 0},
       0.4,
       g,
       0.0196 * gal,
       (0.0196 - 0.00245) * gal},
      // a(1) = 0.026 g reaches 0.025 g: both windows count.
      {"edge within a step, above",
       {0, 0, 0, 0.052, 0, 0, 0, 0},
       0.4,
       g,
       0.0208 * gal,
       0.0208 * gal},
      {"no window reaches 0.025 g", {0, 0.02, 0, -0.02, 0, 0.0245, 0}, 0.5, g, 0.03225 * gal, 0.0},
      // 20 cm/s2 in the first second, 30 cm/s2 (above 24.516625) in the second.
      {"record in cm/s2", {0, 20, 0, 30, 0}, 0.5, cm, 25.0, 15.0},
      // Every second of the sine of amplitude 10 g reaches 0.025 g.
      {"every window", sine(), 0.05, g, kNone, kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const double cav = structnum::cumulativeAbsoluteVelocity(c.a, c.h, c.unit);
    expectClose(cav, c.cav, "cav");
    expectClose(structnum::standardizedCav(c.a, c.h, c.unit), std::isnan(c.cavStd) ? cav : c.cavStd,
                "cavstd");
  }
}

TEST(RecordMeasures, SpectrumIntensityIsTheTrapezoidalIntegralOfPsv) {
  const std::array<double, structnum::kSpectrumIntensityPeriods> periods =
      structnum::spectrumIntensityPeriods();
  EXPECT_EQ(periods.front(), 0.1);
  EXPECT_EQ(periods[1], 0.11);
  EXPECT_EQ(periods.back(), 2.5);
  const std::vector<double> a = sine();
  std::vector<double> frequencies;
  for (const double p : periods) frequencies.push_back(1.0 / p);
  const AccelerationUnit cm = AccelerationUnit::centimetresPerSecondSquared;
  // 5 % (Kramer, Bradley: the default) and 20 % (Housner 1952; over 2.4 the Japanese SI value).
  double at5 = 0.0;
  for (const double damping : {0.05, 0.2, 0.02}) {
    SCOPED_TRACE(damping);
    const std::array<double, 1> dampings = {damping};
    const structnum::Spectrum s = structnum::spectrum(a, 0.05, frequencies, dampings);
    double sum = 0.0;
    for (std::size_t k = 0; k + 1 < periods.size(); ++k) {
      sum += 0.01 * (s.curves[0].psv[k] + s.curves[0].psv[k + 1]) / 2.0;
    }
    expectClose(structnum::spectrumIntensity(a, 0.05, cm, damping), sum, "si");
    expectClose(structnum::spectrumIntensity(a, 0.05, AccelerationUnit::g, damping), sum * 980.665,
                "si in g");
    const structnum::RecordMeasures m = structnum::recordMeasures(a, 0.05, cm, damping);
    EXPECT_EQ(m.spectrumIntensity, structnum::spectrumIntensity(a, 0.05, cm, damping));
    EXPECT_EQ(m.spectrumIntensityDamping, damping);
    EXPECT_GT(sum, 0.0);
    if (damping == 0.05) at5 = sum;
  }
  EXPECT_EQ(structnum::spectrumIntensity(a, 0.05, cm),
            structnum::spectrumIntensity(a, 0.05, cm, structnum::kSpectrumIntensityDamping));
  EXPECT_EQ(structnum::kHousnerIntensityDamping, 0.2);
  // More damping, a lower curve.
  EXPECT_LT(structnum::spectrumIntensity(a, 0.05, cm, 0.2), at5);
}

TEST(RotatedPeakMotions, PairsOfKnownRotationGiveTheirPercentiles) {
  const std::vector<double> u = triangle(20), zero(21, 0.0);
  const double root2 = std::sqrt(2.0);
  // (u, 0): the peaks are |cos theta| times u's; sorted, the 90th and 91st are both sin 45 deg.
  const structnum::RotDPeakMotions alone = structnum::rotDPeakMotions(u, zero, 0.25);
  expectClose(alone.rotd100.pga, 10.0, "rotd100");
  expectClose(alone.rotd50.pga, 10.0 / root2, "rotd50");
  expectClose(alone.rotd00.pga, 0.0, "rotd00");
  expectClose(alone.rotd50.pgv, 2.5 / root2, "pgv rotd50");
  expectClose(alone.rotd100.pgd, 6.25, "pgd rotd100");
  // (u, u): u (cos + sin) = sqrt 2 sin(theta + 45 deg) u, largest at 45 deg, 0 at 135 deg.
  const structnum::RotDPeakMotions same = structnum::rotDPeakMotions(u, u, 0.25);
  expectClose(same.rotd100.pga, 10.0 * root2, "rotd100");
  expectClose(same.rotd00.pga, 0.0, "rotd00");
  // The components' order does not matter: the angles are the same half circle.
  const structnum::RotDPeakMotions swapped = structnum::rotDPeakMotions(zero, u, 0.25);
  expectClose(swapped.rotd50.pga, alone.rotd50.pga, "swapped rotd50");
  expectClose(swapped.rotd100.pgd, alone.rotd100.pgd, "swapped pgd rotd100");
  // Angle 0 is the first component as it is.
  const structnum::RotatedPeakMotions r = structnum::rotatedPeakMotions(u, zero, 0.25);
  EXPECT_EQ(r.pga[0], 10.0);
  EXPECT_EQ(r.pgd[0], structnum::peakMotions(u, 0.25).pgd);
}

TEST(RotatedPeakMotions, PercentilesInterpolateBetweenOrderStatistics) {
  const std::vector<double> v = {3.0, 1.0, 2.0, 4.0};
  const struct {
    double percent, expected;
  } cases[] = {{0.0, 1.0}, {25.0, 1.75}, {50.0, 2.5}, {75.0, 3.25}, {100.0, 4.0}};
  for (const auto& c : cases) EXPECT_EQ(structnum::rotDPercentile(v, c.percent), c.expected);
  EXPECT_EQ(structnum::rotDPercentile(std::vector<double>{7.0}, 50.0), 7.0);
}

TEST(RecordMeasures, BadInputsAreRefusedNamingTheValue) {
  const AccelerationUnit cm = AccelerationUnit::centimetresPerSecondSquared;
  const std::vector<double> good = {1.0, 2.0, 3.0}, zeros(4, 0.0), huge = {1e200, 1e200};
  const std::vector<double> one = {1.0}, nan = {1.0, std::nan("")}, four = {1, 2, 3, 4};
  const struct {
    const char* name;
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {"one sample", [&] { structnum::peakMotions(one, 0.01); }, "the record has 1 sample"},
      {"not finite", [&] { structnum::ariasIntensity(nan, 0.01, cm); },
       "record sample nan at position 2 is not finite"},
      {"time step", [&] { structnum::cav5(good, 0.0, cm); }, "time step 0 must be positive"},
      {"fraction", [&] { structnum::husidTime(good, 0.01, 1.5); },
       "fraction 1.5 is outside [0, 1]"},
      {"fractions in order", [&] { structnum::significantDuration(good, 0.01, 0.95, 0.05); },
       "fraction from 0.95 must be below fraction to 0.05"},
      {"no motion", [&] { structnum::husidCurve(zeros, 0.01); }, "every sample of the record is 0"},
      {"no motion, all measures", [&] { structnum::recordMeasures(zeros, 0.01, cm); },
       "every sample of the record is 0"},
      {"pair lengths", [&] { structnum::rotDPeakMotions(good, four, 0.01); },
       "the components have 3 and 4 samples"},
      {"percentile", [&] { structnum::rotDPercentile(good, 101.0); },
       "percentile 101 is outside [0, 100]"},
      {"no values", [&] { structnum::rotDPercentile(std::vector<double>{}, 50.0); },
       "no values are given"},
      {"overflow", [&] { structnum::ariasIntensity(huge, 1.0, cm); }, "the Arias intensity is inf"},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.name << ": no exception";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.name << ": " << e.what();
    }
  }
}

}  // namespace

namespace {

// Records of tiny values: the Husid curve and the durations are those of the same record at a
// usual scale (by a power of two, exactly: the same times bit for bit), where the squares of its
// values vanish or fall among the subnormal doubles; only a record of zeros has none.
TEST(RecordMeasures, TinyRecordsHaveTheDurationsOfTheirShape) {
  const std::vector<double> a = {0.0, 0.3, -0.7, 1.0, -0.4, 0.2, 0.05, -0.01, 0.0};
  for (const int exponent : {-1000, -600, -500}) {
    std::vector<double> tiny;
    for (const double v : a) tiny.push_back(std::ldexp(v, exponent));
    EXPECT_EQ(structnum::significantDuration(tiny, 0.01, 0.05, 0.95),
              structnum::significantDuration(a, 0.01, 0.05, 0.95))
        << exponent;
    EXPECT_EQ(structnum::husidTime(tiny, 0.01, 0.5), structnum::husidTime(a, 0.01, 0.5))
        << exponent;
    EXPECT_EQ(structnum::husidCurve(tiny, 0.01), structnum::husidCurve(a, 0.01)) << exponent;
    const structnum::RecordMeasures m =
        structnum::recordMeasures(tiny, 0.01, structnum::AccelerationUnit::g);
    EXPECT_EQ(m.d5_95, structnum::significantDuration(a, 0.01, 0.05, 0.95)) << exponent;
  }
  // Values among the subnormal doubles themselves keep fewer digits: close to the shape's.
  std::vector<double> subnormal;
  for (const double v : a) subnormal.push_back(std::ldexp(v, -1050));
  EXPECT_NEAR(structnum::significantDuration(subnormal, 0.01, 0.05, 0.95),
              structnum::significantDuration(a, 0.01, 0.05, 0.95), 1e-6);
  // 1e-300 is not 2^k times a usual value: its durations still hold a record's shape.
  const std::vector<double> flat(101, 1e-300);
  EXPECT_NEAR(structnum::significantDuration(flat, 0.01, 0.05, 0.95), 0.9, 1e-12);
}

}  // namespace
