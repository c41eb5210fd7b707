// The peaks of a rotated pair of responses: the directions of the plane and the peak of the
// rotated component over every sample (the reference the history lanes match).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/constants.hpp"
#include "core/elementary.hpp"
#include "spectra/oscillator.hpp"
#include "spectra/spectrum_kernels.hpp"

namespace structnum::detail {

Direction directionAt(double degrees) noexcept {
  const double toRadians = detail::pi() / 180.0;
  if (degrees <= 45.0) return {cr::cos(degrees * toRadians), cr::sin(degrees * toRadians)};
  if (degrees <= 90.0) {
    const double r = (90.0 - degrees) * toRadians;
    return {cr::sin(r), cr::cos(r)};
  }
  if (degrees <= 135.0) {
    const double r = (degrees - 90.0) * toRadians;
    return {0.0 - cr::sin(r), cr::cos(r)};
  }
  const double r = (180.0 - degrees) * toRadians;
  return {0.0 - cr::cos(r), cr::sin(r)};
}

void orbitPeaks(const double* first,
                const double* second,
                std::int32_t n,
                const Direction* directions,
                std::int32_t nDirections,
                double* peaks) noexcept {
  for (std::int32_t k = 0; k < nDirections; ++k) {
    const double c = directions[k].cosine;
    const double s = directions[k].sine;
    double peak = 0.0;
    for (std::int32_t i = 0; i < n; ++i) raisePeak(peak, first[i] * c + second[i] * s);
    peaks[k] = peak;
  }
}

}  // namespace structnum::detail
