// The oscillator response against its properties and against the closed-form response to a
// ground acceleration that is linear over the whole record.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "spectra/spectrum_kernels.hpp"

namespace sn = structnum::detail;

namespace {

const double kPi = std::atan(1.0) * 4.0;

struct Oscillator {
  double omega, damping;
  double omega2() const { return omega * omega; }
  double omega3() const { return omega * omega * omega; }
  double omegaD() const { return omega * std::sqrt(1.0 - damping * damping); }
  sn::Peaks run(const std::vector<double>& a, double dt, int32_t subSteps = 1) const {
    return sn::scalarPeaks(a.data(), static_cast<int32_t>(a.size()) - 1, omega, omega2(), omega3(),
                           omegaD(), damping, dt, subSteps);
  }
};

std::vector<double> randomRecord(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<double> dist(0.0, 1.0);
  std::vector<double> a(n);
  for (double& x : a) x = dist(gen);
  return a;
}

// Peaks of the exact response to a(t) = a0 + r t from rest, sampled at t = k h, k = 1..steps.
sn::Peaks closedFormPeaks(const Oscillator& o, double a0, double r, double h, int steps) {
  const long double w = o.omega, xi = o.damping;
  const long double wd = w * std::sqrt(1.0L - xi * xi);
  const long double b = a0 / (w * w) - 2.0L * xi * r / (w * w * w);
  const long double d = (r / (w * w) + xi * w * b) / wd;
  sn::Peaks p;
  for (int k = 1; k <= steps; ++k) {
    const long double t = k * static_cast<long double>(h);
    const long double e = std::exp(-xi * w * t), c = std::cos(wd * t), s = std::sin(wd * t);
    const long double x =
        -(a0 + r * t) / (w * w) + 2.0L * xi * r / (w * w * w) + e * (b * c + d * s);
    const long double v =
        -r / (w * w) + e * ((-xi * w * b + wd * d) * c + (-xi * w * d - wd * b) * s);
    const long double acc = 2.0L * xi * w * v + w * w * x;
    p.maxDisplacement = std::max(p.maxDisplacement, static_cast<double>(std::fabs(x)));
    p.maxVelocity = std::max(p.maxVelocity, static_cast<double>(std::fabs(v)));
    p.maxAcceleration = std::max(p.maxAcceleration, static_cast<double>(std::fabs(acc)));
  }
  return p;
}

void expectNear(const sn::Peaks& got, const sn::Peaks& want, double rel) {
  EXPECT_NEAR(got.maxDisplacement, want.maxDisplacement, rel * want.maxDisplacement);
  EXPECT_NEAR(got.maxVelocity, want.maxVelocity, rel * want.maxVelocity);
  EXPECT_NEAR(got.maxAcceleration, want.maxAcceleration, rel * want.maxAcceleration);
}

void expectEqual(const sn::Peaks& a, const sn::Peaks& b) {
  EXPECT_EQ(a.maxDisplacement, b.maxDisplacement);
  EXPECT_EQ(a.maxVelocity, b.maxVelocity);
  EXPECT_EQ(a.maxAcceleration, b.maxAcceleration);
}

}  // namespace

TEST(Oscillator, ZeroRecordGivesZeroPeaks) {
  const std::vector<double> zeros(200, 0.0);
  for (int32_t m : {1, 3}) expectEqual(Oscillator{2.0 * kPi, 0.05}.run(zeros, 0.01, m), {});
}

TEST(Oscillator, SingleSampleReadsNothingBeyondIt) {
  // One sample is no step: the peaks stay zero and a(2) is never read (ASan guards the end).
  const std::vector<double> one(1, 3.0);
  expectEqual(Oscillator{2.0 * kPi, 0.05}.run(one, 0.01), {});
  expectEqual(sn::scalarPeaks(nullptr, -5, 1.0, 1.0, 1.0, 1.0, 0.0, 0.01, 1), {});
}

