// The peaks of a rotated pair of responses: the directions of the plane, the peak of the rotated
// component at every sample (the reference), and the samples of the orbit that can hold a peak.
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

namespace {

// Whether b, between a and c in x, lies inside the orbit's hull by more than `margin` (a
// vertical distance) on the side `side` (+1: below the line through a and c, for the upper
// chain; -1: above it, for the lower chain), certainly despite the rounding of the test.
// cross = (b.x - a.x)(c.y - a.y) - (b.y - a.y)(c.x - a.x) is (c.x - a.x) times the height of the
// line over b; each of its terms carries at most 3 rounding errors and the difference one more,
// which 8 u (|t1| + |t2|) bounds, and a product that underflows is off by at most half the
// smallest subnormal more (4 of them cover both products and the margin's product); the factor
// 2 on the margin covers the rounding of c.x - a.x.
bool certainlyInside(const double* x,
                     const double* y,
                     std::int32_t a,
                     std::int32_t b,
                     std::int32_t c,
                     double side,
                     double margin) noexcept {
  const double u = std::numeric_limits<double>::epsilon() / 2.0;
  const double dx = x[c] - x[a];
  const double t1 = (x[b] - x[a]) * (y[c] - y[a]);
  const double t2 = (y[b] - y[a]) * dx;
  const double cross = side * (t1 - t2);
  const double error =
      (8.0 * u) * (std::fabs(t1) + std::fabs(t2)) + 4.0 * std::numeric_limits<double>::denorm_min();
  return cross - error > 2.0 * margin * dx;
}

}  // namespace

std::int32_t orbitCandidates(const double* first,
                             const double* second,
                             std::int32_t n,
                             double minSine,
                             std::int32_t* order,
                             std::int32_t* kept) noexcept {
  double extent = 0.0;
  for (std::int32_t i = 0; i < n; ++i) {
    extent = std::max(extent, std::max(std::fabs(first[i]), std::fabs(second[i])));
  }
  // The rotated component first cos + second sin is formed with at most 3 rounding errors of
  // at most u (|first| + |second|) <= 2 u extent each (|cos|, |sin| <= 1), so two points'
  // values can swap only when their exact values lie within 12.1 u extent of each other. A point
  // a vertical distance d inside a chain is beaten by at least d sin at a direction of sine sin;
  // a margin of 16 u extent / minSine puts every dropped point out of reach. Outside
  // [1e-100, 1e100] the products could underflow or overflow: every point is kept.
  if (n < 3 || !(extent >= 1e-100 && extent <= 1e100) || !(minSine > 0.0)) {
    for (std::int32_t i = 0; i < n; ++i) kept[i] = i;
    return n;
  }
  const double u = std::numeric_limits<double>::epsilon() / 2.0;
  const double margin = ((16.0 * u) * extent) / minSine;
  for (std::int32_t i = 0; i < n; ++i) order[i] = i;
  std::sort(order, order + n, [&](std::int32_t a, std::int32_t b) {
    return first[a] < first[b] || (first[a] == first[b] && second[a] < second[b]);
  });
  std::int32_t count = 0;
  for (const double side : {1.0, -1.0}) {
    const std::int32_t start = count;
    for (std::int32_t i = 0; i < n; ++i) {
      const std::int32_t c = order[i];
      while (count - start >= 2 &&
             certainlyInside(first, second, kept[count - 2], kept[count - 1], c, side, margin)) {
        --count;
      }
      kept[count++] = c;
    }
  }
  return count;
}

}  // namespace structnum::detail
