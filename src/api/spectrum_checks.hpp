// The checks of the spectrum functions' inputs, shared by the one-record spectrum and the batch:
// each throws std::invalid_argument naming the value at fault.
#ifndef STRUCTNUM_API_SPECTRUM_CHECKS_HPP
#define STRUCTNUM_API_SPECTRUM_CHECKS_HPP

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "structnum/spectra.hpp"

namespace structnum::internal {

// The step must be positive and finite.
void checkTimeStep(double timeStep);

// Times and values of the same length of at least 2 (and at most kMaxCount), all finite, the
// times never decreasing and not all equal.
void checkTimeFunction(std::span<const double> times, std::span<const double> values);

// The checks of one record and its step; the message names the value at fault.
void checkRecord(std::span<const double> record, double timeStep);

// At least one frequency (at most kMaxCount), each positive and finite; at least one damping, each
// in [0, 1).
void checkFrequenciesAndDampings(std::span<const double> frequencies,
                                 std::span<const double> dampings);

// Every oscillator of a record (frequency j with subSteps[j] sub-steps per step, at each damping):
// its period between kMinPeriodPerStep and kMaxPeriodPerStep sub-steps, where the recurrence keeps
// its accuracy, and its coefficients, scaled by the record's largest value, far from overflow.
void checkOscillators(std::span<const double> record,
                      double timeStep,
                      std::span<const double> frequencies,
                      std::span<const std::int32_t> subSteps,
                      std::span<const double> dampings);

// The number of points of a history of `samples` (>= 1) record samples with m sub-steps per step.
// Throws: std::invalid_argument when it is more than kMaxCount.
std::size_t historyLength(std::size_t samples, int m);

// The checks of spectrum() for one record at the frequencies and dampings, and of the length of
// each history; returns the sub-step counts.
std::vector<std::int32_t> checkedSubSteps(std::span<const double> record,
                                          double timeStep,
                                          std::span<const double> frequencies,
                                          std::span<const double> dampings,
                                          SubSteps rule);

// The results of a pass: every value finite, else the period whose response overflowed.
void checkResponses(const SpectrumCurve& curve, std::span<const double> frequencies);

}  // namespace structnum::internal

#endif  // STRUCTNUM_API_SPECTRUM_CHECKS_HPP
