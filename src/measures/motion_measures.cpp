// Scalar measures of a piecewise-linear ground-acceleration record: integrals from rest, the
// running integral of a^2 and its crossings, the integral of |a| (whole and by windows), and the
// peaks of a rotated pair with their percentiles.
#include <cmath>
#include <cstddef>

#include "measures/motion_kernels.hpp"

namespace structnum::detail {

void integrateFromRest(const double* in, std::size_t n, double h, double* out) noexcept {
  if (n == 0) return;
  out[0] = 0.0;
  for (std::size_t i = 0; i + 1 < n; ++i) out[i + 1] = out[i] + 0.5 * h * (in[i] + in[i + 1]);
}

double peakMagnitude(const double* x, std::size_t n) noexcept {
  double peak = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double v = std::fabs(x[i]);
    if (v > peak) peak = v;
  }
  return peak;
}

double squareIntegralOfStep(double a0, double a1, double h) noexcept {
  return h * (a0 * a0 + a0 * a1 + a1 * a1) / 3.0;
}

void squareIntegralCurve(const double* a, std::size_t n, double h, double* husid) noexcept {
  if (n == 0) return;
  husid[0] = 0.0;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    husid[i + 1] = husid[i] + squareIntegralOfStep(a[i], a[i + 1], h);
  }
}

double squareIntegralRoot(double a0, double a1, double h, double level) noexcept {
  const double d = a1 - a0;
  const auto integral = [&](double s) {
    return h * (a0 * a0 * s + a0 * d * s * s + d * d * s * s * s / 3.0);
  };
  if (!(level > 0.0)) return 0.0;
  if (!(integral(1.0) > level)) return 1.0;
  // integral(lo) < level <= integral(hi) throughout.
  double lo = 0.0, hi = 1.0;
  for (;;) {
    const double mid = lo + 0.5 * (hi - lo);
    if (!(mid > lo && mid < hi)) break;
    if (integral(mid) < level) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return hi;
}

double absoluteIntegralOfStep(double a0, double a1, double h) noexcept {
  const double m0 = std::fabs(a0), m1 = std::fabs(a1);
  if ((a0 >= 0.0 && a1 >= 0.0) || (a0 <= 0.0 && a1 <= 0.0)) return h * (m0 + m1) / 2.0;
  return h * (a0 * a0 + a1 * a1) / (2.0 * (m0 + m1));
}

double absoluteIntegral(const double* a, std::size_t n, double h) noexcept {
  double sum = 0.0;
  for (std::size_t i = 0; i + 1 < n; ++i) sum += absoluteIntegralOfStep(a[i], a[i + 1], h);
  return sum;
}

namespace {

// The integral of a(t) over the part of the step where a(t) >= threshold.
double aboveThreshold(double a0, double a1, double h, double threshold) noexcept {
  const bool in0 = a0 >= threshold, in1 = a1 >= threshold;
  if (in0 && in1) return h * (a0 + a1) / 2.0;
  if (in0) return h * ((a0 - threshold) / (a0 - a1)) * (a0 + threshold) / 2.0;
  if (in1) return h * ((a1 - threshold) / (a1 - a0)) * (a1 + threshold) / 2.0;
  return 0.0;
}

}  // namespace

double thresholdedAbsoluteIntegralOfStep(double a0,
                                         double a1,
                                         double h,
                                         double threshold) noexcept {
  return aboveThreshold(a0, a1, h, threshold) + aboveThreshold(-a0, -a1, h, threshold);
}

double thresholdedAbsoluteIntegral(const double* a,
                                   std::size_t n,
                                   double h,
                                   double threshold) noexcept {
  double sum = 0.0;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    sum += thresholdedAbsoluteIntegralOfStep(a[i], a[i + 1], h, threshold);
  }
  return sum;
}

double windowedAbsoluteIntegral(
    const double* a, std::size_t n, double h, double window, double threshold) noexcept {
  if (n == 0) return 0.0;
  double total = 0.0, sum = 0.0, peak = std::fabs(a[0]);
  std::size_t k = 1;  // the window now open ends at k * window
  double end = window;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const double t0 = static_cast<double>(i) * h, t1 = static_cast<double>(i + 1) * h;
    const double v0 = a[i], v1 = a[i + 1];
    double from = t0, x0 = v0;  // the part of the step not yet counted
    while (t1 > end) {
      const double edge = v0 + (v1 - v0) * ((end - t0) / h);
      sum += absoluteIntegralOfStep(x0, edge, end - from);
      if (std::fabs(edge) > peak) peak = std::fabs(edge);
      if (peak >= threshold) total += sum;
      sum = 0.0;
      peak = std::fabs(edge);
      from = end;
      x0 = edge;
      ++k;
      end = static_cast<double>(k) * window;
    }
    sum += absoluteIntegralOfStep(x0, v1, t1 - from);
    if (std::fabs(v1) > peak) peak = std::fabs(v1);
  }
  if (peak >= threshold) total += sum;
  return total;
}

double percentileOfSorted(const double* sorted, std::size_t n, double p) noexcept {
  const double x = p / 100.0 * static_cast<double>(n - 1);
  const double j = std::floor(x);
  const auto at = static_cast<std::size_t>(j);
  if (at + 1 >= n) return sorted[n - 1];
  return sorted[at] + (x - j) * (sorted[at + 1] - sorted[at]);
}

}  // namespace structnum::detail
