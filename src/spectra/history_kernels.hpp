// Response histories of many oscillators in lanes: vectors of oscillators of one record and one
// sub-step count advanced together over a window of record steps, each lane with SDOFRS's
// operations in SDOFRS's order (the step of oscillator.hpp), so that every point of a lane's
// history is oscillatorHistory's bit for bit; and the points of a pair of such histories that
// lie outside a disk, for the rotated spectra. Private to the spectra room and its callers.
#ifndef STRUCTNUM_SPECTRA_HISTORY_KERNELS_HPP
#define STRUCTNUM_SPECTRA_HISTORY_KERNELS_HPP

#include <cstdint>

#include "spectra/oscillator.hpp"
#include "spectra/spectrum_kernels.hpp"

namespace structnum::detail {

// The most lanes of a history vector (those of AVX2).
constexpr int kMaxHistoryWidth = 4;

// One vector of a history pass: `width` oscillators (lanes) of one record and one sub-step count
// m, their sub-step coefficients and their state (x, v) after the last step advanced. The points
// of a window go to the outputs point by point, the lanes of a point side by side: point t of
// lane l at [t width + l]. An output that is nullptr is not formed.
struct HistoryVector {
  const double* record = nullptr;
  std::int32_t subSteps = 1;
  SubStepLength length{1.0, 0.0, 0.0};
  StepCoefficients<double[kMaxHistoryWidth]> k{};
  double x[kMaxHistoryWidth] = {};
  double v[kMaxHistoryWidth] = {};
  double* displacement = nullptr;
  double* velocity = nullptr;
  double* acceleration = nullptr;  // absolute acceleration -(2 xi w x' + w^2 x)
};

// The lanes per vector of the history path that runs for `path`: 4 where AVX2 runs, else 2
// with SSE2, else 1 (plain doubles). kBest and a path this processor lacks take the widest.
int historyWidth(LanePath path) noexcept;

// Lane `lane` of `vector` set to oscillator o over `record` at timeStep with m >= 1 sub-steps
// per record step: SDOFRS's coefficients, the state at rest.
void setUpHistoryLane(HistoryVector& vector,
                      const double* record,
                      std::int32_t m,
                      double timeStep,
                      const Oscillator& o,
                      int lane) noexcept;

// Advances each of the `count` vectors (of historyWidth(path) lanes) over record steps
// [firstStep, endStep), writing its (endStep - firstStep) m points after the state it holds:
// the point at the end of sub-step j of record step i to index (i - firstStep) m + j. Vectors
// in flight together share the processor's latency; vectors of many sub-steps first keeps them
// busy to the end. No allocation.
void advanceHistories(HistoryVector* vectors,
                      std::int32_t count,
                      std::int32_t firstStep,
                      std::int32_t endStep,
                      LanePath path = LanePath::kBest) noexcept;

// The points of a pair of histories laid out as advanceHistories writes them (nPoints points of
// `width` lanes, historyWidth(path)) that may raise the peak of a rotated component above the
// disk of lane l: those whose first^2 + second^2, formed in doubles, is not below threshold[l],
// other than (0, 0). Their indices t width + l go to kept in ascending order; returns how many.
std::int32_t pointsOutsideDisks(const double* first,
                                const double* second,
                                std::int32_t nPoints,
                                const double* threshold,
                                std::int32_t* kept,
                                LanePath path = LanePath::kBest) noexcept;

// orbitPeaks bit for bit, the directions in lanes.
void orbitPeaksInLanes(const double* first,
                       const double* second,
                       std::int32_t n,
                       const Direction* directions,
                       std::int32_t nDirections,
                       double* peaks,
                       LanePath path = LanePath::kBest) noexcept;

}  // namespace structnum::detail

#endif  // STRUCTNUM_SPECTRA_HISTORY_KERNELS_HPP
