// `structnum fourier`: the Fourier amplitude spectra of records and their Konno-Ohmachi smoothing,
// as CSV or JSON, with an optional log-log SVG plot of them. The options are turned into a typed
// request before the record is read; the outputs appear together once all are complete.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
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
#include "structnum/elementary.hpp"
#include "structnum/figures.hpp"
#include "structnum/fourier.hpp"
#include "structnum/records.hpp"
#include "structnum/units.hpp"
#include "text.hpp"
#include "written.hpp"

namespace structnum::cli {

namespace {

// What the numbers are, for the JSON output and --help.
constexpr const char* kProcessing =
    "none: the samples as read, without taper, padding, baseline correction or filter";
constexpr const char* kProcessedFirst =
    "the samples processed first by the processing options, pads kept (each record's "
    "processing_steps)";

// The option values of `structnum fourier` as given.
struct FourierOptions {
  std::vector<std::string> records;
  std::string units, outputUnits;
  RecordChoices choices;         // --format-in, --channel, --keep-mean
  ProcessingChoices processing;  // --highpass, --lowpass, ...
  double dt = 0.0;
  bool dtGiven = false;
  double bandwidth = kKonnoOhmachiBandwidth;
  double window = 0.0;
  std::string frequencies;
  bool frequenciesGiven = false;
  std::string format, out, plot;
  bool force = false;
};

struct FourierRequest {
  std::vector<std::string> files;
  RecordOptions recordOptions;
  std::optional<ProcessingSteps> processing;   // the records processed first
  std::optional<AccelerationUnit> outputUnit;  // of the amplitudes, times s; the first record's
  double bandwidth = kKonnoOhmachiBandwidth;
  double window = 0.0;  // 0: the sum cut by its bound; above 0: the truncated window
  std::optional<std::vector<double>> frequencies;  // the default grid when empty
  OutputFormat format = OutputFormat::csv;
  std::string out, plot;
  bool force = false;
};

// Throws: InputError naming the option at fault.
FourierRequest parseFourierRequest(const FourierOptions& a) {
  FourierRequest r;
  r.files = a.records;
  r.recordOptions.unit = unitOption(a.units, "--units");
  r.outputUnit = unitOption(a.outputUnits, "--output-units");
  applyRecordChoices(a.choices, r.recordOptions);
  if (a.dtGiven) {
    if (!(a.dt > 0.0) || !std::isfinite(a.dt)) {
      throw InputError("--dt: time step " + shortest(a.dt) + " must be positive");
    }
    r.recordOptions.timeStep = a.dt;
  }
  if (!(a.bandwidth > 0.0) || !std::isfinite(a.bandwidth)) {
    throw InputError("--bandwidth: " + shortest(a.bandwidth) + " must be positive and finite");
  }
  r.bandwidth = a.bandwidth;
  if (!(a.window >= 0.0) || !std::isfinite(a.window)) {
    throw InputError("--window: " + shortest(a.window) + " must be 0 or positive and finite");
  }
  r.window = a.window;
  if (anyProcessing(a.processing)) r.processing = processingSteps(a.processing);
  if (a.frequenciesGiven) {
    if (looksLikeList(a.frequencies)) {
      r.frequencies = parseList(a.frequencies, "--frequencies");
    } else if (a.frequencies.empty()) {
      throw InputError("--frequencies: no values are given");
    } else {
      try {
        r.frequencies = readFirstColumn(a.frequencies, "frequency");
      } catch (const InputError& e) {
        throw InputError(std::string("--frequencies: ") + e.what());
      }
    }
    for (const double f : *r.frequencies) {
      if (!(f > 0.0)) throw InputError("--frequencies: " + shortest(f) + " Hz is not positive");
    }
  }
  r.format = outputFormat(a.format, a.out);
  r.out = a.out;
  if (a.plot == "-") {
    throw InputError(
        "--plot: '-' names no file; the plot is written to a file (standard output is for the "
        "spectra, with --out -)");
  }
  if (!a.plot.empty()) checkPlotName(a.plot, "--plot");
  r.plot = a.plot;
  r.force = a.force;
  return r;
}

// Reads a record as `structnum spectrum` does.
// Throws: InputError naming the file.
Record readOne(const std::string& file, const RecordOptions& options) {
  Record record = std::move(readRecordFile(file, options, true).front());
  if (!record.unit) {
    throw InputError(file +
                     ": the file does not state the unit of its values; give --units g, cm/s2 or "
                     "m/s2");
  }
  return record;
}

// The unit of amplitudes of a record in `unit` (an acceleration times seconds, a velocity): "g s",
// "cm/s", "m/s"; and its column names "fas_g_s", "fas_cm_s", "fas_m_s".
std::string amplitudeUnit(AccelerationUnit unit) {
  switch (unit) {
    case AccelerationUnit::g:
      return "g s";
    case AccelerationUnit::centimetresPerSecondSquared:
      return "cm/s";
    case AccelerationUnit::metresPerSecondSquared:
      return "m/s";
  }
  return "?";
}
std::string amplitudeColumn(AccelerationUnit unit) {
  switch (unit) {
    case AccelerationUnit::g:
      return "fas_g_s";
    case AccelerationUnit::centimetresPerSecondSquared:
      return "fas_cm_s";
    case AccelerationUnit::metresPerSecondSquared:
      return "fas_m_s";
  }
  return "fas";
}

// One record's spectra, the amplitudes in the output's unit.
struct FourierResult {
  Record record;
  FourierSpectrum raw;
  std::vector<double> frequencies, smoothed;
  std::vector<std::size_t> lobe;  // the transform's frequencies within each main lobe
};

// Throws: InputError naming the file or the option at fault.
FourierResult analyse(const FourierRequest& r, const std::string& file, AccelerationUnit* unit) {
  FourierResult out;
  out.record = readOne(file, r.recordOptions);
  if (r.processing) {
    std::vector<Note> notes;
    out.record = processedRecord(out.record, *r.processing, file, notes);
    std::fputs(processingNoteLines(notes, file).c_str(), stderr);
  }
  if (!r.outputUnit && unit != nullptr && *unit != *out.record.unit) {
    std::fprintf(stderr,
                 "structnum: note: the records' units differ; amplitudes are given in %s, the "
                 "unit of the first record (--output-units chooses it)\n",
                 amplitudeUnit(*unit).c_str());
  }
  try {
    out.raw = fourierSpectrum(out.record.samples, out.record.timeStep);
  } catch (const std::invalid_argument& e) {
    throw InputError(file + ": " + e.what());
  }
  out.frequencies = r.frequencies ? *r.frequencies : smoothingFrequencies(out.raw, r.bandwidth);
  const double highest = out.raw.frequencies.back();
  for (const double f : out.frequencies) {
    if (f > highest) {
      throw InputError("--frequencies: " + shortest(f) + " Hz is above " + shortest(highest) +
                       " Hz, the Nyquist frequency of " + file);
    }
  }
  if (out.frequencies.empty()) {
    throw InputError(file +
                     ": its spectrum holds no frequency of the default grid whose smoothing "
                     "window's main lobe holds " +
                     std::to_string(kSmoothingLobeFrequencies) +
                     " of its frequencies (the record is too short); give --frequencies");
  }
  out.smoothed =
      konnoOhmachi(out.raw, out.frequencies, {r.bandwidth, kSmoothingTolerance, r.window});
  std::string thin;
  for (const double f : out.frequencies) {
    out.lobe.push_back(mainLobeFrequencies(out.raw, f, r.bandwidth));
    if (out.lobe.back() < kSmoothingLobeFrequencies)
      thin += (thin.empty() ? "" : ", ") + shortest(f);
  }
  if (!thin.empty()) {
    std::fprintf(stderr,
                 "structnum: warning: %s: the smoothing window's main lobe holds fewer than %zu "
                 "of the transform's frequencies at %s Hz; the smoothed values there average "
                 "far frequencies (see smoothed_lobe_frequencies)\n",
                 out.record.name.c_str(), kSmoothingLobeFrequencies, thin.c_str());
  }
  const AccelerationUnit to = unit != nullptr ? *unit : *out.record.unit;
  const double factor = accelerationFactor(*out.record.unit, to);
  if (factor != 1.0) {
    for (double& v : out.raw.amplitudes) v *= factor;
    for (double& v : out.smoothed) v *= factor;
  }
  return out;
}

std::string plotOf(const std::vector<FourierResult>& results,
                   AccelerationUnit unit,
                   double bandwidth) {
  Figure plot;
  const Record& first = results.front().record;
  const std::string smoothing = "Konno-Ohmachi smoothing b = " + shortest(bandwidth);
  if (results.size() == 1) {
    plot.title = first.name + (first.title.empty() ? "" : " - " + first.title);
    plot.subtitle = "Fourier amplitude spectrum, " + smoothing + ", dt " +
                    shortest(first.timeStep) + " s, " + std::to_string(first.samples.size()) +
                    " samples";
  } else {
    plot.title = "Fourier amplitude spectra of " + std::to_string(results.size()) + " records";
    plot.subtitle = smoothing;
  }
  plot.x.label = "Frequency f [Hz]";
  plot.y.label = "Fourier amplitude [" + amplitudeUnit(unit) + "]";
  plot.x.kind = AxisKind::logarithmic;
  plot.y.kind = AxisKind::logarithmic;
  // The abscissa from the decade below the lowest frequency above zero to the highest Nyquist
  // frequency, where the spectra end.
  double lowest = results.front().raw.frequencies.back(), nyquist = 0.0;
  for (const FourierResult& f : results) {
    if (f.raw.frequencies.size() > 1) lowest = std::min(lowest, f.raw.frequencies[1]);
    nyquist = std::max(nyquist, f.raw.frequencies.back());
  }
  const double decade = elementary::exp10(std::floor(elementary::log10(lowest) + 1e-9));
  if (decade < nyquist) {
    plot.x.range = FigureRange{decade, nyquist};
  }
  for (std::size_t k = 0; k < results.size(); ++k) {
    const FourierResult& f = results[k];
    const std::string name = results.size() == 1 ? "" : f.record.name + " ";
    plot.series.push_back({name + "smoothed (b = " + shortest(bandwidth) + ")", f.frequencies,
                           f.smoothed, k, SeriesStyle::solid});
  }
  // The raw spectra above zero frequency up to the Nyquist frequency, thin and light beneath.
  for (std::size_t k = 0; k < results.size(); ++k) {
    const FourierResult& f = results[k];
    const std::vector<double> rawX(f.raw.frequencies.begin() + 1, f.raw.frequencies.end());
    const std::vector<double> rawY(f.raw.amplitudes.begin() + 1, f.raw.amplitudes.end());
    plot.series.push_back({(results.size() == 1 ? "" : f.record.name + " ") + "raw", rawX, rawY, k,
                           SeriesStyle::background});
  }
  return svgDocument(plot);
}

Json jsonOf(const FourierResult& f, const std::string& column, double bandwidth, bool processed) {
  Json j;
  j["record"] = f.record.name;
  j["title"] = f.record.title;
  j["samples"] = f.record.samples.size();
  j["time_step_s"] = f.record.timeStep;
  j["record_unit"] = std::string(name(*f.record.unit));
  j["nyquist_hz"] = f.raw.frequencies.back();
  if (processed) j["processing_steps"] = processingApplied(f.record);
  j["notes"] = f.record.notes;
  j["raw"] = {{"frequency_hz", f.raw.frequencies}, {column, f.raw.amplitudes}};
  j["smoothed"] = {{"method", "Konno-Ohmachi"},
                   {"bandwidth", bandwidth},
                   {"frequency_hz", f.frequencies},
                   {column, f.smoothed},
                   {"lobe_frequencies", f.lobe}};
  return j;
}

// Each record's rows: the raw spectrum at the transform's frequencies and, beside it, the smoothed
// one at the frequencies asked for (blank below its last).
void csvRows(CsvTable& csv, const FourierResult& f) {
  const std::size_t rows = std::max(f.raw.frequencies.size(), f.frequencies.size());
  for (std::size_t k = 0; k < rows; ++k) {
    csv.text(f.record.name);
    if (k < f.raw.frequencies.size()) {
      csv.number(f.raw.frequencies[k]).number(f.raw.amplitudes[k]);
    } else {
      csv.blank().blank();
    }
    if (k < f.frequencies.size()) {
      csv.number(f.frequencies[k]).number(f.smoothed[k]).number(static_cast<double>(f.lobe[k]));
    } else {
      csv.blank().blank().blank();
    }
    csv.endRow();
  }
}

void runFourier(const FourierRequest& r) {
  OutputFiles files(r.force);  // checked before the records are read
  const std::size_t textOutput = files.reserveOut(r.out);
  const bool plotted = !r.plot.empty();
  const std::size_t plotOutput = plotted ? files.reserve(r.plot, "--plot") : 0;
  std::vector<FourierResult> results;
  std::optional<AccelerationUnit> unit = r.outputUnit;
  for (const std::string& file : r.files) {
    AccelerationUnit u = unit.value_or(AccelerationUnit::g);
    results.push_back(analyse(r, file, unit ? &u : nullptr));
    if (!unit) unit = *results.back().record.unit;
  }
  const std::string column = amplitudeColumn(*unit);
  std::string text;
  std::size_t smoothedCount = 0, rawCount = 0;
  for (const FourierResult& f : results) {
    smoothedCount += f.frequencies.size();
    rawCount += f.raw.frequencies.size();
  }
  if (r.format == OutputFormat::json) {
    Json j;
    j["unit"] = amplitudeUnit(*unit);
    j["processing"] = r.processing ? kProcessedFirst : kProcessing;
    j["smoothing"] = {{"method", "Konno-Ohmachi"},
                      {"bandwidth", r.bandwidth},
                      {"lobe_frequencies",
                       "the transform's frequencies within the window's main lobe, fc 10^(-pi/b) "
                       "< f < fc 10^(pi/b); below " +
                           std::to_string(kSmoothingLobeFrequencies) +
                           " the smoothed value averages far frequencies (the default grid "
                           "leaves such frequencies out)"}};
    if (r.window > 0.0) j["smoothing"]["window"] = r.window;
    j["records"] = Json::array();
    for (const FourierResult& f : results)
      j["records"].push_back(jsonOf(f, column, r.bandwidth, r.processing.has_value()));
    text = jsonDocument(j);
  } else {
    CsvTable csv({"record", "frequency_hz", column, "smoothed_frequency_hz", "smoothed_" + column,
                  "smoothed_lobe_frequencies"});
    for (const FourierResult& f : results) csvRows(csv, f);
    text = csv.text();
  }
  if (plotted)
    files.set(plotOutput, plotBytes(plotOf(results, *unit, r.bandwidth), r.plot, "--plot"));
  files.set(textOutput, text);
  files.commit();
  if (isFile(r.out)) {
    sayWritten(r.out, (results.size() == 1 ? "" : count(results.size(), "record") + ": ") +
                          std::to_string(rawCount) + " raw and " + std::to_string(smoothedCount) +
                          " smoothed frequencies");
  }
  if (plotted) {
    sayWritten(r.plot, "plot of " + (results.size() == 1 ? results.front().record.name
                                                         : count(results.size(), "record")));
  }
}

}  // namespace

void addFourierCommand(CLI::App& app) {
  auto a = std::make_shared<FourierOptions>();
  CLI::App* cmd = app.add_subcommand(
      "fourier",
      "Fourier amplitude spectra of records, raw and smoothed by the Konno-Ohmachi window.");
  cmd->add_option("RECORD", a->records, "Acceleration records, " + recordFormatsHelp())->required();
  cmd->add_option(
      "--units", a->units,
      "Unit of the record values (g, cm/s2 or m/s2), for files that state none; a file that "
      "states another is refused (--output-units converts the results, --units-override "
      "relabels a file whose stated unit is wrong)");
  cmd->add_option("--output-units", a->outputUnits,
                  "Unit of acceleration of the amplitudes, which are in it times seconds: cm/s2 "
                  "gives cm/s, m/s2 m/s, g g s (default: the unit of the first record)");
  cmd->add_option("--dt", a->dt,
                  "Time step (s) of a one-column record, or to resample a "
                  "time/value record at")
      ->each([a](const std::string&) { a->dtGiven = true; });
  addRecordChoices(*cmd, a->choices, "a file of several is refused: choose one");
  addProcessingOptions(*cmd, a->processing);
  cmd->add_option("--bandwidth,-b", a->bandwidth, "Konno-Ohmachi bandwidth b")
      ->capture_default_str();
  cmd->add_option("--window", a->window,
                  "Truncated Konno-Ohmachi window, to compare with programs that use one: only "
                  "the frequencies with |b log10(f/fc)| <= this are summed (3: pykooh's "
                  "simplified mode; values up to about 1e-2 from the full sum). Default 0: the sum "
                  "is cut where a bound guarantees 1e-9 relative");
  cmd->add_option("--frequencies", a->frequencies,
                  "Frequencies (Hz) of the smoothed spectrum: a list (0.5,1,2) or a file of one "
                  "column (default: 10^(i/20) Hz, 20 a decade, up to the Nyquist frequency, where "
                  "the window's main lobe holds at least 3 of the transform's frequencies)")
      ->each([a](const std::string&) { a->frequenciesGiven = true; });
  cmd->add_option("--format", a->format, "Output: csv or json (default: json for --out *.json)")
      ->check(CLI::IsMember({"csv", "json"}));
  cmd->add_option("--out,-o", a->out, "Output file (default standard output)");
  cmd->add_option("--plot", a->plot,
                  "Also draw the spectra, log-log, in this file, SVG or (named .png) PNG (the raw "
                  "ones thin and light, "
                  "up to the Nyquist frequency)");
  cmd->add_flag("--force", a->force, "Replace output files that are read-only");
  cmd->footer(
      std::string("The raw spectrum is |X_k| dt at f_k = k / (n dt), k = 0..n/2, of the "
                  "discrete Fourier transform of the n samples; processing: ") +
      kProcessing + std::string(" (unless a processing option is given: then ") + kProcessedFirst +
      "). The smoothed one is sum W A / sum W with W = (sin x / x)^4, x = b log10(f / "
      "fc), within a relative 1e-9 of the sum over every frequency; where the window's main "
      "lobe (|x| < pi) holds fewer than 3 of the transform's frequencies it averages far "
      "ones, and the default grid leaves such frequencies out.\nCSV columns: record, "
      "frequency_hz, fas_<unit> (fas_g_s, fas_cm_s, fas_m_s), then beside them "
      "smoothed_frequency_hz, smoothed_fas_<unit> and smoothed_lobe_frequencies (blank "
      "below the last smoothed frequency).\nExample:\n  structnum fourier "
      "RSN953_NORTHR_MUL009.AT2 --output-units cm/s2 --plot fas.svg --out fas.csv");
  cmd->callback([a] {
    std::vector<std::string> inputs = a->records;
    if (!a->frequencies.empty() && !looksLikeList(a->frequencies)) {
      inputs.push_back(a->frequencies);
    }
    refuseOutputsOverInputs({{"--out", a->out}, {"--plot", a->plot}}, inputs);
    runFourier(parseFourierRequest(*a));
  });
}

}  // namespace structnum::cli
