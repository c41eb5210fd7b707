#include <cmath>

#include "core/constants.hpp"
#include "spectra/spectrum_kernels.hpp"

namespace structnum::detail {

void SPECFR(SpectralQuantity quantity,
            const double* record,
            const double* frequencies,
            const double* dampings,
            MatrixView values,
            std::int32_t nSamples,
            std::int32_t nFreq,
            std::int32_t curve,
            double timeStep,
            LanePath path) noexcept {
  double* column = values.column(curve);
  for (std::int32_t j = 0; j < values.ld; ++j) column[j] = 0.0;

  const double damping = dampings[curve - 1];
  const double root = std::sqrt(1.0 - damping * damping);
  const std::int32_t nIntervals = nSamples > 0 ? nSamples - 1 : 0;
  // The frequencies advance together, a chunk at a time so that the working memory stays a
  // fixed block on the stack; the chunk is a whole number of lane blocks on every path.
  constexpr std::int32_t kChunk = 128;
  // Sd, PSV and PSA come from the displacement peak alone.
  const PeakSet tracked =
      quantity == SpectralQuantity::velocity || quantity == SpectralQuantity::acceleration
          ? PeakSet::kAll
          : PeakSet::kDisplacement;
  const double pi = detail::pi();
  Oscillator oscillators[kChunk];
  Peaks peaks[kChunk];
  for (std::int32_t start = 0; start < nFreq; start += kChunk) {
    const std::int32_t count = nFreq - start < kChunk ? nFreq - start : kChunk;
    for (std::int32_t j = 0; j < count; ++j) {
      const double omega = (2.0 * pi) * frequencies[start + j];
      const double omega2 = omega * omega;
      const double omega3 = omega2 * omega;
      const double omegaD = omega * root;
      oscillators[j] = Oscillator{omega, omega2, omega3, omegaD, damping};
    }
    oscillatorPeaks(record, nIntervals, timeStep, 1, oscillators, nullptr, count, peaks, path,
                    tracked);
    for (std::int32_t j = 0; j < count; ++j) {
      const double omega = oscillators[j].omega;
      const Peaks& p = peaks[j];
      double& value = column[start + j];
      switch (quantity) {
        case SpectralQuantity::displacement:
          value = p.maxDisplacement;
          break;
        case SpectralQuantity::velocity:
          value = p.maxVelocity;
          break;
        case SpectralQuantity::pseudoVelocity:
          value = omega * p.maxDisplacement;
          break;
        case SpectralQuantity::acceleration:
          value = p.maxAcceleration;
          break;
        case SpectralQuantity::pseudoAcceleration:
          value = p.maxDisplacement * oscillators[j].omega2;
          break;
      }
    }
  }
}

}  // namespace structnum::detail
