#include <cmath>
#include <cstdint>

#include "spectra/spectrum_kernels.hpp"

namespace structnum::detail {

void sortAscending(double* vector, std::int32_t n) noexcept {
  for (std::int32_t i = 0; i < n; ++i) {
    std::int32_t smallest = i;
    for (std::int32_t k = i + 1; k < n; ++k) {
      if (vector[k] < vector[smallest]) smallest = k;
    }
    const double t = vector[i];
    vector[i] = vector[smallest];
    vector[smallest] = t;
  }
}

std::int32_t FRELST(double tolerance,
                    const double* firstFrequencies,
                    const double* secondFrequencies,
                    const double* periods,
                    double* frequencyList,
                    std::int32_t nFirst,
                    std::int32_t nSecond,
                    std::int32_t nPeriods,
                    std::int32_t useFirst,
                    std::int32_t useSecond,
                    std::int32_t usePeriods) noexcept {
  double* f = frequencyList;
  std::int32_t total = 0;
  if (useFirst != 0) {
    for (std::int32_t j = 0; j < nFirst; ++j) f[total++] = firstFrequencies[j];
  }
  if (useSecond != 0) {
    for (std::int32_t j = 0; j < nSecond; ++j) f[total++] = secondFrequencies[j];
  }
  if (usePeriods != 0) {
    for (std::int32_t j = 0; j < nPeriods; ++j) f[total++] = 1.0 / periods[j];
  }
  if (total == 0) return 0;

  sortAscending(f, total);
  // Of a chain of values each within the tolerance of the next, only the last survives. The
  // survivors are marked by their sign; each comparison sees its pair before marking.
  for (std::int32_t k = 1; k < total; ++k) {
    if (std::fabs(f[k - 1] - f[k]) > tolerance) f[k - 1] = 0.0 - f[k - 1];
  }
  f[total - 1] = 0.0 - f[total - 1];

  sortAscending(f, total);
  std::int32_t count = 0;
  while (count < total && f[count] < 0.0) {
    f[count] = std::fabs(f[count]);
    ++count;
  }
  sortAscending(f, count);
  return count;
}

}  // namespace structnum::detail
