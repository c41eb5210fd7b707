// The checked Fourier amplitude spectrum and its Konno-Ohmachi smoothing.
#include "structnum/fourier.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "api/check.hpp"
#include "core/constants.hpp"
#include "core/elementary.hpp"
#include "measures/fourier_kernels.hpp"

namespace structnum {

using internal::fail;
using internal::show;

FourierSpectrum fourierSpectrum(std::span<const double> samples, double timeStep) {
  const std::size_t n = samples.size();
  if (n < 2) fail("fourierSpectrum: " + std::to_string(n) + " samples; at least 2 are needed");
  if (!(timeStep > 0.0) || !std::isfinite(timeStep)) {
    fail("fourierSpectrum: the time step " + show(timeStep) + " must be positive and finite");
  }
  for (std::size_t j = 0; j < n; ++j) {
    if (!std::isfinite(samples[j])) {
      fail("fourierSpectrum: sample " + std::to_string(j + 1) + " is " + show(samples[j]));
    }
  }
  std::vector<double> re, im;
  detail::realDft(samples.data(), n, re, im);
  FourierSpectrum s;
  s.timeStep = timeStep;
  s.samples = n;
  s.frequencies.resize(re.size());
  s.amplitudes.resize(re.size());
  const double duration = static_cast<double>(n) * timeStep;
  // sqrt is correctly rounded everywhere, unlike hypot: the amplitudes keep the transform's
  // platform-independent bits.
  detail::amplitudeSpectrum(re.data(), im.data(), re.size(), duration, timeStep,
                            s.frequencies.data(), s.amplitudes.data());
  return s;
}

std::vector<double> konnoOhmachi(const FourierSpectrum& spectrum,
                                 std::span<const double> frequencies,
                                 const SmoothingOptions& options) {
  if (!(options.bandwidth > 0.0) || !std::isfinite(options.bandwidth)) {
    fail("konnoOhmachi: the bandwidth " + show(options.bandwidth) + " must be positive and finite");
  }
  if (!(options.tolerance >= 0.0 && options.tolerance < 1.0)) {
    fail("konnoOhmachi: the tolerance " + show(options.tolerance) + " is outside [0, 1)");
  }
  if (!(options.window >= 0.0) || !std::isfinite(options.window)) {
    fail("konnoOhmachi: the window " + show(options.window) + " must be 0 or positive and finite");
  }
  const std::size_t count = spectrum.frequencies.size();
  if (count < 2 || spectrum.amplitudes.size() != count) {
    fail("konnoOhmachi: the spectrum has " + std::to_string(count) + " frequencies and " +
         std::to_string(spectrum.amplitudes.size()) +
         " amplitudes; one amplitude for each of at least 2 frequencies is needed");
  }
  const double highest = spectrum.frequencies.back();
  for (std::size_t i = 0; i < frequencies.size(); ++i) {
    const double f = frequencies[i];
    if (!(f > 0.0 && f <= highest)) {
      fail("konnoOhmachi: frequency " + show(f) + " Hz at position " + std::to_string(i + 1) +
           " is outside (0, " + show(highest) + "], the spectrum's frequencies above zero");
    }
  }
  const detail::KonnoOhmachi smooth(spectrum.frequencies.data(), spectrum.amplitudes.data(), count,
                                    options.bandwidth);
  std::vector<double> out(frequencies.size());
  for (std::size_t i = 0; i < frequencies.size(); ++i) {
    out[i] = options.window > 0.0 ? smooth.windowed(frequencies[i], options.window)
                                  : smooth(frequencies[i], options.tolerance).value;
  }
  return out;
}

namespace {

void checkBandwidth(double bandwidth) {
  if (!(bandwidth > 0.0) || !std::isfinite(bandwidth)) {
    fail("bandwidth " + show(bandwidth) + " must be positive and finite");
  }
}

// The count of the frequencies above zero within the open band of the main lobe about fc.
std::size_t lobeCount(const std::vector<double>& frequencies, double fc, double bandwidth) {
  if (frequencies.size() < 2) return 0;
  const double half = detail::pi() / bandwidth;
  const double lo = fc * detail::cr::exp10(-half), hi = fc * detail::cr::exp10(half);
  const auto from = std::upper_bound(frequencies.begin() + 1, frequencies.end(), lo);
  const auto to = std::lower_bound(from, frequencies.end(), hi);
  return static_cast<std::size_t>(to - from);
}

}  // namespace

std::size_t mainLobeFrequencies(const FourierSpectrum& spectrum,
                                double frequency,
                                double bandwidth) {
  checkBandwidth(bandwidth);
  if (!(frequency > 0.0) || !std::isfinite(frequency)) {
    fail("frequency " + show(frequency) + " Hz must be positive and finite");
  }
  return lobeCount(spectrum.frequencies, frequency, bandwidth);
}

std::vector<double> smoothingFrequencies(const FourierSpectrum& spectrum, double bandwidth) {
  checkBandwidth(bandwidth);
  std::vector<double> out;
  if (spectrum.frequencies.size() < 2) return out;
  const double lowest = spectrum.frequencies[1], highest = spectrum.frequencies.back();
  if (!(lowest > 0.0) || !std::isfinite(highest)) return out;
  const auto first = static_cast<long>(std::ceil(20.0 * detail::cr::log10(lowest)));
  const auto last = static_cast<long>(std::floor(20.0 * detail::cr::log10(highest)));
  for (long i = first; i <= last; ++i) {
    const double f = detail::cr::exp10(static_cast<double>(i) / 20.0);
    if (f >= lowest && f <= highest &&
        lobeCount(spectrum.frequencies, f, bandwidth) >= kSmoothingLobeFrequencies) {
      out.push_back(f);
    }
  }
  return out;
}

}  // namespace structnum
