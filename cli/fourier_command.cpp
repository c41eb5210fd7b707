// `structnum fourier`: the Fourier amplitude spectrum of a record and its Konno-Ohmachi smoothing,
// as CSV or JSON, with an optional log-log SVG plot of both. The options are turned into a typed
// request before the record is read; the outputs appear together once all are complete.
#include <CLI/CLI.hpp>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands.hpp"
#include "common.hpp"
#include "printers.hpp"
#include "record_choices.hpp"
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

// The option values of `structnum fourier` as given.
struct FourierOptions {
  std::string record;
  std::string units;
  RecordChoices choices;  // --format-in, --channel, --keep-mean
  double dt = 0.0;
  bool dtGiven = false;
  double bandwidth = kKonnoOhmachiBandwidth;
  std::string frequencies;
  bool frequenciesGiven = false;
  std::string format, out, plot;
  bool force = false;
};

struct FourierRequest {
  std::string file;
  RecordOptions recordOptions;
  double bandwidth = kKonnoOhmachiBandwidth;
  std::optional<std::vector<double>> frequencies;  // the default grid when empty
  OutputFormat format = OutputFormat::csv;
  std::string out, plot;
  bool force = false;
};

// Throws: InputError naming the option at fault.
FourierRequest parseFourierRequest(const FourierOptions& a) {
  FourierRequest r;
  r.file = a.record;
  r.recordOptions.unit = unitOption(a.units, "--units");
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
  if (!a.plot.empty()) {
    std::string extension = std::filesystem::path(a.plot).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".svg") {
      throw InputError("--plot: '" + a.plot +
                       "' does not end in .svg; the plot is written as SVG, give a name ending "
                       "in .svg");
    }
  }
  r.plot = a.plot;
  r.force = a.force;
  return r;
}

// Reads the record as `structnum spectrum` does.
// Throws: InputError naming the file.
Record readOne(const FourierRequest& r) {
  Record record = std::move(readRecordFile(r.file, r.recordOptions, true).front());
  if (!record.unit) {
    throw InputError(r.file +
                     ": the file does not state the unit of its values; give --units g, cm/s2 or "
                     "m/s2");
  }
  return record;
}

// "g s", "cm/s2 s": the unit of the amplitudes, and its column name "fas_g_s", "fas_cm_s2_s".
std::string amplitudeUnit(AccelerationUnit unit) { return std::string(name(unit)) + " s"; }
std::string amplitudeColumn(AccelerationUnit unit) {
  return "fas_" + std::string(unitToken(Quantity::pseudoAcceleration, unit)) + "_s";
}

std::string plotOf(const Record& record,
                   const FourierSpectrum& raw,
                   const std::vector<double>& frequencies,
                   const std::vector<double>& smoothed,
                   double bandwidth) {
  Figure plot;
  plot.title = record.name + (record.title.empty() ? "" : " - " + record.title);
  plot.subtitle = "Fourier amplitude spectrum, Konno-Ohmachi smoothing b = " + shortest(bandwidth) +
                  ", dt " + shortest(record.timeStep) + " s, " +
                  std::to_string(record.samples.size()) + " samples";
  plot.x.label = "Frequency f [Hz]";
  plot.y.label = "Fourier amplitude [" + amplitudeUnit(*record.unit) + "]";
  plot.x.kind = AxisKind::logarithmic;
  plot.y.kind = AxisKind::logarithmic;
  // The raw spectrum above zero frequency, light beneath the smoothed one.
  const std::vector<double> rawX(raw.frequencies.begin() + 1, raw.frequencies.end());
  const std::vector<double> rawY(raw.amplitudes.begin() + 1, raw.amplitudes.end());
  plot.series.push_back(
      {"smoothed (b = " + shortest(bandwidth) + ")", frequencies, smoothed, 0, SeriesStyle::solid});
  plot.series.push_back({"raw", rawX, rawY, 0, SeriesStyle::underlay});
  return svgDocument(plot);
}

