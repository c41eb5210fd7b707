// The target file, period ranges and lists, record reading and the target's figure that the
// commands on design targets share.
#include "target_inputs.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "common.hpp"
#include "structnum/spectra.hpp"
#include "text.hpp"

namespace structnum::cli {

TargetSpectrum loadTarget(const std::string& file) {
  try {
    return readTargetFile(file);
  } catch (const std::invalid_argument& e) {
    throw InputError(std::string("--target: ") + e.what());
  }
}

std::pair<double, double> parseRange(const std::string& text, const char* option) {
  const std::vector<double> v = parseList(text, option);
  if (v.size() != 2) {
    throw InputError(std::string(option) + ": '" + text + "' must be two periods a,b [s]");
  }
  if (!(v[0] > 0.0) || !(v[1] >= v[0])) {
    throw InputError(std::string(option) + ": " + shortest(v[0]) + " to " + shortest(v[1]) +
                     " s must be positive, the first not above the second");
  }
  return {v[0], v[1]};
}

std::vector<double> periodsOption(const std::string& text, std::span<const double> fallback) {
  std::vector<double> periods;
  if (text.empty()) {
    periods.assign(fallback.begin(), fallback.end());
  } else if (looksLikeList(text)) {
    periods = parseList(text, "--periods");
  } else {
    periods = readFirstColumn(text, "period");
  }
  for (std::size_t i = 0; i < periods.size(); ++i) {
    if (!(periods[i] > 0.0)) {
      throw InputError("--periods: " + shortest(periods[i]) + " s must be positive");
    }
    if (i > 0 && !(periods[i] > periods[i - 1])) {
      throw InputError("--periods: " + shortest(periods[i]) + " s must be above " +
                       shortest(periods[i - 1]) + " s before it (strictly increasing)");
    }
  }
  return periods;
}

std::vector<double> periodsWithin(double lower, double upper, std::span<const double> extra) {
  std::vector<double> periods = {lower, upper};
  for (const double t : kStandardPeriods) {
    if (t > lower && t < upper) periods.push_back(t);
  }
  for (const double t : extra) {
    if (t >= lower && t <= upper) periods.push_back(t);
  }
  std::sort(periods.begin(), periods.end());
  periods.erase(std::unique(periods.begin(), periods.end()), periods.end());
  return periods;
}

void addRecordReading(CLI::App& cmd, RecordReading& reading) {
  cmd.add_option("--units", reading.units,
                 "Unit of the record values (g, cm/s2 or m/s2), for files that state none; a file "
                 "that states another is refused (--units-override relabels a file whose stated "
                 "unit is wrong)");
  cmd.add_option("--dt", reading.dt,
                 "Time step [s] of one-column text records; for time/value text the step to "
                 "resample at");
  addRecordChoices(cmd, reading.choices, "a file of several is refused: choose one");
}

RecordOptions recordOptions(const RecordReading& reading) {
  RecordOptions options;
  options.unit = unitOption(reading.units, "--units");
  applyRecordChoices(reading.choices, options);
  if (reading.dt) {
    if (!(*reading.dt > 0.0)) {
      throw InputError("--dt: time step " + shortest(*reading.dt) + " must be positive");
    }
    options.timeStep = reading.dt;
  }
  return options;
}

Record readOneRecord(const std::string& file, const RecordOptions& options) {
  std::vector<Record> records = readRecordFile(file, options, true);
  Record record = std::move(records.front());
  if (!record.unit) {
    throw InputError(file +
                     ": the file does not state the unit of its values; give --units g, cm/s2 "
                     "or m/s2");
  }
  return record;
}

Figure targetFigure(const TargetSpectrum& target,
                    const std::string& title,
                    std::vector<FigureSeries> series) {
  Figure f;
  f.title = title;
  f.subtitle = target.description;
  f.x.label = "Period T [s]";
  f.y.label = "PSA [g]";
  f.x.kind = AxisKind::logarithmic;
  f.y.kind = AxisKind::logarithmic;
  f.series.push_back({"target", target.periods, target.values, 0, SeriesStyle::solid});
  for (FigureSeries& s : series) f.series.push_back(std::move(s));
  return f;
}

}  // namespace structnum::cli
