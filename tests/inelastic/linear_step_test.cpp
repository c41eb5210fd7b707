// The exact step of x'' + c x' + kappa x = g0 + g1 t in each of its three forms: against the
// closed forms of the undamped oscillator and of the oscillator without stiffness (evaluated in
// long double with the standard library's functions), and against itself composed of two halves
// whose forms differ from the whole's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "inelastic/inelastic_kernels.hpp"

namespace {

using structnum::detail::applyStep;
using structnum::detail::LinearOscillator;
using structnum::detail::LinearState;
using structnum::detail::linearStep;

constexpr double kX0 = 0.3, kV0 = -1.7, kG0 = 2.5, kG1 = -4.0;

void expectNear(double actual, double expected, double scale, const char* what) {
  EXPECT_NEAR(actual, expected, 4e-15 * scale) << what;
}

struct Case {
  double c, kappa, t;
};

TEST(LinearStep, UndampedMatchesTheHarmonicClosedForm) {
  // kappa t^2 from 1e-4 (Taylor) through 0.1 and 4 (free vibration) to 400.
  for (const Case k : {Case{0.0, 1.0, 0.01}, Case{0.0, 10.0, 0.1}, Case{0.0, 39.47, 0.05},
                       Case{0.0, 4.0, 1.0}, Case{0.0, 400.0, 1.0}}) {
    const long double w = std::sqrt(static_cast<long double>(k.kappa)), t = k.t;
    const long double c = std::cos(w * t), s = std::sin(w * t);
    const long double x =
        kX0 * c + kV0 * s / w + kG0 * (1.0L - c) / (w * w) + kG1 * (t - s / w) / (w * w);
    const long double v = -kX0 * w * s + kV0 * c + kG0 * s / w + kG1 * (1.0L - c) / (w * w);
    const LinearState got = applyStep(linearStep({k.c, k.kappa}, k.t), kX0, kV0, kG0, kG1);
    const double scale = std::fabs(kX0) + std::fabs(kV0) * k.t + std::fabs(kG0) * k.t * k.t +
                         std::fabs(kG1) * k.t * k.t * k.t + 1.0 / k.kappa;
    expectNear(got.x, static_cast<double>(x), scale, "x");
    expectNear(got.v * k.t, static_cast<double>(v) * k.t, scale, "v t");
  }
}

TEST(LinearStep, WithoutStiffnessMatchesTheExponentialClosedForm) {
  // c t from 1e-3 (Taylor) to 50 (two roots), and c = 0 (a polynomial).
  for (const Case k : {Case{0.1, 0.0, 0.01}, Case{2.0, 0.0, 0.4}, Case{5.0, 0.0, 0.5},
                       Case{50.0, 0.0, 1.0}, Case{0.0, 0.0, 0.7}}) {
    const long double cc = k.c, t = k.t, m = cc * t;
    long double e1 = 1.0L, e2 = 0.5L, e3 = 1.0L / 6.0L;  // (1 - e^-m) / m, ... at m = 0
    if (m > 0.0L) {
      const long double em1 = std::expm1(-m);
      e1 = -em1 / m;
      e2 = (m + em1) / (m * m);
      e3 = (m * m / 2.0L - m - em1) / (m * m * m);
    }
    const long double v = kV0 * (1.0L + std::expm1(-m)) + kG0 * t * e1 + kG1 * t * t * e2;
    const long double x = kX0 + kV0 * t * e1 + kG0 * t * t * e2 + kG1 * t * t * t * e3;
    const LinearState got = applyStep(linearStep({k.c, k.kappa}, k.t), kX0, kV0, kG0, kG1);
    const double scale = std::fabs(kX0) + std::fabs(kV0) * k.t + std::fabs(kG0) * k.t * k.t +
                         std::fabs(kG1) * k.t * k.t * k.t;
    expectNear(got.x, static_cast<double>(x), scale, "x");
    expectNear(got.v * k.t, static_cast<double>(v) * k.t, scale, "v t");
  }
}

TEST(LinearStep, WholeStepEqualsItsTwoHalves) {
  // Each whole step is in another form than its halves: Taylor halves of a free-vibration or
  // two-root whole, near critical damping, under- and overdamped.
  for (const Case k :
       {Case{0.6, 1.5, 0.6}, Case{2.0, 1.0, 0.7}, Case{2.0, 1.0, 3.0}, Case{4.0, 0.05, 0.6},
        Case{30.0, 0.01, 0.2}, Case{0.3, 30.0, 0.2}, Case{2.0, 1.0000001, 2.0}}) {
    const LinearOscillator o{k.c, k.kappa};
    const double half = k.t / 2.0;
    const LinearState whole = applyStep(linearStep(o, k.t), kX0, kV0, kG0, kG1);
    const LinearState first = applyStep(linearStep(o, half), kX0, kV0, kG0, kG1);
    const LinearState second =
        applyStep(linearStep(o, half), first.x, first.v, kG0 + kG1 * half, kG1);
    const double scale = std::fabs(whole.x) + std::fabs(whole.v) * k.t + 1.0;
    EXPECT_NEAR(whole.x, second.x, 1e-14 * scale) << k.c << " " << k.kappa << " " << k.t;
    EXPECT_NEAR(whole.v * k.t, second.v * k.t, 1e-14 * scale) << k.c << " " << k.kappa;
  }
}

// The Taylor series of one column alone, term after term until its own terms are negligible: what
// the step's columns are, each of them, to the bit.
LinearState seriesAlone(
    const LinearOscillator& o, double t, double x0, double v0, double g0, double g1) {
  const double ct = o.c * t;
  const double kt2 = o.kappa * (t * t);
  double em2 = x0, em1 = v0 * t, sx = em2 + em1, sv = em1;
  for (int n = 2; n < 80; ++n) {
    const double dn = static_cast<double>(n);
    double en = (0.0 - ct * em1) / dn - kt2 * em2 / (dn * (dn - 1.0));
    if (n == 2) en += g0 * (t * t) / 2.0;
    if (n == 3) en += g1 * (t * t * t) / 6.0;
    sx += en;
    sv += dn * en;
    const bool small = std::fabs(en) + std::fabs(em1) <= 0x1p-60 * (std::fabs(sx) + std::fabs(sv));
    em2 = em1;
    em1 = en;
    if (n > 3 && small) break;
  }
  return {sx, sv / t};
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(LinearStep, TaylorColumnsAreEachColumnsOwnSeries) {
  // Within the Taylor form (c t <= 1, kappa t^2 <= 1/4): no damping, no stiffness, both at the
  // form's bounds, and a tiny step; the columns end at different terms.
  for (const Case k : {Case{0.0, 1.0, 0.01}, Case{0.6, 0.0, 0.005}, Case{0.63, 39.5, 0.005},
                       Case{1.0, 0.25, 1.0}, Case{2.0, 24.0, 0.1}, Case{1e-3, 1e-3, 1e-9},
                       Case{0.0, 0.0, 0.7}, Case{12.0, 3000.0, 0.0003}}) {
    const LinearOscillator o{k.c, k.kappa};
    const structnum::detail::LinearStep m = linearStep(o, k.t);
    const LinearState x = seriesAlone(o, k.t, 1.0, 0.0, 0.0, 0.0);
    const LinearState v = seriesAlone(o, k.t, 0.0, 1.0, 0.0, 0.0);
    const LinearState g0 = seriesAlone(o, k.t, 0.0, 0.0, 1.0, 0.0);
    const LinearState g1 = seriesAlone(o, k.t, 0.0, 0.0, 0.0, 1.0);
    const double got[8] = {m.xx, m.xv, m.xg0, m.xg1, m.vx, m.vv, m.vg0, m.vg1};
    const double alone[8] = {x.x, v.x, g0.x, g1.x, x.v, v.v, g0.v, g1.v};
    for (int j = 0; j < 8; ++j) {
      EXPECT_TRUE(sameBits(got[j], alone[j])) << k.c << " " << k.kappa << " " << k.t << " entry "
                                              << j << ": " << got[j] << " " << alone[j];
    }
  }
}

}  // namespace