void runFourier(const FourierRequest& r) {
  OutputFiles files(r.force);  // checked before the record is read
  const std::size_t textOutput = files.reserveOut(r.out);
  const bool plotted = !r.plot.empty();
  const std::size_t plotOutput = plotted ? files.reserve(r.plot, "--plot") : 0;
  const Record record = readOne(r);
  FourierSpectrum raw;
  try {
    raw = fourierSpectrum(record.samples, record.timeStep);
  } catch (const std::invalid_argument& e) {
    throw InputError(r.file + ": " + e.what());
  }
  std::vector<double> frequencies = r.frequencies ? *r.frequencies : smoothingFrequencies(raw);
  const double highest = raw.frequencies.back();
  for (const double f : frequencies) {
    if (f > highest) {
      throw InputError("--frequencies: " + shortest(f) + " Hz is above " + shortest(highest) +
                       " Hz, the Nyquist frequency of " + r.file);
    }
  }
  if (frequencies.empty()) {
    throw InputError(r.file +
                     ": its spectrum spans no frequency of the default grid; give "
                     "--frequencies");
  }
  const std::vector<double> smoothed = konnoOhmachi(raw, frequencies, {r.bandwidth});
  const std::string column = amplitudeColumn(*record.unit);
  std::string text;
  if (r.format == OutputFormat::json) {
    Json j;
    j["record"] = record.name;
    j["title"] = record.title;
    j["samples"] = record.samples.size();
    j["time_step_s"] = record.timeStep;
    j["unit"] = amplitudeUnit(*record.unit);
    j["processing"] = kProcessing;
    j["notes"] = record.notes;
    j["raw"] = {{"frequency_hz", raw.frequencies}, {column, raw.amplitudes}};
    j["smoothed"] = {{"method", "Konno-Ohmachi"},
                     {"bandwidth", r.bandwidth},
                     {"frequency_hz", frequencies},
                     {column, smoothed}};
    text = jsonDocument(j);
  } else {
    // One table of both spectra: the raw one at the transform's frequencies, then the smoothed
    // one at the frequencies asked for.
    CsvTable csv({"spectrum", "frequency_hz", column});
    for (std::size_t k = 0; k < raw.frequencies.size(); ++k) {
      csv.text("raw").number(raw.frequencies[k]).number(raw.amplitudes[k]).endRow();
    }
    for (std::size_t k = 0; k < frequencies.size(); ++k) {
      csv.text("smoothed").number(frequencies[k]).number(smoothed[k]).endRow();
    }
    text = csv.text();
  }
  if (plotted) {
    files.set(plotOutput, plotOf(record, raw, frequencies, smoothed, r.bandwidth));
  }
  files.set(textOutput, text);
  files.commit();
  if (isFile(r.out)) {
    sayWritten(r.out, std::to_string(raw.frequencies.size()) + " raw and " +
                          std::to_string(frequencies.size()) + " smoothed frequencies");
  }
  if (plotted) sayWritten(r.plot, "plot of " + record.name);
}

}  // namespace

void addFourierCommand(CLI::App& app) {
  auto a = std::make_shared<FourierOptions>();
  CLI::App* cmd = app.add_subcommand(
      "fourier",
      "Fourier amplitude spectrum of a record, raw and smoothed by the Konno-Ohmachi window.");
  cmd->add_option("RECORD", a->record, "Acceleration record, " + recordFormatsHelp())->required();
  cmd->add_option("--units", a->units,
                  "Unit of the record's values (g, cm/s2 or m/s2), where the file states none or "
                  "to override it; the amplitudes are in this unit times seconds");
  cmd->add_option("--dt", a->dt,
                  "Time step (s) of a one-column record, or to resample a "
                  "time/value record at")
      ->each([a](const std::string&) { a->dtGiven = true; });
  addRecordChoices(*cmd, a->choices, "a file of several is refused: choose one");
  cmd->add_option("--bandwidth,-b", a->bandwidth, "Konno-Ohmachi bandwidth b")
      ->capture_default_str();
  cmd->add_option("--frequencies", a->frequencies,
                  "Frequencies (Hz) of the smoothed spectrum: a list (0.5,1,2) or a file of one "
                  "column (default: 10^(i/20) Hz, 20 a decade, from the lowest frequency of the "
                  "transform above zero to the Nyquist frequency)")
      ->each([a](const std::string&) { a->frequenciesGiven = true; });
  cmd->add_option("--format", a->format, "Output: csv or json (default: json for --out *.json)")
      ->check(CLI::IsMember({"csv", "json"}));
  cmd->add_option("--out,-o", a->out, "Output file (default standard output)");
  cmd->add_option("--plot", a->plot, "Also draw both spectra, log-log, in this SVG file");
  cmd->add_flag("--force", a->force, "Replace output files that are read-only");
  cmd->footer(std::string("The raw spectrum is |X_k| dt at f_k = k / (n dt), k = 0..n/2, of the "
                          "discrete Fourier transform of the n samples; processing: ") +
              kProcessing +
              ". The smoothed one is sum W A / sum W with W = (sin x / x)^4, x = b log10(f / "
              "fc), within a relative 1e-9 of the sum over every frequency.\nCSV columns: "
              "spectrum (raw or smoothed), frequency_hz, fas_<unit>_s (fas_g_s, fas_cm_s2_s).\n"
              "Example:\n  structnum fourier RSN953_NORTHR_MUL009.AT2 --plot fas.svg --out "
              "fas.csv");
  cmd->callback([a] {
    std::vector<std::string> inputs{a->record};
    if (!a->frequencies.empty() && !looksLikeList(a->frequencies)) {
      inputs.push_back(a->frequencies);
    }
    refuseOutputsOverInputs({{"--out", a->out}, {"--plot", a->plot}}, inputs);
    runFourier(parseFourierRequest(*a));
  });
}

}  // namespace structnum::cli
