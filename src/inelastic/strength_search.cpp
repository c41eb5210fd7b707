// Constant-ductility spectra: the largest yield strength that gives a target ductility. The
// ductility is not a monotonic function of the strength, so several strengths can give the same
// target; the one reported is the largest (Chopra, Dynamics of Structures, section 7.5), found
// by scanning a grid of strengths 0.98^k of the elastic one downward from it, where the ductility
// is 1, and refining the first grid interval over which the ductility passes the target. The scan
// strides over several grid points while the ductility is far below every target still sought,
// and goes back over a stride that passes one point by point.
#include <cmath>
#include <cstdint>
#include <limits>

#include "inelastic/inelastic_kernels.hpp"

namespace structnum::detail {

namespace {

constexpr double kRefineTolerance = 1e-10;  // relative width of the final strength interval
constexpr double kReachedTolerance = 1e-6;  // relative ductility error still "reached"
constexpr int kMaxStride = 16;              // grid steps the scan takes at most at once

// A point of the strength grid: the strength over the elastic one, 0.98^k, and the ductility
// there (a value at least the targets it passes once it passes them all).
struct GridPoint {
  double ratio;
  double ductility;
};

struct Search {
  const double* record;
  std::int32_t nSamples;
  double timeStep;
  BilinearSystem system;
  InelasticMethod method;
  std::int32_t subSteps;
  double elasticPeak;
  const ElasticTrace* trace;
  std::int32_t trials = 0;

  BilinearResponse responseAt(double ratio, bool energies) {
    ++trials;
    system.yieldDisplacement = ratio * elasticPeak;
    return bilinearResponse(record, nSamples, timeStep, system, method, subSteps, energies);
  }
  // The ductility at `ratio`, or, once it is known to reach `enough`, `enough` itself (the trials
  // that end there, and the ones that do not, give the same).
  double ductilityAt(double ratio, double enough) {
    ++trials;
    system.yieldDisplacement = ratio * elasticPeak;
    const double peak =
        method == InelasticMethod::newmark
            ? newmarkPeak(record, nSamples, timeStep, system, subSteps, enough)
        : trace ? trialPeak(record, nSamples, timeStep, system, *trace, enough)
                : bilinearExact(record, nSamples, timeStep, system, false).peakDisplacement;
    return std::fmin(peak / (ratio * elasticPeak), enough);
  }

  // The result at `ratio`, whose ductility passes the target.
  StrengthResult resultAt(double ratio, double target) {
    StrengthResult r;
    r.strengthRatio = ratio;
    r.response = responseAt(ratio, true);
    r.ductility = r.response.peakDisplacement / (ratio * elasticPeak);
    r.outcome = std::fabs(r.ductility - target) <= kReachedTolerance * target
                    ? StrengthOutcome::reached
                    : StrengthOutcome::jump;
    return r;
  }

  // The strength of [lo, hi] at which the ductility passes the target, the ductility at lo at
  // least the target and at hi below it, to a width of kRefineTolerance of lo: the ITP method
  // (interpolate, truncate, project; Oliveira and Takahashi, 2020) on the ductility's excess over
  // the target (each trial's whole ductility), which takes the regula falsi step nudged across
  // the root by a little more than its error where the excess is smooth (between the strengths
  // at which the sequence of changes of state differs) and never takes more than one trial beyond
  // a bisection's count (where the ductility kinks or jumps).
  StrengthResult refine(double lo, double flo, double hi, double fhi, double target) {
    const double inf = std::numeric_limits<double>::infinity();
    const double epsilon = (kRefineTolerance / 2.0) * lo;
    const double kappa = 0.01 / (hi - lo);
    int halvings = 0;  // the bisections the bracket takes to 2 epsilon
    for (double w = hi - lo; w > 2.0 * epsilon; w /= 2.0) ++halvings;
    double allowance = epsilon;  // epsilon 2^(halvings + 1 - j) at step j
    for (int j = 0; j <= halvings; ++j) allowance *= 2.0;
    for (int iter = 0; iter < 200 && hi - lo > 2.0 * epsilon; ++iter) {
      const double mid = lo + (hi - lo) / 2.0;
      if (!(mid > lo && mid < hi)) break;
      const double radius = std::fmax(allowance - (hi - lo) / 2.0, 0.0);
      allowance /= 2.0;
      const double falsi = (fhi * lo - flo * hi) / (fhi - flo);
      const double towards = mid >= falsi ? 1.0 : -1.0;
      const double delta = std::fmax(kappa * ((hi - lo) * (hi - lo)), epsilon);
      const double truncated = delta <= std::fabs(mid - falsi) ? falsi + towards * delta : mid;
      double x = std::fabs(truncated - mid) <= radius ? truncated : mid - towards * radius;
      if (!(x > lo && x < hi)) x = mid;
      const double fx = ductilityAt(x, inf) - target;
      if (fx >= 0.0) {
        lo = x;
        flo = fx;
      } else {
        hi = x;
        fhi = fx;
      }
    }
    return resultAt(lo, target);
  }

