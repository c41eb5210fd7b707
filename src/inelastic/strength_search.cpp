// Constant-ductility spectra: the largest yield strength that gives a target ductility. The
// ductility is not a monotonic function of the strength, so several strengths can give the same
// target; the one reported is the largest (Chopra, Dynamics of Structures, section 7.5), found
// by scanning the strength downward from the elastic one, where the ductility is 1, and bisecting
// the first interval over which the ductility passes the target.
#include <cmath>
#include <cstdint>
#include <limits>

#include "inelastic/inelastic_kernels.hpp"

namespace structnum::detail {

namespace {

constexpr double kBisectionTolerance = 1e-10;  // relative width of the final strength interval
constexpr double kReachedTolerance = 1e-6;     // relative ductility error still "reached"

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
  // The ductility at `ratio`, or, once it is known to reach `enough`, a value at least that.
  double ductilityAt(double ratio, double enough) {
    ++trials;
    system.yieldDisplacement = ratio * elasticPeak;
    const double peak =
        method == InelasticMethod::newmark
            ? newmarkPeak(record, nSamples, timeStep, system, subSteps, enough)
        : trace ? trialPeak(record, nSamples, timeStep, system, *trace, enough)
                : bilinearExact(record, nSamples, timeStep, system, false).peakDisplacement;
    return peak / (ratio * elasticPeak);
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

  // Bisection of [lo, hi], the ductility at lo at least the target and at hi below it.
  StrengthResult bisect(double lo, double hi, double target) {
    for (int iter = 0; iter < 200 && hi - lo > kBisectionTolerance * hi; ++iter) {
      const double mid = lo + (hi - lo) / 2.0;
      if (!(mid > lo && mid < hi)) break;
      if (ductilityAt(mid, target) >= target) {
        lo = mid;
      } else {
        hi = mid;
      }
    }
    return resultAt(lo, target);
  }
};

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
  double previous = 1.0;
  double ratio = 1.0;
  for (int k = 0; remaining > 0 && ratio >= kLowestStrengthRatio; ++k) {
    double enough = 0.0;  // every target still sought is passed at this ductility
    for (std::int32_t t = 0; t < nTargets; ++t) {
      if (results[t].outcome == StrengthOutcome::notReached) enough = std::fmax(enough, targets[t]);
    }
    const double ductility = search.ductilityAt(ratio, enough);
    for (std::int32_t t = 0; t < nTargets; ++t) {
      if (results[t].outcome != StrengthOutcome::notReached || ductility < targets[t]) continue;
      results[t] =
          k == 0 ? search.resultAt(ratio, targets[t]) : search.bisect(ratio, previous, targets[t]);
      // The elastic strength reaches a target of 1 however its peak is rounded.
      if (k == 0) results[t].outcome = StrengthOutcome::reached;
      --remaining;
    }
    previous = ratio;
    ratio *= kScanRatio;
  }
  return search.trials;
}

}  // namespace structnum::detail
