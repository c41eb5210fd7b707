// Scaling a spectrum to a target, the spectra of records and pairs in g, and the code checks of
// a suite of scaled records.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "api/check.hpp"
#include "api/target_checks.hpp"
#include "core/elementary.hpp"
#include "structnum/pairs.hpp"
#include "structnum/rotd.hpp"
#include "structnum/targets.hpp"
#include "structnum/units.hpp"
#include "targets/target_kernels.hpp"

namespace structnum {

using internal::fail;
using internal::show;

namespace {

void checkSpectrum(std::span<const double> periods, std::span<const double> values) {
  internal::checkTargetPeriods(periods, "spectrum periods");
  if (values.size() != periods.size()) {
    fail("spectrum: " + std::to_string(values.size()) + " values for " +
         std::to_string(periods.size()) + " periods");
  }
  internal::checkPositiveValues(values, "spectrum values");
}

// The positions of the periods within [lower, upper].
std::pair<std::size_t, std::size_t> inRange(std::span<const double> periods,
                                            double lower,
                                            double upper) {
  const auto from = std::lower_bound(periods.begin(), periods.end(), lower) - periods.begin();
  const auto to = std::upper_bound(periods.begin(), periods.end(), upper) - periods.begin();
  if (from >= to) {
    fail("period range: no period of the spectra lies in " + show(lower) + " to " + show(upper) +
         " s");
  }
  return {static_cast<std::size_t>(from), static_cast<std::size_t>(to)};
}

std::vector<double> frequenciesOf(std::span<const double> periods) {
  internal::checkTargetPeriods(periods, "periods");
  std::vector<double> f(periods.size());
  for (std::size_t i = 0; i < periods.size(); ++i) f[i] = 1.0 / periods[i];
  return f;
}

double toG(const std::optional<AccelerationUnit>& unit) {
  return unit ? accelerationFactor(*unit, AccelerationUnit::g) : 1.0;
}

// The checks of checkSuite's inputs but the range's.
void checkSuiteInputs(const TargetSpectrum& target,
                      std::span<const double> periods,
                      std::span<const std::vector<double>> spectra,
                      std::span<const double> scaleFactors,
                      std::span<const double> peakGroundAccelerations) {
  checkTarget(target);
  internal::checkTargetPeriods(periods, "periods");
  if (spectra.empty()) fail("suite: no member");
  if (scaleFactors.size() != spectra.size()) {
    fail("scale factors: " + std::to_string(scaleFactors.size()) + " for " +
         std::to_string(spectra.size()) + " members");
  }
  for (std::size_t k = 0; k < spectra.size(); ++k) {
    if (spectra[k].size() != periods.size()) {
      fail("suite member " + std::to_string(k + 1) + ": " + std::to_string(spectra[k].size()) +
           " values for " + std::to_string(periods.size()) + " periods");
    }
    internal::checkPositiveValues(spectra[k], "suite spectrum values");
  }
  internal::checkPositiveValues(scaleFactors, "scale factors");
  if (!peakGroundAccelerations.empty()) {
    if (peakGroundAccelerations.size() != spectra.size()) {
      fail("peak ground accelerations: " + std::to_string(peakGroundAccelerations.size()) +
           " for " + std::to_string(spectra.size()) + " members");
    }
    internal::checkPositiveValues(peakGroundAccelerations, "peak ground accelerations");
  }
}

// The weights (one per period, those from `from` to `to` in the range) and the factor's limits.
void checkScaleOptions(const ScaleOptions& options,
                       std::size_t periods,
                       std::size_t from,
                       std::size_t to) {
  if (!options.weights.empty()) {
    if (options.weights.size() != periods) {
      fail("weights: " + std::to_string(options.weights.size()) + " for " +
           std::to_string(periods) + " periods");
    }
    double sum = 0.0;
    for (std::size_t i = 0; i < options.weights.size(); ++i) {
      const double w = options.weights[i];
      if (!std::isfinite(w) || w < 0.0) {
        fail("weights: " + show(w) + " at position " + std::to_string(i + 1) +
             " must be finite and not negative");
      }
      if (i >= from && i < to) sum += w;
    }
    if (!(sum > 0.0)) fail("weights: every weight in the period range is 0");
  }
  for (const auto& [what, bound] : {std::pair{"minimum scale factor", options.minFactor},
                                    std::pair{"maximum scale factor", options.maxFactor}}) {
    if (bound && (!std::isfinite(*bound) || *bound <= 0.0)) {
      fail(std::string(what) + ": " + show(*bound) + " must be positive and finite");
    }
  }
  if (options.minFactor && options.maxFactor && *options.minFactor > *options.maxFactor) {
    fail("scale factor limits: " + show(*options.minFactor) + " is above " +
         show(*options.maxFactor));
  }
}

}  // namespace

ScaleResult scaleFactor(const TargetSpectrum& target,
                        std::span<const double> periods,
                        std::span<const double> spectrum,
                        const ScaleOptions& options) {
  checkTarget(target);
  checkSpectrum(periods, spectrum);
  internal::checkRangeInTarget(target, options.periodMin, options.periodMax);
  const auto [from, to] = inRange(periods, options.periodMin, options.periodMax);
  const std::size_t n = to - from;
  checkScaleOptions(options, periods.size(), from, to);
  const std::span<const double> used = periods.subspan(from, n);
  const std::vector<double> t = targetAt(target, used);
  const double* w = options.weights.empty() ? nullptr : options.weights.data() + from;
  ScaleResult result;
  if (options.method == ScaleMethod::leastSquares) {
    result.unclamped =
        detail::cr::exp(detail::lnLeastSquaresFactor(t.data(), spectrum.data() + from, w, n));
  } else {
    const double t1 = options.period;
    if (!std::isfinite(t1) || t1 < periods.front() || t1 > periods.back() ||
        t1 < target.periods.front() || t1 > target.periods.back()) {
      fail("period: " + show(t1) + " s must lie within the spectrum's " + show(periods.front()) +
           " to " + show(periods.back()) + " s and the target's " + show(target.periods.front()) +
           " to " + show(target.periods.back()) + " s");
    }
    const double s1 = detail::logLogAt(periods.data(), spectrum.data(), periods.size(), t1);
    const double target1 =
        detail::logLogAt(target.periods.data(), target.values.data(), target.periods.size(), t1);
    result.unclamped = target1 / s1;
  }
  result.factor = result.unclamped;
  if (options.minFactor && result.factor < *options.minFactor) result.factor = *options.minFactor;
  if (options.maxFactor && result.factor > *options.maxFactor) result.factor = *options.maxFactor;
  result.clamped = result.factor != result.unclamped;
  const auto misfit = detail::scaleMisfit(t.data(), spectrum.data() + from, w, n, result.factor);
  result.rmsLnMisfit = misfit.rmsLn;
  result.maxRatioDifference = misfit.maxRatioDifference;
  result.maxRatioPeriod = used[misfit.maxRatioIndex];
  result.periodsUsed = n;
  return result;
}

std::string_view name(PairMeasure measure) noexcept {
  switch (measure) {
    case PairMeasure::rotd50:
      return "rotd50";
    case PairMeasure::rotd100:
      return "rotd100";
    case PairMeasure::geomean:
      return "geomean";
  }
  return "rotd50";
}

PairMeasure parsePairMeasure(std::string_view text) {
  for (const PairMeasure m : {PairMeasure::rotd50, PairMeasure::rotd100, PairMeasure::geomean}) {
    if (text == name(m)) return m;
  }
  fail("measure: '" + std::string(text) + "' must be rotd50, rotd100 or geomean");
}

std::vector<double> recordPsa(const Record& record,
                              std::span<const double> periods,
                              double damping) {
  const std::vector<double> f = frequenciesOf(periods);
  const double d[] = {damping};
  const Spectrum s = spectrum(record.samples, record.timeStep, f, d);
  std::vector<double> psa = s.curves.front().psa;
  const double factor = toG(record.unit);
  for (double& v : psa) v *= factor;
  return psa;
}

std::vector<double> pairPsa(const Record& first,
                            const Record& second,
                            std::span<const double> periods,
                            PairMeasure measure,
                            double damping) {
  const std::vector<double> f = frequenciesOf(periods);
  const double d[] = {damping};
  std::vector<double> psa;
  double factor = 1.0;
  if (measure == PairMeasure::geomean) {
    const ComponentPair pair = pairComponents(first, second);
    const Spectrum a = spectrum(pair.first, pair.timeStep, f, d);
    const Spectrum b = spectrum(pair.second, pair.timeStep, f, d);
    psa.resize(periods.size());
    for (std::size_t i = 0; i < psa.size(); ++i) {
      psa[i] = std::sqrt(a.curves.front().psa[i] * b.curves.front().psa[i]);
    }
    factor = toG(pair.unit);
  } else {
    const double percentile[] = {measure == PairMeasure::rotd50 ? 50.0 : 100.0};
    const auto rotated = rotatedSpectrum(first, second, f, d, SubSteps::automatic, percentile, 1.0);
    psa = rotated.result.curves.front().rotd.front();
    factor = toG(rotated.pair.unit);
  }
  for (double& v : psa) v *= factor;
  return psa;
}

std::string_view name(SuiteCode code) noexcept {
  return code == SuiteCode::asce7 ? "asce7" : "ec8";
}

SuiteCode parseSuiteCode(std::string_view text) {
  if (text == "asce7") return SuiteCode::asce7;
  if (text == "ec8") return SuiteCode::ec8;
  fail("code: '" + std::string(text) + "' must be asce7 or ec8");
}

PeriodRange asce7PeriodRange(double firstModeA, double firstModeB) {
  for (const double t : {firstModeA, firstModeB}) {
    if (!std::isfinite(t) || t <= 0.0) {
      fail("first-mode period: " + show(t) + " s must be positive and finite");
    }
  }
  return {0.2 * std::min(firstModeA, firstModeB), 2.0 * std::max(firstModeA, firstModeB)};
}

PeriodRange ec8PeriodRange(double t1) {
  if (!std::isfinite(t1) || t1 <= 0.0) fail("t1: " + show(t1) + " s must be positive and finite");
  return {0.2 * t1, 2.0 * t1};
}

SuiteCheck checkSuite(SuiteCode code,
                      const TargetSpectrum& target,
                      PeriodRange range,
                      std::span<const double> periods,
                      std::span<const std::vector<double>> spectra,
                      std::span<const double> scaleFactors,
                      std::span<const double> peakGroundAccelerations,
                      std::size_t records) {
  checkSuiteInputs(target, periods, spectra, scaleFactors, peakGroundAccelerations);
  const bool pgaRule = code == SuiteCode::ec8 && !peakGroundAccelerations.empty() &&
                       target.peakGroundAcceleration.has_value();
  internal::checkRangeInTarget(target, range.lower, range.upper);
  const auto [from, to] = inRange(periods, range.lower, range.upper);

  SuiteCheck check;
  check.code = code;
  check.range = range;
  check.members = spectra.size();
  check.records = records == 0 ? spectra.size() : records;
  check.minimumRecords = code == SuiteCode::asce7 ? 11 : 3;
  check.rule = code == SuiteCode::asce7
                   ? "ASCE 7-22 16.2.3.2: the average of the pairs' maximum-direction (RotD100) "
                     "spectra not below 90 % of the target at any period of the range of 16.2.3.1; "
                     "at least 11 ground motions (16.2.2)"
                   : "EN 1998-1 3.2.3.1.2(4) (3.2.3.1.3(4) for recorded accelerograms): the mean "
                     "of the 5 % spectra of all time histories "
                     "not below 90 % of the elastic spectrum from 0.2 T1 to 2 T1 (c), the mean of "
                     "their zero-period values not below ag S (b), at least 3 accelerograms (a)";
  const std::span<const double> used = periods.subspan(from, to - from);
  const std::vector<double> t = targetAt(target, used);
  const double n = static_cast<double>(spectra.size());
  bool pass = true;
  double suiteFactor = 0.0;
  for (std::size_t j = 0; j < used.size(); ++j) {
    double sum = 0.0;
    for (std::size_t k = 0; k < spectra.size(); ++k) sum += scaleFactors[k] * spectra[k][from + j];
    PeriodCheck p;
    p.period = used[j];
    p.target = t[j];
    p.required = check.fraction * t[j];
    p.mean = sum / n;
    p.margin = p.mean / p.required - 1.0;
    p.pass = p.mean >= p.required;
    pass = pass && p.pass;
    suiteFactor = std::max(suiteFactor, p.required / p.mean);
    check.periods.push_back(p);
  }
  if (pgaRule) {
    double sum = 0.0;
    for (std::size_t k = 0; k < spectra.size(); ++k) {
      sum += scaleFactors[k] * peakGroundAccelerations[k];
    }
    check.meanPga = sum / n;
    check.requiredPga = *target.peakGroundAcceleration;
    pass = pass && *check.meanPga >= *check.requiredPga;
    suiteFactor = std::max(suiteFactor, *check.requiredPga / *check.meanPga);
  }
  check.pass = pass && check.records >= check.minimumRecords;
  check.suiteFactor = suiteFactor;
  return check;
}

}  // namespace structnum
