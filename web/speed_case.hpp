// The case the web application's speed is measured on, in the browser (module.cpp) and natively
// (bench/wasm_peer.cpp) alike: the spectrum of a 20,000-sample record (0.01 s) at the 111
// standard periods, 5 % damping, the automatic sub-step rule, and the RotD50 of that record
// paired with a second one. The records are made by a generator of integer arithmetic, the same
// numbers on every platform (the standard library's distributions differ between libraries).
#ifndef STRUCTNUM_WEB_SPEED_CASE_HPP
#define STRUCTNUM_WEB_SPEED_CASE_HPP

#include <array>
#include <cstdint>
#include <vector>

#include "structnum/rotd.hpp"
#include "structnum/spectra.hpp"

namespace structnum::web {

inline constexpr std::size_t kSpeedSamples = 20000;
inline constexpr double kSpeedTimeStep = 0.01;

// A record of `n` samples uniform in [-0.5, 0.5) g from a 64-bit linear congruential generator.
inline std::vector<double> speedRecord(std::size_t n, std::uint64_t seed) {
  std::vector<double> a(n);
  std::uint64_t s = seed;
  for (double& x : a) {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    x = static_cast<double>(s >> 11) * 0x1.0p-53 - 0.5;
  }
  return a;
}

struct SpeedInputs {
  std::vector<double> first = speedRecord(kSpeedSamples, 7);
  std::vector<double> second = speedRecord(kSpeedSamples, 8);
  std::vector<double> frequencies = frequencyList({}, kStandardPeriods);
  std::array<double, 1> damping{0.05};
};

// The spectrum of the first record; its first PSA, so that the work is kept.
inline double speedSpectrum(const SpeedInputs& in) {
  const Spectrum s =
      spectrum(in.first, kSpeedTimeStep, in.frequencies, in.damping, SubSteps::automatic);
  return s.curves.front().psa.front();
}

// The RotD50 of the pair; its first value.
inline double speedRotD50(const SpeedInputs& in) {
  const std::array<double, 1> percentile{50.0};
  const RotatedSpectrum r = rotatedSpectrum(in.first, in.second, kSpeedTimeStep, in.frequencies,
                                            in.damping, SubSteps::automatic, percentile);
  return r.curves.front().rotd.front().front();
}

}  // namespace structnum::web

#endif  // STRUCTNUM_WEB_SPEED_CASE_HPP
