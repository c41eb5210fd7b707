// The checked spectral matching of include/structnum/matching.hpp: the periods and the target
// at them, the checks, the wavelet iteration of one component over the matching kernels, and
// the summary of the record before and after.
#include "structnum/matching.hpp"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "api/check.hpp"
#include "api/matching_iteration.hpp"
#include "core/elementary.hpp"
#include "matching/matching_kernels.hpp"
#include "structnum/spectra.hpp"
#include "structnum/units.hpp"

namespace structnum {

std::string_view name(MatchStop stop) noexcept {
  switch (stop) {
    case MatchStop::converged:
      return "converged";
    case MatchStop::iterationLimit:
      return "iteration-limit";
    case MatchStop::diverged:
      return "diverged";
    case MatchStop::stalled:
      return "stalled";
  }
  return "converged";
}

std::vector<double> matchPeriods(const MatchOptions& options) {
  using internal::fail;
  using internal::show;
  const double t1 = options.firstPeriod, t2 = options.lastPeriod;
  if (!(t1 > 0.0) || !std::isfinite(t1)) {
    fail("firstPeriod " + show(t1) + " must be positive and finite");
  }
  if (!(t2 > t1) || !std::isfinite(t2)) {
    fail("lastPeriod " + show(t2) + " must be finite and above firstPeriod " + show(t1));
  }
  if (options.periodsPerDecade < 1 || options.periodsPerDecade > 1000) {
    fail("periodsPerDecade " + std::to_string(options.periodsPerDecade) + " must be 1 to 1000");
  }
  const double decades = detail::cr::log10(t2) - detail::cr::log10(t1);
  const double intervals = std::ceil(decades * static_cast<double>(options.periodsPerDecade));
  const std::size_t n = static_cast<std::size_t>(intervals < 1.0 ? 1.0 : intervals) + 1;
  std::vector<double> periods(n);
  const double logFirst = detail::cr::log(t1);
  const double logStep = (detail::cr::log(t2) - logFirst) / static_cast<double>(n - 1);
  for (std::size_t k = 0; k < n; ++k) {
    periods[k] = detail::cr::exp(logFirst + static_cast<double>(k) * logStep);
  }
  periods.front() = t1;
  periods.back() = t2;
  return periods;
}

namespace internal {

namespace {

void checkTarget(std::span<const double> periods,
                 std::span<const double> values,
                 const MatchOptions& o) {
  if (periods.size() != values.size()) {
    fail("targetValues has " + std::to_string(values.size()) + " values for " +
         std::to_string(periods.size()) + " targetPeriods");
  }
  if (periods.size() < 2) {
    fail("targetPeriods has " + std::to_string(periods.size()) + " periods; a target needs 2");
  }
  for (std::size_t i = 0; i < periods.size(); ++i) {
    requirePositive("targetPeriods period", periods[i], i + 1);
    requirePositive("targetValues value", values[i], i + 1);
    if (i > 0 && !(periods[i] > periods[i - 1])) {
      fail("targetPeriods period " + show(periods[i]) + " at position " + std::to_string(i + 1) +
           " must be above the one before it, " + show(periods[i - 1]));
    }
  }
  if (periods.front() > o.firstPeriod || periods.back() < o.lastPeriod) {
    fail("the target covers the periods " + show(periods.front()) + " s to " +
         show(periods.back()) + " s, not the range matched, " + show(o.firstPeriod) + " s to " +
         show(o.lastPeriod) + " s");
  }
}

void checkOptions(const MatchOptions& o, std::size_t samples, double timeStep) {
  if (!(o.damping > 0.0) || !(o.damping < 1.0)) {
    fail("damping " + show(o.damping) + " must be above 0 and below 1");
  }
  if (!(o.largestMisfit > 0.0) || !std::isfinite(o.largestMisfit)) {
    fail("largestMisfit " + show(o.largestMisfit) + " must be positive and finite");
  }
  if (!(o.meanMisfit > 0.0) || !std::isfinite(o.meanMisfit)) {
    fail("meanMisfit " + show(o.meanMisfit) + " must be positive and finite");
  }
  if (!(o.relaxation > 0.0) || !(o.relaxation <= 1.0)) {
    fail("relaxation " + show(o.relaxation) + " must be above 0 and at most 1");
  }
  if (!(o.regularization >= 0.0) || !std::isfinite(o.regularization)) {
    fail("regularization " + show(o.regularization) + " must be finite and not negative");
  }
  if (o.maxIterations < 1 || o.maxIterations > 10000) {
    fail("maxIterations " + std::to_string(o.maxIterations) + " must be 1 to 10000");
  }
  if (o.stages < 1 || o.stages > 8) {
    fail("stages " + std::to_string(o.stages) + " must be 1 to 8");
  }
  if (o.pairIterations < 1 || o.pairIterations > 10000) {
    fail("pairIterations " + std::to_string(o.pairIterations) + " must be 1 to 10000");
  }
  const double nyquist = 2.0 * timeStep;
  if (!(o.firstPeriod > nyquist)) {
    fail("firstPeriod " + show(o.firstPeriod) + " s is not above the Nyquist period " +
         show(nyquist) + " s (twice the time step)");
  }
  if (o.shortestUsablePeriod && !(o.firstPeriod >= *o.shortestUsablePeriod)) {
    fail("firstPeriod " + show(o.firstPeriod) + " s is below the shortest usable period " +
         show(*o.shortestUsablePeriod) + " s of the record's processing");
  }
  if (o.longestUsablePeriod && !(o.lastPeriod <= *o.longestUsablePeriod)) {
    fail("lastPeriod " + show(o.lastPeriod) + " s is beyond the longest usable period " +
         show(*o.longestUsablePeriod) + " s of the record's processing");
  }
  const double duration = static_cast<double>(samples - 1) * timeStep;
  if (!(o.lastPeriod <= duration)) {
    fail("the record lasts " + show(duration) + " s, shorter than the longest period matched, " +
         show(o.lastPeriod) + " s");
  }
}

}  // namespace

void checkRecord(std::span<const double> record, double timeStep, const char* what) {
  if (record.size() < 2) {
    fail(std::string(what) + " has " + std::to_string(record.size()) +
         " samples; a match needs at least 2");
  }
  for (std::size_t i = 0; i < record.size(); ++i) {
    if (!std::isfinite(record[i])) {
      fail(std::string(what) + " sample " + show(record[i]) + " at position " +
           std::to_string(i + 1) + " must be finite");
    }
  }
  if (!(timeStep > 0.0) || !std::isfinite(timeStep)) {
    fail("timeStep " + show(timeStep) + " must be positive and finite");
  }
  bool moves = false;
  for (const double a : record) moves = moves || a != 0.0;
  if (!moves) fail(std::string(what) + " is zero at every sample: it has no spectrum to match");
  if (record.size() > static_cast<std::size_t>(INT32_MAX / 64)) {
    fail(std::string(what) + " has " + std::to_string(record.size()) +
         " samples, more than a match takes");
  }
}

MatchSetup matchSetup(std::size_t samples,
                      double timeStep,
                      AccelerationUnit unit,
                      std::span<const double> targetPeriods,
                      std::span<const double> targetValues,
                      const MatchOptions& options) {
  checkTarget(targetPeriods, targetValues, options);
  checkOptions(options, samples, timeStep);
  MatchSetup s;
  s.options = options;
  s.timeStep = timeStep;
  s.unit = unit;
  s.nSamples = static_cast<std::int32_t>(samples);
  s.periods = matchPeriods(options);
  TargetSpectrum t;
  t.periods.assign(targetPeriods.begin(), targetPeriods.end());
  t.values.assign(targetValues.begin(), targetValues.end());
  const std::vector<double> inG = targetAt(t, s.periods);
  const double fromG = accelerationFactor(AccelerationUnit::g, unit);
  for (const double v : inG) s.target.push_back(v * fromG);
  for (const double p : s.periods) s.frequencies.push_back(1.0 / p);
  for (const double f : s.frequencies) {
    s.oscillators.push_back(detail::oscillatorAt(f, options.damping));
    s.subSteps.push_back(subStepsFor(SubSteps::automatic, f, timeStep));
    s.wavelets.push_back(detail::waveletAt(f, options.damping));
  }
  return s;
}

MotionSummary summaryOf(std::span<const double> record, double timeStep, AccelerationUnit unit) {
  MotionSummary m;
  const double toCm = accelerationFactor(unit, AccelerationUnit::centimetresPerSecondSquared);
  const PeakMotions p = peakMotions(record, timeStep);
  m.peaks = {p.pga, p.pgv * toCm, p.pgd * toCm};
  m.arias = ariasIntensity(record, timeStep, unit);
  m.d5_75 = significantDuration(record, timeStep, 0.05, 0.75);
  m.d5_95 = significantDuration(record, timeStep, 0.05, 0.95);
  const GroundMotion g = groundMotion(record, timeStep);
  m.finalVelocity = g.velocity.back() * toCm;
  m.finalDisplacement = g.displacement.back() * toCm;
  return m;
}

std::vector<double> psaOf(std::span<const double> record, const MatchSetup& s) {
  const double dampings[] = {s.options.damping};
  return spectrum(record, s.timeStep, s.frequencies, dampings).curves[0].psa;
}

MatchedComponent componentOf(std::span<const double> original,
                             std::vector<double> matched,
                             const MatchSetup& s) {
  MatchedComponent c;
  c.originalSpectrum = psaOf(original, s);
  c.spectrum = psaOf(matched, s);
  c.before = summaryOf(original, s.timeStep, s.unit);
  c.after = summaryOf(matched, s.timeStep, s.unit);
  for (std::size_t i = 0; i < original.size(); ++i) {
    const double change = std::fabs(matched[i] - original[i]);
    c.largestChange = c.largestChange < change ? change : c.largestChange;
  }
  c.acceleration = std::move(matched);
  return c;
}

double levelScale(std::span<const double> spectrum, std::span<const double> target) {
  double sumTarget = 0.0, sumSpectrum = 0.0;
  for (std::size_t i = 0; i < target.size(); ++i) {
    sumTarget = sumTarget + target[i];
    sumSpectrum = sumSpectrum + spectrum[i];
  }
  return sumTarget / sumSpectrum;
}

std::vector<double> scaled(std::span<const double> record, double factor) {
  std::vector<double> out(record.begin(), record.end());
  if (factor != 1.0) {
    for (double& a : out) a = a * factor;
  }
  return out;
}

std::vector<int> stageDensities(const MatchOptions& o) {
  std::vector<int> densities;
  for (int k = o.stages - 1; k >= 0; --k) {
    const int d = o.periodsPerDecade >> k;
    const int density = d < 1 ? 1 : d;
    if (densities.empty() || densities.back() != density) densities.push_back(density);
  }
  return densities;
}

std::vector<Note> stopNotes(MatchStop stop,
                            const MatchResult& r,
                            const MatchOptions& o,
                            int iterations) {
  if (stop == MatchStop::converged) return {};
  std::string why;
  switch (stop) {
    case MatchStop::iterationLimit:
      why = "reached its limit of " + std::to_string(iterations) + " iterations";
      break;
    case MatchStop::diverged:
      why = "diverged (its misfit grew to more than twice the best)";
      break;
    case MatchStop::stalled:
      why = "stalled (no better iterate in the last iterations, or a singular system)";
      break;
    case MatchStop::converged:
      break;
  }
  return {{NoteLevel::warning, NoteKind::matchNotMet,
           "the match " + why + "; the best iterate (iteration " + std::to_string(r.bestIteration) +
               ") is returned, its largest misfit " + show(r.largestMisfit) + " and mean misfit " +
               show(r.meanMisfit) + " against the limits " + show(o.largestMisfit) + " and " +
               show(o.meanMisfit)}};
}

}  // namespace internal

MatchResult matchRecord(std::span<const double> record,
                        double timeStep,
                        AccelerationUnit unit,
                        std::span<const double> targetPeriods,
                        std::span<const double> targetValues,
                        const MatchOptions& options) {
  internal::checkRecord(record, timeStep, "record");
  const internal::MatchSetup s =
      internal::matchSetup(record.size(), timeStep, unit, targetPeriods, targetValues, options);
  const double factor =
      options.scaleFirst ? internal::levelScale(internal::psaOf(record, s), s.target) : 1.0;
  std::vector<double> current = internal::scaled(record, factor);
  // Each step's change is held back where the record already differs most from the record as
  // scaled and as given (what the largest change of acceleration is measured from).
  const std::vector<double> seed = current;
  const std::span<const double> references[] = {seed, record};
  std::vector<int> densities = internal::stageDensities(options);
  if (densities.size() > 1) {
    const std::vector<double> psa = internal::psaOf(current, s);
    const detail::Misfit m =
        detail::misfitOf(psa.data(), s.target.data(), static_cast<std::int32_t>(s.target.size()));
    if (m.largest < options.largestMisfit && m.mean < options.meanMisfit) {
      densities.assign(1, options.periodsPerDecade);
    }
  }
  MatchResult r;
  for (const int density : densities) {
    const bool last = density == densities.back();
    MatchOptions stage = options;
    stage.periodsPerDecade = density;
    const internal::MatchSetup coarse =
        last ? internal::MatchSetup{}
             : internal::matchSetup(record.size(), timeStep, unit, targetPeriods, targetValues,
                                    stage);
    const internal::MatchSetup& at = last ? s : coarse;
    internal::Iterated it =
        internal::iterateWavelets(at, current, at.target, options.maxIterations, true, references);
    // Where holding the changes keeps the stage from converging, the stage is redone from the
    // same record without them.
    if (it.stop != MatchStop::converged) {
      it =
          internal::iterateWavelets(at, std::move(current), at.target, options.maxIterations, true);
    }
    r.bestIteration = r.iterations.size() + it.bestIteration;
    r.iterations.insert(r.iterations.end(), it.iterations.begin(), it.iterations.end());
    r.stop = it.stop;
    current = std::move(it.best);
  }
  r.periods = s.periods;
  r.target = s.target;
  r.damping = options.damping;
  r.components.push_back(internal::componentOf(record, std::move(current), s));
  r.components[0].scale = factor;
  const detail::Misfit m = detail::misfitOf(r.components[0].spectrum.data(), r.target.data(),
                                            static_cast<std::int32_t>(r.target.size()));
  r.largestMisfit = m.largest;
  r.meanMisfit = m.mean;
  r.notes = internal::stopNotes(r.stop, r, options, options.maxIterations);
  return r;
}

namespace internal {

void checkTargetDamping(const TargetSpectrum& target, const MatchOptions& options) {
  if (target.damping != options.damping) {
    fail("the target is at damping " + show(target.damping) + ", the match at " +
         show(options.damping) + "; give the target's damping");
  }
}

}  // namespace internal

MatchResult matchRecord(std::span<const double> record,
                        double timeStep,
                        AccelerationUnit unit,
                        const TargetSpectrum& target,
                        const MatchOptions& options) {
  internal::checkTargetDamping(target, options);
  return matchRecord(record, timeStep, unit, target.periods, target.values, options);
}

}  // namespace structnum
