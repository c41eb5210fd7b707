#include <cmath>

#include "plotting/plot_kernels.hpp"

namespace structnum::detail {

namespace {

struct Band {
  double lo;
  double hi;
};

// The band of the peak at abscissa f: +-|broadening| percent of f, clamped to the first and the
// last abscissa of the table.
Band bandAround(double f, double broadening, double first, double last) noexcept {
  const double d = (std::fabs(broadening) * f) * 0.01;
  Band b{f - d, f + d};
  if (b.lo < first) b.lo = first;
  if (b.hi > last) b.hi = last;
  return b;
}

}  // namespace

void sortRowsByAbscissa(MatrixView values,
                        double* abscissae,
                        std::int32_t n,
                        std::int32_t nCurves) noexcept {
  for (std::int32_t i = 1; i <= n; ++i) {
    std::int32_t m = i;
    for (std::int32_t k = i + 1; k <= n; ++k) {
      if (abscissae[k - 1] < abscissae[m - 1]) m = k;
    }
    const double f = abscissae[i - 1];
    abscissae[i - 1] = abscissae[m - 1];
    abscissae[m - 1] = f;
    for (std::int32_t c = 1; c <= nCurves; ++c) {
      const double v = values(i, c);
      values(i, c) = values(m, c);
      values(m, c) = v;
    }
  }
}

void SPREAD(double tolerance,
            MatrixView values,
            double* abscissae,
            const std::int32_t* peakFlags,
            std::int32_t nPoints,
            std::int32_t nTotal,
            std::int32_t nCurves,
            double broadening) noexcept {
  // Below the tolerance nothing changes; a NaN broadening counts as below.
  if (!(broadening >= tolerance)) return;
  const std::int32_t n = nPoints;
  double* f = abscissae;

  // Two rows per peak at the edges of its band, copies of the peak's row.
  std::int32_t added = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    if (peakFlags[i - 1] == 0) continue;
    const Band b = bandAround(f[i - 1], broadening, f[0], f[n - 1]);
    const std::int32_t below = n + added + 1, above = n + added + 2;
    added += 2;
    f[below - 1] = b.lo;
    f[above - 1] = b.hi;
    for (std::int32_t c = 1; c <= nCurves; ++c) {
      values(below, c) = values(i, c);
      values(above, c) = values(i, c);
    }
  }

  // Plateaus, peak by peak in ascending order. The peak's ordinate is read when its turn comes,
  // so a peak raised by an earlier band spreads the raised value; nothing is lowered.
  const std::int32_t rows = n + added;
  for (std::int32_t i = 1; i <= n; ++i) {
    if (peakFlags[i - 1] == 0) continue;
    const Band b = bandAround(f[i - 1], broadening, f[0], f[n - 1]);
    for (std::int32_t c = 1; c <= nCurves; ++c) {
      const double p = values(i, c);
      for (std::int32_t j = 1; j <= rows; ++j) {
        if (b.lo <= f[j - 1] && f[j - 1] <= b.hi && values(j, c) < p) values(j, c) = p;
      }
    }
  }

  sortRowsByAbscissa(values, f, nTotal, nCurves);

  // Neighbours within the tolerance (absolute) are pushed apart, relative to the lower one.
  const double push = 1.0 + tolerance;
  for (std::int32_t j = 2; j <= nTotal; ++j) {
    if (f[j - 1] - f[j - 2] <= tolerance) f[j - 1] = push * f[j - 2];
  }
}

}  // namespace structnum::detail
