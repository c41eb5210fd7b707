#include "plotting/plot_kernels.hpp"

namespace structnum::detail {

std::int32_t markPeaks(double tolerance,
                       const double* ordinates,
                       std::int32_t* peakFlags,
                       std::int32_t nPoints,
                       double broadening) noexcept {
  for (std::int32_t i = 0; i < nPoints; ++i) peakFlags[i] = 0;
  // Below the tolerance no broadening follows; a NaN broadening counts as below.
  if (!(broadening >= tolerance)) return 0;
  // Both comparisons are non-strict: every interior row of a flat top is a peak.
  std::int32_t nPeaks = 0;
  for (std::int32_t i = 1; i + 1 < nPoints; ++i) {
    if (ordinates[i - 1] <= ordinates[i] && ordinates[i + 1] <= ordinates[i]) {
      peakFlags[i] = 1;
      ++nPeaks;
    }
  }
  return nPeaks;
}

}  // namespace structnum::detail
