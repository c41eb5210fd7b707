// The inelastic spectra of the C++ API: the checks of every input, the elastic peak of each
// system, and the kernels' searches spread over the threads.
#include "structnum/inelastic.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "api/check.hpp"
#include "core/constants.hpp"
#include "inelastic/inelastic_kernels.hpp"
#include "structnum/parallel.hpp"

namespace structnum {

namespace {

using internal::fail;
using internal::show;

constexpr double kGravity = 980.665;                          // cm/s2
constexpr std::size_t kLongestTraced = std::size_t{1} << 20;  // samples

void checkRecord(std::span<const double> record, double timeStep) {
  if (record.size() < 2)
    fail("record: " + std::to_string(record.size()) + " samples; need at least 2");
  if (record.size() > static_cast<std::size_t>(INT32_MAX)) {
    fail("record: " + std::to_string(record.size()) + " samples; at most 2147483647");
  }
  for (std::size_t i = 0; i < record.size(); ++i) {
    if (!std::isfinite(record[i])) {
      fail("record: sample " + show(record[i]) + " at position " + std::to_string(i + 1) +
           " must be finite");
    }
  }
  if (!(timeStep > 0.0) || !std::isfinite(timeStep)) {
    fail("timeStep: " + show(timeStep) + " must be positive and finite");
  }
}

void checkFraction(const char* what, double v, std::size_t position) {
  if (!(v >= 0.0 && v < 1.0)) {
    fail(std::string(what) + " " + show(v) +
         (position > 0 ? " at position " + std::to_string(position) : std::string()) +
         " must be in [0, 1)");
  }
}

void checkOptions(const InelasticOptions& o) {
  checkFraction("hardening", o.hardening, 0);
  if (o.integrator == InelasticIntegrator::newmark && o.newmarkSubSteps < 1) {
    fail("newmarkSubSteps: " + std::to_string(o.newmarkSubSteps) + " must be at least 1");
  }
}

void checkList(const char* what, std::span<const double> values) {
  if (values.empty()) fail(std::string(what) + ": the list is empty");
}

detail::InelasticMethod methodOf(const InelasticOptions& o) {
  return o.integrator == InelasticIntegrator::exact ? detail::InelasticMethod::exact
                                                    : detail::InelasticMethod::newmark;
}

detail::BilinearSystem systemOf(double period, double damping, const InelasticOptions& o) {
  return {(2.0 * detail::pi()) / period, damping, o.hardening,
          std::numeric_limits<double>::infinity()};
}

detail::BilinearResponse respond(std::span<const double> record,
                                 double timeStep,
                                 const detail::BilinearSystem& s,
                                 const InelasticOptions& o,
                                 bool energies) {
  return detail::bilinearResponse(record.data(), static_cast<std::int32_t>(record.size()), timeStep,
                                  s, methodOf(o), o.newmarkSubSteps, energies);
}

// The common checks of both spectra.
void checkSpectrum(std::span<const double> record,
                   double timeStep,
                   std::span<const double> periods,
                   std::span<const double> dampings,
                   const InelasticOptions& options,
                   unsigned jobs) {
  checkRecord(record, timeStep);
  checkOptions(options);
  checkList("periods", periods);
  checkList("dampings", dampings);
  for (std::size_t i = 0; i < periods.size(); ++i) {
    internal::requirePositive("periods:", periods[i], i + 1);
  }
  for (std::size_t i = 0; i < dampings.size(); ++i) checkFraction("dampings:", dampings[i], i + 1);
  if (jobs == 0) fail("jobs: 0; need at least 1");
}

std::string reasonOf(detail::StrengthOutcome outcome, double target, double reached) {
  switch (outcome) {
    case detail::StrengthOutcome::reached:
      return {};
    case detail::StrengthOutcome::jump:
      return "the ductility jumps across " + show(target) + " at this strength, reaching " +
             show(reached);
    case detail::StrengthOutcome::notReached:
      return "no yield strength down to 1/1000 of the elastic strength reaches ductility " +
             show(target);
    case detail::StrengthOutcome::zeroResponse:
      return "the elastic response is zero: no yield strength is defined";
  }
  return {};
}

InelasticStatus statusOf(detail::StrengthOutcome outcome) {
  switch (outcome) {
    case detail::StrengthOutcome::reached:
      return InelasticStatus::reached;
    case detail::StrengthOutcome::jump:
      return InelasticStatus::jump;
    case detail::StrengthOutcome::notReached:
      return InelasticStatus::notReached;
    case detail::StrengthOutcome::zeroResponse:
      return InelasticStatus::zeroResponse;
  }
  return InelasticStatus::reached;
}

// The point of a system whose strength is `ratio` of the elastic strength (NaN numbers when the
// outcome has none).
InelasticPoint pointOf(double period,
                       double damping,
                       double target,
                       double omega,
                       double elasticPeak,
                       double gravity,
                       const detail::StrengthResult& r) {
  InelasticPoint p;
  p.period = period;
  p.damping = damping;
  p.targetDuctility = target;
  p.status = statusOf(r.outcome);
  p.reason = reasonOf(r.outcome, target, r.ductility);
  if (r.outcome == detail::StrengthOutcome::notReached ||
      r.outcome == detail::StrengthOutcome::zeroResponse) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    p.ductility = p.yieldCoefficient = p.yieldDisplacement = p.peakDisplacement = nan;
    p.pseudoAcceleration = p.strengthReduction = p.hystereticEnergy = p.inputEnergy = nan;
    p.excursions = 0;
    return p;
  }
  p.yieldDisplacement = r.strengthRatio * elasticPeak;
  p.ductility = r.ductility;
  p.peakDisplacement = r.response.peakDisplacement;
  p.pseudoAcceleration = (omega * omega) * p.yieldDisplacement;
  p.yieldCoefficient = p.pseudoAcceleration / gravity;
  p.strengthReduction = elasticPeak / p.yieldDisplacement;
  p.excursions = r.response.excursions;
  p.hystereticEnergy = r.response.hystereticEnergy;
  p.inputEnergy = r.response.inputEnergy;
  if (r.response.stalledSteps > 0) {
    p.reason += (p.reason.empty() ? "" : "; ") + std::to_string(r.response.stalledSteps) +
                " record steps met more than 32 changes of state, the rest of each taken in one "
                "state";
  }
  return p;
}

// g in the record's unit.
double gravityIn(AccelerationUnit unit) { return kGravity / centimetresPerSecondSquared(unit); }

}  // namespace

