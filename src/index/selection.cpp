// The index room (src/index): a suite of pairs chosen from the index for a target spectrum, each
// scaled by the factor that fits it best in the least-squares sense of ln values.
#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "index/database.hpp"
#include "structnum/elementary.hpp"
#include "structnum/record_index.hpp"

namespace structnum {

namespace {

using internal::Database;
using internal::Statement;

std::string shown(double v) { return internal::exactText(v); }

void checkRequest(const SelectionRequest& r) {
  const std::vector<double>& t = r.targetPeriods;
  if (t.size() < 2 || t.size() != r.targetValues.size()) {
    throw std::invalid_argument("targetPeriods: " + std::to_string(t.size()) + " periods and " +
                                std::to_string(r.targetValues.size()) +
                                " values; give at least 2 of each, as many values as periods");
  }
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (!(t[k] > 0.0) || !std::isfinite(t[k])) {
      throw std::invalid_argument("targetPeriods: period " + std::to_string(k + 1) + " is " +
                                  shown(t[k]) + "; periods must be positive and finite");
    }
    if (k > 0 && !(t[k] > t[k - 1])) {
      throw std::invalid_argument("targetPeriods: period " + std::to_string(k + 1) + " (" +
                                  shown(t[k]) + " s) does not increase from " + shown(t[k - 1]) +
                                  " s");
    }
    if (!(r.targetValues[k] > 0.0) || !std::isfinite(r.targetValues[k])) {
      throw std::invalid_argument("targetValues: value " + std::to_string(k + 1) + " is " +
                                  shown(r.targetValues[k]) + "; values must be positive");
    }
  }
  if (!(r.periodFrom > 0.0) || !(r.periodFrom < r.periodTo) || !std::isfinite(r.periodTo)) {
    throw std::invalid_argument("periods: " + shown(r.periodFrom) + " to " + shown(r.periodTo) +
                                " s is no range; give 0 < from < to");
  }
  if (r.periodFrom < t.front() || r.periodTo > t.back()) {
    throw std::invalid_argument("periods: " + shown(r.periodFrom) + " to " + shown(r.periodTo) +
                                " s is outside the target's " + shown(t.front()) + " to " +
                                shown(t.back()) + " s");
  }
  if (!(r.scaleMin > 0.0) || !(r.scaleMin <= r.scaleMax) || !std::isfinite(r.scaleMax)) {
    throw std::invalid_argument("scale: " + shown(r.scaleMin) + " to " + shown(r.scaleMax) +
                                " is no range of factors; give 0 < min <= max");
  }
  if (r.count == 0) throw std::invalid_argument("count: 0; give at least 1");
  if (r.magnitudeMin && r.magnitudeMax && *r.magnitudeMin > *r.magnitudeMax) {
    throw std::invalid_argument("magnitude: " + shown(*r.magnitudeMin) + " to " +
                                shown(*r.magnitudeMax) + " is no range");
  }
}

// The target at `period`, linear in log-log between its points (inside its periods).
double targetAt(const SelectionRequest& r, double period) {
  const std::vector<double>& t = r.targetPeriods;
  const auto upper = std::lower_bound(t.begin(), t.end(), period);
  const auto k = static_cast<std::size_t>(upper - t.begin());
  if (k < t.size() && t[k] == period) return r.targetValues[k];
  const double x0 = elementary::log(t[k - 1]), x1 = elementary::log(t[k]);
  const double y0 = elementary::log(r.targetValues[k - 1]);
  const double y1 = elementary::log(r.targetValues[k]);
  return elementary::exp(y0 + (y1 - y0) * (elementary::log(period) - x0) / (x1 - x0));
}

}  // namespace

std::string_view name(PairMeasure measure) noexcept {
  switch (measure) {
    case PairMeasure::rotd50: return "rotd50";
    case PairMeasure::rotd100: return "rotd100";
    case PairMeasure::geomean: return "geomean";
  }
  return "rotd50";
}

std::optional<PairMeasure> parsePairMeasure(std::string_view text) {
  for (const PairMeasure m : {PairMeasure::rotd50, PairMeasure::rotd100, PairMeasure::geomean}) {
    if (text == name(m)) return m;
  }
  return std::nullopt;
}

