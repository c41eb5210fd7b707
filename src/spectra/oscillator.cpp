// scalarPeaks, the scalar reference of the oscillator response: one oscillator at a time, with the
// step of oscillator.hpp on doubles. The lane kernels run the same step and give its bits.
#include "spectra/oscillator.hpp"

#include <cstdint>

#include "spectra/spectrum_kernels.hpp"

namespace structnum::detail {

Peaks scalarPeaks(const double* record,
                  std::int32_t nIntervals,
                  double omega,
                  double omega2,
                  double omega3,
                  double omegaD,
                  double damping,
                  double timeStep,
                  std::int32_t subSteps) noexcept {
  // Set-up: the exponential, sine, cosine and every quotient once per call.
  const SubStepLength length = subStepLength(subSteps, timeStep);
  const StepCoefficients<double> k =
      stepCoefficients(Oscillator{omega, omega2, omega3, omegaD, damping}, length.h);

  Peaks peaks;
  if (nIntervals < 1) return peaks;
  double x = 0.0;
  double v = 0.0;
  for (std::int32_t i = 0; i < nIntervals; ++i) {
    const double da = groundChange(record, i, length.perSubStep);
    StepLoad<double> q;
    formLoad(da, length.perH, k, q);
    for (std::int32_t j = 0; j < subSteps; ++j) {
      subStep(k, q, groundAt(record, i, j, da), x, v, x, v);
      raisePeaks<true>(k.c5, k.omega2, x, v, peaks.maxDisplacement, peaks.maxVelocity,
                       peaks.maxAcceleration);
    }
  }
  return peaks;
}

}  // namespace structnum::detail