std::string_view name(InelasticIntegrator integrator) noexcept {
  return integrator == InelasticIntegrator::exact ? "exact" : "newmark";
}

std::string_view name(InelasticStatus status) noexcept {
  switch (status) {
    case InelasticStatus::reached:
      return "reached";
    case InelasticStatus::jump:
      return "jump";
    case InelasticStatus::notReached:
      return "not-reached";
    case InelasticStatus::zeroResponse:
      return "zero-response";
  }
  return "reached";
}

InelasticResponse inelasticResponse(std::span<const double> record,
                                    double timeStep,
                                    double period,
                                    double damping,
                                    double yieldDisplacement,
                                    const InelasticOptions& options) {
  checkRecord(record, timeStep);
  if (!(period > 0.0) || !std::isfinite(period)) {
    fail("period: " + show(period) + " must be positive and finite");
  }
  checkFraction("damping", damping, 0);
  checkOptions(options);
  if (!(yieldDisplacement > 0.0)) {
    fail("yieldDisplacement: " + show(yieldDisplacement) + " must be positive");
  }
  detail::BilinearSystem s = systemOf(period, damping, options);
  s.yieldDisplacement = yieldDisplacement;
  const detail::BilinearResponse r = respond(record, timeStep, s, options, true);
  InelasticResponse out;
  out.peakDisplacement = r.peakDisplacement;
  out.ductility = r.peakDisplacement / yieldDisplacement;
  out.excursions = r.excursions;
  out.inputEnergy = r.inputEnergy;
  out.dampingEnergy = r.dampingEnergy;
  out.kineticEnergy = r.kineticEnergy;
  out.strainEnergy = r.strainEnergy;
  out.hystereticEnergy = r.hystereticEnergy;
  out.stalledSteps = r.stalledSteps;
  return out;
}

