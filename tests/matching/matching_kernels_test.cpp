// The matching kernels: each sampled wavelet ends at rest by the trapezoidal rule and is the
// tapered cosine but for its two small taper terms; the peak and its time are scalarPeaks'; the
// response at a point is the whole zero-padded history's; the solves give known solutions.
#include "matching/matching_kernels.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "structnum/measures.hpp"
#include "structnum/spectra.hpp"

namespace structnum::detail {
namespace {

constexpr double kStep = 0.01;
constexpr std::int32_t kSamples = 3001;  // 30 s

// The wavelet at every sample of the record (zero outside its range).
std::vector<double> wholeWavelet(double frequency,
                                 double damping,
                                 double tPeak,
                                 SampleRange* range = nullptr) {
  const Wavelet w = waveletAt(frequency, damping);
  const SampleRange r = waveletRange(w, tPeak, kStep, kSamples);
  std::vector<double> values(static_cast<std::size_t>(r.last - r.first + 1));
  std::vector<double> work(2 * values.size());
  sampleWavelet(w, tPeak, kStep, kSamples, r, values.data(), work.data());
  std::vector<double> whole(kSamples, 0.0);
  for (std::size_t k = 0; k < values.size(); ++k)
    whole[static_cast<std::size_t>(r.first) + k] = values[k];
  if (range) *range = r;
  return whole;
}

TEST(MatchingKernels, WaveletParametersFollowTheirFormulas) {
  for (const double f : {0.2, 1.0, 5.0, 20.0}) {
    for (const double beta : {0.02, 0.05, 0.2}) {
      const Wavelet w = waveletAt(f, beta);
      const double omegaPrime = 2.0 * std::numbers::pi * f * std::sqrt(1.0 - beta * beta);
      EXPECT_NEAR(w.omegaPrime, omegaPrime, 1e-14 * omegaPrime);
      EXPECT_NEAR(w.gamma, 1.178 * std::pow(f, -0.93), 1e-14 * w.gamma);
      EXPECT_NEAR(w.shift, std::atan(std::sqrt(1.0 - beta * beta) / beta) / omegaPrime,
                  1e-14 * w.shift);
      EXPECT_EQ(w.reach, 4.0 * w.gamma);
    }
  }
}

// Wavelets inside the record, cut off at its start, cut off at its end, and wider than it.
TEST(MatchingKernels, SampledWaveletsEndAtRestAndKeepTheirShape) {
  struct Case {
    double frequency, tPeak;
  };
  for (const Case c :
       {Case{2.0, 15.0}, Case{5.0, 0.3}, Case{1.0, 29.5}, Case{0.2, 12.0}, Case{10.0, 10.0}}) {
    SCOPED_TRACE(c.frequency);
    SCOPED_TRACE(c.tPeak);
    SampleRange range{};
    const std::vector<double> a = wholeWavelet(c.frequency, 0.05, c.tPeak, &range);
    const GroundMotion g = groundMotion(a, kStep);
    double peakV = 0.0, peakD = 0.0, peakA = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
      peakA = std::fmax(peakA, std::fabs(a[i]));
      peakV = std::fmax(peakV, std::fabs(g.velocity[i]));
      peakD = std::fmax(peakD, std::fabs(g.displacement[i]));
    }
    EXPECT_LT(std::fabs(g.velocity.back()), 1e-10 * peakV);
    EXPECT_LT(std::fabs(g.displacement.back()), 1e-10 * peakD);
    // The end motion the kernel finds is the record measures' integration.
    const std::vector<double> inRange(a.begin() + range.first, a.begin() + range.last + 1);
    const EndMotion e = endMotion(inRange.data(), range, kStep, kSamples);
    EXPECT_NEAR(e.velocity, g.velocity.back(), 1e-12 * peakV);
    EXPECT_NEAR(e.displacement, g.displacement.back(), 1e-12 * peakD);
    // Within a wavelet the record does not cut, the taper terms are small against its peak.
    const Wavelet w = waveletAt(c.frequency, 0.05);
    if (c.tPeak - w.shift - w.reach > 0.0 && c.tPeak - w.shift + w.reach < 30.0) {
      double largest = 0.0;
      for (std::int32_t k = range.first; k <= range.last; ++k) {
        const double u = k * kStep - (c.tPeak - w.shift);
        const double f = std::cos(w.omegaPrime * u) * std::exp(-(u / w.gamma) * (u / w.gamma));
        largest = std::fmax(largest, std::fabs(a[static_cast<std::size_t>(k)] - f));
      }
      EXPECT_LT(largest, 1e-3 * peakA);
      EXPECT_LE(peakA, 1.0 + 1e-3);
    }
  }
}

TEST(MatchingKernels, PeakResponseIsScalarPeaksWithItsTime) {
  const TimeFunction s = syntheticAcceleration();
  const std::vector<double> record = resample(s.times, s.values, kStep);
  const std::int32_t n = static_cast<std::int32_t>(record.size()) - 1;
  for (const double f : {0.25, 1.0, 4.0, 30.0}) {
    const Oscillator o = oscillatorAt(f, 0.05);
    const std::int32_t m = subStepsFor(SubSteps::automatic, f, kStep);
    std::vector<double> history(static_cast<std::size_t>(n) * static_cast<std::size_t>(m) + 1);
    const PeakResponse p = peakResponse(record.data(), n, kStep, m, o, history.data());
    const Peaks q =
        scalarPeaks(record.data(), n, o.omega, o.omega2, o.omega3, o.omegaD, o.damping, kStep, m);
    EXPECT_EQ(p.displacement, q.maxDisplacement);
    EXPECT_EQ(std::fabs(history[static_cast<std::size_t>(p.point)]), p.displacement);
    EXPECT_EQ(p.sign, history[static_cast<std::size_t>(p.point)] < 0.0 ? -1.0 : 1.0);
    for (std::size_t i = 0; i < static_cast<std::size_t>(p.point); ++i) {
      EXPECT_LT(std::fabs(history[i]), p.displacement);
    }
  }
}

// The response at points before the wavelet, within it and after it (free vibration), against
// the history of the oscillator over the whole record; and the same as a sum of the responses
// to unit samples.
TEST(MatchingKernels, ResponseAtAPointIsTheWholeHistorysValue) {
  for (const double fOsc : {0.5, 3.0, 25.0}) {
    const Oscillator o = oscillatorAt(fOsc, 0.05);
    const std::int32_t m = subStepsFor(SubSteps::automatic, fOsc, kStep);
    SampleRange range{};
    const std::vector<double> a = wholeWavelet(2.0, 0.05, 12.0, &range);
    std::vector<double> whole(static_cast<std::size_t>(kSamples - 1) * static_cast<std::size_t>(m) +
                              1);
    oscillatorHistory(a.data(), kSamples - 1, kStep, m, o, whole.data(), nullptr, nullptr);
    double peak = 0.0;
    for (const double x : whole) peak = std::fmax(peak, std::fabs(x));
    const std::vector<double> inRange(a.begin() + range.first, a.begin() + range.last + 1);
    std::vector<double> work(2 * (inRange.size() * static_cast<std::size_t>(m) + 1));
    std::vector<double> hat(whole.size()), start(whole.size()), unit(kSamples);
    hatResponses(kSamples, kStep, m, o, hat.data(), start.data(), unit.data());
    for (const std::int32_t sample : {range.first / 2, range.first, (range.first + range.last) / 2,
                                      range.last, range.last + 150, kSamples - 1}) {
      for (const std::int32_t j : {0, m - 1}) {
        const std::int32_t point = sample * m - j;
        if (point < 0) continue;
        const double x = responseAt(inRange.data(), range, kStep, m, o, point, work.data());
        EXPECT_NEAR(x, whole[static_cast<std::size_t>(point)], 1e-12 * peak) << "point " << point;
        const double byHats =
            responseByHats(inRange.data(), range, m, point, hat.data(), start.data());
        EXPECT_NEAR(byHats, whole[static_cast<std::size_t>(point)], 1e-12 * peak)
            << "point " << point;
        if (point <= range.last * m) {
          EXPECT_EQ(x, whole[static_cast<std::size_t>(point)]) << "point " << point;
        }
      }
    }
  }
}

TEST(MatchingKernels, SolvesGiveKnownSolutions) {
  // A x = b with x = (1, -2, 3); the first pivot is zero, so rows must be exchanged.
  const std::vector<double> a = {0.0, 2.0, 1.0, 1.0, 1.0, 3.0, 2.0, -1.0, 1.0};  // columns
  const double x[] = {1.0, -2.0, 3.0};
  std::vector<double> b(3, 0.0);
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) b[i] += a[i + 3 * j] * x[j];
  }
  std::vector<double> factors = a, solved = b;
  ASSERT_TRUE(solveLinear(factors.data(), solved.data(), 3));
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(solved[i], x[i], 1e-14);
  std::vector<double> normal(9), work(3), damped = b;
  ASSERT_TRUE(solveDamped(a.data(), damped.data(), 3, 0.0, normal.data(), work.data()));
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(damped[i], x[i], 1e-12);
  // Damping shrinks the solution; a singular matrix is refused.
  damped = b;
  ASSERT_TRUE(solveDamped(a.data(), damped.data(), 3, 0.5, normal.data(), work.data()));
  EXPECT_LT(std::hypot(damped[0], damped[1], damped[2]), std::hypot(x[0], x[1], x[2]));
  std::vector<double> singular = {1.0, 2.0, 2.0, 4.0}, rhs = {1.0, 1.0};
  EXPECT_FALSE(solveLinear(singular.data(), rhs.data(), 2));
}

