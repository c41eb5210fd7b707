// The standard inputs of the C++ API: the periods at which ground-motion databases publish
// spectra, and the built-in synthetic record for demonstrations and tests.
#include <cmath>
#include <cstddef>

#include "core/elementary.hpp"
#include "structnum/spectra.hpp"

namespace structnum {

const std::array<double, 111> kStandardPeriods = {
    0.01,  0.02, 0.022, 0.025, 0.029, 0.03,  0.032, 0.035, 0.036, 0.04,  0.042, 0.044, 0.045, 0.046,
    0.048, 0.05, 0.055, 0.06,  0.065, 0.067, 0.07,  0.075, 0.08,  0.085, 0.09,  0.095, 0.1,   0.11,
    0.12,  0.13, 0.133, 0.14,  0.15,  0.16,  0.17,  0.18,  0.19,  0.2,   0.22,  0.24,  0.25,  0.26,
    0.28,  0.29, 0.3,   0.32,  0.34,  0.35,  0.36,  0.38,  0.4,   0.42,  0.44,  0.45,  0.46,  0.48,
    0.5,   0.55, 0.6,   0.65,  0.667, 0.7,   0.75,  0.8,   0.85,  0.9,   0.95,  1.0,   1.1,   1.2,
    1.3,   1.4,  1.5,   1.6,   1.7,   1.8,   1.9,   2.0,   2.2,   2.4,   2.5,   2.6,   2.8,   3.0,
    3.2,   3.4,  3.5,   3.6,   3.8,   4.0,   4.2,   4.4,   4.6,   4.8,   5.0,   5.5,   6.0,   6.5,
    7.0,   7.5,  8.0,   8.5,   9.0,   9.5,   10.0,  11.0,  12.0,  13.0,  14.0,  15.0,  20.0};

TimeFunction syntheticAcceleration() {
  constexpr int kPoints = 1011;
  constexpr int kHarmonics = 24;
  constexpr double pi = 3.14159265358979323846;
  constexpr double pointStep = 0.02;
  TimeFunction f;
  f.times.resize(kPoints);
  f.values.resize(kPoints);
  for (int k = 0; k < kPoints; ++k) {
    const double t = k * pointStep;
    double a = 0.0;
    for (int j = 0; j < kHarmonics; ++j) {
      const double frequency = 0.25 * std::pow(48.0, j / (kHarmonics - 1.0));  // 0.25 to 12 Hz
      const double phase = 2.0 * pi * std::fmod(0.6180339887498949 * (j + 1), 1.0);
      a += detail::cr::sin(2.0 * pi * frequency * t + phase) / std::sqrt(1.0 + frequency);
    }
    const double envelope = (t / 2.0) * (t / 2.0) * detail::cr::exp(2.0 - t);  // rise and decay
    f.times[static_cast<std::size_t>(k)] = t;
    f.values[static_cast<std::size_t>(k)] = 0.075 * envelope * a;
  }
  return f;
}

}  // namespace structnum
