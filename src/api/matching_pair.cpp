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
  const std::int32_t n = static_cast<std::int32_t>(s.periods.size());
  double factor = 1.0;
  if (options.scaleFirst) {
    const std::vector<double> f(first.begin(), first.end()), g(second.begin(), second.end());
    factor = internal::levelScale(internal::pairSpectrum(f, g, s).rotd, s.target);
  }
  std::vector<double> a1 = internal::scaled(first, factor), a2 = internal::scaled(second, factor);
  std::vector<double> best1 = a1, best2 = a2;
  MatchResult r;
  detail::Misfit best{0.0, 0.0};
  std::vector<double> share(s.periods.size());
  for (std::size_t it = 0;; ++it) {
    const internal::PairSpectrum p = internal::pairSpectrum(a1, a2, s);
    if (it == 0 && factor == 1.0) r.originalRotD = p.rotd;
    const detail::Misfit m = detail::misfitOf(p.rotd.data(), s.target.data(), n);
    r.iterations.push_back({m.largest, m.mean});
    if (it == 0 || m.largest < best.largest) {
      best1 = a1;
      best2 = a2;
      best = m;
      r.bestIteration = it;
      r.matchedRotD = p.rotd;
    }
    if (m.largest < options.largestMisfit && m.mean < options.meanMisfit) {
      best1 = a1;
      best2 = a2;
      best = m;
      r.bestIteration = it;
      r.matchedRotD = p.rotd;
      r.stop = MatchStop::converged;
      break;
    }
    if (it >= static_cast<std::size_t>(options.pairIterations)) {
      r.stop = MatchStop::iterationLimit;
      break;
    }
    if (m.largest > internal::kDiverged * best.largest) {
      r.stop = MatchStop::diverged;
      break;
    }
    if (it - r.bestIteration >= internal::kStallIterations) {
      r.stop = MatchStop::stalled;
      break;
    }
    for (int c = 0; c < 2; ++c) {
      const std::vector<double>& psa = c == 0 ? p.first : p.second;
      for (std::size_t i = 0; i < share.size(); ++i) {
        share[i] = s.target[i] * (psa[i] / p.rotd[i]);
      }
      std::vector<double>& a = c == 0 ? a1 : a2;
      a = internal::iterateWavelets(s, std::move(a), share, internal::kInnerIterations, false).best;
    }
  }
  r.periods = s.periods;
  r.target = s.target;
  r.damping = options.damping;
  r.rotDPercentile = options.rotDPercentile;
  r.components.push_back(internal::componentOf(first, std::move(best1), s));
  r.components.push_back(internal::componentOf(second, std::move(best2), s));
  r.components[0].scale = factor;
  r.components[1].scale = factor;
  if (factor != 1.0) {
    const std::vector<double> f(first.begin(), first.end()), g(second.begin(), second.end());
    r.originalRotD = internal::pairSpectrum(f, g, s).rotd;
  }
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
