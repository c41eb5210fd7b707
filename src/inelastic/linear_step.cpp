// The exact step of a linear oscillator under linear forcing, x'' + c x' + kappa x = g0 + g1 t,
// in three forms chosen by the step's size so that none of them cancels: the Taylor series of the
// solution (c t <= 1, kappa t^2 <= 1/4), the free vibration with the linear particular solution
// (kappa t^2 >= 1/16: the particular solution is then no larger than 16 times the response), and
// the two real roots of a strongly overdamped system with little or no stiffness, whose forced
// part is the integrals of the roots' exponentials.
#include <array>
#include <cmath>
#include <cstddef>

#include "core/elementary.hpp"
#include "inelastic/inelastic_kernels.hpp"

namespace structnum::detail {

namespace {

// The step's four columns by the Taylor series about 0, of (x0, v0, g0, g1) = (1, 0, 0, 0),
// (0, 1, 0, 0), (0, 0, 1, 0) and (0, 0, 0, 1): the derivatives d0 = x0, d1 = v0, d2 = g0 - c d1 -
// kappa d0, d3 = g1 - c d2 - kappa d1, dn = -c d(n-1) - kappa d(n-2), summed as e_n = d_n t^n / n!
// until a column's terms are negligible. The four series are summed side by side, each with the
// operations it has alone and stopped at its own term, so that their chains of divisions (each
// term waits on the last) overlap in the core.
LinearStep taylorColumns(const LinearOscillator& o, double t) {
  const double ct = o.c * t;
  const double kt2 = o.kappa * (t * t);
  constexpr std::size_t kColumns = 4;
  const std::array<double, kColumns> g0 = {0.0, 0.0, 1.0, 0.0}, g1 = {0.0, 0.0, 0.0, 1.0};
  std::array<double, kColumns> em2 = {1.0, 0.0, 0.0, 0.0}, em1{}, sx{}, sv{};
  std::array<bool, kColumns> done{};
  for (std::size_t j = 0; j < kColumns; ++j) {
    em1[j] = (j == 1 ? 1.0 : 0.0) * t;
    sx[j] = em2[j] + em1[j];
    sv[j] = em1[j];
  }
  for (int n = 2; n < 80; ++n) {
    const double dn = static_cast<double>(n);
    bool all = true;
    for (std::size_t j = 0; j < kColumns; ++j) {
      if (done[j]) continue;
      double en = (0.0 - ct * em1[j]) / dn - kt2 * em2[j] / (dn * (dn - 1.0));
      if (n == 2) en += g0[j] * (t * t) / 2.0;
      if (n == 3) en += g1[j] * (t * t * t) / 6.0;
      sx[j] += en;
      sv[j] += dn * en;
      const bool small =
          std::fabs(en) + std::fabs(em1[j]) <= 0x1p-60 * (std::fabs(sx[j]) + std::fabs(sv[j]));
      em2[j] = em1[j];
      em1[j] = en;
      done[j] = n > 3 && small;
      all = all && done[j];
    }
    if (all) break;
  }
  return {sx[0], sx[1], sx[2], sx[3], sv[0] / t, sv[1] / t, sv[2] / t, sv[3] / t};
}

// cosh z and sinh z / z by their series, for |z| < 1/2.
struct Hyperbolic {
  double c, s;
};
Hyperbolic hyperbolicSeries(double z) {
  const double z2 = z * z;
  double c = 1.0, s = 1.0, term = 1.0;
  for (int k = 1; k < 20; ++k) {
    term = term * z2 / static_cast<double>(2 * k - 1);
    const double cTerm = term / static_cast<double>(2 * k);
    term = cTerm;
    c += cTerm;
    s += cTerm / static_cast<double>(2 * k + 1);
  }
  return {c, s};
}

// The free vibration with the linear particular solution x_p = A + B t: the decaying cosine and
// sine of the free vibration, computed once for the four columns of a step.
struct FreeVibration {
  double lambda;
  double cc;  // e^(-lambda t) cos(beta t) or cosh(gamma t)
  double ss;  // e^(-lambda t) sin(beta t) / beta or sinh(gamma t) / gamma
};

FreeVibration freeVibration(const LinearOscillator& o, double t) {
  const double lambda = o.c / 2.0;
  const double beta2 = o.kappa - lambda * lambda;
  if (beta2 > 0.0) {
    const double beta = std::sqrt(beta2);
    const double e = cr::exp(0.0 - lambda * t);
    const auto [s, c] = cr::sinCos(beta * t);
    return {lambda, e * c, e * s / beta};
  }
  const double gamma = std::sqrt(0.0 - beta2);
  if (gamma * t >= 0.5) {
    const double slow = o.kappa / (lambda + gamma);  // lambda - gamma without cancellation
    const double ep = cr::exp(0.0 - slow * t);
    const double em = cr::exp(0.0 - (lambda + gamma) * t);
    return {lambda, (ep + em) / 2.0, (ep - em) / (2.0 * gamma)};
  }
  const double e = cr::exp(0.0 - lambda * t);
  const Hyperbolic h = hyperbolicSeries(gamma * t);
  return {lambda, e * h.c, e * (h.s * t)};
}

LinearState freeAndParticular(const LinearOscillator& o,
                              const FreeVibration& f,
                              double t,
                              double x0,
                              double v0,
                              double g0,
                              double g1) {
  const double b = g1 / o.kappa;
  const double a = (g0 - o.c * b) / o.kappa;
  const double y0 = x0 - a;
  const double w0 = v0 - b;
  const double x = (a + b * t) + (f.cc * y0 + f.ss * (w0 + f.lambda * y0));
  const double v = b + (f.cc * w0 - f.ss * (f.lambda * w0 + o.kappa * y0));
  return {x, v};
}

// (1 - e^-m) / m and (m - 1 + e^-m) / m^2, by their series below m = 1.
struct Integrals {
  double e1, e2;
};
Integrals integrals(double m, double em) {
  if (m >= 1.0) return {(1.0 - em) / m, ((m - 1.0) + em) / (m * m)};
  double e1 = 0.0, e2 = 0.0, term = 1.0;  // term = (-m)^k / (k + 1)!
  for (int k = 0; k < 30; ++k) {
    e1 += term;
    e2 += term / static_cast<double>(k + 2);
    term = term * (0.0 - m) / static_cast<double>(k + 2);
  }
  return {e1, e2};
}

// The strongly overdamped system by its roots r1 = -kappa / (lambda + gamma), r2 = -(lambda +
// gamma): impulse response h = (e^(r1 t) - e^(r2 t)) / (r1 - r2), and the forced part from the
// integrals of e^(r s) and (t - s) e^(r s) over [0, t].
struct TwoRoots {
  double h, hp, free, f0, f1;
};

TwoRoots twoRoots(const LinearOscillator& o, double t) {
  const double lambda = o.c / 2.0;
  const double gamma = std::sqrt(lambda * lambda - o.kappa);
  const double r1 = 0.0 - o.kappa / (lambda + gamma);
  const double r2 = 0.0 - (lambda + gamma);
  const double d = 2.0 * gamma;
  const double m1 = 0.0 - r1 * t, m2 = 0.0 - r2 * t;
  const double e1 = cr::exp(0.0 - m1), e2 = cr::exp(0.0 - m2);
  const Integrals i1 = integrals(m1, e1), i2 = integrals(m2, e2);
  return {(e1 - e2) / d, (r1 * e1 - r2 * e2) / d, (r1 * e2 - r2 * e1) / d, t * (i1.e1 - i2.e1) / d,
          (t * t) * (i1.e2 - i2.e2) / d};
}

LinearState twoRootsState(
    const LinearOscillator& o, const TwoRoots& k, double x0, double v0, double g0, double g1) {
  const double x = ((k.free * x0 + k.h * v0) + k.f0 * g0) + k.f1 * g1;
  const double v = (((0.0 - o.kappa * k.h) * x0 + k.hp * v0) + k.h * g0) + k.f0 * g1;
  return {x, v};
}

// The step's four columns: the state from each of (x0, v0, g0, g1) alone at 1.
template <class F>
LinearStep columns(F f) {
  const LinearState x = f(1.0, 0.0, 0.0, 0.0);
  const LinearState v = f(0.0, 1.0, 0.0, 0.0);
  const LinearState g0 = f(0.0, 0.0, 1.0, 0.0);
  const LinearState g1 = f(0.0, 0.0, 0.0, 1.0);
  return {x.x, v.x, g0.x, g1.x, x.v, v.v, g0.v, g1.v};
}

}  // namespace

LinearStep linearStep(const LinearOscillator& o, double t) noexcept {
  if (!(t > 0.0)) return {1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0};
  const double ct = o.c * t;
  const double kt2 = o.kappa * (t * t);
  if (ct <= 1.0 && kt2 <= 0.25) {
    return taylorColumns(o, t);
  }
  if (kt2 >= 0.0625) {
    const FreeVibration f = freeVibration(o, t);
    return columns([&](double x0, double v0, double g0, double g1) {
      return freeAndParticular(o, f, t, x0, v0, g0, g1);
    });
  }
  const TwoRoots k = twoRoots(o, t);
  return columns([&](double x0, double v0, double g0, double g1) {
    return twoRootsState(o, k, x0, v0, g0, g1);
  });
}

}  // namespace structnum::detail
