// The lanes of a pass of response histories over one or more records, for the history stream
// and the rotated spectra: the oscillators grouped into vectors by sub-step count (most sub-steps
// first), one vector per record for each group, and the window buffers the lanes write. Private
// to the spectra room and the C++ API; unlike the kernels beside it a pass owns its buffers, so
// making one allocates (and may throw std::bad_alloc).
#ifndef STRUCTNUM_SPECTRA_HISTORY_PASS_HPP
#define STRUCTNUM_SPECTRA_HISTORY_PASS_HPP

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "spectra/history_kernels.hpp"
#include "spectra/spectrum_kernels.hpp"

namespace structnum::detail {

struct HistoryPass {
  int width = 1;                // lanes per vector
  int perVector = 1;            // oscillators per vector: width, or width / 2 paired
  bool paired = false;          // both records in each vector (see detail::HistoryVector)
  std::size_t records = 1;      // vectors per group: one per record, or one paired
  std::int32_t nIntervals = 0;  // record steps
  std::int32_t windowSteps = 1;
  // Group g: vectors g records .. g records + records - 1 (record r in vector g records + r);
  // lane l of the group is oscillator lanes[g perVector + l] (a padded lane repeats the last
  // real one), of which realLanes[g] are real. Paired, the group's one vector has that oscillator
  // under the first record in lane 2 l and under the second in lane 2 l + 1.
  std::vector<detail::HistoryVector> vectors;
  std::vector<std::int32_t> lanes;
  std::vector<int> realLanes;
  // Per quantity, the window points of every vector, vector by vector (not initialised: each
  // window's points are written by advance before they are read; null where not formed); the
  // ground streams.
  std::unique_ptr<double[]> displacement, velocity, acceleration;
  std::vector<double> ground;

  std::size_t groups() const noexcept { return realLanes.size(); }
  std::int32_t subSteps(std::size_t g) const noexcept { return vectors[g * records].subSteps; }
  // Advances every vector over window `w` (record steps w windowSteps .. the next window's);
  // returns the number of record steps it covered. On the lane path the pass was made on.
  std::int32_t advance(std::int32_t w) noexcept;
};

// Whether makeHistoryPass pairs two records for these sub-step counts on the active lane path.
bool pairsRecords(std::span<const std::int32_t> m);

// Whether rotatedDisplacementPeaks pairs its two records for these sub-step counts on the
// active lane path: where pairing saves more than a quarter of the vector sub-steps. A paired
// pass tests its points against the thresholds at each window's start; an unpaired one writes
// each window's points, whose farthest then raise the thresholds before the test, which on a
// Zen 5 core made RotD of the RSN8883 pair with automatic sub-steps (38 paired vector
// sub-steps against 48) 17 % faster unpaired, and that of a synthetic pair at 0.01 s (52
// against 74) 20 % slower.
bool pairsRotatedRecords(std::span<const std::int32_t> m);

// The pass of the oscillators (sub-step counts m[o] >= 1) over each record (nIntervals steps at
// timeStep), windows of at most maxPoints points per oscillator (at least one record step),
// forming the quantities asked for. Allocates about maxPoints doubles per oscillator, record and
// quantity. `pair`: two records in paired vectors where the lane path has two lanes or more and
// that takes fewer vector sub-steps (as where a sub-step count has fewer oscillators than lanes).
HistoryPass makeHistoryPass(std::span<const double* const> records,
                            std::int32_t nIntervals,
                            double timeStep,
                            std::span<const detail::Oscillator> oscillators,
                            std::span<const std::int32_t> m,
                            std::size_t maxPoints,
                            bool displacement,
                            bool velocity,
                            bool acceleration,
                            bool pair = false);

// For each oscillator, the peak over its whole history of |u1 cos + u2 sin| (u1, u2 its
// displacements under the two records) at each direction: peaks[o][k], bit for bit orbitPeaks
// over all the points. The histories go by windows of at most maxPoints points per oscillator
// and record; of each window only the points outside the disks that the peaks so far bound
// from below (by sectors of the plane) are evaluated at every direction, the others being
// certain not to raise any peak. Memory: the windows, about 2 maxPoints doubles per
// oscillator, and the peaks.
std::vector<std::vector<double>> rotatedDisplacementPeaks(
    const double* first,
    const double* second,
    std::int32_t nIntervals,
    double timeStep,
    std::span<const detail::Oscillator> oscillators,
    std::span<const std::int32_t> m,
    std::span<const detail::Direction> directions,
    std::size_t maxPoints);

}  // namespace structnum::detail

#endif  // STRUCTNUM_SPECTRA_HISTORY_PASS_HPP
