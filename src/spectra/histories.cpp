// The response histories of one oscillator: the scalar reference's set-up and step on doubles, with
// the state written at every sub-step point instead of only the peaks kept.
#include <cstddef>
#include <cstdint>

#include "spectra/oscillator.hpp"
#include "spectra/spectrum_kernels.hpp"

namespace structnum::detail {

void oscillatorHistory(const double* record,
                       std::int32_t nIntervals,
                       double timeStep,
                       std::int32_t subSteps,
                       const Oscillator& o,
                       double* displacement,
                       double* velocity,
                       double* acceleration) noexcept {
  if (displacement != nullptr) displacement[0] = 0.0;
  if (velocity != nullptr) velocity[0] = 0.0;
  if (acceleration != nullptr) acceleration[0] = 0.0;
  if (nIntervals < 1 || subSteps < 1) return;
  const SubStepLength length = subStepLength(subSteps, timeStep);
  const StepCoefficients<double> k = stepCoefficients(o, length.h);
  double x = 0.0;
  double v = 0.0;
  std::size_t point = 1;
  for (std::int32_t i = 0; i < nIntervals; ++i) {
    const double da = groundChange(record, i, length.perSubStep);
    StepLoad<double> q;
    formLoad(da, length.perH, k, q);
    for (std::int32_t j = 0; j < subSteps; ++j, ++point) {
      subStep(k, q, groundAt(record, i, j, da), x, v, x, v);
      if (displacement != nullptr) displacement[point] = x;
      if (velocity != nullptr) velocity[point] = v;
      // The acceleration as raisePeaks forms it.
      if (acceleration != nullptr) acceleration[point] = (0.0 - k.c5 * v) - k.omega2 * x;
    }
  }
}

}  // namespace structnum::detail
