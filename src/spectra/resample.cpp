#include "spectra/spectrum_kernels.hpp"

namespace structnum::detail {

void EQUAL(const double* points,
           double* samples,
           std::int32_t resample,
           std::int32_t nSamples,
           double timeStep) noexcept {
  // Nothing is written for an empty request, the zero fill included.
  if (nSamples < 1) return;
  if (resample == 0) {
    for (std::int32_t j = 0; j < nSamples; ++j) samples[j] = 0.0;
    return;
  }
  // A step that is not finite, or a running sum that stops being finite, would never pass the
  // last point: the loop below would read on past the points. Nothing more is written then
  // (x - x is 0 exactly for finite x only).
  if (!(timeStep - timeStep == 0.0)) return;
  const ConstMatrixView p{points, 2};
  double t = 0.0;
  std::int32_t j = 0;
  for (std::int32_t k = 1;; ++k) {
    // Segments of zero or negative length are skipped.
    const double dT = p(1, k + 1) - p(1, k);
    const double dV = p(2, k + 1) - p(2, k);
    if (dT <= 0.0) continue;
    const double slope = (1.0 / dT) * dV;
    // A sample at a segment's end time belongs to that segment.
    while (p(1, k + 1) - t >= 0.0) {
      samples[j] = (t - p(1, k)) * slope + p(2, k);
      ++j;
      t = t + timeStep;
      if (j >= nSamples || !(t - t == 0.0)) return;
    }
  }
}

}  // namespace structnum::detail
