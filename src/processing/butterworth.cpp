// Butterworth filters in second-order sections by the pre-warped bilinear transform, and their
// passes over a record.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/constants.hpp"
#include "core/elementary.hpp"
#include "processing/processing_kernels.hpp"

namespace structnum::detail {

std::size_t butterworthSections(
    PassBand band, int order, double corner, double timeStep, Biquad* out) noexcept {
  const cr::SinCos warp = cr::sinCos(pi() * corner * timeStep);
  const double k = warp.sin / warp.cos;
  const double kk = k * k;
  const bool low = band == PassBand::lowPass;
  std::size_t count = 0;
  const int pairs = order / 2;
  for (int j = 1; j <= pairs; ++j) {
    const double q =
        2.0 * cr::sin(pi() * static_cast<double>(2 * j - 1) / static_cast<double>(2 * order));
    // Low pass: K^2 (z + 1)^2 / ((1 + qK + K^2) z^2 + 2 (K^2 - 1) z + (1 - qK + K^2));
    // high pass: the same denominator over (z - 1)^2.
    const double a0 = kk + q * k + 1.0;
    Biquad s;
    s.b0 = (low ? kk : 1.0) / a0;
    s.b1 = (low ? 2.0 * kk : -2.0) / a0;
    s.b2 = s.b0;
    s.a1 = 2.0 * (kk - 1.0) / a0;
    s.a2 = (kk - q * k + 1.0) / a0;
    out[count++] = s;
  }
  if (order % 2 == 1) {
    const double a0 = k + 1.0;
    Biquad s;
    s.b0 = (low ? k : 1.0) / a0;
    s.b1 = low ? s.b0 : -s.b0;
    s.a1 = (k - 1.0) / a0;
    out[count++] = s;
  }
  return count;
}

void filterForward(const Biquad* sections, std::size_t count, double* x, std::size_t n) noexcept {
  for (std::size_t s = 0; s < count; ++s) {
    const Biquad& q = sections[s];
    double z1 = 0.0, z2 = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      const double in = x[i];
      const double y = q.b0 * in + z1;
      z1 = q.b1 * in - q.a1 * y + z2;
      z2 = q.b2 * in - q.a2 * y;
      x[i] = y;
    }
  }
}

void filterBackward(const Biquad* sections, std::size_t count, double* x, std::size_t n) noexcept {
  std::reverse(x, x + n);
  filterForward(sections, count, x, n);
  std::reverse(x, x + n);
}

double sectionsGain(const Biquad* sections, std::size_t count, double f, double timeStep) noexcept {
  // z^-1 = cos w - i sin w, w = 2 pi f timeStep.
  const cr::SinCos w = cr::sinCos(2.0 * pi() * f * timeStep);
  const double c1 = w.cos, s1 = -w.sin;
  const double c2 = c1 * c1 - s1 * s1, s2 = 2.0 * c1 * s1;  // z^-2
  double gain = 1.0;
  for (std::size_t s = 0; s < count; ++s) {
    const Biquad& q = sections[s];
    const double nr = q.b0 + q.b1 * c1 + q.b2 * c2, ni = q.b1 * s1 + q.b2 * s2;
    const double dr = 1.0 + q.a1 * c1 + q.a2 * c2, di = q.a1 * s1 + q.a2 * s2;
    gain = gain * std::sqrt((nr * nr + ni * ni) / (dr * dr + di * di));
  }
  return gain;
}

double butterworthGain(PassBand band, int order, double corner, double f) noexcept {
  if (band == PassBand::highPass && f == 0.0) return 0.0;
  const double r = band == PassBand::highPass ? corner / f : f / corner;
  double power = 1.0;
  for (int j = 0; j < 2 * order; ++j) power = power * r;
  return 1.0 / std::sqrt(1.0 + power);
}

}  // namespace structnum::detail
