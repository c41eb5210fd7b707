// The outputs of `structnum spectrum`: CSV, JSON and SVG text formed in memory, each listing its
// rows by ascending period through byPeriod.
#include "writers.hpp"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "printers.hpp"
#include "structnum/figures.hpp"
#include "structnum/notes.hpp"
#include "structnum/plotting.hpp"
#include "structnum/units.hpp"
#include "structnum/version.hpp"
#include "text.hpp"

namespace structnum::cli {

namespace {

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

// The quantity's symbol on a plot axis, as the long names write it: Sd, Sv, PSV, Sa, PSA.
std::string_view plotSymbol(Quantity q) {
  const std::string_view full = longName(q);
  return full.substr(full.rfind(' ') + 1);
}

// Where the outputs' acceleration unit comes from, as the JSON header tells it.
std::string unitSource(const std::vector<RecordSpectra>& records, const SpectrumRequest& request) {
  if (request.outputUnit) return "--output-units";
  if (request.recordOptions.unit) return "--units";
  return unitsDiffer(records) ? "the first record" : "the records";
}

// The long layout: one value a row.
CsvTable longTable() {
  return CsvTable({"record", "damping", "period_s", "quantity", "unit", "value"});
}

void longRow(CsvTable& csv,
             const std::string& record,
             double damping,
             double period,
             Quantity q,
             AccelerationUnit unit,
             double value) {
  csv.text(record).given(damping).number(period).text(std::string(name(q)));
  csv.text(unitText(q, unit)).number(value).endRow();
}

// The wide layout's first columns: the record's name where there are several, the period and
// the frequency.
std::vector<std::string> wideColumns(bool several) {
  std::vector<std::string> columns;
  if (several) columns.emplace_back("record");
  columns.emplace_back("period_s");
  columns.emplace_back("frequency_hz");
  return columns;
}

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

AccelerationUnit reportedUnit(const std::vector<RecordSpectra>& records,
                              std::optional<AccelerationUnit> chosen) {
  return chosen ? *chosen : *records.front().record.unit;
}

bool unitsDiffer(const std::vector<RecordSpectra>& records) {
  return std::any_of(records.begin(), records.end(), [&](const RecordSpectra& r) {
    return *r.record.unit != *records.front().record.unit;
  });
}

std::string spectraCsv(const std::vector<RecordSpectra>& records,
                       const std::vector<double>& dampings,
                       AccelerationUnit unit) {
  const bool several = records.size() > 1;
  std::vector<std::string> columns = wideColumns(several);
  for (const double d : dampings) {
    for (const Quantity q : kQuantities) columns.push_back(columnName(q, unit, d));
  }
  CsvTable csv(columns);
  for (const RecordSpectra& r : records) {
    const PeriodRows rows = rowsOf(r, unit);
    for (std::size_t k = 0; k < rows.periods.size(); ++k) {
      if (several) csv.text(r.record.name);
      csv.number(rows.periods[k]).number(rows.frequencies[k]);
      for (const std::vector<double>& curve : rows.curves) csv.number(curve[k]);
      csv.endRow();
    }
  }
  return csv.text();
}

std::string spectraLongCsv(const std::vector<RecordSpectra>& records, AccelerationUnit unit) {
  CsvTable csv = longTable();
  for (const RecordSpectra& r : records) {
    const PeriodRows rows = rowsOf(r, unit);
    for (std::size_t c = 0; c < r.spectrum.curves.size(); ++c) {
      for (std::size_t k = 0; k < rows.periods.size(); ++k) {
        for (std::size_t i = 0; i < kQuantities.size(); ++i) {
          longRow(csv, r.record.name, r.spectrum.curves[c].damping, rows.periods[k], kQuantities[i],
                  unit, rows.curves[c * kQuantities.size() + i][k]);
        }
      }
    }
  }
  return csv.text();
}

std::vector<double> longPeriods(const RecordSpectra& r) {
  return periodsBeyondRecord(r.sampleCount, r.record.timeStep, r.spectrum.frequencies);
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
  root["acceleration_unit"] = std::string(name(unit));
  root["acceleration_unit_from"] = unitSource(records, request);
  root["records"] = Json::array();
  for (const RecordSpectra& r : records) {
    Json rec;
    rec["name"] = r.record.name;
    rec["file"] = r.file.empty() ? Json(nullptr) : Json(r.file);
    rec["title"] = r.record.title;
    rec["format"] = r.file.empty() ? "built-in" : std::string(name(r.record.format));
    rec["record_unit"] = std::string(name(*r.record.unit));
    rec["time_step_s"] = r.record.timeStep;
    rec["start_time_s"] = r.record.startTime;  // of the first sample: time/value files start there
    // What the header tells of the recording, where it does.
    const std::pair<const char*, const std::string*> facts[] = {
        {"station", &r.record.station},     {"component", &r.record.component},
        {"sensor", &r.record.sensor},       {"event_time", &r.record.eventTime},
        {"magnitude", &r.record.magnitude}, {"first_sample_time", &r.record.firstSampleTime},
        {"filter", &r.record.filter}};
    for (const auto& [key, value] : facts) {
      if (!value->empty()) rec[key] = *value;
    }
    if (r.channel > 0) rec["channel"] = r.channel;
    if (!r.record.notes.empty()) rec["notes"] = r.record.notes;
    rec["samples"] = r.sampleCount;
    const PeriodRows rows = rowsOf(r, unit);
    rec["long_periods"] = longPeriods(r);
    if (r.longestUsablePeriod) {
      rec["longest_usable_period_s"] = *r.longestUsablePeriod;
      rec["beyond_usable_band"] = r.beyondUsableBand;
      rec["beyond_usable_band_dropped"] = request.dropUnusable;
    }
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
  return jsonDocument(root);
}

std::string broadenedCsv(const std::vector<RecordSpectra>& records,
                         const std::vector<std::vector<BroadenedCurve>>& curves,
                         Quantity q,
                         AccelerationUnit unit) {
  const bool several = records.size() > 1;
  std::vector<std::string> columns = wideColumns(several);
  for (const BroadenedCurve& c : curves.front()) columns.push_back(columnName(q, unit, c.damping));
  CsvTable csv(columns);
  for (std::size_t r = 0; r < records.size(); ++r) {
    // The rows: every abscissa of the record's curves, by descending frequency (ascending period).
    std::vector<double> frequencies;
    for (const BroadenedCurve& c : curves[r]) {
      frequencies.insert(frequencies.end(), c.frequencies.begin(), c.frequencies.end());
    }
    std::sort(frequencies.begin(), frequencies.end(), std::greater<>());
    frequencies.erase(std::unique(frequencies.begin(), frequencies.end()), frequencies.end());
    std::vector<std::size_t> next(curves[r].size(), 0);  // each curve's row, from its last one
    for (const double f : frequencies) {
      if (several) csv.text(records[r].record.name);
      csv.number(1.0 / f).number(f);
      for (std::size_t c = 0; c < curves[r].size(); ++c) {
        const BroadenedCurve& curve = curves[r][c];
        std::size_t& k = next[c];  // the curve's abscissae ascend: walked from the top down
        const std::size_t n = curve.frequencies.size();
        if (k < n && curve.frequencies[n - 1 - k] == f) {
          csv.number(curve.values[n - 1 - k++]);
        } else {
          csv.blank();
        }
      }
      csv.endRow();
    }
  }
  return csv.text();
}

std::string broadenedLongCsv(const std::vector<RecordSpectra>& records,
                             const std::vector<std::vector<BroadenedCurve>>& curves,
                             Quantity q,
                             AccelerationUnit unit) {
  CsvTable csv = longTable();
  for (std::size_t r = 0; r < records.size(); ++r) {
    for (const BroadenedCurve& c : curves[r]) {
      const PeriodRows rows = rowsOf(c);
      for (std::size_t k = 0; k < rows.periods.size(); ++k) {
        longRow(csv, records[r].record.name, c.damping, rows.periods[k], q, unit,
                rows.curves[0][k]);
      }
    }
  }
  return csv.text();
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
  root["broadening_rule"] = std::string(optionName(request.broadenRule));
  root["quantity"] = std::string(name(q));
  root["unit"] = unitText(q, unit);
  root["acceleration_unit"] = std::string(name(unit));
  root["acceleration_unit_from"] = unitSource(records, request);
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
  return jsonDocument(root);
}

std::string plotPath(const std::string& plot,
                     const RecordSpectra& r,
                     bool several,
                     bool keepExtension) {
  if (!several) return plot;
  namespace fs = std::filesystem;
  const fs::path p(plot);
  // After the file (its extension dropped unless asked to keep it) and, in a file of several,
  // the channel.
  const fs::path file = fs::path(r.file).filename();
  std::string stem = r.file.empty()  ? r.record.name
                     : keepExtension ? file.string()
                                     : file.stem().string();
  if (r.channel > 0) stem += "-chan" + std::to_string(r.channel);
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
  const bool broad = broadened != nullptr && !request.tripartite;
  const double factor = reportFactor(shown, *r.record.unit, unit);
  std::vector<std::vector<double>> raw;
  for (const SpectrumCurve& c : r.spectrum.curves) raw.push_back(scaled(c[shown], factor));
  const PeriodRows rows = byPeriod(r.spectrum.frequencies, raw);
  Figure plot;
  const std::string facts = eventAndStation(r.record);
  plot.title = r.record.name + (facts.empty() ? "" : " - " + facts);
  plot.subtitle =
      std::string(request.tripartite ? "tripartite plot of the " : "") +
      std::string(longName(shown)) + ", sub-steps " + std::string(optionName(request.subSteps)) +
      (broad ? ", peaks broadened by +-" + shortest(*request.broadenPercent) + " % (" +
                   std::string(optionName(request.broadenRule)) + ")"
             : "") +
      ", dt " + shortest(r.record.timeStep) + " s, " + std::to_string(r.sampleCount) + " samples";
  plot.x.label = "Period T [s]";
  plot.y.label = std::string(plotSymbol(shown)) + " [" + unitText(shown, unit) + "]";
  plot.x.kind = request.xAxis;
  plot.y.kind = request.yAxis;
  if (request.tripartite) {
    plot.tripartite = TripartiteGrid{std::string(name(unit)), centimetresPerSecondSquared(unit)};
  }
  for (std::size_t k = 0; k < r.spectrum.curves.size(); ++k) {
    const std::string damping = "damping " + shortest(r.spectrum.curves[k].damping * 100.0) + " %";
    if (broad) {
      const PeriodRows b = rowsOf((*broadened)[k]);
      plot.series.push_back(
          {damping + ", broadened", b.periods, b.curves[0], k, SeriesStyle::solid});
      plot.series.push_back(
          {damping + ", raw", rows.periods, rows.curves[k], k, SeriesStyle::underlay});
    } else {
      plot.series.push_back({damping, rows.periods, rows.curves[k], k, SeriesStyle::solid});
    }
  }
  return svgDocument(plot);
}

}  // namespace structnum::cli
