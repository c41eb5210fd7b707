// `structnum history`: a record's acceleration with its velocity and displacement from rest (the
// library's integration, as `measures` reports their peaks), as CSV or as a plot of three panels
// sharing the time axis, each peak marked with its value.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands.hpp"
#include "common.hpp"
#include "png_output.hpp"
#include "printers.hpp"
#include "processing_options.hpp"
#include "record_choices.hpp"
#include "record_inputs.hpp"
#include "structnum/figures.hpp"
#include "structnum/measures.hpp"
#include "structnum/notes.hpp"
#include "structnum/records.hpp"
#include "structnum/spectra.hpp"
#include "structnum/units.hpp"
#include "text.hpp"
#include "written.hpp"

namespace structnum::cli {

namespace {

struct HistoryOptions {
  std::vector<std::string> records;
  std::string filesFrom, units, out, plot;
  RecordChoices choices;
  ProcessingChoices processing;  // --highpass, --lowpass, ...
  double dt = 0.0;
  bool force = false;
};

// One record's histories: acceleration in its own unit, velocity in cm/s, displacement in cm.
struct History {
  std::string name;
  AccelerationUnit unit = AccelerationUnit::g;
  double timeStep = 0.0;
  double start = 0.0;  // s, the time of the first value: before the record's where pads are kept
  std::vector<double> acceleration, velocity, displacement;
};

std::vector<History> historiesOf(const std::vector<std::string>& files,
                                 const RecordOptions& options,
                                 const std::optional<ProcessingSteps>& processing) {
  std::vector<History> out;
  for (const std::string& file : files) {
    std::vector<Record> records = readRecordFile(file, options, false);
    const bool several = records.size() > 1;
    for (Record& r : records) {
      History h;
      h.name = several ? file + " chan " + std::to_string(r.channel) : file;
      try {
        h.unit = statedUnit(r);
      } catch (const std::invalid_argument& e) {
        throw InputError(file + ": " + e.what() + "; give --units g, cm/s2 or m/s2");
      }
      if (processing) {
        std::vector<Note> notes;
        r = processedRecord(r, *processing, h.name, notes);
        std::fputs(processingNoteLines(notes, h.name).c_str(), stderr);
        h.start = r.startTime;
      }
      const double toCm = accelerationFactor(h.unit, AccelerationUnit::centimetresPerSecondSquared);
      std::vector<double> cm(r.samples.size());
      for (std::size_t k = 0; k < cm.size(); ++k) cm[k] = r.samples[k] * toCm;
      try {
        GroundMotion g = groundMotion(cm, r.timeStep);
        h.velocity = std::move(g.velocity);
        h.displacement = std::move(g.displacement);
      } catch (const std::invalid_argument& e) {
        throw InputError(h.name + ": " + e.what());
      }
      h.timeStep = r.timeStep;
      h.acceleration = std::move(r.samples);
      out.push_back(std::move(h));
    }
  }
  return out;
}

std::string csvOf(const std::vector<History>& histories) {
  const bool several = histories.size() > 1;
  const std::string token(unitToken(Quantity::pseudoAcceleration, histories.front().unit));
  std::vector<std::string> columns{"time_s", "acc_" + token, "vel_cm_s", "disp_cm"};
  if (several) columns.insert(columns.begin(), "record");
  CsvTable t(columns);
  for (const History& h : histories) {
    if (h.unit != histories.front().unit) {
      throw InputError(h.name + ": its unit, " + std::string(name(h.unit)) +
                       ", is not the first record's, " + std::string(name(histories.front().unit)) +
                       "; give one unit's records");
    }
    for (std::size_t k = 0; k < h.acceleration.size(); ++k) {
      if (several) t.text(h.name);
      t.number(h.start + static_cast<double>(k) * h.timeStep)
          .number(h.acceleration[k])
          .number(h.velocity[k])
          .number(h.displacement[k]);
      t.endRow();
    }
  }
  return t.text();
}

// A panel of one history against time, its largest absolute value marked.
FigurePanel panelOf(const History& h,
                    const std::vector<double>& values,
                    const std::string& label,
                    const std::string& unit,
                    std::size_t colour,
                    bool last) {
  FigurePanel p;
  p.figure.x.kind = AxisKind::linear;
  p.figure.y.kind = AxisKind::linear;
  p.figure.x.label = last ? "time [s]" : "";
  p.figure.y.label = label + " [" + unit + "]";
  FigureSeries s;
  s.label = label;
  s.colour = colour;
  s.y = values;
  s.x.resize(values.size());
  std::size_t peak = 0;
  for (std::size_t k = 0; k < values.size(); ++k) {
    s.x[k] = h.start + static_cast<double>(k) * h.timeStep;
    if (std::fabs(values[k]) > std::fabs(values[peak])) peak = k;
  }
  p.markers.push_back(
      {s.x[peak], values[peak],
       "peak " + readable(values[peak]) + " " + unit + " at " + readable(s.x[peak]) + " s",
       colour});
  p.figure.series.push_back(std::move(s));
  return p;
}

std::string plotOf(const History& h) {
  StackedFigure f;
  f.title = std::filesystem::path(h.name).filename().string();
  f.subtitle = "velocity and displacement integrated from rest by the trapezoidal rule, as read";
  f.panels.push_back(
      panelOf(h, h.acceleration, "acceleration", std::string(name(h.unit)), 0, false));
  f.panels.push_back(panelOf(h, h.velocity, "velocity", "cm/s", 1, false));
  f.panels.push_back(panelOf(h, h.displacement, "displacement", "cm", 2, true));
  return renderSvg(f);
}

void run(const HistoryOptions& a, bool dtGiven) {
  const std::vector<std::string> files = expandRecordInputs(a.records, a.filesFrom);
  if (files.empty()) throw InputError("history: give one or more RECORD files");
  if (!a.plot.empty()) {
    checkPlotName(a.plot, "--plot");
    if (files.size() > 1) throw InputError("--plot: draws one record; give one RECORD");
  }
  refuseOutputsOverInputs({{"--out", a.out}, {"--plot", a.plot}}, files);
  RecordOptions options;
  options.unit = unitOption(a.units, "--units");
  applyRecordChoices(a.choices, options);
  if (dtGiven) {
    if (!(a.dt > 0.0)) throw InputError("--dt: time step " + shortest(a.dt) + " must be positive");
    options.timeStep = a.dt;
  }
  OutputFiles outputs(a.force);
  const std::size_t plot = a.plot.empty() ? 0 : outputs.reserve(a.plot, "--plot");
  const bool text = a.plot.empty() || !a.out.empty();
  const std::size_t out = text ? outputs.reserveOut(a.out) : 0;
  std::optional<ProcessingSteps> processing;
  if (anyProcessing(a.processing)) processing = processingSteps(a.processing);
  const std::vector<History> histories = historiesOf(files, options, processing);
  if (histories.size() > 1 && !a.plot.empty()) {
    throw InputError("--plot: " + files.front() + " holds " + std::to_string(histories.size()) +
                     " channels; choose one with --channel");
  }
  std::string csv;
  if (text) {
    csv = csvOf(histories);
    outputs.set(out, csv);
  }
  if (!a.plot.empty()) outputs.set(plot, plotBytes(plotOf(histories.front()), a.plot, "--plot"));
  outputs.commit();
  if (text && isFile(a.out)) sayWritten(a.out, rowCount(csv, 1));
  if (!a.plot.empty()) sayWritten(a.plot, "plot of " + histories.front().name);
}

}  // namespace

void addHistoryCommand(CLI::App& app) {
  auto a = std::make_shared<HistoryOptions>();
  CLI::App* cmd = app.add_subcommand(
      "history",
      "A record's acceleration, velocity and displacement against time, as CSV or as a plot of "
      "three panels with their peaks marked.");
  cmd->add_option("RECORD", a->records, "Record files, " + recordFormatsHelp());
  addFilesFromOption(*cmd, a->filesFrom);
  cmd->add_option("--units", a->units,
                  "Unit of the record values (g, cm/s2 or m/s2), for files that state none");
  addRecordChoices(*cmd, a->choices, "every channel, each a record of its own");
  addProcessingOptions(*cmd, a->processing);
  const CLI::Option* dt = cmd->add_option(
      "--dt", a->dt,
      "Time step [s] of one-column text records; for time/value text the step to resample at");
  cmd->add_option("--out,-o", a->out,
                  "CSV output file (default standard output, unless only --plot is given)");
  cmd->add_option("--plot", a->plot,
                  "Write the three histories stacked against time to FILE.svg or FILE.png (PNG "
                  "where the tool was built with librsvg); a file, not '-'");
  cmd->add_flag("--force", a->force, "Replace output files that are read-only");
  cmd->footer(
      "Columns: time_s, acc_<unit> (the record's unit: g, cm_s2, m_s2), vel_cm_s, disp_cm (with "
      "several records a first column, record). Velocity and displacement are integrated from "
      "rest by the trapezoidal rule, with no baseline correction or filtering, as measures "
      "takes them, unless a processing option is given: then each record is processed first, "
      "as structnum process does, its pads kept, and time_s starts before the record by the "
      "first pad. " +
      processingHelp() +
      "\nExample:\n  structnum history RSN6_IMPVALL.I_I-ELC180.AT2 --plot elc180.svg");
  cmd->callback([a, dt] { run(*a, dt->count() > 0); });
}

}  // namespace structnum::cli
