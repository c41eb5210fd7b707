#include <cmath>

#include "spectra/spectrum_kernels.hpp"

namespace structnum::detail {

Peaks SDOFRS(const double* record,
             std::int32_t nIntervals,
             double omega,
             double omega2,
             double omega3,
             double omegaD,
             double damping,
             double timeStep,
             std::int32_t subSteps) noexcept {
  // Set-up: the exponential, sine, cosine and every quotient once per call. The products are
  // formed in exactly this order; the results are reproduced bit for bit.
  const double perSubStep = 1.0 / static_cast<double>(subSteps);
  const double h = perSubStep * timeStep;
  const double xiOmega = damping * omega;
  const double e = std::exp(0.0 - h * xiOmega);
  const double s = std::sin(omegaD * h);
  const double c = std::cos(omegaD * h);
  const double c1 = 1.0 / omega2;
  const double c2 = (damping * 2.0) * (1.0 / (omega3 * h));
  const double c3 = xiOmega * (1.0 / omegaD);
  const double c4 = 1.0 / omegaD;
  const double c5 = 2.0 * xiOmega;
  const double es = e * s;
  const double ec = e * c;
  const double p1 = omegaD * ec - xiOmega * es;
  const double p2 = ec * xiOmega + omegaD * es;
  const double perH = 1.0 / h;

  Peaks peaks;
  if (nIntervals < 1) return peaks;
  double x = 0.0;
  double v = 0.0;
  for (std::int32_t i = 0; i < nIntervals; ++i) {
    // Change of ground acceleration over one sub-step, and the particular solution's constants.
    const double da = (record[i + 1] - record[i]) * perSubStep;
    const double q1 = da * c1;
    const double q2 = da * c2;
    const double q3 = perH * q1;
    const double q4 = c4 * q3;
    for (std::int32_t j = 0; j < subSteps; ++j) {
      const double aj = static_cast<double>(j) * da + record[i];
      const double l = aj * c1;
      // Amplitudes of the free vibration fitted to the state at the start of the sub-step.
      const double b = (x + l) - q2;
      const double d = (c3 * b + v * c4) + q4;
      const double xNew = ((es * d + ec * b) + q2 - l) - q1;
      const double vNew = (p1 * d - p2 * b) - q3;
      const double aNew = (0.0 - c5 * vNew) - omega2 * xNew;
      x = xNew;
      v = vNew;
      if (peaks.maxDisplacement < std::fabs(xNew)) peaks.maxDisplacement = std::fabs(xNew);
      if (peaks.maxVelocity < std::fabs(vNew)) peaks.maxVelocity = std::fabs(vNew);
      if (peaks.maxAcceleration < std::fabs(aNew)) peaks.maxAcceleration = std::fabs(aNew);
    }
  }
  return peaks;
}

}  // namespace structnum::detail
