// The design spectra's formulas, log-log interpolation and the scaling arithmetic.
#include "targets/target_kernels.hpp"

#include <cmath>

#include "core/elementary.hpp"

namespace structnum::detail {

double asce7DesignValue(double sds, double sd1, double tl, double t) noexcept {
  const double t0 = 0.2 * sd1 / sds;
  const double ts = sd1 / sds;
  if (t < t0) {
    return sds * (0.4 + 0.6 * t / t0);
  }
  if (t <= ts) {
    return sds;
  }
  if (t <= tl) {
    return sd1 / t;
  }
  return sd1 * tl / (t * t);
}

double ec8Value(
    double base, double plateau, double eta, double tb, double tc, double td, double t) noexcept {
  if (t <= tb) {
    return base * (1.0 + t / tb * (eta * plateau - 1.0));
  }
  const double top = base * eta * plateau;
  if (t <= tc) {
    return top;
  }
  if (t <= td) {
    return top * (tc / t);
  }
  return top * (tc * td / (t * t));
}

double logLogBetween(double x0, double y0, double x1, double y1, double x) noexcept {
  if (x == x0) {
    return y0;
  }
  if (x == x1) {
    return y1;
  }
  const double lx0 = cr::log(x0);
  const double ly0 = cr::log(y0);
  const double s = (cr::log(x) - lx0) / (cr::log(x1) - lx0);
  return cr::exp(ly0 + s * (cr::log(y1) - ly0));
}

double logLogAt(const double* xs, const double* ys, std::size_t n, double x) noexcept {
  // The first i with xs[i] >= x, by bisection.
  std::size_t lo = 0, hi = n - 1;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (xs[mid] < x) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (xs[lo] == x || lo == 0) {
    return ys[lo];
  }
  return logLogBetween(xs[lo - 1], ys[lo - 1], xs[lo], ys[lo], x);
}

double lnLeastSquaresFactor(const double* target,
                            const double* spectrum,
                            const double* w,
                            std::size_t n) noexcept {
  double sum = 0.0;
  double weights = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double wi = w == nullptr ? 1.0 : w[i];
    sum += wi * (cr::log(target[i]) - cr::log(spectrum[i]));
    weights += wi;
  }
  return sum / weights;
}

ScaleMisfit scaleMisfit(const double* target,
                        const double* spectrum,
                        const double* w,
                        std::size_t n,
                        double f) noexcept {
  ScaleMisfit misfit;
  double sum = 0.0;
  double weights = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double wi = w == nullptr ? 1.0 : w[i];
    const double scaled = f * spectrum[i];
    const double d = cr::log(scaled) - cr::log(target[i]);
    sum += wi * (d * d);
    weights += wi;
    const double ratio = std::fabs(scaled / target[i] - 1.0);
    if (ratio > misfit.maxRatioDifference) {
      misfit.maxRatioDifference = ratio;
      misfit.maxRatioIndex = i;
    }
  }
  misfit.rmsLn = std::sqrt(sum / weights);
  return misfit;
}

}  // namespace structnum::detail
