// The checked rotated spectra: the checks of spectrum(), then the peaks of the rotated pair from
// the windows of the history lanes and the percentiles over the angles as the rotated peak
// motions take them.
#include "structnum/rotd.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "api/check.hpp"
#include "api/spectrum_checks.hpp"
#include "measures/motion_kernels.hpp"
#include "spectra/history_pass.hpp"
#include "spectra/spectrum_kernels.hpp"

namespace structnum {

using internal::fail;
using internal::show;

namespace {

// The points of each oscillator's history that the rotated spectra hold at a time, per
// component. Where the pass pairs the components, its sector test runs against the thresholds
// at each window's start, and windows of 1024 points keep the points it keeps in the
// second-level cache; where it writes each window's points, the window's farthest points
// raise the thresholds first, and longer windows of 8192 leave fewer points to the test (on a
// Zen 5 core RotD of the RSN8883 pair with one sub-step took 3.5 ms with them, 4.4 ms with
// 1024, 3.7 ms with 4096 and 5.4 ms with whole histories; with automatic sub-steps 6.1 ms,
// 6.7 ms with 4096). About 16 n KiB for n oscillators.
constexpr std::size_t kPairedWindowPoints = 1024;
constexpr std::size_t kWindowPoints = 8192;

// The p-th percentile of the n values as percentileOfSorted gives it of them sorted: the two
// order statistics it reads (at floor(p / 100 (n - 1)) and the next) put in their places by
// selection, the rest left in any order.
double percentileOf(double* values, std::size_t n, double p) {
  const auto at = static_cast<std::size_t>(std::floor(p / 100.0 * static_cast<double>(n - 1)));
  std::nth_element(values, values + at, values + n);
  if (at + 1 < n) std::iter_swap(values + at + 1, std::min_element(values + at + 1, values + n));
  return detail::percentileOfSorted(values, n, p);
}

}  // namespace

RotatedSpectrum rotatedSpectrum(std::span<const double> first,
                                std::span<const double> second,
                                double timeStep,
                                std::span<const double> frequencies,
                                std::span<const double> dampings,
                                SubSteps rule,
                                std::span<const double> percentiles,
                                double angleStep) {
  if (first.size() != second.size()) {
    fail("the components have different lengths: the first " + std::to_string(first.size()) +
         " samples, the second " + std::to_string(second.size()) + " samples");
  }
  if (percentiles.empty()) fail("no percentiles are given");
  for (std::size_t p = 0; p < percentiles.size(); ++p) {
    if (!(percentiles[p] >= 0.0 && percentiles[p] <= 100.0)) {
      fail("percentile " + show(percentiles[p]) + " at position " + std::to_string(p + 1) +
           " must lie in [0, 100]");
    }
  }
  if (!(angleStep >= 0.001 && angleStep <= 180.0)) {
    fail("angle step " + show(angleStep) + " must lie in [0.001, 180] degrees");
  }
  const std::vector<std::int32_t> m =
      internal::checkedSubSteps(first, timeStep, frequencies, dampings, rule);
  internal::checkedSubSteps(second, timeStep, frequencies, dampings, rule);

  RotatedSpectrum result;
  result.frequencies.assign(frequencies.begin(), frequencies.end());
  result.percentiles.assign(percentiles.begin(), percentiles.end());
  for (std::size_t k = 0;; ++k) {
    const double angle = static_cast<double>(k) * angleStep;
    if (!(angle < 180.0)) break;
    result.angles.push_back(angle);
  }
  const std::size_t nAngles = result.angles.size();
  std::vector<detail::Direction> directions(nAngles);
  for (std::size_t k = 0; k < nAngles; ++k) directions[k] = detail::directionAt(result.angles[k]);

  // Every oscillator of every damping in one pass of lanes over both components, by windows.
  const auto nIntervals = static_cast<std::int32_t>(first.size() - 1);
  std::vector<detail::Oscillator> oscillators;
  std::vector<std::int32_t> counts;
  for (const double xi : dampings) {
    for (std::size_t j = 0; j < frequencies.size(); ++j) {
      oscillators.push_back(detail::oscillatorAt(frequencies[j], xi));
      counts.push_back(m[j]);
    }
  }
  const std::size_t window =
      detail::pairsRotatedRecords(counts) ? kPairedWindowPoints : kWindowPoints;
  const std::vector<std::vector<double>> allPeaks = detail::rotatedDisplacementPeaks(
      first.data(), second.data(), nIntervals, timeStep, oscillators, counts, directions, window);
  std::vector<double> sorted(nAngles);
  for (std::size_t d = 0; d < dampings.size(); ++d) {
    const double xi = dampings[d];
    RotatedCurve curve;
    curve.damping = xi;
    curve.rotd.assign(percentiles.size(), std::vector<double>(frequencies.size()));
    curve.rotd00Angle.resize(frequencies.size());
    curve.rotd100Angle.resize(frequencies.size());
    curve.psaByAngle.resize(frequencies.size());
    for (std::size_t j = 0; j < frequencies.size(); ++j) {
      const detail::Oscillator& o = oscillators[d * frequencies.size() + j];
      const std::vector<double>& peaks = allPeaks[d * frequencies.size() + j];
      std::vector<double>& psa = curve.psaByAngle[j];
      psa.resize(nAngles);
      std::size_t lowest = 0;
      std::size_t highest = 0;
      for (std::size_t k = 0; k < nAngles; ++k) {
        psa[k] = detail::spectralValue(detail::SpectralQuantity::pseudoAcceleration, o,
                                       detail::Peaks{peaks[k], 0.0, 0.0});
        if (psa[k] < psa[lowest]) lowest = k;
        if (psa[k] > psa[highest]) highest = k;
      }
      if (!std::isfinite(psa[highest])) {
        fail("the response at period " + show(1.0 / frequencies[j]) + " overflows");
      }
      curve.rotd00Angle[j] = result.angles[lowest];
      curve.rotd100Angle[j] = result.angles[highest];
      sorted = psa;
      if (percentiles.size() <= 4) {
        for (std::size_t p = 0; p < percentiles.size(); ++p) {
          curve.rotd[p][j] = percentileOf(sorted.data(), nAngles, percentiles[p]);
        }
      } else {
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t p = 0; p < percentiles.size(); ++p) {
          curve.rotd[p][j] = detail::percentileOfSorted(sorted.data(), nAngles, percentiles[p]);
        }
      }
    }
    result.curves.push_back(std::move(curve));
  }
  return result;
}

}  // namespace structnum
