// Response spectrum generation: the oscillator response, one spectrum curve, the frequency list
// and the resampling of a record at a constant step. Arrays are the caller's, 1-based in the
// descriptions below; nothing is checked (the exported routines document the limits).
#ifndef STRUCTNUM_SPECTRA_SPECTRUM_KERNELS_HPP
#define STRUCTNUM_SPECTRA_SPECTRUM_KERNELS_HPP

#include <cstdint>

#include "core/kinds.hpp"
#include "core/matrix_view.hpp"

namespace structnum::detail {

// The three peaks of an oscillator response over a record.
struct Peaks {
  double maxDisplacement = 0.0;  // largest |x|, relative displacement
  double maxVelocity = 0.0;      // largest |x'|, relative velocity
  double maxAcceleration = 0.0;  // largest |2 xi w x' + w^2 x|, absolute acceleration
};

// Peak response of a damped single-degree-of-freedom oscillator, starting at rest, to the ground
// acceleration record[0..nIntervals] sampled at timeStep, each record step divided into subSteps
// equal sub-steps. The ground acceleration is linear within a sub-step and the equation of motion
// x'' + 2 xi w x' + w^2 x = -a(t) is solved exactly over it (Nigam and Jennings, 1969), so the
// step has no stability limit. omega2, omega3 and omegaD are w^2, w^3 and w sqrt(1 - xi^2),
// supplied by the caller. Peaks are examined at the end of every sub-step. With nIntervals < 1 or
// subSteps < 1 the peaks are zero and record[1] is not read.
Peaks scalarPeaks(const double* record,
                  std::int32_t nIntervals,
                  double omega,
                  double omega2,
                  double omega3,
                  double omegaD,
                  double damping,
                  double timeStep,
                  std::int32_t subSteps) noexcept;

// One oscillator as scalarPeaks takes it: circular frequency w, w^2, w^3, the damped frequency
// w sqrt(1 - xi^2) and the damping ratio xi.
struct Oscillator {
  double omega;
  double omega2;
  double omega3;
  double omegaD;
  double damping;
};

// The oscillator of a spectrum curve at `frequency` (cycles per time unit) and damping ratio xi:
// w = (2 pi) f with pi = 4 atan(1), w^2 = w w, w^3 = w^2 w, and w sqrt(1 - xi xi).
Oscillator oscillatorAt(double frequency, double damping) noexcept;

// The spectral quantity of oscillator o from its peaks: Sd, Sv, PSV = w Sd, Sa or PSA = Sd w^2.
double spectralValue(SpectralQuantity quantity, const Oscillator& o, const Peaks& p) noexcept;

// How the oscillators of one record share the processor: 8 lanes of AVX-512, 4 lanes of AVX2, 2
// lanes of 128-bit vectors (SSE2 on x86, NEON, WebAssembly's simd128; the compiler's vector
// extension, split lane by lane on a target without such vectors), or plain double arithmetic.
// The lane kernels run one path, the widest that this processor, its operating system and the
// build support, chosen on first use; all give the same bits.
enum class LanePath : std::int32_t { kBest, kAvx2, kTwoLanes, kPortable, kAvx512 };

// Whether `path` runs as itself here (kBest and kPortable always do).
bool lanePathAvailable(LanePath path) noexcept;

// The path the lane kernels run now (never kBest).
LanePath activeLanePath() noexcept;

namespace lanes {
struct LanePathEntry;
}

// For tests and benchmarks: while it lives, the lane kernels run `path` (where this processor
// lacks it, or for kBest, the widest it has), then the path before it again. It sets the path of
// the whole process: scopes nest, and no kernel may run on another thread while one begins or
// ends.
class ScopedLanePath {
 public:
  explicit ScopedLanePath(LanePath path) noexcept;
  ~ScopedLanePath();
  ScopedLanePath(const ScopedLanePath&) = delete;
  ScopedLanePath& operator=(const ScopedLanePath&) = delete;

