// `structnum process`: records processed (baseline, taper, pads, Butterworth filter,
// integration) and written as CSV of time, acceleration, velocity and displacement, or as PEER
// AT2 with a header naming the processing. The options are turned into the C++ API's steps before
// any record is read; the outputs appear together once all are complete.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands.hpp"
#include "common.hpp"
#include "output.hpp"
#include "printers.hpp"
#include "processing_options.hpp"
#include "record_choices.hpp"
#include "structnum/processing.hpp"
#include "structnum/records.hpp"
#include "structnum/units.hpp"
#include "text.hpp"
#include "written.hpp"

namespace structnum::cli {

namespace {

enum class ProcessOutput { csv, at2 };

struct ProcessOptions {
  std::vector<std::string> records;
  std::string units, format, out;
  RecordChoices choices;
  ProcessingChoices processing;
  double dt = 0.0;
  bool dtGiven = false;
  bool stripPads = false, roundTrip = false, force = false;
};

struct ProcessRequest {
  std::vector<std::string> files;
  RecordOptions recordOptions;
  ProcessingSteps steps;
  ProcessOutput output = ProcessOutput::csv;
  std::string out;        // a file (one record) or a folder (several), "" or "-" standard output
  bool toFolder = false;  // --out names an existing folder: every record there, a file each
  bool roundTrip = false, force = false;
};

std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Throws: InputError naming the option at fault.
ProcessRequest parseProcessRequest(const ProcessOptions& a) {
  ProcessRequest r;
  r.files = a.records;
  r.recordOptions.unit = unitOption(a.units, "--units");
  applyRecordChoices(a.choices, r.recordOptions);
  if (a.dtGiven) {
    if (!(a.dt > 0.0) || !std::isfinite(a.dt)) {
      throw InputError("--dt: time step " + shortest(a.dt) + " must be positive");
    }
    r.recordOptions.timeStep = a.dt;
  }
  r.steps = processingSteps(a.processing);
  r.steps.stripPads = a.stripPads;
  if (a.format == "at2" ||
      (a.format.empty() && lowered(std::filesystem::path(a.out).extension().string()) == ".at2")) {
    r.output = ProcessOutput::at2;
  }
  r.out = a.out;
  std::error_code ec;
  r.toFolder = isFile(r.out) && std::filesystem::is_directory(r.out, ec);
  if (r.files.size() > 1 && !r.toFolder) {
    throw InputError("--out: " + std::to_string(r.files.size()) +
                     " records are written to a folder, one file each; give --out FOLDER (an "
                     "existing one)");
  }
  r.roundTrip = a.roundTrip;
  r.force = a.force;
  return r;
}

std::string formatted(const char* format, double v) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, format, v);
  return buffer;
}

std::string csvOf(const ProcessedRecord& p, bool roundTrip) {
  CsvTable csv({"time_s", "acc_" + std::string(unitToken(Quantity::pseudoAcceleration, p.unit)),
                "vel_cm_s", "disp_cm"});
  for (std::size_t i = 0; i < p.acceleration.size(); ++i) {
    const double t = p.startTime + static_cast<double>(i) * p.timeStep;
    if (roundTrip) {
      csv.text(formatted("%.17g", t))
          .text(formatted("%.17g", p.acceleration[i]))
          .text(formatted("%.17g", p.velocity[i]))
          .text(formatted("%.17g", p.displacement[i]));
    } else {
      csv.number(t).number(p.acceleration[i]).number(p.velocity[i]).number(p.displacement[i]);
    }
    csv.endRow();
  }
  return csv.text();
}

// PEER AT2: the title line names the record and every step, the values in g, five a line.
std::string at2Of(const Record& record, const ProcessedRecord& p, bool roundTrip) {
  std::string title = record.title.empty() ? record.name : record.title;
  title += " | processed by structnum:";
  for (const std::string& step : p.steps) title += " " + step + ";";
  title.pop_back();
  std::string text =
      "PEER NGA STRONG MOTION DATABASE RECORD\n" + title +
      "\nACCELERATION TIME SERIES IN UNITS OF G\nNPTS= " + std::to_string(p.acceleration.size()) +
      ", DT= " + shortest(p.timeStep) + " SEC\n";
  const double toG = accelerationFactor(p.unit, AccelerationUnit::g);
  const char* format = roundTrip ? " %24.16E" : " %15.7E";
  for (std::size_t i = 0; i < p.acceleration.size(); ++i) {
    text += formatted(format, p.acceleration[i] * toG);
    if (i % 5 == 4 || i + 1 == p.acceleration.size()) text += "\n";
  }
  return text;
}

