#include <cmath>
#include <cstddef>
#include <limits>

#include "combine/combine_kernels.hpp"

namespace structnum::detail {

namespace {

// The mode-pair coefficients C(k, m, d): k steps by 1, m by modeStride and d by directionStride
// (nModes and nModes * nModes for the full array; 0 and nModes for diagonals alone).
struct Coefficients {
  const double* data;
  std::ptrdiff_t modeStride;
  std::ptrdiff_t directionStride;

  double operator()(std::int32_t k, std::int32_t m, std::int32_t d) const noexcept {
    return data[(static_cast<std::ptrdiff_t>(k) - 1) +
                (static_cast<std::ptrdiff_t>(m) - 1) * modeStride +
                (static_cast<std::ptrdiff_t>(d) - 1) * directionStride];
  }
};

// The modal combination of item i for direction d, before the magnitude is taken. Modes with a
// zero response are skipped, so their coefficients are not read.
double modalSum(ConstMatrixView modal,
                std::int32_t i,
                std::int32_t method,
                Coefficients c,
                std::int32_t d,
                std::int32_t nModes) noexcept {
  double sum = 0.0;
  for (std::int32_t m = 1; m <= nModes; ++m) {
    const double r = modal(i, m);
    if (r == 0.0) continue;
    double term = 0.0;
    if (method == 1) {
      term = r * r * c(m, m, d);
    } else if (method == 2) {
      term = std::fabs(r) * c(m, m, d);
    } else {
      // Each off-diagonal pair is taken once from the lower triangle and counted twice.
      double s = 0.0;
      for (std::int32_t k = m + 1; k <= nModes; ++k) s = s + modal(i, k) * c(k, m, d);
      term = (s + s + r * c(m, m, d)) * r;
    }
    sum = sum + term;
  }
  return sum;
}

// CQC and CQCStrided: the coefficients as the caller lays them out.
void combineItems(double* results,
                  ConstMatrixView modal,
                  std::int32_t method,
                  double factor,
                  const double* directions,
                  Coefficients c,
                  std::int32_t nItems,
                  std::int32_t nModes) noexcept {
  if (method < 0 || method > 3) {
    // No valid combination exists; a zero would pass for an (unconservative) design value.
    for (std::int32_t i = 0; i < nItems; ++i) results[i] = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  for (std::int32_t i = 1; i <= nItems; ++i) {
    bool anyResponse = false;
    for (std::int32_t m = 1; m <= nModes && !anyResponse; ++m) anyResponse = modal(i, m) != 0.0;
    if (!anyResponse) {
      results[i - 1] = 0.0;
      continue;
    }

    double acc[3] = {0.0, 0.0, 0.0};
    for (std::int32_t d = 1; d <= 3; ++d) {
      if (directions[d - 1] == 0.0) continue;
      // A quadratic form with coefficients that are not positive definite can come out negative;
      // its magnitude still has a square root.
      const double sd = std::fabs(modalSum(modal, i, method, c, d, nModes));
      if (factor > 0.0) {
        const double rd = method == 2 ? sd : std::sqrt(sd);
        for (std::int32_t k = 1; k <= 3; ++k) {
          acc[k - 1] = k == d ? acc[k - 1] + rd : acc[k - 1] + factor * rd;
        }
      } else {
        acc[d - 1] = method == 2 ? sd * sd : sd;
      }
    }

    if (factor > 0.0) {
      const double larger = acc[2] > acc[0] ? acc[2] : acc[0];
      results[i - 1] = acc[1] > larger ? acc[1] : larger;
    } else {
      results[i - 1] = std::sqrt(acc[1] + acc[0] + acc[2]);
    }
  }
}

}  // namespace

void CQC(double* results,
         ConstMatrixView modal,
         std::int32_t method,
         double factor,
         const double* directions,
         const double* coefficients,
         std::int32_t nItems,
         std::int32_t nModes) noexcept {
  const auto n = static_cast<std::ptrdiff_t>(nModes);
  combineItems(results, modal, method, factor, directions, Coefficients{coefficients, n, n * n},
               nItems, nModes);
}

void CQCStrided(double* results,
                ConstMatrixView modal,
                std::int32_t method,
                double factor,
                const double* directions,
                const double* coefficients,
                std::ptrdiff_t modeStride,
                std::ptrdiff_t directionStride,
                std::int32_t nItems,
                std::int32_t nModes) noexcept {
  combineItems(results, modal, method, factor, directions,
               Coefficients{coefficients, modeStride, directionStride}, nItems, nModes);
}

}  // namespace structnum::detail
