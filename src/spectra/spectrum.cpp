// One response-spectrum curve (SPECFR), with the oscillator of a frequency and the spectral
// quantities from an oscillator's peaks, which the C++ API forms the same way.
#include <cmath>

#include "core/constants.hpp"
#include "spectra/spectrum_kernels.hpp"

namespace structnum::detail {

Oscillator oscillatorAt(double frequency, double damping) noexcept {
  const double omega = (2.0 * detail::pi()) * frequency;
  const double omega2 = omega * omega;
  const double omega3 = omega2 * omega;
  const double omegaD = omega * std::sqrt(1.0 - damping * damping);
  return Oscillator{omega, omega2, omega3, omegaD, damping};
}

double spectralValue(SpectralQuantity quantity, const Oscillator& o, const Peaks& p) noexcept {
  switch (quantity) {
    case SpectralQuantity::displacement:
      return p.maxDisplacement;
    case SpectralQuantity::velocity:
      return p.maxVelocity;
    case SpectralQuantity::pseudoVelocity:
      return o.omega * p.maxDisplacement;
    case SpectralQuantity::acceleration:
      return p.maxAcceleration;
    case SpectralQuantity::pseudoAcceleration:
      return p.maxDisplacement * o.omega2;
  }
  return 0.0;
}

void SPECFR(SpectralQuantity quantity,
            const double* record,
            const double* frequencies,
            const double* dampings,
            MatrixView values,
            std::int32_t nSamples,
            std::int32_t nFreq,
            std::int32_t curve,
            double timeStep) noexcept {
  double* column = values.column(curve);
  for (std::int32_t j = 0; j < values.ld; ++j) column[j] = 0.0;

  const double damping = dampings[curve - 1];
  const std::int32_t nIntervals = nSamples > 0 ? nSamples - 1 : 0;
  // The frequencies advance together, a chunk at a time so that the working memory stays a
  // fixed block on the stack; the chunk is a whole number of lane blocks on every path.
  constexpr std::int32_t kChunk = 128;
  // Sd, PSV and PSA come from the displacement peak alone.
  const PeakSet tracked =
      quantity == SpectralQuantity::velocity || quantity == SpectralQuantity::acceleration
          ? PeakSet::kAll
          : PeakSet::kDisplacement;
  Oscillator oscillators[kChunk];
  Peaks peaks[kChunk];
  for (std::int32_t start = 0; start < nFreq; start += kChunk) {
    const std::int32_t count = nFreq - start < kChunk ? nFreq - start : kChunk;
    for (std::int32_t j = 0; j < count; ++j) {
      oscillators[j] = oscillatorAt(frequencies[start + j], damping);
    }
    oscillatorPeaks(record, nIntervals, timeStep, 1, oscillators, nullptr, count, peaks, tracked);
    for (std::int32_t j = 0; j < count; ++j) {
      column[start + j] = spectralValue(quantity, oscillators[j], peaks[j]);
    }
  }
}

}  // namespace structnum::detail
