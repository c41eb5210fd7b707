// The printers of `structnum rotd`: its CSV, its JSON document and its figure, every series by
// ascending period.
#include <charconv>
#include <iterator>
#include <string>
#include <vector>

#include "printers.hpp"
#include "rotd_results.hpp"
#include "structnum/figures.hpp"
#include "structnum/gmrot.hpp"
#include "structnum/rotd.hpp"
#include "structnum/version.hpp"
#include "text.hpp"

namespace structnum::cli {

namespace {

// The values in the reverse order: those the API gives by ascending frequency by ascending period.
std::vector<double> reversed(const std::vector<double>& v) { return {v.rbegin(), v.rend()}; }

Json componentJson(const Component& c, std::size_t samples) {
  Json j;
  j["name"] = c.record.name;
  j["file"] = c.file;
  j["title"] = c.record.title;
  j["format"] = std::string(name(c.record.format));
  if (!c.record.component.empty()) j["component"] = c.record.component;
  if (c.record.channel > 0) j["channel"] = c.record.channel;
  j["record_unit"] = std::string(name(*c.record.unit));
  j["time_step_s"] = c.record.timeStep;
  j["samples"] = samples;
  if (!c.record.notes.empty()) j["notes"] = c.record.notes;
  return j;
}

}  // namespace

std::string percentileName(double p) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, p, std::chars_format::fixed);
  const std::string digits(buffer, result.ptr);
  return "rotd" + std::string(p < 10.0 ? "0" : "") + digits;
}

std::string rotdCsv(const RotdRequest& request, const PairResult& p, AccelerationUnit unit) {
  const std::string u(unitToken(Quantity::pseudoAcceleration, unit));
  std::vector<std::string> header{"period_s", "frequency_hz"};
  std::vector<std::vector<double>> columns;
  for (const DampingResult& c : p.curves) {
    const std::string d = dampingToken(c.damping);
    for (std::size_t i = 0; i < request.percentiles.size(); ++i) {
      header.push_back(percentileName(request.percentiles[i]) + "_psa_" + u + "_" + d);
      columns.push_back(reversed(c.rotd[i]));
    }
    header.push_back("rotd00_angle_deg_" + d);
    header.push_back("rotd100_angle_deg_" + d);
    columns.push_back(reversed(c.rotd00Angle));
    columns.push_back(reversed(c.rotd100Angle));
    if (request.gmroti) {
      header.push_back("gmroti50_psa_" + u + "_" + d);
      columns.push_back(reversed(c.gmroti50));
    }
  }
  CsvTable csv(header);
  const std::vector<double> f = reversed(p.frequencies);
  for (std::size_t k = 0; k < f.size(); ++k) {
    csv.number(1.0 / f[k]).number(f[k]);
    for (const std::vector<double>& column : columns) csv.number(column[k]);
    csv.endRow();
  }
  return csv.text();
}

std::string rotdJson(const RotdRequest& request,
                     const PairResult& p,
                     const Component& c1,
                     const Component& c2,
                     AccelerationUnit unit,
                     const std::vector<double>& longer) {
  return jsonDocument(rotdJsonObject(request, p, c1, c2, unit, longer, c1.record.samples.size(),
                                     c2.record.samples.size()));
}

