// The index room (src/index): a suite of pairs chosen from the index for a target spectrum, each
// scaled by the factor that fits it best in the least-squares sense of ln values.
#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "index/database.hpp"
#include "structnum/record_index.hpp"

namespace structnum {

namespace {

using internal::Database;
using internal::Statement;

std::string shown(double v) { return internal::exactText(v); }

void checkRequest(const SelectionRequest& r) {
  checkTarget(r.target);
  const std::vector<double>& t = r.target.periods;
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

}  // namespace

Selection selectRecords(const std::filesystem::path& database, const SelectionRequest& request) {
  checkRequest(request);
  if (!std::filesystem::is_regular_file(database)) {
    throw RecordIndexError(database.string() + ": no such database");
  }
  Database db(database, true);
  if (!internal::holdsIndex(db)) {
    throw RecordIndexError(database.string() + ": an empty database, not a record index");
  }
  const std::string dampings = internal::metaValue(db, "dampings").value_or("0.05");
  const std::vector<double> stored = internal::parseNumberList(dampings);
  if (std::find(stored.begin(), stored.end(), request.damping) == stored.end()) {
    throw RecordIndexError("damping: " + shown(request.damping) + " is not in the index, " +
                           "which holds " + dampings + " (structnum index --dampings adds one)");
  }
  Selection out;
  out.periods = internal::parseNumberList(*internal::metaValue(db, "periods"));
  out.target.assign(out.periods.size(), 0.0);
  const std::vector<double>& t = request.target.periods;
  std::vector<double> inside;
  std::size_t firstInside = out.periods.size();
  for (std::size_t j = 0; j < out.periods.size(); ++j) {
    if (out.periods[j] >= t.front() && out.periods[j] <= t.back()) {
      if (firstInside == out.periods.size()) firstInside = j;
      inside.push_back(out.periods[j]);
    }
  }
  const std::vector<double> atInside = targetAt(request.target, inside);
  std::copy(atInside.begin(), atInside.end(), out.target.begin() + static_cast<long>(firstInside));
  std::vector<std::size_t> compared;
  for (std::size_t j = 0; j < out.periods.size(); ++j) {
    if (out.periods[j] >= request.periodFrom && out.periods[j] <= request.periodTo) {
      compared.push_back(j);
    }
  }
  if (compared.empty()) {
    throw std::invalid_argument("periods: no period of the index lies within " +
                                shown(request.periodFrom) + " to " + shown(request.periodTo) +
                                " s");
  }
  out.firstCompared = compared.front();
  out.lastCompared = compared.back();
  ScaleOptions scaling;
  scaling.method = ScaleMethod::leastSquares;
  scaling.periodMin = request.periodFrom;
  scaling.periodMax = request.periodTo;
  scaling.minFactor = request.scaleMin;
  scaling.maxFactor = request.scaleMax;

  Statement s(
      db,
      "SELECT p.pair_id, f1.path, f2.path, p.station, p.event, p.magnitude, "
      "s.rotd50_g, s.rotd100_g, s1.psa_g, s2.psa_g, r1.pga_g, r2.pga_g, r1.channel, r2.channel "
      "FROM pairs p JOIN pair_spectra s ON s.pair_id = p.pair_id AND s.damping = ? "
      "JOIN records r1 ON r1.record_id = p.record_1 "
      "JOIN records r2 ON r2.record_id = p.record_2 "
      "JOIN files f1 ON f1.file_id = r1.file_id JOIN files f2 ON f2.file_id = r2.file_id "
      "JOIN record_spectra s1 ON s1.record_id = p.record_1 AND s1.damping = s.damping "
      "JOIN record_spectra s2 ON s2.record_id = p.record_2 AND s2.damping = s.damping "
      "ORDER BY p.pair_id");
  s.bind(1, request.damping);
  std::vector<ScaledPair> ranked;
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
    p.psa1 = s.doubles(8);
    p.psa2 = s.doubles(9);
    p.pga1 = s.real(10);
    p.pga2 = s.real(11);
    p.channel1 = static_cast<int>(s.integer(12));
    p.channel2 = static_cast<int>(s.integer(13));
    switch (request.measure) {
      case PairMeasure::rotd50:
        p.spectrum = p.rotd50;
        break;
      case PairMeasure::rotd100:
        p.spectrum = p.rotd100;
        break;
      case PairMeasure::geomean:
        p.spectrum.resize(p.psa1.size());
        for (std::size_t j = 0; j < p.psa1.size(); ++j) {
          p.spectrum[j] = std::sqrt(p.psa1[j] * p.psa2[j]);
        }
        break;
    }
    // A spectrum of zeros in the range (a record of zeros) has no factor: left out.
    bool positive = true;
    for (const std::size_t j : compared) positive = positive && p.spectrum[j] > 0.0;
    if (!positive) continue;
    const ScaleResult fit = scaleFactor(request.target, out.periods, p.spectrum, scaling);
    p.scaleFactor = fit.factor;
    p.clamped = fit.clamped;
    p.misfit = fit.rmsLnMisfit;
    ranked.push_back(std::move(p));
  }
  out.candidates = ranked.size();
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const ScaledPair& a, const ScaledPair& b) { return a.misfit < b.misfit; });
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
