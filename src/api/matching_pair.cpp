// The spectral matching of a pair to a target of its RotDnn: at each outer iteration each
// component is matched, for a few wavelet iterations, to the target times its share of the
// pair's RotDnn at each period (PSA_c / RotDnn), and the pair's rotated spectrum is computed
// again.
#include <cstdint>
#include <string>
#include <vector>

#include "api/check.hpp"
#include "api/matching_iteration.hpp"
#include "structnum/rotd.hpp"

namespace structnum {

namespace internal {

namespace {

// The wavelet iterations of a component within one outer iteration.
constexpr int kInnerIterations = 3;
constexpr std::size_t kStallIterations = 4;
constexpr double kDiverged = 2.0;

struct PairSpectrum {
  std::vector<double> rotd, first, second;
};

PairSpectrum pairSpectrum(const std::vector<double>& a1,
                          const std::vector<double>& a2,
                          const MatchSetup& s) {
  const double dampings[] = {s.options.damping};
  const double percentiles[] = {s.options.rotDPercentile};
  const RotatedSpectrum r = rotatedSpectrum(a1, a2, s.timeStep, s.frequencies, dampings,
                                            SubSteps::automatic, percentiles, 1.0);
  PairSpectrum p;
  p.rotd = r.curves[0].rotd[0];
  for (const std::vector<double>& byAngle : r.curves[0].psaByAngle) {
    p.first.push_back(byAngle[0]);
    p.second.push_back(byAngle[90]);
  }
  return p;
}

// The outer iterations of one stage (its periods and target in s) from a1 and a2; the best pair
// left in them, its RotDnn in r.matchedRotD, its iterations appended to r.iterations.
detail::Misfit pairStage(const MatchSetup& s,
                         std::vector<double>& a1,
                         std::vector<double>& a2,
                         MatchResult& r) {
  const MatchOptions& options = s.options;
  const std::int32_t n = static_cast<std::int32_t>(s.periods.size());
  const std::size_t offset = r.iterations.size();
  std::vector<double> best1 = a1, best2 = a2;
  detail::Misfit best{0.0, 0.0};
  std::size_t bestIteration = 0;
  std::vector<double> share(s.periods.size());
  for (std::size_t it = 0;; ++it) {
    const PairSpectrum p = pairSpectrum(a1, a2, s);
    const detail::Misfit m = detail::misfitOf(p.rotd.data(), s.target.data(), n);
    r.iterations.push_back({m.largest, m.mean, s.periods.size()});
    const bool met = m.largest < options.largestMisfit && m.mean < options.meanMisfit;
    if (it == 0 || m.largest < best.largest || met) {
      best1 = a1;
      best2 = a2;
      best = m;
      bestIteration = it;
      r.matchedRotD = p.rotd;
    }
    if (met) {
      r.stop = MatchStop::converged;
      break;
    }
    if (it >= static_cast<std::size_t>(options.pairIterations)) {
      r.stop = MatchStop::iterationLimit;
      break;
    }
    if (m.largest > kDiverged * best.largest) {
      r.stop = MatchStop::diverged;
      break;
    }
    if (it - bestIteration >= kStallIterations) {
      r.stop = MatchStop::stalled;
      break;
    }
    for (int c = 0; c < 2; ++c) {
      const std::vector<double>& psa = c == 0 ? p.first : p.second;
      for (std::size_t i = 0; i < share.size(); ++i) {
        share[i] = s.target[i] * (psa[i] / p.rotd[i]);
      }
      std::vector<double>& a = c == 0 ? a1 : a2;
      a = iterateWavelets(s, std::move(a), share, kInnerIterations, false).best;
    }
  }
  r.bestIteration = offset + bestIteration;
  a1 = std::move(best1);
  a2 = std::move(best2);
  return best;
}

}  // namespace

}  // namespace internal

MatchResult matchPair(std::span<const double> first,
                      std::span<const double> second,
                      double timeStep,
                      AccelerationUnit unit,
                      std::span<const double> targetPeriods,
                      std::span<const double> targetValues,
                      const MatchOptions& options) {
  using internal::fail;
  internal::checkRecord(first, timeStep, "first");
  internal::checkRecord(second, timeStep, "second");
  if (first.size() != second.size()) {
    fail("the components have " + std::to_string(first.size()) + " and " +
         std::to_string(second.size()) + " samples; a pair needs the same number");
  }
  if (!(options.rotDPercentile >= 0.0) || !(options.rotDPercentile <= 100.0)) {
    fail("rotDPercentile " + internal::show(options.rotDPercentile) + " must be 0 to 100");
  }
  const internal::MatchSetup s =
      internal::matchSetup(first.size(), timeStep, unit, targetPeriods, targetValues, options);
  const std::vector<double> f(first.begin(), first.end()), g(second.begin(), second.end());
  MatchResult r;
  r.originalRotD = internal::pairSpectrum(f, g, s).rotd;
  const double factor = options.scaleFirst ? internal::levelScale(r.originalRotD, s.target) : 1.0;
  std::vector<double> a1 = internal::scaled(first, factor), a2 = internal::scaled(second, factor);
  // The coarse stages only where the pair (scaled) misses the limits at the periods.
  std::vector<int> densities = internal::stageDensities(options);
  if (densities.size() > 1) {
    const std::vector<double> rotd = internal::pairSpectrum(a1, a2, s).rotd;
    const detail::Misfit m =
        detail::misfitOf(rotd.data(), s.target.data(), static_cast<std::int32_t>(s.target.size()));
    if (m.largest < options.largestMisfit && m.mean < options.meanMisfit) {
      densities.assign(1, options.periodsPerDecade);
    }
  }
  detail::Misfit best{0.0, 0.0};
  for (const int density : densities) {
    const bool last = density == densities.back();
    MatchOptions stage = options;
    stage.periodsPerDecade = density;
    const internal::MatchSetup coarse =
        last ? internal::MatchSetup{}
             : internal::matchSetup(first.size(), timeStep, unit, targetPeriods, targetValues,
                                    stage);
    best = internal::pairStage(last ? s : coarse, a1, a2, r);
  }
  r.periods = s.periods;
  r.target = s.target;
  r.damping = options.damping;
  r.rotDPercentile = options.rotDPercentile;
  r.components.push_back(internal::componentOf(first, std::move(a1), s));
  r.components.push_back(internal::componentOf(second, std::move(a2), s));
  r.components[0].scale = factor;
  r.components[1].scale = factor;
  r.largestMisfit = best.largest;
  r.meanMisfit = best.mean;
  r.notes = internal::stopNotes(r.stop, r, options, options.pairIterations);
  return r;
}

MatchResult matchPair(std::span<const double> first,
                      std::span<const double> second,
                      double timeStep,
                      AccelerationUnit unit,
                      const TargetSpectrum& target,
                      const MatchOptions& options) {
  internal::checkTargetDamping(target, options);
  return matchPair(first, second, timeStep, unit, target.periods, target.values, options);
}

}  // namespace structnum
