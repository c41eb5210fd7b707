// The API room (src/api). This file: what the spectral matching of one component and of a pair
// share: the periods' oscillators, sub-steps and wavelets, the wavelet iteration, and the record's
// summary before and after.
#ifndef STRUCTNUM_API_MATCHING_ITERATION_HPP
#define STRUCTNUM_API_MATCHING_ITERATION_HPP

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "matching/matching_kernels.hpp"
#include "structnum/matching.hpp"

namespace structnum::internal {

struct MatchSetup {
  MatchOptions options;
  double timeStep = 0.0;
  AccelerationUnit unit = AccelerationUnit::g;
  std::int32_t nSamples = 0;
  std::vector<double> periods, frequencies, target;  // target PSA in the record's unit
  std::vector<detail::Oscillator> oscillators;
  std::vector<std::int32_t> subSteps;
  std::vector<detail::Wavelet> wavelets;
};

// The checks of the target and options, and the setup at the periods.
MatchSetup matchSetup(std::size_t samples,
                      double timeStep,
                      AccelerationUnit unit,
                      std::span<const double> targetPeriods,
                      std::span<const double> targetValues,
                      const MatchOptions& options);

// A target's damping against the options'.
void checkTargetDamping(const TargetSpectrum& target, const MatchOptions& options);

// The checks of one component.
void checkRecord(std::span<const double> record, double timeStep, const char* what);

struct Iterated {
  std::vector<double> best;  // the best iterate
  std::vector<MatchIteration> iterations;
  std::size_t bestIteration = 0;
  detail::Misfit bestMisfit{0.0, 0.0};
  MatchStop stop = MatchStop::converged;
};

// Up to maxIterations wavelet adjustments of `record` towards `target` (PSA at the setup's
// periods, the record's unit), stopping when the limits hold; with watch, also when the misfit
// diverges or stalls. With references (records of the record's length), each step holds back
// its change where the record already differs most from them.
Iterated iterateWavelets(const MatchSetup& s,
                         std::vector<double> record,
                         std::span<const double> target,
                         int maxIterations,
                         bool watch,
                         std::span<const std::span<const double>> references = {});

MotionSummary summaryOf(std::span<const double> record, double timeStep, AccelerationUnit unit);
std::vector<double> psaOf(std::span<const double> record, const MatchSetup& s);
MatchedComponent componentOf(std::span<const double> original,
                             std::vector<double> matched,
                             const MatchSetup& s);
// sum(target) / sum(spectrum), and the record times a factor.
double levelScale(std::span<const double> spectrum, std::span<const double> target);
std::vector<double> scaled(std::span<const double> record, double factor);
// The densities of the stages, coarse to dense: periodsPerDecade halved stages - 1 times (at
// least 1 a decade), each density once.
std::vector<int> stageDensities(const MatchOptions& options);
std::vector<Note> stopNotes(MatchStop stop,
                            const MatchResult& r,
                            const MatchOptions& o,
                            int iterations);

}  // namespace structnum::internal

#endif  // STRUCTNUM_API_MATCHING_ITERATION_HPP