 private:
  const lanes::LanePathEntry* previous_;
};

// Which peaks a caller needs: all three, or the displacement peak alone (which spares the
// forming of the acceleration and two of the three peak updates per sub-step).
enum class PeakSet : std::int32_t { kAll, kDisplacement };

// The peaks scalarPeaks gives for each of nLanes oscillators over one record, all with subSteps
// sub-steps per record step, bit for bit: lane k is oscillators[lanes[k]] and its peaks go to
// peaks[lanes[k]] (lanes == nullptr: lane k is oscillator k). The oscillators advance together,
// several SIMD vectors at a time, each lane with the scalar reference's operations in the scalar
// reference's order; a last vector that the lanes do not fill is padded with copies of a lane,
// whose peaks are dropped. Lanes may differ in frequency and in damping. With
// PeakSet::kDisplacement only maxDisplacement is the scalar reference's; the other two peaks are
// unspecified. No allocation: the working memory is a fixed block on the stack (about 25 KiB, 45
// KiB where the AVX-512 path is built).
void oscillatorPeaks(const double* record,
                     std::int32_t nIntervals,
                     double timeStep,
                     std::int32_t subSteps,
                     const Oscillator* oscillators,
                     const std::int32_t* lanes,
                     std::int32_t nLanes,
                     Peaks* peaks,
                     PeakSet tracked = PeakSet::kAll) noexcept;

// order[0..count-1] = the indices 0..count-1 sorted by subSteps[index], stably: oscillators that
// share a sub-step count come together, in their original order, so that they share lanes.
void groupBySubSteps(const std::int32_t* subSteps,
                     std::int32_t count,
                     std::int32_t* order) noexcept;

// oscillatorPeaks for oscillators with their own sub-step counts subSteps[k], bit for bit
// the scalar reference's peaks; peaks[k] belongs to oscillators[k]. `order` (from groupBySubSteps)
// brings equal counts together in ascending order. With one count all advance as in
// oscillatorPeaks; with several, each SIMD vector carries lanes of one count (the last vector of a
// count padded with a repeated lane) and follows its own sub-steps, and the vectors of all counts
// share a block, the longest first, a finished vector taking the next: no count waits alone on the
// latency of the recurrence. Where that padding would be at least the oscillators' own work (a
// few oscillators of each of many counts), every lane follows its own oscillator's count instead,
// a finished lane taking the next oscillator, and nothing is padded. No allocation: the working
// memory is a fixed block on the stack.
void oscillatorPeaksBySubSteps(const double* record,
                               std::int32_t nIntervals,
                               double timeStep,
                               const std::int32_t* subSteps,
                               const Oscillator* oscillators,
                               const std::int32_t* order,
                               std::int32_t count,
                               Peaks* peaks) noexcept;

// Where slice s of `slices` starts when `count` oscillators of one lane pass are shared out in
// runs of whole lane blocks (those the active path makes of them, as oscillatorPeaks does), s =
// 0..slices (slice `slices` starts at count, the end): running the slices one by one keeps the
// lanes as busy as running them all at once, so a pass can be spread over threads at no cost in
// speed. A partly filled last vector goes with the last slice. Useful for at most
// laneBlockCount(count) slices, the blocks of the pass.
std::int32_t laneBlockCount(std::int32_t count) noexcept;
std::int32_t laneSliceStart(std::int32_t count, std::int32_t slices, std::int32_t s) noexcept;

// One curve of a response spectrum: column `curve` of `values` gets, for each of the nFreq
// frequencies (cycles per time unit), the spectral quantity `quantity` (Sd, Sv, w Sd, Sa or
// Sd w^2, with w = 2 pi f and pi = 4 atan(1)); rows nFreq+1..ld are cleared. The frequencies
// advance together through oscillatorPeaks, tracking only the peak the quantity needs; no
// allocation, no threads.
void SPECFR(SpectralQuantity quantity,
            const double* record,
            const double* frequencies,
            const double* dampings,
            MatrixView values,
            std::int32_t nSamples,
            std::int32_t nFreq,
            std::int32_t curve,
            double timeStep) noexcept;

// The response of oscillator o, starting at rest, to the ground acceleration
// record[0..nIntervals] at timeStep with subSteps sub-steps per record step, at every sub-step
// point: element 0 is the state at rest (t = 0) and element i subSteps + j + 1 the state at the
// end of sub-step j + 1 of record step i + 1, nIntervals subSteps + 1 elements in all. the scalar
// reference's set-up and recurrence, operation for operation: the largest magnitude of each history
// is the scalar reference's peak bit for bit. displacement gets x, velocity x' and acceleration the
// absolute acceleration -(2 xi w x' + w^2 x); any of them may be nullptr (not formed). With
// nIntervals < 1 or subSteps < 1 only element 0 is written.
void oscillatorHistory(const double* record,
                       std::int32_t nIntervals,
                       double timeStep,
                       std::int32_t subSteps,
                       const Oscillator& o,
                       double* displacement,
                       double* velocity,
                       double* acceleration) noexcept;

// A direction of the horizontal plane at `degrees` from the first component towards the second:
// the rotated component is first cos + second sin. The cosine and sine of an angle in [0, 180)
// are taken from those of its distance to the nearest multiple of 90 in [0, 45], so that cos 90
// is 0, cos 45 = sin 45 exactly, and the directions of t and t + 90 have exactly (-sin, cos).
struct Direction {
  double cosine;
  double sine;
};
Direction directionAt(double degrees) noexcept;

// For each of nDirections directions k, the largest |first[i] cos_k + second[i] sin_k| over the
// n points i (0 when n < 1): the product by the cosine plus the product by the sine, its
// magnitude and the larger of it and the peak so far, as scalarPeaks raises a peak.
void orbitPeaks(const double* first,
                const double* second,
                std::int32_t n,
                const Direction* directions,
                std::int32_t nDirections,
                double* peaks) noexcept;

// Ascending selection sort of vector[0..n-1] in place; of equal minima the first met is taken.
void sortAscending(double* vector, std::int32_t n) noexcept;

// The joined, sorted frequency list without near-duplicates (see FRELST in structnum.h);
// returns the number of frequencies kept. Neighbours within `tolerance` (absolute) are
// near-duplicates.
std::int32_t FRELST(double tolerance,
                    const double* firstFrequencies,
                    const double* secondFrequencies,
                    const double* periods,
                    double* frequencyList,
                    std::int32_t nFirst,
                    std::int32_t nSecond,
                    std::int32_t nPeriods,
                    std::int32_t useFirst,
                    std::int32_t useSecond,
                    std::int32_t usePeriods) noexcept;

// Samples of the piecewise-linear time function `points` (2 x n, time and value) at
// t = 0, timeStep, timeStep + timeStep, ... (a running sum), or zeros when resample == 0.
void EQUAL(const double* points,
           double* samples,
           std::int32_t resample,
           std::int32_t nSamples,
           double timeStep) noexcept;

}  // namespace structnum::detail

#endif  // STRUCTNUM_SPECTRA_SPECTRUM_KERNELS_HPP
