// The corners of a record's filter chosen from its signal-to-noise ratio (snrCorners in
// include/structnum/processing.hpp): the smoothed amplitude spectra of its noise window and of
// the rest on one grid, and the longest run of frequencies where their ratio reaches the
// threshold.
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "api/check.hpp"
#include "core/elementary.hpp"
#include "structnum/fourier.hpp"
#include "structnum/processing.hpp"

namespace structnum {

using internal::fail;
using internal::show;

namespace {

// The noise window's duration the steps give for the record, or none.
std::optional<double> noiseWindow(const Record& record, const ProcessingSteps& s) {
  if (s.noiseSeconds) return s.noiseSeconds;
  if (s.mean == MeanRemoval::preEvent) return s.preEventSeconds;
  return statedPreEventSeconds(record);
}

// The window's samples less their mean, padded with zeros to `length`.
std::vector<double> padded(const std::vector<double>& x,
                           std::size_t first,
                           std::size_t count,
                           std::size_t length) {
  double sum = 0.0;
  for (std::size_t i = first; i < first + count; ++i) sum = sum + x[i];
  const double mean = sum / static_cast<double>(count);
  std::vector<double> out(length, 0.0);
  for (std::size_t i = 0; i < count; ++i) out[i] = x[first + i] - mean;
  return out;
}

// The window's spectrum over the square root of its duration, smoothed at the grid.
std::vector<double> normalisedSmoothed(const std::vector<double>& window,
                                       std::size_t count,
                                       double dt,
                                       const std::vector<double>& grid) {
  FourierSpectrum fas = fourierSpectrum(window, dt);
  const double root = std::sqrt(static_cast<double>(count) * dt);
  for (double& a : fas.amplitudes) a = a / root;
  return konnoOhmachi(fas, grid);
}

}  // namespace

SnrCorners snrCorners(const Record& record, const ProcessingSteps& s) {
  const std::size_t n = record.samples.size();
  const double dt = record.timeStep;
  if (!(dt > 0.0) || !std::isfinite(dt)) {
    fail("snrCorners: the time step " + show(dt) + " must be positive and finite");
  }
  const std::optional<double> noise = noiseWindow(record, s);
  if (!noise) {
    fail("snrCorners: the record " + (record.name.empty() ? std::string() : record.name + " ") +
         "has no noise window to choose corners from: give a pre-event window (or "
         "noiseSeconds), or read a K-NET or KiK-net record, whose first 15 s precede its "
         "trigger");
  }
  if (!(*noise > 0.0) || !std::isfinite(*noise)) {
    fail("snrCorners: the noise window " + show(*noise) + " s must be positive and finite");
  }
  const double count = std::floor(*noise / dt);
  if (count < 2.0 || count > static_cast<double>(n) - 2.0) {
    fail("snrCorners: the noise window " + show(*noise) + " s holds " + show(count) +
         " samples of the record's " + std::to_string(n) +
         "; it needs at least 2 and must leave at least 2");
  }
  if (!(s.snrThreshold > 0.0) || !std::isfinite(s.snrThreshold)) {
    fail("snrCorners: the signal-to-noise threshold " + show(s.snrThreshold) +
         " must be positive and finite");
  }
  const double nyquist = 1.0 / (2.0 * dt);
  const double top = std::fmin(s.snrBandHigh, kSnrNyquistFraction * nyquist);
  if (!(s.snrBandLow > 0.0) || !(s.snrBandLow < top) || !std::isfinite(s.snrBandHigh)) {
    fail("snrCorners: the band " + show(s.snrBandLow) + "-" + show(s.snrBandHigh) +
         " Hz is empty below " + show(kSnrNyquistFraction) + " of the Nyquist frequency " +
         show(nyquist) + " Hz, or not positive");
  }
  for (std::size_t j = 0; j < n; ++j) {
    if (!std::isfinite(record.samples[j])) {
      fail("snrCorners: sample " + std::to_string(j + 1) + " is " + show(record.samples[j]));
    }
  }
  SnrCorners out;
  out.threshold = s.snrThreshold;
  out.bandLow = s.snrBandLow;
  out.bandHigh = top;
  out.noiseSamples = static_cast<std::size_t>(count);
  out.noiseSeconds = count * dt;
  for (int i = 0;; ++i) {
    const double f =
        s.snrBandLow *
        detail::cr::exp10(static_cast<double>(i) / static_cast<double>(kSnrFrequenciesPerDecade));
    if (f > top) break;
    out.frequencies.push_back(f);
  }
  const std::size_t k = out.noiseSamples;
  const std::vector<double> noiseFas =
      normalisedSmoothed(padded(record.samples, 0, k, n), k, dt, out.frequencies);
  const std::vector<double> signalFas =
      normalisedSmoothed(padded(record.samples, k, n - k, n), n - k, dt, out.frequencies);
  out.snr.resize(out.frequencies.size());
  for (std::size_t i = 0; i < out.snr.size(); ++i) out.snr[i] = signalFas[i] / noiseFas[i];
  // The longest run at or above the threshold (NaN, 0 / 0, is below it).
  std::size_t bestFirst = 0, bestLength = 0;
  for (std::size_t i = 0; i < out.snr.size();) {
    if (!(out.snr[i] >= s.snrThreshold)) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < out.snr.size() && out.snr[j] >= s.snrThreshold) ++j;
    if (j - i > bestLength) {
      bestFirst = i;
      bestLength = j - i;
    }
    i = j;
  }
  if (bestLength < 2) {
    fail("snrCorners: the signal-to-noise ratio reaches " + show(s.snrThreshold) +
         " at no two consecutive frequencies of " + show(s.snrBandLow) + "-" + show(top) + " Hz");
  }
  out.highpass = out.frequencies[bestFirst];
  out.lowpass = out.frequencies[bestFirst + bestLength - 1];
  return out;
}

}  // namespace structnum
