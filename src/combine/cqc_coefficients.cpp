// The modal correlation coefficients of the complete quadratic combination (Der Kiureghian,
// 1981), from the modes' frequencies and damping ratios.
#include <cmath>
#include <cstddef>

#include "combine/combine_kernels.hpp"

namespace structnum::detail {

namespace {

// rho of modes i and j, r = fj / fi. The formula is symmetric in the exchange of the modes (r
// becoming 1 / r), its rounding is not: cqcCoefficients evaluates each pair in one order.
double correlation(double fi, double fj, double zi, double zj) noexcept {
  if (fi == fj && zi == zj) return 1.0;
  const double r = fj / fi;
  const double r2 = r * r;
  const double oneLess = 1.0 - r2;
  const double numerator = 8.0 * std::sqrt(zi * zj) * (zi + r * zj) * (r * std::sqrt(r));
  const double denominator =
      oneLess * oneLess + 4.0 * zi * zj * r * (1.0 + r2) + 4.0 * (zi * zi + zj * zj) * r2;
  return numerator / denominator;
}

}  // namespace

void cqcCoefficients(double* rho,
                     const double* frequencies,
                     const double* dampings,
                     std::size_t nModes) noexcept {
  for (std::size_t j = 0; j < nModes; ++j) {
    rho[j + j * nModes] = 1.0;
    // Each pair is evaluated once, with its lower frequency first, and written to both places.
    for (std::size_t i = j + 1; i < nModes; ++i) {
      const bool iLower = frequencies[i] <= frequencies[j];
      const std::size_t lo = iLower ? i : j, hi = iLower ? j : i;
      const double v = correlation(frequencies[lo], frequencies[hi], dampings[lo], dampings[hi]);
      rho[i + j * nModes] = v;
      rho[j + i * nModes] = v;
    }
  }
}

}  // namespace structnum::detail
