// Spectral matching in the time domain: a record adjusted by wavelets so that its response
// spectrum (pseudo-acceleration, at one damping) meets a target over a period range, keeping its
// timing of strong shaking and ending at rest.
//
// The method is that of Al Atik and Abrahamson (2010, "An improved method for nonstationary
// spectral matching", Earthquake Spectra 26(3), 601-617), after Lilhanand and Tseng (1988) and
// Abrahamson (1992): at each iteration the spectrum is computed exactly (the library's
// oscillator, sub-steps of SubSteps::automatic), with the time and sign of each period's peak;
// one wavelet per period, placed so that the response of that period's oscillator to it peaks at
// that time, is added with the amplitudes that solve the linear system of the oscillators'
// responses to the wavelets at the peak times (each row: the change of the peak that brings it
// to the target), times a relaxation factor. For one component the system also holds back the
// change where the record already differs most: rows at the 15 samples (more than 5 apart) of the
// largest change from the record as scaled and from the record as given each draw the step's
// change there towards zero (weight 0.03 of the mean of the normal matrix's diagonal), so that
// the wavelets spread their change over the record instead of piling it onto those samples; a
// stage that does not converge so is redone without the rows. The record is first scaled to the
// target's level (MatchOptions::scaleFirst: the ratio of the sums of the target and of the spectrum
// over the periods, which weights the periods where the spectrum is high), and the changes are
// reported against the record as given. The match goes from coarse to dense (MatchOptions::stages):
// at a quarter of the density, then half, then the density asked, each stage from the one before;
// the coarse stages bring the spectrum near the target where the wavelets of close periods are
// far apart, and the dense stage meets the limits between them. The
// wavelets are the improved tapered cosines
//   f(t) = cos(w' (t - tj + dtj)) exp(-((t - tj + dtj) / gamma_j)^2),
// w' = 2 pi f sqrt(1 - beta^2), gamma_j = 1.178 f^-0.93, dtj = atan(sqrt(1 - beta^2) / beta) / w',
// sampled over +-4 gamma_j and given two terms of their own taper (e(t) and e(t) u / gamma) so
// that each adds no velocity and no displacement at the end of the record (trapezoidal rule): the
// matched record needs no baseline correction. The iteration stops when the largest and the mean
// misfit |PSA / target - 1| over the periods are below their limits, at the iteration limit, or
// when it diverges or stalls; the best iterate (smallest largest misfit) is returned, and a
// warning says why a match that fails the limits stopped.
//
// A pair is matched so that its RotDnn (RotD100 by default) meets the target: at each outer
// iteration the pair's rotated spectrum gives, at each period, each component's share
// PSA_c / RotDnn, and each component is matched (a few wavelet iterations) to the target times
// its share; the pair's RotDnn is then computed again and the iteration goes on until it meets
// the limits.
//
// Every input is checked before any arithmetic; a failed check throws std::invalid_argument
// naming the argument and the value.
#ifndef STRUCTNUM_MATCHING_HPP
#define STRUCTNUM_MATCHING_HPP

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "structnum/measures.hpp"
#include "structnum/notes.hpp"
#include "structnum/records.hpp"
#include "structnum/targets.hpp"

