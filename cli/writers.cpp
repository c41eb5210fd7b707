// The outputs of `structnum spectrum`: CSV, JSON and SVG text formed in memory, each listing its
// rows by ascending period through byPeriod.
#include "writers.hpp"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "structnum/plotting.hpp"
#include "structnum/units.hpp"
#include "structnum/version.hpp"
#include "svg_plot.hpp"
#include "text.hpp"

namespace structnum::cli {

namespace {

using Json = nlohmann::ordered_json;

std::string generator() { return "structnum " + std::string(structnum::version()); }

// The values times the factor, in their order.
std::vector<double> scaled(const std::vector<double>& values, double factor) {
  std::vector<double> out(values.size());
  for (std::size_t k = 0; k < values.size(); ++k) out[k] = values[k] * factor;
  return out;
}

// Every quantity of every damping of the record in the reported units, by period: curve
// c * 5 + i is quantity kQuantities[i] of damping c.
PeriodRows rowsOf(const RecordSpectra& r, AccelerationUnit unit) {
  std::vector<std::vector<double>> curves;
  for (const SpectrumCurve& c : r.spectrum.curves) {
    for (const Quantity q : kQuantities) {
      curves.push_back(scaled(c[q], reportFactor(q, *r.record.unit, unit)));
    }
  }
  return byPeriod(r.spectrum.frequencies, curves);
}

PeriodRows rowsOf(const BroadenedCurve& c) { return byPeriod(c.frequencies, {c.values}); }

std::string unitText(Quantity q, AccelerationUnit unit) { return std::string(unitName(q, unit)); }

}  // namespace

PeriodRows byPeriod(std::span<const double> frequencies,
                    const std::vector<std::vector<double>>& curves) {
  PeriodRows rows;
  rows.curves.resize(curves.size());
  for (std::size_t k = frequencies.size(); k-- > 0;) {  // ascending periods
    rows.periods.push_back(1.0 / frequencies[k]);
    rows.frequencies.push_back(frequencies[k]);
    for (std::size_t c = 0; c < curves.size(); ++c) rows.curves[c].push_back(curves[c][k]);
  }
  return rows;
}

AccelerationUnit reportedUnit(const std::vector<RecordSpectra>& records) {
  const AccelerationUnit first = *records.front().record.unit;
  for (const RecordSpectra& r : records) {
    if (*r.record.unit != first) return AccelerationUnit::g;
  }
  return first;
}

std::string spectraCsv(const std::vector<RecordSpectra>& records,
                       const std::vector<double>& dampings,
                       AccelerationUnit unit) {
  const bool several = records.size() > 1;
  std::string out = several ? "record," : "";
  out += "period_s,frequency_hz";
  for (const double d : dampings) {
    for (const Quantity q : kQuantities) {
      out += "," + std::string(name(q)) + "_" + shortest(d) + "_" + unitText(q, unit);
    }
  }
  out += "\n";
  for (const RecordSpectra& r : records) {
    const PeriodRows rows = rowsOf(r, unit);
    for (std::size_t k = 0; k < rows.periods.size(); ++k) {
      if (several) out += csvField(r.record.name) + ",";
      out += number(rows.periods[k]) + "," + number(rows.frequencies[k]);
      for (const std::vector<double>& curve : rows.curves) out += "," + number(curve[k]);
      out += "\n";
    }
  }
  return out;
}

std::vector<double> longPeriods(const RecordSpectra& r) {
  const double duration = static_cast<double>(r.sampleCount - 1) * r.record.timeStep;
  std::vector<double> periods;
  for (const double f : r.spectrum.frequencies) {
    if (1.0 / f > duration) periods.push_back(1.0 / f);
  }
  std::sort(periods.begin(), periods.end());
  return periods;
}

std::string spectraJson(const std::vector<RecordSpectra>& records,
                        AccelerationUnit unit,
                        const SpectrumRequest& request) {
  Json root;
  root["generator"] = generator();
  root["sub_steps"] = std::string(optionName(request.subSteps));
  Json units;
  units["period"] = "s";
  units["frequency"] = "Hz";
  for (const Quantity q : kQuantities) units[std::string(name(q))] = unitText(q, unit);
  root["units"] = units;
  root["records"] = Json::array();
  for (const RecordSpectra& r : records) {
    Json rec;
    rec["name"] = r.record.name;
    rec["file"] = r.file.empty() ? Json(nullptr) : Json(r.file);
    rec["title"] = r.record.title;
    rec["format"] = r.file.empty() ? "built-in" : std::string(name(r.record.format));
    rec["record_unit"] = std::string(name(*r.record.unit));
    rec["time_step_s"] = r.record.timeStep;
    rec["samples"] = r.sampleCount;
    const PeriodRows rows = rowsOf(r, unit);
    rec["long_periods"] = longPeriods(r);
    rec["periods"] = rows.periods;
    rec["frequencies"] = rows.frequencies;
    rec["spectra"] = Json::array();
    for (std::size_t c = 0; c < r.spectrum.curves.size(); ++c) {
      Json curve;
      curve["damping"] = r.spectrum.curves[c].damping;
      for (std::size_t i = 0; i < kQuantities.size(); ++i) {
        curve[std::string(name(kQuantities[i]))] = rows.curves[c * kQuantities.size() + i];
      }
      rec["spectra"].push_back(curve);
    }
    root["records"].push_back(rec);
  }
  return root.dump(2) + "\n";
}

std::string broadenedCsv(const std::vector<RecordSpectra>& records,
                         const std::vector<std::vector<BroadenedCurve>>& curves,
                         Quantity q,
                         AccelerationUnit unit) {
  const bool several = records.size() > 1;
  std::string out = several ? "record," : "";
  out += "damping,period_s,frequency_hz," + std::string(name(q)) + "_" + unitText(q, unit) + "\n";
  for (std::size_t r = 0; r < records.size(); ++r) {
    for (const BroadenedCurve& c : curves[r]) {
      const PeriodRows rows = rowsOf(c);
      for (std::size_t k = 0; k < rows.periods.size(); ++k) {
        if (several) out += csvField(records[r].record.name) + ",";
        out += shortest(c.damping) + "," + number(rows.periods[k]) + "," +
               number(rows.frequencies[k]) + "," + number(rows.curves[0][k]) + "\n";
      }
    }
  }
  return out;
}

std::string broadenedJson(const std::vector<RecordSpectra>& records,
                          const std::vector<std::vector<BroadenedCurve>>& curves,
                          Quantity q,
                          AccelerationUnit unit,
                          const SpectrumRequest& request) {
  Json root;
  root["generator"] = generator();
  root["sub_steps"] = std::string(optionName(request.subSteps));
  root["broadening_percent"] = request.broadenPercent.value_or(0.0);
  root["quantity"] = std::string(name(q));
  root["unit"] = unitText(q, unit);
  root["records"] = Json::array();
  for (std::size_t r = 0; r < records.size(); ++r) {
    Json rec;
    rec["name"] = records[r].record.name;
    rec["spectra"] = Json::array();
    for (const BroadenedCurve& c : curves[r]) {
      const PeriodRows rows = rowsOf(c);
      rec["spectra"].push_back({{"damping", c.damping},
                                {"periods", rows.periods},
                                {"frequencies", rows.frequencies},
                                {std::string(name(q)), rows.curves[0]}});
    }
    root["records"].push_back(rec);
  }
  return root.dump(2) + "\n";
}

std::string plotPath(const std::string& plot, const RecordSpectra& r, bool several) {
  if (!several) return plot;
  namespace fs = std::filesystem;
  const fs::path p(plot);
  std::string stem = fs::path(r.record.name).stem().string();
  for (char& c : stem) {
    if (c == '/' || c == '\\' || c == ' ') c = '_';
  }
  return (p.parent_path() / (p.stem().string() + "-" + stem + p.extension().string())).string();
}

std::string spectrumPlot(const RecordSpectra& r,
                         const SpectrumRequest& request,
                         AccelerationUnit unit,
                         const std::vector<BroadenedCurve>* broadened) {
  const Quantity shown = request.tripartite ? Quantity::pseudoVelocity : request.quantity;
  const double factor = reportFactor(shown, *r.record.unit, unit);
  SpectrumTable t{r.spectrum.frequencies, {}};
  for (const SpectrumCurve& c : r.spectrum.curves) t.curves.push_back(scaled(c[shown], factor));
  const PlotLayout layout = plotLayout(t, Abscissa::period, request.xAxis, request.yAxis);
  PlotSpec plot;
  plot.title = r.record.name + (r.record.title.empty() ? "" : " - " + r.record.title);
  plot.subtitle =
      std::string(request.tripartite ? "tripartite plot of the " : "") +
      std::string(longName(shown)) + ", sub-steps " + std::string(optionName(request.subSteps)) +
      (broadened ? ", peaks broadened by +-" + shortest(*request.broadenPercent) + " %" : "") +
      ", dt " + shortest(r.record.timeStep) + " s, " + std::to_string(r.sampleCount) + " samples";
  plot.xLabel = "Period T [s]";
  plot.yLabel = std::string(upperName(shown)) + " [" + unitText(shown, unit) + "]";
  plot.x = layout.x;
  plot.y = layout.y;
  plot.tripartite = request.tripartite;
  plot.accelerationUnit = std::string(name(unit));
  plot.accelerationInCm = centimetresPerSecondSquared(unit);
  for (std::size_t k = 0; k < r.spectrum.curves.size(); ++k) {
    PlotCurve c;
    c.label = "damping " + shortest(r.spectrum.curves[k].damping * 100.0) + " %";
    if (broadened != nullptr && !request.tripartite) {
      const PeriodRows rows = rowsOf((*broadened)[k]);
      c.x = rows.periods;
      c.y = rows.curves[0];
    } else {
      c.x = layout.table.abscissae;
      c.y = layout.table.curves[k];
    }
    plot.curves.push_back(std::move(c));
  }
  return renderSvg(plot);
}

}  // namespace structnum::cli