Selection selectRecords(const std::filesystem::path& database, const SelectionRequest& request) {
  checkRequest(request);
  if (!std::filesystem::is_regular_file(database)) {
    throw RecordIndexError(database.string() + ": no such database");
  }
  Database db(database, true);
  if (!internal::holdsIndex(db)) {
    throw RecordIndexError(database.string() + ": an empty database, not a record index");
  }
  Selection out;
  out.periods = internal::parseNumberList(*internal::metaValue(db, "periods"));
  out.target.assign(out.periods.size(), 0.0);
  std::vector<std::size_t> compared;
  for (std::size_t j = 0; j < out.periods.size(); ++j) {
    const double t = out.periods[j];
    if (t >= request.targetPeriods.front() && t <= request.targetPeriods.back()) {
      out.target[j] = targetAt(request, t);
    }
    if (t >= request.periodFrom && t <= request.periodTo) compared.push_back(j);
  }
  if (compared.empty()) {
    throw std::invalid_argument("periods: no period of the index lies within " +
                                shown(request.periodFrom) + " to " + shown(request.periodTo) +
                                " s");
  }
  out.firstCompared = compared.front();
  out.lastCompared = compared.back();
  std::vector<double> lnTarget;
  for (const std::size_t j : compared) lnTarget.push_back(elementary::log(out.target[j]));
  const double lnMin = elementary::log(request.scaleMin);
  const double lnMax = elementary::log(request.scaleMax);

  Statement s(db,
              "SELECT p.pair_id, f1.path, f2.path, p.station, p.event, p.magnitude, "
              "s.rotd50_g, s.rotd100_g, s1.psa_g, s2.psa_g "
              "FROM pairs p JOIN pair_spectra s ON s.pair_id = p.pair_id AND s.damping = ? "
              "JOIN records r1 ON r1.record_id = p.record_1 "
              "JOIN records r2 ON r2.record_id = p.record_2 "
              "JOIN files f1 ON f1.file_id = r1.file_id JOIN files f2 ON f2.file_id = r2.file_id "
              "JOIN record_spectra s1 ON s1.record_id = p.record_1 AND s1.damping = s.damping "
              "JOIN record_spectra s2 ON s2.record_id = p.record_2 AND s2.damping = s.damping "
              "ORDER BY p.pair_id");
  s.bind(1, request.damping);
  std::vector<ScaledPair> ranked;
  const std::size_t n = compared.size();
  while (s.step()) {
    std::optional<double> magnitude;
    if (!s.isNull(5)) magnitude = s.real(5);
    if (request.magnitudeMin && (!magnitude || *magnitude < *request.magnitudeMin)) continue;
    if (request.magnitudeMax && (!magnitude || *magnitude > *request.magnitudeMax)) continue;
    ScaledPair p;
    p.pairId = s.integer(0);
    p.file1 = s.text(1);
    p.file2 = s.text(2);
    p.station = s.text(3);
    p.event = s.text(4);
    p.magnitude = magnitude;
    p.rotd50 = s.doubles(6);
    p.rotd100 = s.doubles(7);
    switch (request.measure) {
      case PairMeasure::rotd50: p.spectrum = p.rotd50; break;
      case PairMeasure::rotd100: p.spectrum = p.rotd100; break;
      case PairMeasure::geomean: {
        const std::vector<double> a = s.doubles(8), b = s.doubles(9);
        p.spectrum.resize(a.size());
        for (std::size_t j = 0; j < a.size(); ++j) p.spectrum[j] = std::sqrt(a[j] * b[j]);
        break;
      }
    }
    // ln s: the mean of the residuals, clamped; the misfit: their root mean square after it.
    std::vector<double> residual(n);
    bool positive = true;
    double sum = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
      const double v = p.spectrum[compared[k]];
      positive = positive && v > 0.0;
      if (!positive) break;
      residual[k] = lnTarget[k] - elementary::log(v);
      sum += residual[k];
    }
    if (!positive) continue;
    const double lnScale = std::clamp(sum / static_cast<double>(n), lnMin, lnMax);
    double squares = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
      const double e = residual[k] - lnScale;
      squares += e * e;
    }
    p.scaleFactor = elementary::exp(lnScale);
    p.misfit = std::sqrt(squares / static_cast<double>(n));
    ranked.push_back(std::move(p));
  }
  out.candidates = ranked.size();
  std::stable_sort(ranked.begin(), ranked.end(), [](const ScaledPair& a, const ScaledPair& b) {
    return a.misfit < b.misfit;
  });
  std::map<std::string, std::size_t> perEvent;
  for (ScaledPair& p : ranked) {
    if (out.suite.size() == request.count) break;
    if (request.maxPerEvent > 0 && !p.event.empty()) {
      std::size_t& taken = perEvent[p.event];
      if (taken == request.maxPerEvent) continue;
      ++taken;
    }
    out.suite.push_back(std::move(p));
  }
  if (out.suite.size() < request.count) {
    throw RecordIndexError(
        "count: " + std::to_string(request.count) + " pairs asked for, and the constraints leave " +
        std::to_string(out.suite.size()) + " (of " + std::to_string(out.candidates) +
        " candidates, " +
        (request.maxPerEvent > 0 ? "at most " + std::to_string(request.maxPerEvent) + " an event"
                                 : std::string("no limit an event")) +
        ")");
  }
  return out;
}

}  // namespace structnum
