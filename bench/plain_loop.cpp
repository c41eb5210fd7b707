// The plain loop of plain_loop.hpp: the coefficients from the platform's exp, sin and cos, then
// the recurrence of the library's step (the same operations in the same order) with the peak
// kept in a local, nothing else.
#include "plain_loop.hpp"

#include <cmath>

namespace structnum::bench {

double plainPeakDisplacement(const double* a, int n, double omega, double xi, double dt) {
  const double omega2 = omega * omega, omega3 = omega2 * omega;
  const double omegaD = omega * std::sqrt(1.0 - xi * xi);
  const double xiOmega = xi * omega;
  const double e = std::exp(-dt * xiOmega);
  const double es = e * std::sin(omegaD * dt), ec = e * std::cos(omegaD * dt);
  const double c1 = 1.0 / omega2, c2 = (xi * 2.0) * (1.0 / (omega3 * dt));
  const double c3 = xiOmega / omegaD, c4 = 1.0 / omegaD, perH = 1.0 / dt;
  const double p1 = omegaD * ec - xiOmega * es, p2 = ec * xiOmega + omegaD * es;
  double x = 0.0, v = 0.0, peak = 0.0;
  for (int i = 0; i + 1 < n; ++i) {
    const double da = a[i + 1] - a[i];
    const double q1 = da * c1, q2 = da * c2, q3 = perH * q1, q4 = c4 * q3;
    const double l = a[i] * c1;
    const double b = (x + l) - q2;
    const double d = (c3 * b + v * c4) + q4;
    x = ((es * d + ec * b) + q2 - l) - q1;
    v = (p1 * d - p2 * b) - q3;
    peak = std::fabs(x) > peak ? std::fabs(x) : peak;
  }
  return peak;
}

}  // namespace structnum::bench