TEST(Oscillator, UndampedStepLoadSwingsToTwiceTheStaticDisplacement) {
  // A constant a0 from the first sample on: x swings between 0 and -2 a0 / w^2. The record
  // reaches t = T/2 exactly, where the swing is complete.
  const Oscillator o{2.0 * kPi, 0.0};
  const std::vector<double> a(51, -0.75);
  const sn::Peaks p = o.run(a, 0.01);
  EXPECT_NEAR(p.maxDisplacement, 2.0 * 0.75 / o.omega2(), 1e-12);
}

TEST(Oscillator, UndampedAccelerationIsOmegaSquaredTimesDisplacement) {
  const Oscillator o{7.3, 0.0};
  const sn::Peaks p = o.run(randomRecord(500, 1), 0.02);
  EXPECT_EQ(p.maxAcceleration, o.omega2() * p.maxDisplacement);
}

TEST(Oscillator, MirroredRecordGivesTheSamePeaks) {
  std::vector<double> a = randomRecord(800, 2);
  const Oscillator o{12.0, 0.05};
  const sn::Peaks p = o.run(a, 0.01, 2);
  for (double& x : a) x = -x;
  expectEqual(o.run(a, 0.01, 2), p);
  EXPECT_GT(p.maxDisplacement, 0.0);
}

TEST(Oscillator, SubStepsOnlyAddInstantsToThePeaks) {
  const std::vector<double> a = randomRecord(1000, 3);
  for (double w : {3.0, 40.0, 300.0}) {
    const Oscillator o{w, 0.05};
    const sn::Peaks p1 = o.run(a, 0.01, 1);
    const sn::Peaks p4 = o.run(a, 0.01, 4);
    EXPECT_GE(p4.maxDisplacement, p1.maxDisplacement * (1.0 - 1e-12)) << w;
    EXPECT_GE(p4.maxVelocity, p1.maxVelocity * (1.0 - 1e-12)) << w;
    EXPECT_GE(p4.maxAcceleration, p1.maxAcceleration * (1.0 - 1e-12)) << w;
  }
}

struct ClosedFormCase {
  const char* name;
  double omega, damping, a0, rate, dt;
  int steps;
  int32_t subSteps;
};

class ClosedForm : public ::testing::TestWithParam<ClosedFormCase> {};

TEST_P(ClosedForm, MatchesTheExactResponseAtEverySubStep) {
  // A ground acceleration linear over the whole record is linear over every step, so the
  // recurrence is exact at every sub-step end, the record samples included.
  const ClosedFormCase& c = GetParam();
  const Oscillator o{c.omega, c.damping};
  std::vector<double> a(static_cast<std::size_t>(c.steps) + 1);
  for (int i = 0; i <= c.steps; ++i) a[static_cast<std::size_t>(i)] = c.a0 + c.rate * (i * c.dt);
  const double h = c.dt / c.subSteps;
  expectNear(o.run(a, c.dt, c.subSteps), closedFormPeaks(o, c.a0, c.rate, h, c.steps * c.subSteps),
             1e-9);
}

const ClosedFormCase kClosedForm[] = {
    {"ConstantDamped", 2.0 * kPi, 0.05, 0.3, 0.0, 0.01, 400, 1},
    {"ConstantStiff", 60.0, 0.02, -1.2, 0.0, 0.02, 300, 1},
    {"RampDamped", 5.0, 0.05, 0.0, 0.4, 0.01, 500, 1},
    {"RampUndamped", 9.0, 0.0, 0.1, -0.2, 0.005, 800, 1},
    {"RampSubSteps", 25.0, 0.1, 0.2, 0.3, 0.02, 200, 5},
    {"ConstantSubSteps", 80.0, 0.05, 1.0, 0.0, 0.02, 100, 7},
};
INSTANTIATE_TEST_SUITE_P(Oscillator,
                         ClosedForm,
                         ::testing::ValuesIn(kClosedForm),
                         [](const auto& p) { return std::string(p.param.name); });
