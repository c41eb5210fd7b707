// The lane passes of a record's oscillators, which the one-record spectrum and the batch both run:
// a checked record prepared for them, their working memory and the pass itself.
#ifndef STRUCTNUM_API_SPECTRUM_PASS_HPP
#define STRUCTNUM_API_SPECTRUM_PASS_HPP

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "spectra/spectrum_kernels.hpp"
#include "structnum/spectra.hpp"

namespace structnum::internal {

// A checked record, ready for the oscillators: its sub-step count at each frequency and the
// frequencies' indices ordered by that count (stably), so that equal counts share lanes.
struct PreparedRecord {
  std::span<const double> samples;
  double timeStep = 0.0;
  std::vector<std::int32_t> subSteps;
  std::vector<std::int32_t> byCount;
};

// The record and its step must have passed checkRecord.
// Throws: std::invalid_argument when a sub-step count overflows (see subStepsFor).
PreparedRecord prepare(std::span<const double> record,
                       double timeStep,
                       std::span<const double> frequencies,
                       SubSteps rule);

// Working memory of one pass over a record: one entry per frequency and damping of the pass.
struct Workspace {
  std::vector<detail::Oscillator> oscillators;
  std::vector<std::int32_t> subSteps;
  std::vector<std::int32_t> order;
  std::vector<detail::Peaks> peaks;
};

// How many curves one lane pass over a record takes: as many as 32-bit counts of oscillators
// allow with n frequencies each.
std::size_t curvesPerPass(std::size_t n) noexcept;

// One pass over a record for curves[0..nCurves-1], whose dampings are set and whose oscillators
// (nCurves x F of them) fit a 32-bit count: oscillator c * F + j is frequency j at damping c, and
// the pass runs them ordered by sub-step count, then damping, then frequency. Of that order only
// the positions [begin, end) are run and written, so that several threads can share a record;
// each oscillator is independent of the others, so the bits do not depend on the slicing.
void fillCurves(const PreparedRecord& r,
                std::span<const double> frequencies,
                SpectrumCurve* curves,
                std::size_t nCurves,
                std::size_t begin,
                std::size_t end,
                Workspace& w);

// The frequencies as given and one curve of zeros per damping, each with its damping set.
Spectrum emptySpectrum(std::span<const double> frequencies, std::span<const double> dampings);

}  // namespace structnum::internal

#endif  // STRUCTNUM_API_SPECTRUM_PASS_HPP