InelasticSpectrum constantDuctilitySpectrum(std::span<const double> record,
                                            double timeStep,
                                            AccelerationUnit unit,
                                            std::span<const double> periods,
                                            std::span<const double> dampings,
                                            std::span<const double> ductilities,
                                            const InelasticOptions& options,
                                            unsigned jobs) {
  checkSpectrum(record, timeStep, periods, dampings, options, jobs);
  checkList("ductilities", ductilities);
  for (std::size_t j = 0; j < ductilities.size(); ++j) {
    const double mu = ductilities[j];
    if (!(mu >= 1.0) || !std::isfinite(mu)) {
      fail("ductilities: " + show(mu) + " at position " + std::to_string(j + 1) +
           " must be finite and at least 1");
    }
  }
  InelasticSpectrum s{{periods.begin(), periods.end()},
                      {dampings.begin(), dampings.end()},
                      {ductilities.begin(), ductilities.end()},
                      {}};
  const std::size_t nT = periods.size(), nD = dampings.size(), nMu = ductilities.size();
  s.points.resize(nT * nD * nMu);
  const double gravity = gravityIn(unit);
  // The systems taken from the last: the periods are listed ascending as a rule, and the long
  // ones' searches take longest, so that the short ones fill in at the end.
  parallelFor(nT * nD, jobs, [&](std::size_t task) {
    const std::size_t n = nT * nD - 1 - task;
    const std::size_t i = n % nT, d = n / nT;
    const detail::BilinearSystem system = systemOf(periods[i], dampings[d], options);
    const double elasticPeak = respond(record, timeStep, system, options, false).peakDisplacement;
    std::vector<detail::StrengthResult> results(nMu);
    // The elastic system's trace, which the exact integrator's trials start from (five doubles a
    // sample, for each search under way: left out for the longest records).
    std::vector<double> trace(options.integrator == InelasticIntegrator::exact &&
                                      record.size() <= kLongestTraced
                                  ? detail::kTraceColumns * record.size()
                                  : 0);
    detail::constantDuctility(record.data(), static_cast<std::int32_t>(record.size()), timeStep,
                              system, methodOf(options), options.newmarkSubSteps, elasticPeak,
                              ductilities.data(), static_cast<std::int32_t>(nMu), results.data(),
                              trace.empty() ? nullptr : trace.data());
    for (std::size_t j = 0; j < nMu; ++j) {
      s.points[(d * nMu + j) * nT + i] = pointOf(periods[i], dampings[d], ductilities[j],
                                                 system.omega, elasticPeak, gravity, results[j]);
    }
  });
  return s;
}

InelasticSpectrum constantStrengthSpectrum(std::span<const double> record,
                                           double timeStep,
                                           AccelerationUnit unit,
                                           std::span<const double> periods,
                                           std::span<const double> dampings,
                                           std::span<const double> strengths,
                                           StrengthMeasure measure,
                                           const InelasticOptions& options,
                                           unsigned jobs) {
  checkSpectrum(record, timeStep, periods, dampings, options, jobs);
  checkList("strengths", strengths);
  for (std::size_t j = 0; j < strengths.size(); ++j) {
    internal::requirePositive("strengths:", strengths[j], j + 1);
  }
  InelasticSpectrum s{{periods.begin(), periods.end()},
                      {dampings.begin(), dampings.end()},
                      {strengths.begin(), strengths.end()},
                      {}};
  const std::size_t nT = periods.size(), nD = dampings.size(), nS = strengths.size();
  s.points.resize(nT * nD * nS);
  const double gravity = gravityIn(unit);
  parallelFor(nT * nD, jobs, [&](std::size_t n) {
    const std::size_t i = n % nT, d = n / nT;
    detail::BilinearSystem system = systemOf(periods[i], dampings[d], options);
    const double elasticPeak = respond(record, timeStep, system, options, false).peakDisplacement;
    const double omega2 = system.omega * system.omega;
    for (std::size_t j = 0; j < nS; ++j) {
      const double uy = measure == StrengthMeasure::yieldCoefficient
                            ? strengths[j] * gravity / omega2
                            : elasticPeak / strengths[j];
      detail::StrengthResult r{uy / elasticPeak, 0.0, {}, detail::StrengthOutcome::reached};
      if (!(elasticPeak > 0.0) && measure == StrengthMeasure::strengthReduction) {
        r.outcome = detail::StrengthOutcome::zeroResponse;
      } else {
        system.yieldDisplacement = uy;
        r.response = respond(record, timeStep, system, options, true);
        r.ductility = r.response.peakDisplacement / uy;
      }
      InelasticPoint p = pointOf(periods[i], dampings[d], std::numeric_limits<double>::quiet_NaN(),
                                 system.omega, elasticPeak, gravity, r);
      if (r.outcome == detail::StrengthOutcome::reached) {
        p.yieldDisplacement = uy;
        p.pseudoAcceleration = omega2 * uy;
        p.yieldCoefficient = p.pseudoAcceleration / gravity;
        p.strengthReduction = elasticPeak / uy;
      }
      s.points[(d * nS + j) * nT + i] = std::move(p);
    }
  });
  return s;
}

}  // namespace structnum
