// Butterworth filters in second-order sections by the pre-warped bilinear transform, and their
// passes over a record.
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

namespace {

// The sections of a block passed over x from the first sample to the last (or, kBackward, from
// the last to the first),
// sample by sample, each sample through every section of the block in turn: the sections'
// recurrences overlap in the processor, where a pass of one section at a time waits on each
// sample's chain of multiplications and additions. Each section meets the same inputs in the same
// order, and computes the same operations, as in a pass of its own.
template <std::size_t kBlock, bool kBackward>
void passBlock(const Biquad* sections, double* x, std::size_t n) noexcept {
  double z1[kBlock] = {}, z2[kBlock] = {};
  for (std::size_t j = 0; j < n; ++j) {
    const std::size_t i = kBackward ? n - 1 - j : j;
    double v = x[i];
    for (std::size_t s = 0; s < kBlock; ++s) {
      const Biquad& q = sections[s];
      const double y = q.b0 * v + z1[s];
      z1[s] = q.b1 * v - q.a1 * y + z2[s];
      z2[s] = q.b2 * v - q.a2 * y;
      v = y;
    }
    x[i] = v;
  }
}

// Every section over x, in blocks of at most four.
template <bool kBackward>
void pass(const Biquad* sections, std::size_t count, double* x, std::size_t n) noexcept {
  std::size_t s = 0;
  for (; s + 4 <= count; s += 4) passBlock<4, kBackward>(sections + s, x, n);
  switch (count - s) {
    case 3:
      passBlock<3, kBackward>(sections + s, x, n);
      break;
    case 2:
      passBlock<2, kBackward>(sections + s, x, n);
      break;
    case 1:
      passBlock<1, kBackward>(sections + s, x, n);
      break;
    default:
      break;
  }
}

}  // namespace

void filterForward(const Biquad* sections, std::size_t count, double* x, std::size_t n) noexcept {
  pass<false>(sections, count, x, n);
}

void filterBackward(const Biquad* sections, std::size_t count, double* x, std::size_t n) noexcept {
  pass<true>(sections, count, x, n);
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