// The file of a record in the folder of several: its name's stem, the channel of a file of
// several, and the output's extension.
std::string fileInFolder(const std::string& folder, const Record& record, ProcessOutput output) {
  std::string stem = std::filesystem::path(record.name).stem().string();
  if (record.channel > 0) stem += "_ch" + std::to_string(record.channel);
  stem += output == ProcessOutput::at2 ? "_processed.AT2" : "_processed.csv";
  return (std::filesystem::path(folder) / stem).string();
}

void runProcess(const ProcessRequest& r) {
  OutputFiles files(r.force);
  const bool several = r.toFolder;
  const std::size_t single = several ? 0 : files.reserveOut(r.out);
  std::vector<std::pair<std::string, std::string>> written;
  for (const std::string& file : r.files) {
    for (const Record& record : readRecordFile(file, r.recordOptions, !several)) {
      if (!record.unit) {
        throw InputError(file +
                         ": the file does not state the unit of its values; give --units "
                         "g, cm/s2 or m/s2");
      }
      ProcessedRecord p;
      try {
        p = process(record, r.steps);
      } catch (const std::invalid_argument& e) {
        throw InputError(file + ": " + e.what());
      }
      for (const Note& note : p.notes) {
        std::fprintf(stderr, "structnum: %s: %s: %s\n", std::string(name(note.level)).c_str(),
                     record.name.c_str(), note.message.c_str());
      }
      std::string text =
          r.output == ProcessOutput::at2 ? at2Of(record, p, r.roundTrip) : csvOf(p, r.roundTrip);
      const std::string what = count(p.acceleration.size(), "sample");
      if (several) {
        const std::string path = fileInFolder(r.out, record, r.output);
        files.add(path, std::move(text));
        written.emplace_back(path, what);
      } else {
        files.set(single, std::move(text));
        if (isFile(r.out)) written.emplace_back(r.out, what);
      }
    }
  }
  files.commit();
  for (const auto& [path, what] : written) sayWritten(path, what);
}

}  // namespace

void addProcessCommand(CLI::App& app) {
  auto a = std::make_shared<ProcessOptions>();
  CLI::App* cmd = app.add_subcommand(
      "process",
      "Records processed (baseline, taper, pads, Butterworth filter) and integrated to velocity "
      "and displacement.");
  cmd->add_option("RECORD", a->records, "Acceleration records, " + recordFormatsHelp())->required();
  cmd->add_option("--units", a->units,
                  "Unit of the records' values (g, cm/s2 or m/s2), where the file states none or "
                  "to override it");
  cmd->add_option("--dt", a->dt,
                  "Time step (s) of a one-column record, or to resample a time/value record at")
      ->each([a](const std::string&) { a->dtGiven = true; });
  addRecordChoices(*cmd, a->choices,
                   "with --out FOLDER every channel of a file of several, each a file of its "
                   "own; else a file of several is refused");
  addProcessingOptions(*cmd, a->processing);
  cmd->add_flag("--strip-pads", a->stripPads,
                "Cut the zero pads off the results (kept by default, the time then starting "
                "before the record's)");
  cmd->add_option("--format", a->format, "Output: csv or at2 (default: at2 for --out *.AT2)")
      ->check(CLI::IsMember({"csv", "at2"}));
  cmd->add_flag("--round-trip", a->roundTrip,
                "Write every number with 17 significant digits, reading back to the same double");
  cmd->add_option("--out,-o", a->out,
                  "Output file (default standard output); for several records an existing "
                  "folder, each written there as <name>_processed.csv (or .AT2)");
  cmd->add_flag("--force", a->force, "Replace output files that are read-only");
  cmd->footer(processingHelp() +
              "\nCSV columns: time_s, acc_<unit> (the record's unit: acc_g, acc_cm_s2), vel_cm_s, "
              "disp_cm. AT2: the acceleration in g, the processing on the title line.\nExample:\n"
              "  structnum process AOM0051801241951.EW --highpass 0.1 --lowpass 25 --taper 0.05 "
              "--out aom005_ew.csv");
  cmd->callback([a] {
    std::vector<NamedOutput> outputs;
    std::error_code ec;
    if (!std::filesystem::is_directory(a->out, ec)) outputs.push_back({"--out", a->out});
    refuseOutputsOverInputs(outputs, a->records);
    runProcess(parseProcessRequest(*a));
  });
}

}  // namespace structnum::cli
