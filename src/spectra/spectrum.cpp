#include <cmath>
#include <limits>

#include "spectra/spectra.hpp"

namespace structnum::detail {

void SPECFR(const SharedSettings& settings,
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
  const std::int32_t kind = settings.spectrumKind;
  const PeakSet tracked = kind == 2 || kind == 4 ? PeakSet::kAll : PeakSet::kDisplacement;
  Oscillator oscillators[kChunk];
  Peaks peaks[kChunk];
  for (std::int32_t start = 0; start < nFreq; start += kChunk) {
    const std::int32_t count = nFreq - start < kChunk ? nFreq - start : kChunk;
    for (std::int32_t j = 0; j < count; ++j) {
      const double omega = (2.0 * settings.pi) * frequencies[start + j];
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
      switch (settings.spectrumKind) {
        case 1:
          value = p.maxDisplacement;
          break;
        case 2:
          value = p.maxVelocity;
          break;
        case 3:
          value = omega * p.maxDisplacement;
          break;
        case 4:
          value = p.maxAcceleration;
          break;
        case 5:
          value = p.maxDisplacement * oscillators[j].omega2;
          break;
        // An unknown quantity: a zero would pass for a valid spectral ordinate.
        default:
          value = std::numeric_limits<double>::quiet_NaN();
          break;
      }
    }
  }
}

}  // namespace structnum::detail