// (a^T a + mu diag(a^T a) + h c c^T) x = a^T b for a = diag(2, 1), b = (3, -1), mu = 0.5 and one
// held row c, h = weight times mean(diag(a^T a)) = 2.5 weight: by Cramer's rule on the 2 x 2
// system, against the kernel.
TEST(MatchingKernels, HeldRowsDrawTheirCombinationTowardsZero) {
  const std::vector<double> a = {2.0, 0.0, 0.0, 1.0}, b = {3.0, -1.0};
  const double mu = 0.5;
  struct Case {
    double c0, c1, weight;
  };
  const Case cases[] = {{1.0, 1.0, 0.1}, {1.0, 1.0, 2.0}, {1.0, 0.0, 1.0}, {0.5, -2.0, 0.3}};
  std::vector<double> normal(4), work(2);
  std::vector<double> plain = b;
  ASSERT_TRUE(solveDamped(a.data(), plain.data(), 2, mu, normal.data(), work.data()));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.weight);
    const double h = 2.5 * k.weight;
    const double n00 = 4.0 * 1.5 + h * k.c0 * k.c0, n11 = 1.0 * 1.5 + h * k.c1 * k.c1;
    const double n01 = h * k.c0 * k.c1, r0 = 2.0 * 3.0, r1 = -1.0;
    const double det = n00 * n11 - n01 * n01;
    const double x0 = (r0 * n11 - n01 * r1) / det, x1 = (n00 * r1 - n01 * r0) / det;
    const std::vector<double> held = {k.c0, k.c1};
    std::vector<double> x = b;
    ASSERT_TRUE(solveDampedHeld(a.data(), x.data(), 2, mu, held.data(), 1, k.weight, normal.data(),
                                work.data()));
    EXPECT_NEAR(x[0], x0, 1e-14);
    EXPECT_NEAR(x[1], x1, 1e-14);
    // The held combination is smaller than without the row.
    EXPECT_LT(std::fabs(k.c0 * x[0] + k.c1 * x[1]), std::fabs(k.c0 * plain[0] + k.c1 * plain[1]));
  }
  // No rows, or rows of zero weight: solveDamped's bits.
  const std::vector<double> row = {1.0, 1.0};
  for (const double weight : {1.0, 0.0}) {
    std::vector<double> x = b;
    ASSERT_TRUE(solveDampedHeld(a.data(), x.data(), 2, mu, row.data(), weight == 0.0 ? 1 : 0,
                                weight, normal.data(), work.data()));
    EXPECT_EQ(x, plain);
  }
}

TEST(MatchingKernels, MisfitIsTheLargestAndMeanRelativeError) {
  const double spectrum[] = {1.1, 0.8, 1.0, 2.0};
  const double target[] = {1.0, 1.0, 1.0, 2.5};
  const Misfit m = misfitOf(spectrum, target, 4);
  EXPECT_NEAR(m.largest, 0.2, 1e-15);
  EXPECT_NEAR(m.mean, (0.1 + 0.2 + 0.0 + 0.2) / 4.0, 1e-15);
}

}  // namespace
}  // namespace structnum::detail