namespace structnum {

inline constexpr double kMatchLargestMisfit = 0.10;    // the default limit of the largest misfit
inline constexpr double kMatchMeanMisfit = 0.05;       // the default limit of the mean misfit
inline constexpr double kMatchRelaxation = 0.7;        // the default relaxation factor
inline constexpr int kMatchIterations = 30;            // the default iteration limit
inline constexpr int kMatchPeriodsPerDecade = 40;      // the default density of the periods
inline constexpr int kMatchStages = 3;                 // the default stages, coarse to dense
inline constexpr int kMatchPairIterations = 12;        // the default outer iterations of a pair
inline constexpr double kMatchRegularization = 0.003;  // the default damping of the system

struct MatchOptions {
  double damping = 0.05;
  double firstPeriod = 0.05, lastPeriod = 5.0;  // s, the range matched (both ends included)
  // The periods matched: log-spaced over the range, this many per decade (at least 2 in all).
  int periodsPerDecade = kMatchPeriodsPerDecade;
  // One component is matched in this many stages (1 to 8): at periodsPerDecade / 2^(stages - 1)
  // first (at least 1 a decade), doubling the density at each stage up to periodsPerDecade. The
  // stages are skipped when the record (scaled) meets the limits at the periods from the start.
  int stages = kMatchStages;
  double largestMisfit = kMatchLargestMisfit, meanMisfit = kMatchMeanMisfit;
  double relaxation = kMatchRelaxation;  // (0, 1]
  // The system of the wavelets' responses solved by damped least squares,
  // (C^T C + mu diag(C^T C)) b = C^T r: wavelets of close periods peak at close times and their
  // responses are nearly alike, and mu keeps their amplitudes from cancelling one another (for
  // one component, with the rows of the held changes added, see above). mu
  // starts at this value and follows the iteration: halved after an iterate that lowers the
  // largest misfit, doubled after one that does not, between 0.1 and 10 times this value.
  double regularization = kMatchRegularization;  // mu >= 0
  // The record first scaled by sum(target) / sum(PSA) over the periods, so that the wavelets
  // change its spectral shape, not its level (as a seed is scaled before a match).
  bool scaleFirst = true;
  int maxIterations = kMatchIterations;       // wavelet iterations (of one component)
  int pairIterations = kMatchPairIterations;  // outer iterations on the pair's RotDnn
  double rotDPercentile = 100.0;              // for a pair: RotD100, or RotD50, ...
  // The periods the record may be used at (as ProcessedRecord states them after a high-pass and
  // low-pass filter); by default from twice the step (Nyquist) to the record's duration.
  std::optional<double> shortestUsablePeriod, longestUsablePeriod;
};

// One iteration: the misfit of the record as it was at its start, over the periods of its
// stage (fewer than MatchResult::periods in a coarse stage).
struct MatchIteration {
  double largestMisfit = 0.0;
  double meanMisfit = 0.0;
  std::size_t periods = 0;  // the number of periods the misfit is over
};

// A record's measures before and after (units: pga in the record's unit, pgv cm/s, pgd cm,
// arias m/s, durations s, final velocity cm/s and displacement cm from rest by the trapezoidal
// rule).
struct MotionSummary {
  PeakMotions peaks;
  double arias = 0.0, d5_75 = 0.0, d5_95 = 0.0;
  double finalVelocity = 0.0, finalDisplacement = 0.0;
};

enum class MatchStop { converged, iterationLimit, diverged, stalled };
// "converged", "iteration-limit", "diverged", "stalled".
std::string_view name(MatchStop stop) noexcept;

// One matched component.
struct MatchedComponent {
  std::vector<double> acceleration;  // the matched record, in the record's unit
  std::vector<double> spectrum;      // its PSA at the periods (record's unit), by spectrum()
  std::vector<double> originalSpectrum;
  MotionSummary before, after;
  double largestChange = 0.0;  // the largest |matched - original|, record's unit
  double scale = 1.0;          // the factor applied first (scaleFirst), 1 without it
};

struct MatchResult {
  std::vector<double> periods;  // s, ascending
  std::vector<double> target;   // PSA at the periods, in the record's unit
  double damping = 0.0;
  std::vector<MatchedComponent> components;  // one, or the two of a pair
  // A pair: its RotDnn before and after at the periods (empty for one component).
  double rotDPercentile = 0.0;
  std::vector<double> originalRotD, matchedRotD;
  // Per iteration, the stages' one after another (of a pair: per outer iteration).
  std::vector<MatchIteration> iterations;
  // The iterate returned, of the last stage (0: the record unchanged).
  std::size_t bestIteration = 0;
  double largestMisfit = 0.0, meanMisfit = 0.0;  // of the result
  MatchStop stop = MatchStop::converged;
  // NoteKind::matchNotMet (a warning) when the result misses the limits: why it stopped.
  std::vector<Note> notes;
};

// The periods matched under the options: log-spaced from firstPeriod to lastPeriod.
// Throws: std::invalid_argument unless 0 < firstPeriod < lastPeriod (finite) and
// periodsPerDecade is 1..1000.
std::vector<double> matchPeriods(const MatchOptions& options);

// The record (ground acceleration in `unit` at timeStep) matched to the target (periods [s],
// ascending, and PSA [g] at options.damping, log-log interpolated between them, as targetAt).
// Throws: std::invalid_argument for fewer than 2 samples or a non-finite one, a step not positive
// and finite, a target of fewer than 2 points, periods not ascending or values not positive, a
// target that does not cover the range (naming both), a range beyond the Nyquist period 2 dt or
// the usable band, a record shorter than the longest period, a damping outside (0, 1), limits
// not positive, a relaxation outside (0, 1], an iteration limit below 1 or a record every sample
// of which is zero.
MatchResult matchRecord(std::span<const double> record,
                        double timeStep,
                        AccelerationUnit unit,
                        std::span<const double> targetPeriods,
                        std::span<const double> targetValues,
                        const MatchOptions& options = {});

// The same, to a target of targets.hpp (its periods and values; its damping must be the
// options').
// Throws: also when the target's damping differs from options.damping.
MatchResult matchRecord(std::span<const double> record,
                        double timeStep,
                        AccelerationUnit unit,
                        const TargetSpectrum& target,
                        const MatchOptions& options = {});

// The pair (the same length and step) matched so that its RotDnn meets the target.
// Throws: as matchRecord for either component, for components of different lengths and for a
// percentile outside [0, 100].
MatchResult matchPair(std::span<const double> first,
                      std::span<const double> second,
                      double timeStep,
                      AccelerationUnit unit,
                      std::span<const double> targetPeriods,
                      std::span<const double> targetValues,
                      const MatchOptions& options = {});
MatchResult matchPair(std::span<const double> first,
                      std::span<const double> second,
                      double timeStep,
                      AccelerationUnit unit,
                      const TargetSpectrum& target,
                      const MatchOptions& options = {});

}  // namespace structnum

#endif  // STRUCTNUM_MATCHING_HPP