Json rotdJsonObject(const RotdRequest& request,
                    const PairResult& p,
                    const Component& c1,
                    const Component& c2,
                    AccelerationUnit unit,
                    const std::vector<double>& longer,
                    std::size_t samples1,
                    std::size_t samples2) {
  Json root;
  root["generator"] = "structnum " + std::string(structnum::version());
  root["sub_steps"] = std::string(optionName(request.base.subSteps));
  root["angle_step_deg"] = request.angleStep;
  root["angles"] = p.angles;
  root["percentiles"] = request.percentiles;
  root["acceleration_unit"] = std::string(name(unit));
  Json definitions;
  definitions["rotdNN"] = kRotDDefinition;
  definitions["rotd50"] = kRotD50Definition;
  definitions["rotd100"] = kRotD100Definition;
  definitions["rotd00"] = kRotD00Definition;
  definitions["rotd00_angle_deg"] = kRotD00AngleDefinition;
  definitions["rotd100_angle_deg"] = kRotD100AngleDefinition;
  definitions["psa_h1"] = "the PSA of H1 as recorded";
  definitions["psa_h2"] = "the PSA of H2 as recorded";
  if (request.gmroti) {
    definitions["gmrotd50"] = kGMRotD50Definition;
    definitions["gmroti50"] = kGMRotI50Definition;
  }
  root["definitions"] = definitions;
  root["components"] = {componentJson(c1, samples1), componentJson(c2, samples2)};
  std::vector<double> periods = reversed(p.frequencies);
  for (double& t : periods) t = 1.0 / t;
  root["periods"] = periods;
  root["frequencies"] = reversed(p.frequencies);
  root["long_periods"] = longer;
  if (p.longestUsablePeriod) {
    root["longest_usable_period_s"] = *p.longestUsablePeriod;
    root["beyond_usable_band"] = p.beyondUsableBand;
    root["beyond_usable_band_dropped"] = p.beyondUsableBandDropped;
  }
  if (request.gmroti) {
    // null: every period, as --gmroti-max-period was not given.
    root["gmroti_max_period_s"] = request.maxPeriod ? Json(*request.maxPeriod) : Json(nullptr);
    root["gmroti_penalty_periods"] = p.penaltyPeriods;
    root["gmroti_penalty_longest_period_s"] = p.penaltyMaxPeriod;
  }
  root["spectra"] = Json::array();
  for (const DampingResult& c : p.curves) {
    Json curve;
    curve["damping"] = c.damping;
    for (std::size_t i = 0; i < request.percentiles.size(); ++i) {
      curve[percentileName(request.percentiles[i])] = reversed(c.rotd[i]);
    }
    curve["rotd00_angle_deg"] = reversed(c.rotd00Angle);
    curve["rotd100_angle_deg"] = reversed(c.rotd100Angle);
    curve["psa_h1"] = reversed(c.psa1);
    curve["psa_h2"] = reversed(c.psa2);
    if (request.gmroti) {
      curve["gmrotd50"] = reversed(c.gmrotd50);
      curve["gmroti50"] = reversed(c.gmroti50);
      curve["gmroti50_angle_deg"] = c.gmroti50Angle;
      curve["gmroti50_penalty"] = c.penalty;
    }
    root["spectra"].push_back(curve);
  }
  return root;
}

std::string rotdPlot(const RotdRequest& request,
                     const PairResult& p,
                     const Component& c1,
                     const Component& c2,
                     AccelerationUnit unit) {
  Figure plot;
  const std::string facts = eventAndStation(c1.record, false);
  plot.title = c1.record.name + " and " + c2.record.name + (facts.empty() ? "" : " - " + facts);
  plot.subtitle = "rotated spectra of PSA over " + std::to_string(p.angles) + " angles (step " +
                  shortest(request.angleStep) + " deg), sub-steps " +
                  std::string(optionName(request.base.subSteps)) + ", dt " +
                  shortest(p.pair.timeStep) + " s, " + std::to_string(p.pair.first.size()) +
                  " samples";
  plot.x.label = "Period T [s]";
  plot.y.label = "PSA [" + std::string(unitName(Quantity::pseudoAcceleration, unit)) + "]";
  plot.x.kind = request.base.xAxis;
  plot.y.kind = request.base.yAxis;
  std::vector<double> periods = reversed(p.frequencies);
  for (double& t : periods) t = 1.0 / t;
  // A colour per measure (each percentile, GMRotI50, H1, H2) and a line style per damping, so
  // that no two curves look alike; the damping in every legend entry.
  static constexpr SeriesStyle kDampingStyles[] = {SeriesStyle::solid, SeriesStyle::dashed,
                                                   SeriesStyle::dotted};
  for (std::size_t d = 0; d < p.curves.size(); ++d) {
    const DampingResult& c = p.curves[d];
    const std::string damping = ", damping " + shortest(c.damping * 100.0) + " %";
    const SeriesStyle style = kDampingStyles[d % std::size(kDampingStyles)];
    std::size_t colour = 0;
    for (std::size_t i = 0; i < request.percentiles.size(); ++i) {
      std::string label = percentileName(request.percentiles[i]);
      label = "RotD" + label.substr(4);
      plot.series.push_back({label + damping, periods, reversed(c.rotd[i]), colour++, style});
    }
    if (request.gmroti) {
      plot.series.push_back({"GMRotI50" + damping, periods, reversed(c.gmroti50), colour++, style});
    }
    plot.series.push_back({"H1 " + c1.record.name + damping, periods, reversed(c.psa1), colour++,
                           SeriesStyle::underlay});
    plot.series.push_back({"H2 " + c2.record.name + damping, periods, reversed(c.psa2), colour++,
                           SeriesStyle::underlay});
  }
  return svgDocument(plot);
}

}  // namespace structnum::cli
