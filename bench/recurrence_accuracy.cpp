// How accurate the oscillator recurrence is in double arithmetic, measured against the same exact
// solution (ground acceleration linear over each step) carried in wider arithmetic: long double
// and, where the compiler has it, __float128. For records of several lengths and periods from far
// below the time step to far beyond the record it prints the largest relative error of the three
// peaks (Sd, Sv, Sa) of the double kernel, as a function of T / dt and T / duration. The period
// bounds of the checked spectrum functions come from these figures.
//
// Usage: recurrence_accuracy [damping ...]   (default 0.05 and 0)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "spectra/spectrum_kernels.hpp"

#if defined(STRUCTNUM_HAVE_QUADMATH)
#define STRUCTNUM_HAVE_QUAD 1
#include <quadmath.h>
__extension__ typedef __float128 Quad;
#else
#define STRUCTNUM_HAVE_QUAD 0
#endif

namespace {

// Elementary functions of each width.
inline long double expOf(long double x) { return std::exp(x); }
inline long double sinOf(long double x) { return std::sin(x); }
inline long double cosOf(long double x) { return std::cos(x); }
inline long double sqrtOf(long double x) { return std::sqrt(x); }
inline long double absOf(long double x) { return std::fabs(x); }
inline long double piOf(long double) { return 3.14159265358979323846264338327950288L; }
#if STRUCTNUM_HAVE_QUAD
inline Quad expOf(Quad x) { return expq(x); }
inline Quad sinOf(Quad x) { return sinq(x); }
inline Quad cosOf(Quad x) { return cosq(x); }
inline Quad sqrtOf(Quad x) { return sqrtq(x); }
inline Quad absOf(Quad x) { return fabsq(x); }
inline Quad piOf(Quad) { return 4 * atanq(Quad(1)); }
#endif

struct WidePeaks {
  double sd = 0.0, sv = 0.0, sa = 0.0;
};

// The exact response to a ground acceleration linear over each step, in arithmetic R, for the
// oscillator of the double frequency f (the one the double kernel sees).
template <class R>
WidePeaks widePeaks(const std::vector<double>& a, double f, double xiIn, double dtIn) {
  const R xi = xiIn, h = dtIn;
  const R omega = (2 * piOf(R(0))) * R(f);
  const R omegaD = omega * sqrtOf(1 - xi * xi);
  const R e = expOf(-h * xi * omega), s = sinOf(omegaD * h), c = cosOf(omegaD * h);
  const R c1 = 1 / (omega * omega), c2 = 2 * xi / (omega * omega * omega * h);
  const R c3 = xi * omega / omegaD, c4 = 1 / omegaD, c5 = 2 * xi * omega;
  const R es = e * s, ec = e * c;
  const R p1 = omegaD * ec - xi * omega * es, p2 = ec * xi * omega + omegaD * es;
  R x = 0, v = 0, sd = 0, sv = 0, sa = 0;
  for (std::size_t i = 0; i + 1 < a.size(); ++i) {
    const R da = R(a[i + 1]) - R(a[i]);
    const R q1 = da * c1, q2 = da * c2, q3 = q1 / h, q4 = c4 * q3;
    const R l = R(a[i]) * c1;
    const R b = x + l - q2;
    const R d = c3 * b + v * c4 + q4;
    const R xNew = es * d + ec * b + q2 - l - q1;
    const R vNew = p1 * d - p2 * b - q3;
    const R aNew = -c5 * vNew - omega * omega * xNew;
    x = xNew;
    v = vNew;
    sd = std::max(sd, absOf(xNew));
    sv = std::max(sv, absOf(vNew));
    sa = std::max(sa, absOf(aNew));
  }
  return {static_cast<double>(sd), static_cast<double>(sv), static_cast<double>(sa)};
}

// A ground acceleration of n samples at dt: five harmonics under a rise-and-decay envelope, about
// 1 unit at its peak, whatever the length.
std::vector<double> record(std::size_t n, double dt) {
  std::vector<double> a(n);
  const double duration = static_cast<double>(n - 1) * dt;
  const double periods[] = {0.13, 0.31, 0.7, 1.9, 4.3};
  for (std::size_t k = 0; k < n; ++k) {
    const double t = static_cast<double>(k) * dt, u = t / duration;
    double sum = 0.0;
    for (int j = 0; j < 5; ++j) sum += std::sin(2.0 * 3.141592653589793 * t / periods[j] + j);
    a[k] = 0.3 * sum * (u * std::exp(1.0 - 4.0 * u) * 4.0);
  }
  return a;
}

double relative(double got, double want) {
  if (!std::isfinite(got)) return INFINITY;
  return want == 0.0 ? std::fabs(got) : std::fabs(got - want) / std::fabs(want);
}

double worst(const structnum::detail::Peaks& p, const WidePeaks& w) {
  return std::max({relative(p.maxDisplacement, w.sd), relative(p.maxVelocity, w.sv),
                   relative(p.maxAcceleration, w.sa)});
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<double> dampings;
  for (int k = 1; k < argc; ++k) dampings.push_back(std::atof(argv[k]));
  if (dampings.empty()) dampings = {0.05, 0.0};
  const double dt = 0.01;
  const std::size_t lengths[] = {11, 101, 2001, 20001};
  std::printf("# largest relative error of Sd, Sv, Sa of the double recurrence (one sub-step)\n");
  std::printf("# against the same solution in %s; dt = %g s\n",
              STRUCTNUM_HAVE_QUAD ? "__float128 (and long double)" : "long double", dt);
  for (const double xi : dampings) {
    for (const std::size_t n : lengths) {
      const std::vector<double> a = record(n, dt);
      const double duration = static_cast<double>(n - 1) * dt;
      std::printf("\n# damping %g, %zu samples (%g s)\n", xi, n, duration);
      std::printf("%10s %12s %12s %12s\n", "T/dt", "T/duration", "err double",
                  STRUCTNUM_HAVE_QUAD ? "err long dbl" : "-");
      for (int e = -48; e <= 40; ++e) {  // T/dt = 10^(e/4)
        const double ratio = std::pow(10.0, e / 4.0);
        const double f = 1.0 / (ratio * dt);
        const double omega = (2.0 * 3.14159265358979323846) * f;
        const structnum::detail::Peaks p = structnum::detail::scalarPeaks(
            a.data(), static_cast<std::int32_t>(n - 1), omega, omega * omega, omega * omega * omega,
            omega * std::sqrt(1.0 - xi * xi), xi, dt, 1);
#if STRUCTNUM_HAVE_QUAD
        const WidePeaks ref = widePeaks<Quad>(a, f, xi, dt);
        const WidePeaks ld = widePeaks<long double>(a, f, xi, dt);
        std::printf(
            "%10.3g %12.3g %12.3g %12.3g\n", ratio, ratio * dt / duration, worst(p, ref),
            std::max({relative(ld.sd, ref.sd), relative(ld.sv, ref.sv), relative(ld.sa, ref.sa)}));
#else
        const WidePeaks ref = widePeaks<long double>(a, f, xi, dt);
        std::printf("%10.3g %12.3g %12.3g %12s\n", ratio, ratio * dt / duration, worst(p, ref),
                    "-");
#endif
      }
    }
  }
  return 0;
}
