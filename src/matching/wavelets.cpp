// The improved tapered cosine wavelets of Al Atik and Abrahamson (2010), sampled on a record's
// steps and brought to rest at its end.
#include <cmath>
#include <initializer_list>

#include "core/constants.hpp"
#include "core/elementary.hpp"
#include "matching/matching_kernels.hpp"

namespace structnum::detail {

Wavelet waveletAt(double frequency, double damping) noexcept {
  const double root = std::sqrt(1.0 - damping * damping);
  const double omegaPrime = 2.0 * pi() * frequency * root;
  const double gamma =
      kWaveletTaperCoefficient * cr::exp(kWaveletTaperExponent * cr::log(frequency));
  const double shift = cr::atan2(root, damping) / omegaPrime;
  return {omegaPrime, gamma, shift, kWaveletReach * gamma};
}

SampleRange waveletRange(const Wavelet& w,
                         double tPeak,
                         double timeStep,
                         std::int32_t nSamples) noexcept {
  const double centre = tPeak - w.shift;
  const double from = std::ceil((centre - w.reach) / timeStep);
  const double to = std::floor((centre + w.reach) / timeStep);
  const double lastSample = static_cast<double>(nSamples - 1);
  const double first = from < 0.0 ? 0.0 : (from > lastSample ? lastSample : from);
  const double last = to > lastSample ? lastSample : (to < first ? first : to);
  return {static_cast<std::int32_t>(first), static_cast<std::int32_t>(last)};
}

EndMotion endMotion(const double* values,
                    SampleRange range,
                    double timeStep,
                    std::int32_t nSamples) noexcept {
  auto at = [&](std::int32_t k) {
    return k < range.first || k > range.last ? 0.0 : values[k - range.first];
  };
  const double half = 0.5 * timeStep;
  double v = 0.0;
  double d = 0.0;
  std::int32_t k = range.first > 0 ? range.first - 1 : 0;
  for (; k < nSamples - 1 && k <= range.last; ++k) {
    const double vNew = v + half * (at(k) + at(k + 1));
    d = d + half * (v + vNew);
    v = vNew;
  }
  // Beyond the wavelet the velocity stays and the displacement grows by it each step.
  d = d + v * timeStep * static_cast<double>(nSamples - 1 - k);
  return {v, d};
}

void sampleWavelet(const Wavelet& w,
                   double tPeak,
                   double timeStep,
                   std::int32_t nSamples,
                   SampleRange range,
                   double* values,
                   double* work) noexcept {
  const std::int32_t n = range.last - range.first + 1;
  double* taper = work;
  double* tilted = work + n;
  const double centre = tPeak - w.shift;
  // cos(w' u) and exp(-(u / gamma)^2) at u = u0 + k dt by recurrences from their values at u0
  // (the library's functions): a rotation by w' dt, and the taper's ratio from one sample to the
  // next, exp(-(2 u dt + dt^2) / gamma^2), itself multiplied by exp(-2 dt^2 / gamma^2) each step.
  // Each value is refreshed from the functions every kRefresh samples, so that the recurrences'
  // rounding stays near that of the functions.
  constexpr std::int32_t kRefresh = 64;
  const double g2 = w.gamma * w.gamma;
  const auto [rs, rc] = cr::sinCos(w.omegaPrime * timeStep);
  const double ratioStep = cr::exp(0.0 - 2.0 * timeStep * timeStep / g2);
  double c = 0.0, sn = 0.0, e = 0.0, ratio = 0.0;
  for (std::int32_t k = 0; k < n; ++k) {
    const double u = static_cast<double>(range.first + k) * timeStep - centre;
    if (k % kRefresh == 0) {
      const auto [s0, c0] = cr::sinCos(w.omegaPrime * u);
      c = c0;
      sn = s0;
      const double r = u / w.gamma;
      e = cr::exp(0.0 - r * r);
      ratio = cr::exp(0.0 - (2.0 * u * timeStep + timeStep * timeStep) / g2);
    }
    taper[k] = e;
    tilted[k] = e * (u / w.gamma);
    values[k] = c * e;
    const double cNext = c * rc - sn * rs;
    sn = sn * rc + c * rs;
    c = cNext;
    e = e * ratio;
    ratio = ratio * ratioStep;
  }
  // The ends within the record are zero, so that the oscillators start at rest at the first
  // sample and the record beyond the last is untouched.
  for (const std::int32_t k : {std::int32_t{0}, n - 1}) {
    const std::int32_t sample = range.first + k;
    if (sample > 0 && sample < nSamples - 1) {
      taper[k] = 0.0;
      tilted[k] = 0.0;
      values[k] = 0.0;
    }
  }
  // c1 taper + c2 tilted cancels the wavelet's end velocity and displacement (Cramer's rule).
  const EndMotion m0 = endMotion(values, range, timeStep, nSamples);
  const EndMotion m1 = endMotion(taper, range, timeStep, nSamples);
  const EndMotion m2 = endMotion(tilted, range, timeStep, nSamples);
  const double det = m1.velocity * m2.displacement - m2.velocity * m1.displacement;
  if (!(det != 0.0) || !std::isfinite(det)) return;
  const double c1 = (m2.velocity * m0.displacement - m0.velocity * m2.displacement) / det;
  const double c2 = (m0.velocity * m1.displacement - m1.velocity * m0.displacement) / det;
  for (std::int32_t k = 0; k < n; ++k) values[k] = values[k] + c1 * taper[k] + c2 * tilted[k];
}

}  // namespace structnum::detail