  // The targets still sought that the grid point `at` (ductility mu) passes, the point above it
  // (ductility muAbove) not: each is refined over the interval between the two.
  void passAt(const GridPoint& at,
              const GridPoint& above,
              const double* targets,
              std::int32_t nTargets,
              StrengthResult* results,
              std::int32_t& remaining) {
    for (std::int32_t t = 0; t < nTargets; ++t) {
      if (results[t].outcome != StrengthOutcome::notReached || at.ductility < targets[t]) continue;
      results[t] = refine(at.ratio, at.ductility - targets[t], above.ratio,
                          above.ductility - targets[t], targets[t]);
      --remaining;
    }
  }

  // The ductility at a grid point, enough to decide every target still sought.
  GridPoint visit(double ratio,
                  const double* targets,
                  std::int32_t nTargets,
                  const StrengthResult* results) {
    double enough = 0.0;  // every target still sought is passed at this ductility
    for (std::int32_t t = 0; t < nTargets; ++t) {
      if (results[t].outcome == StrengthOutcome::notReached) enough = std::fmax(enough, targets[t]);
    }
    return {ratio, ductilityAt(ratio, enough)};
  }
};

// The number of grid steps down from a point of ductility mu below `target` that the scan may
// take at once: the most over which a ductility growing as the cube of the strength's inverse
// (faster than the equal-displacement rule's 1 / fy) stays below the target, at most kMaxStride.
int strideFrom(double mu, double target) {
  constexpr double kGrowth = 1.0 / (kScanRatio * kScanRatio * kScanRatio);
  int m = 1;
  for (double next = mu * kGrowth * kGrowth; m < kMaxStride && next <= target; next *= kGrowth) {
    ++m;
  }
  return m;
}

}  // namespace

std::int32_t constantDuctility(const double* record,
                               std::int32_t nSamples,
                               double timeStep,
                               const BilinearSystem& system,
                               InelasticMethod method,
                               std::int32_t subSteps,
                               double elasticPeak,
                               const double* targets,
                               std::int32_t nTargets,
                               StrengthResult* results,
                               double* workspace) noexcept {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const bool zero = !(elasticPeak > 0.0);
  for (std::int32_t t = 0; t < nTargets; ++t) {
    results[t] = {nan, nan, {}, zero ? StrengthOutcome::zeroResponse : StrengthOutcome::notReached};
  }
  if (zero) return 0;
  ElasticTrace trace{};
  if (workspace && method == InelasticMethod::exact) {
    trace = traceElastic(record, nSamples, timeStep, system, workspace);
  }
  Search search{record, nSamples, timeStep,    system,
                method, subSteps, elasticPeak, trace.x ? &trace : nullptr};
  std::int32_t remaining = nTargets;
  // The elastic strength: it passes the targets of 1 (however its peak is rounded).
  GridPoint above = search.visit(1.0, targets, nTargets, results);
  for (std::int32_t t = 0; t < nTargets; ++t) {
    if (above.ductility < targets[t]) continue;
    results[t] = search.resultAt(1.0, targets[t]);
    results[t].outcome = StrengthOutcome::reached;
    --remaining;
  }
  while (remaining > 0 && above.ratio * kScanRatio >= kLowestStrengthRatio) {
    double lowest = std::numeric_limits<double>::infinity();  // the next target to pass
    for (std::int32_t t = 0; t < nTargets; ++t) {
      if (results[t].outcome == StrengthOutcome::notReached) lowest = std::fmin(lowest, targets[t]);
    }
    // A stride of several grid steps, not below the lowest strength tried.
    double ratio = above.ratio * kScanRatio;
    for (int m = strideFrom(above.ductility, lowest);
         m > 1 && ratio * kScanRatio >= kLowestStrengthRatio; --m) {
      ratio *= kScanRatio;
    }
    const GridPoint below = search.visit(ratio, targets, nTargets, results);
    bool passes = false;
    for (std::int32_t t = 0; t < nTargets; ++t) {
      passes = passes ||
               (results[t].outcome == StrengthOutcome::notReached && below.ductility >= targets[t]);
    }
    // A stride that passes a target is scanned again step by step, so that the interval
    // refined is the first grid step that passes it.
    for (double fine = above.ratio * kScanRatio; passes && fine > ratio; fine *= kScanRatio) {
      const GridPoint at = search.visit(fine, targets, nTargets, results);
      search.passAt(at, above, targets, nTargets, results, remaining);
      above = at;
      passes = false;
      for (std::int32_t t = 0; t < nTargets; ++t) {
        passes = passes || (results[t].outcome == StrengthOutcome::notReached &&
                            below.ductility >= targets[t]);
      }
    }
    search.passAt(below, above, targets, nTargets, results, remaining);
    above = below;
  }
  return search.trials;
}

}  // namespace structnum::detail
