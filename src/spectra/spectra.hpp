// Response spectrum generation: the oscillator response, one spectrum curve, the frequency list
// and the resampling of a record at a constant step. Arrays are the caller's, 1-based in the
// descriptions below; nothing is checked (the exported routines document the limits).
#ifndef STRUCTNUM_SPECTRA_SPECTRA_HPP
#define STRUCTNUM_SPECTRA_SPECTRA_HPP

#include <cstdint>

#include "frame/matrix_view.hpp"
#include "frame/settings.hpp"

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
Peaks SDOFRS(const double* record, std::int32_t nIntervals, double omega, double omega2,
             double omega3, double omegaD, double damping, double timeStep,
             std::int32_t subSteps) noexcept;

// One curve of a response spectrum: column `curve` of `values` gets, for each of the nFreq
// frequencies (cycles per time unit), the quantity that settings.spectrumKind selects (1 Sd,
// 2 Sv, 3 w Sd, 4 Sa, 5 Sd w^2; any other kind a quiet NaN); rows nFreq+1..ld are cleared.
// Reads settings.pi and settings.spectrumKind.
void SPECFR(const SharedSettings& settings, const double* record, const double* frequencies,
            const double* dampings, MatrixView values, std::int32_t nSamples, std::int32_t nFreq,
            std::int32_t curve, double timeStep) noexcept;

// Ascending selection sort of vector[0..n-1] in place; of equal minima the first met is taken.
void SORTUP(double* vector, std::int32_t n) noexcept;

// The joined, sorted frequency list without near-duplicates (see FRELST in structnum.h);
// returns the number of frequencies kept. Reads settings.tolerance.
std::int32_t FRELST(const SharedSettings& settings, const double* firstFrequencies,
                    const double* secondFrequencies, const double* periods,
                    double* frequencyList, std::int32_t nFirst, std::int32_t nSecond,
                    std::int32_t nPeriods, std::int32_t useFirst, std::int32_t useSecond,
                    std::int32_t usePeriods) noexcept;

// Samples of the piecewise-linear time function `points` (2 x n, time and value) at
// t = 0, timeStep, timeStep + timeStep, ... (a running sum), or zeros when resample == 0.
void EQUAL(const double* points, double* samples, std::int32_t resample, std::int32_t nSamples,
           double timeStep) noexcept;

}  // namespace structnum::detail

#endif  // STRUCTNUM_SPECTRA_SPECTRA_HPP
