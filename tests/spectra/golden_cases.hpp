// The cases of the golden values: the stretch of the built-in synthetic record, and the
// frequencies, dampings and sub-step counts at which the scalar oscillator and the exported
// spectrum routine are pinned. Shared by the generator and the test, so that both run the same
// computations.
#ifndef STRUCTNUM_TESTS_GOLDEN_CASES_HPP
#define STRUCTNUM_TESTS_GOLDEN_CASES_HPP

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "spectra/spectrum_kernels.hpp"
#include "structnum/spectra.hpp"

namespace structnum::golden {

// The first 5 s of the synthetic record at 0.01 s, its strongest motion included.
inline constexpr double kTimeStep = 0.01;
inline constexpr std::size_t kSamples = 501;

// Frequencies in Hz, all exact in binary, from a period of 8 s (far beyond the stretch) to one
// of 0.04 s (four record steps), and dampings from none to heavy.
inline constexpr double kFrequencies[] = {0.125, 0.5, 1.0, 2.0, 5.0, 12.5, 25.0};
inline constexpr double kDampings[] = {0.0, 0.02, 0.05, 0.3};
inline constexpr std::int32_t kSubSteps[] = {1, 2, 7};
inline constexpr std::size_t kFrequencyCount = std::size(kFrequencies);

// The record the golden values are computed on, from the library's own synthetic record.
inline std::vector<double> record() {
  const TimeFunction f = syntheticAcceleration();
  return resample(f.times, f.values, kTimeStep, kSamples);
}

// The scalar oscillator at frequency f, formed as the exported spectrum routine forms it.
inline detail::Peaks oscillator(const std::vector<double>& samples,
                                double f,
                                double damping,
                                std::int32_t subSteps) {
  const double pi = std::atan(1.0) * 4.0;
  const double omega = (2.0 * pi) * f;
  const double omega2 = omega * omega;
  const double omega3 = omega2 * omega;
  const double omegaD = omega * std::sqrt(1.0 - damping * damping);
  return detail::scalarPeaks(samples.data(), static_cast<std::int32_t>(samples.size()) - 1, omega,
                             omega2, omega3, omegaD, damping, kTimeStep, subSteps);
}

}  // namespace structnum::golden

#endif  // STRUCTNUM_TESTS_GOLDEN_CASES_HPP
