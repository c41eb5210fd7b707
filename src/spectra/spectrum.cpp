#include <cmath>
#include <limits>

#include "spectra/spectra.hpp"

namespace structnum::detail {

void SPECFR(const SharedSettings& settings, const double* record, const double* frequencies,
            const double* dampings, MatrixView values, std::int32_t nSamples, std::int32_t nFreq,
            std::int32_t curve, double timeStep) noexcept {
  double* column = values.column(curve);
  for (std::int32_t j = 0; j < values.ld; ++j) column[j] = 0.0;

  const double damping = dampings[curve - 1];
  const double root = std::sqrt(1.0 - damping * damping);
  const std::int32_t nIntervals = nSamples > 0 ? nSamples - 1 : 0;
  for (std::int32_t j = 0; j < nFreq; ++j) {
    const double omega = (2.0 * settings.pi) * frequencies[j];
    const double omega2 = omega * omega;
    const double omega3 = omega2 * omega;
    const double omegaD = omega * root;
    const Peaks p =
        SDOFRS(record, nIntervals, omega, omega2, omega3, omegaD, damping, timeStep, 1);
    switch (settings.spectrumKind) {
      case 1: column[j] = p.maxDisplacement; break;
      case 2: column[j] = p.maxVelocity; break;
      case 3: column[j] = omega * p.maxDisplacement; break;
      case 4: column[j] = p.maxAcceleration; break;
      case 5: column[j] = p.maxDisplacement * omega2; break;
      // An unknown quantity: a zero would pass for a valid spectral ordinate.
      default: column[j] = std::numeric_limits<double>::quiet_NaN(); break;
    }
  }
}

}  // namespace structnum::detail
