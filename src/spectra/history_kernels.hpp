// Response histories of many oscillators in lanes: vectors of oscillators of one record and one
// sub-step count advanced together over a window of record steps, each lane with the scalar
// reference's operations in the scalar reference's order (the step of oscillator.hpp), so that
// every point of a lane's history is oscillatorHistory's bit for bit; and for the rotated spectra,
// the points of a pair of such histories that lie outside the disks of the plane's sectors, the
// peaks of the directions over points by blocks of directions, the radii of the sectors' disks
// and the points of each lane farthest along the axes and diagonals. Private to the spectra room
// and its callers.
#ifndef STRUCTNUM_SPECTRA_HISTORY_KERNELS_HPP
#define STRUCTNUM_SPECTRA_HISTORY_KERNELS_HPP

#include <cstddef>
#include <cstdint>

#include "spectra/oscillator.hpp"
#include "spectra/spectrum_kernels.hpp"

namespace structnum::detail {

// The most lanes of a history vector (those of AVX-512).
constexpr int kMaxHistoryWidth = 8;

// The sectors of the plane by the angle of the line through the origin and a point, in [0, 180)
// degrees: sector s holds the angles from 22.5 s to 22.5 (s + 1).
constexpr int kHistorySectors = 8;

// One vector of a history pass: `width` oscillators (lanes) of one record and one sub-step count
// m, their sub-step coefficients and their state (x, v) after the last step advanced. The points
// of a window go to the outputs point by point, the lanes of a point side by side: point t of
// lane l at [t width + l]. An output that is nullptr is not formed.
// A vector may carry a pair of records: with pairRecord set, its odd lanes follow pairRecord and
// its even lanes `record`, lanes 2 l and 2 l + 1 holding the same oscillator (for the rotated
// spectra); the vectors of one call of advanceHistories are all paired or none is.
struct HistoryVector {
  const double* record = nullptr;
  const double* pairRecord = nullptr;
  std::int32_t subSteps = 1;
  SubStepLength length{1.0, 0.0, 0.0};
  StepCoefficients<double[kMaxHistoryWidth]> k{};
  double x[kMaxHistoryWidth] = {};
  double v[kMaxHistoryWidth] = {};
  double* displacement = nullptr;
  double* velocity = nullptr;
  double* acceleration = nullptr;  // absolute acceleration -(2 xi w x' + w^2 x)
  // The ground of the window's sub-steps, which the vectors of one record (or pair) and one
  // sub-step count may share: sub-step t's change of ground acceleration at [2 t] and value at
  // its start at [2 t + 1]; paired, the two records' changes at [4 t], [4 t + 1] and values at
  // [4 t + 2], [4 t + 3]. historyGroundSize doubles; formed by advanceHistories at the start of
  // each window for the vector with formsGround set, the others sharing it reading it only.
  double* ground = nullptr;
  bool formsGround = false;
  // The sector test of the rotated spectra run in the pass (paired vectors only): with
  // sectorThresholds set (W lanes a sector, as pointsOutsideSectors takes them, oscillator l's
  // in lanes l and l + width / 2), the two records' displacements of each point that the test
  // keeps of oscillator l < width / 2 go to keptFirst and keptSecond[l keptStride +
  // keptCount[l]], keptCount[l] counting on (the caller's room: the points of a window, and
  // resetting the counts).
  const double* sectorThresholds = nullptr;
  double* keptFirst = nullptr;
  double* keptSecond = nullptr;
  std::size_t keptStride = 0;
  std::int32_t keptCount[kMaxHistoryWidth / 2] = {};
};

// The doubles of a ground stream over windows of at most windowSteps record steps.
constexpr std::size_t historyGroundSize(std::int32_t windowSteps,
                                        std::int32_t m,
                                        bool paired) noexcept {
  return (static_cast<std::size_t>(windowSteps) * static_cast<std::size_t>(m) + 32) *
         (paired ? 4 : 2);
}

// The lanes per vector of the history path, that of the lane kernels (activeLanePath): 8 on
// AVX-512, 4 on AVX2, 2 on two lanes, 1 on the plain path.
int historyWidth() noexcept;

// Lane `lane` of `vector` set to oscillator o over `record` at timeStep with m >= 1 sub-steps
// per record step: the scalar reference's coefficients, the state at rest.
void setUpHistoryLane(HistoryVector& vector,
                      const double* record,
                      std::int32_t m,
                      double timeStep,
                      const Oscillator& o,
                      int lane) noexcept;

// Advances each of the `count` vectors (of historyWidth() lanes) over record steps
// [firstStep, endStep), writing its (endStep - firstStep) m points after the state it holds:
// the point at the end of sub-step j of record step i to index (i - firstStep) m + j. Vectors
// in flight together share the processor's latency; vectors of many sub-steps first keeps them
// busy to the end. No allocation.
void advanceHistories(HistoryVector* vectors,
                      std::int32_t count,
                      std::int32_t firstStep,
                      std::int32_t endStep) noexcept;

// The points t in [firstPoint, endPoint) of a pair of histories laid out as advanceHistories
// writes them (`width` lanes: historyWidth(), or 1 for a single lane's points one after the
// other) that may raise the peak of a rotated component
// of lane l: those whose first^2 + second^2, formed in doubles, is not below the lane's threshold
// for the point's sector, thresholds[s width + l], other than (0, 0). A point's sector is found
// by comparing its magnitudes a = |first|, b = |second| with their products by tan 22.5 degrees
// as rounded (b < a t: 0 or 7; else b < a: 1 or 6; else b t < a: 2 or 5; else 3 or 4; the
// first of each pair when first and second are both >= 0 or both < 0): exact but for that
// rounding, which moves a sector's bounds by less than 1e-15 radians. Lane l's points go in
// ascending order to kept[l stride + counts[l] ...], counts[l] counting them on (no more than
// stride in all: the caller's room).
void pointsOutsideSectors(const double* first,
                          const double* second,
                          int width,
                          std::int32_t firstPoint,
                          std::int32_t endPoint,
                          const double* thresholds,
                          std::int32_t* kept,
                          std::int32_t stride,
                          std::int32_t* counts) noexcept;

// orbitPeaks over the n points from the peaks given instead of from zero, direction k being
// (cosines[k], sines[k]) for k below nBlocks historyWidth(): each peak raised in place, as
// orbitPeaks raises it, bit for bit, the directions in lanes; then least[b] = the least peak of
// block b (directions b historyWidth() on), for each block.
void raiseBlockPeaks(const double* first,
                     const double* second,
                     std::int32_t n,
                     const double* cosines,
                     const double* sines,
                     std::int32_t nBlocks,
                     double* peaks,
                     double* least) noexcept;

// The directions farthestPoints looks along: the two axes and the two diagonals.
constexpr int kFarthestDirections = 4;

// For each lane l of n points of a pair of histories laid out as advanceHistories writes them
// (historyWidth() lanes), the first of its points t farthest along each of the directions d,
// by |first|, |second|, |first + second| and |first - second| as rounded, to at[d width + l]
// (0 where every point is at rest or a NaN).
void farthestPoints(const double* first,
                    const double* second,
                    std::int32_t n,
                    std::int32_t* at) noexcept;

// For each sector s, radii[s] = the least of peaks[k] factors[k kHistorySectors + s] over the
// nDirections >= 1 directions k (the products rounded, no peak NaN); returns the least peak.
double sectorRadii(const double* peaks,
                   std::int32_t nDirections,
                   const double* factors,
                   double* radii) noexcept;

}  // namespace structnum::detail

#endif  // STRUCTNUM_SPECTRA_HISTORY_KERNELS_HPP
