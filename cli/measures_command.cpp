// `structnum measures`: the scalar measures of ground-acceleration records as a database table
// lists them, one row per record (PGA, PGV, PGD, Arias intensity, significant durations, CAV,
// CAV5, spectrum intensity), and with --pair the peak motions of horizontal pairs over the
// rotation angles (RotD00, RotD50, RotD100). The records are read with the readers and options of
// `structnum spectrum`; the table is written as CSV or JSON once every record has been computed.
#include <CLI/CLI.hpp>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "commands.hpp"
#include "common.hpp"
#include "printers.hpp"
#include "processing_options.hpp"
#include "record_choices.hpp"
#include "record_inputs.hpp"
#include "structnum/measures.hpp"
#include "structnum/notes.hpp"
#include "structnum/pairs.hpp"
#include "structnum/parallel.hpp"
#include "structnum/records.hpp"
#include "structnum/spectra.hpp"
#include "structnum/units.hpp"
#include "text.hpp"
#include "written.hpp"

namespace structnum::cli {

namespace {

namespace fs = std::filesystem;

// What the output says of the records' treatment, as read or processed first.
constexpr const char* kAsRead =
    "as read: no baseline correction, filtering or mean removal beyond what the record's reader "
    "states in its notes; velocity and displacement integrated from rest by the trapezoidal rule";
constexpr const char* kProcessedFirst =
    "processed first by the processing options, pads kept (each record's processing_steps); "
    "velocity and displacement integrated from rest by the trapezoidal rule";

// The option values as given.
struct MeasuresOptions {
  std::vector<std::string> records;
  std::vector<std::string> pairs;  // H1 H2, H1 H2, ...
  std::string units, outputUnits, format, out;
  RecordChoices choices;         // --format-in, --channel, --keep-mean
  ProcessingChoices processing;  // --highpass, --lowpass, ...
  double dt = 0.0;
  bool dtGiven = false;
  double siDamping = kSpectrumIntensityDamping;
  bool force = false;
  bool padShorter = false;
};

// One record to measure: the file, the channel of a file of several, and its results.
struct Measured {
  std::string file;
  int channel = 0;
  Record record;  // its samples kept only for a pair's rotation
  std::size_t samples = 0;
  RecordMeasures measures;
  int pair = -1;         // the pair it belongs to, or -1
  std::string pairWith;  // the other component's name
  std::string told;      // what processing it said, as lines
};

struct PairResult {
  std::size_t first = 0, second = 0;  // the two components' rows
  RotDPeakMotions rotd;               // pga in the first component's unit, pgv cm/s, pgd cm
  std::vector<Note> notes;            // what pairing did
};

struct MeasuresRequest {
  std::vector<std::string> files;  // RECORD, then each pair's two files
  std::size_t pairs = 0;           // the last 2 * pairs files are the pairs
  RecordOptions recordOptions;
  std::optional<ProcessingSteps> processing;  // the records processed first
  std::optional<AccelerationUnit> outputUnit;
  double siDamping = kSpectrumIntensityDamping;  // the damping of the spectrum intensity
  bool padShorter = false;                       // pairs of different extents: pad, rather than cut
  OutputFormat format = OutputFormat::csv;
  std::string out;
  bool force = false;
};

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  const bool equivalent = fs::equivalent(a, b, ec);
  if (!ec) return equivalent;
  return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
}

MeasuresRequest parseMeasuresRequest(const MeasuresOptions& a) {
  if (a.records.empty() && a.pairs.empty()) {
    throw InputError("measures: give one or more RECORD files, or --pair H1 H2");
  }
  if (a.pairs.size() % 2 != 0) {
    throw InputError(
        "--pair: takes two records, the horizontal components H1 and H2 (give other records "
        "before --pair)");
  }
  MeasuresRequest r;
  r.files = a.records;
  r.files.insert(r.files.end(), a.pairs.begin(), a.pairs.end());
  r.pairs = a.pairs.size() / 2;
  for (std::size_t k = 0; k < r.files.size(); ++k) {
    for (std::size_t i = 0; i < k; ++i) {
      if (!sameFile(r.files[i], r.files[k])) continue;
      throw InputError(r.files[i] == r.files[k]
                           ? "measures: " + r.files[k] + " is given twice; give each record once"
                           : "measures: " + r.files[i] + " and " + r.files[k] +
                                 " are the same record; give each record once");
    }
  }
  r.recordOptions.unit = unitOption(a.units, "--units");
  r.outputUnit = unitOption(a.outputUnits, "--output-units");
  applyRecordChoices(a.choices, r.recordOptions);
  if (a.dtGiven) {
    if (!(a.dt > 0.0)) throw InputError("--dt: time step " + shortest(a.dt) + " must be positive");
    r.recordOptions.timeStep = a.dt;
  }
  if (!(a.siDamping >= 0.0 && a.siDamping < 1.0)) {
    throw InputError("--si-damping: " + shortest(a.siDamping) +
                     " must be a fraction of critical from 0 to below 1 (0.05 is 5 %)");
  }
  r.siDamping = a.siDamping;
  if (anyProcessing(a.processing)) r.processing = processingSteps(a.processing);
  r.format = outputFormat(a.format, a.out);
  r.out = a.out;
  r.force = a.force;
  r.padShorter = a.padShorter;
  return r;
}

// The name of a record in messages.
std::string where(const Measured& m) {
  return m.channel > 0 ? m.file + " chan " + std::to_string(m.channel) : m.file;
}

// The records of one file: one per channel of a file of several (unless --channel chose one).
// Throws: InputError naming the file.
std::vector<Record> readFile(const std::string& file, const RecordOptions& options) {
  std::vector<Record> records = readRecordFile(file, options, false);
  for (Record& r : records) {
    if (!r.unit) {
      throw InputError(file +
                       ": the file does not state the unit of its values; give --units g, "
                       "cm/s2 or m/s2");
    }
  }
  return records;
}

// Reads every file and measures every record, on as many threads as there are cores.
// Throws: InputError for the first file, in the order given, that cannot be read or measured.
std::vector<Measured> measure(const MeasuresRequest& request) {
  std::vector<std::vector<Measured>> perFile(request.files.size());
  std::vector<std::string> errors(request.files.size());
  parallelFor(request.files.size(), defaultJobs(), [&](std::size_t k) {
    const std::string& file = request.files[k];
    try {
      std::vector<Record> records = readFile(file, request.recordOptions);
      const bool inPair = k + 2 * request.pairs >= request.files.size();
      for (Record& record : records) {
        Measured m;
        m.file = file;
        m.channel = record.channel;
        if (request.processing) {
          std::vector<Note> notes;
          record = processedRecord(record, *request.processing, where(m), notes);
          m.told = processingNoteLines(notes, where(m));
        }
        m.samples = record.samples.size();
        try {
          m.measures =
              recordMeasures(record.samples, record.timeStep, *record.unit, request.siDamping);
        } catch (const std::invalid_argument& e) {
          throw InputError(where(m) + ": " + e.what());
        }
        // A table of many records holds only their results.
        if (!inPair) std::vector<double>().swap(record.samples);
        m.record = std::move(record);
        if (m.channel > 0) m.record.name += " chan " + std::to_string(m.channel);
        perFile[k].push_back(std::move(m));
      }
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& e) {
      errors[k] = e.what();
    }
  });
  for (const std::string& e : errors) {
    if (!e.empty()) throw InputError(e);
  }
  std::vector<Measured> rows;
  for (std::size_t k = 0; k < perFile.size(); ++k) {
    const bool inPair = k + 2 * request.pairs >= request.files.size();
    if (inPair && perFile[k].size() != 1) {
      throw InputError("--pair: " + request.files[k] + " holds " +
                       std::to_string(perFile[k].size()) +
                       " channels; choose the horizontal component with --channel");
    }
    for (Measured& m : perFile[k]) rows.push_back(std::move(m));
  }
  return rows;
}

// The rotated peak motions of each pair, the last 2 * pairs rows, paired by the API's rule.
std::vector<PairResult> rotate(std::vector<Measured>& rows, std::size_t pairs, bool padShorter) {
  std::vector<PairResult> results;
  for (std::size_t p = 0; p < pairs; ++p) {
    PairResult result;
    result.first = rows.size() - 2 * pairs + 2 * p;
    result.second = result.first + 1;
    Measured& h1 = rows[result.first];
    Measured& h2 = rows[result.second];
    PairOptions options;
    options.padShorter = padShorter;
    try {
      Paired<RotDPeakMotions> paired = rotDPeakMotions(h1.record, h2.record, options);
      result.rotd = paired.result;
      result.notes = std::move(paired.pair.notes);
    } catch (const std::invalid_argument& e) {
      throw InputError("--pair " + where(h1) + " " + where(h2) + ": " + e.what());
    }
    const double centimetres = centimetresPerSecondSquared(*h1.record.unit);
    for (PeakMotions* m : {&result.rotd.rotd00, &result.rotd.rotd50, &result.rotd.rotd100}) {
      m->pgv *= centimetres;
      m->pgd *= centimetres;
    }
    h1.pair = h2.pair = static_cast<int>(p);
    h1.pairWith = h2.record.name;
    h2.pairWith = h1.record.name;
    results.push_back(result);
  }
  return results;
}

// The columns: each record's measures, and with pairs the rotated peak motions.
// The spectrum intensity's column: si_cm at 5 %, with the damping at another (si_cm_20pct).
std::string siColumn(double damping) {
  return damping == kSpectrumIntensityDamping ? "si_cm" : "si_cm_" + dampingToken(damping);
}

std::vector<std::string> measureColumns(const std::string& a, double siDamping) {
  return {"pga_" + a, "pgv_cm_s", "pgd_cm",    "arias_m_s",   "d5_75_s",
          "d5_95_s",  "cav_cm_s", "cav5_cm_s", "cavstd_cm_s", siColumn(siDamping)};
}

// What the spectrum intensity at `damping` is, and whose convention it follows.
std::string siDefinition(double damping) {
  std::string percent = dampingToken(damping);
  percent.resize(percent.size() - 3);  // "5pct" without "pct"
  std::string text = "integral of PSV at " + percent +
                     " % from 0.1 s to 2.5 s, trapezoidal rule on the periods 0.10, 0.11, ..., "
                     "2.50 s";
  if (damping == kSpectrumIntensityDamping) {
    text += " (the spectrum intensity of Kramer 1996 and Bradley 2010)";
  } else if (damping == kHousnerIntensityDamping) {
    text += " (Housner's 1952 intensity; the Japanese SI value is this divided by 2.4)";
  }
  return text;
}

std::vector<std::string> rotatedColumns(const std::string& a) {
  std::vector<std::string> columns;
  for (const char* motion : {"pga", "pgv", "pgd"}) {
    const std::string unit = motion[2] == 'a' ? a : motion[2] == 'v' ? "cm_s" : "cm";
    for (const char* p : {"rotd00", "rotd50", "rotd100"}) {
      columns.push_back(std::string(motion) + "_" + p + "_" + unit);
    }
  }
  return columns;
}

std::vector<double> measureValues(const Measured& m, AccelerationUnit unit) {
  const RecordMeasures& x = m.measures;
  return {x.peaks.pga * accelerationFactor(*m.record.unit, unit),
          x.peaks.pgv,
          x.peaks.pgd,
          x.arias,
          x.d5_75,
          x.d5_95,
          x.cav,
          x.cav5,
          x.cavStd,
          x.spectrumIntensity};
}

std::vector<double> rotatedValues(const PairResult& p, AccelerationUnit from, AccelerationUnit to) {
  const double f = accelerationFactor(from, to);
  const RotDPeakMotions& r = p.rotd;
  return {r.rotd00.pga * f, r.rotd50.pga * f, r.rotd100.pga * f, r.rotd00.pgv, r.rotd50.pgv,
          r.rotd100.pgv,    r.rotd00.pgd,     r.rotd50.pgd,      r.rotd100.pgd};
}

std::string csvText(const std::vector<Measured>& rows,
                    const std::vector<PairResult>& pairs,
                    AccelerationUnit unit,
                    double siDamping) {
  const std::string token(unitToken(Quantity::pseudoAcceleration, unit));
  std::vector<std::string> header{"record"};
  const std::vector<std::string> measured = measureColumns(token, siDamping),
                                 rotated = rotatedColumns(token);
  header.insert(header.end(), measured.begin(), measured.end());
  if (!pairs.empty()) {
    header.emplace_back("pair_with");
    header.insert(header.end(), rotated.begin(), rotated.end());
  }
  CsvTable csv(header);
  for (const Measured& m : rows) {
    csv.text(m.record.name);
    for (const double v : measureValues(m, unit)) csv.number(v);
    if (!pairs.empty()) {
      csv.text(m.pairWith);
      if (m.pair < 0) {
        for (std::size_t c = 0; c < rotated.size(); ++c) csv.blank();
      } else {
        const PairResult& p = pairs[static_cast<std::size_t>(m.pair)];
        for (const double v : rotatedValues(p, *rows[p.first].record.unit, unit)) csv.number(v);
      }
    }
    csv.endRow();
  }
  return csv.text();
}

std::string jsonText(const std::vector<Measured>& rows,
                     const std::vector<PairResult>& pairs,
                     AccelerationUnit unit,
                     double siDamping,
                     bool processed) {
  const std::string token(unitToken(Quantity::pseudoAcceleration, unit));
  Json j;
  j["processing"] = processed ? kProcessedFirst : kAsRead;
  j["acceleration_unit"] = std::string(name(unit));
  j["definitions"] = {
      {"arias_m_s",
       "pi / (2 g) * integral of a^2 dt, g = 9.80665 m/s2, exact for the "
       "piecewise-linear record"},
      {"d5_75_s",
       "time between the crossings of 5 % and 75 % of the Husid curve, each solved "
       "on the cubic of its step"},
      {"d5_95_s", "the same between 5 % and 95 %"},
      {"cav_cm_s", "integral of |a| dt, exact across sign changes within a step"},
      {"cav5_cm_s",
       "CAV5 of Kramer and Mitchell (2006): integral of |a| dt where |a| >= 5 cm/s2, each step "
       "split at its crossings of the threshold"},
      {"cavstd_cm_s",
       "standardized CAV of EPRI (TR-100082, 1991): integral of |a| dt over the one-second "
       "windows whose peak reaches 0.025 g"},
      {siColumn(siDamping), siDefinition(siDamping)},
      {"rotd",
       "percentiles over the angles 0..179 deg (1 deg) of the peaks of h1 cos + h2 sin, "
       "linear between order statistics"}};
  const std::vector<std::string> columns = measureColumns(token, siDamping);
  j["records"] = Json::array();
  for (const Measured& m : rows) {
    Json rec;
    rec["record"] = m.record.name;
    rec["file"] = m.file;
    if (m.channel > 0) rec["channel"] = m.channel;
    rec["time_step_s"] = m.record.timeStep;
    rec["samples"] = m.samples;
    rec["record_unit"] = std::string(name(*m.record.unit));
    const std::vector<double> values = measureValues(m, unit);
    for (std::size_t c = 0; c < columns.size(); ++c) rec[columns[c]] = values[c];
    if (processed) rec["processing_steps"] = processingApplied(m.record);
    if (!m.record.notes.empty()) rec["notes"] = m.record.notes;
    j["records"].push_back(rec);
  }
  if (!pairs.empty()) {
    const std::vector<std::string> rotated = rotatedColumns(token);
    j["pairs"] = Json::array();
    for (const PairResult& p : pairs) {
      Json pair;
      pair["h1"] = rows[p.first].record.name;
      pair["h2"] = rows[p.second].record.name;
      const std::vector<double> values = rotatedValues(p, *rows[p.first].record.unit, unit);
      for (std::size_t c = 0; c < rotated.size(); ++c) pair[rotated[c]] = values[c];
      j["pairs"].push_back(pair);
    }
  }
  return jsonDocument(j);
}

void run(const MeasuresRequest& request) {
  OutputFiles files(request.force);  // checked before any record is read
  const std::size_t output = files.reserveOut(request.out);
  std::vector<Measured> rows = measure(request);
  for (const Measured& m : rows) std::fputs(m.told.c_str(), stderr);
  const std::vector<PairResult> pairs = rotate(rows, request.pairs, request.padShorter);
  for (const PairResult& p : pairs) {
    for (const Note& note : p.notes) {
      std::fprintf(stderr, "structnum: %s: --pair: %s%s\n", std::string(name(note.level)).c_str(),
                   note.message.c_str(),
                   note.kind == NoteKind::samplesDropped ? " (--pad-shorter keeps them)" : "");
    }
  }
  const AccelerationUnit unit =
      request.outputUnit ? *request.outputUnit : *rows.front().record.unit;
  std::string units;
  for (const Measured& m : rows) {
    const std::string u(name(*m.record.unit));
    if (units.find(u) == std::string::npos) units += (units.empty() ? "" : ", ") + u;
  }
  if (!request.outputUnit && units != name(unit)) {
    std::fprintf(stderr,
                 "structnum: note: the records' units differ (%s); accelerations are given in "
                 "%s, the unit of the first record, %s\n",
                 units.c_str(), std::string(name(unit)).c_str(), where(rows.front()).c_str());
  }
  const bool json = request.format == OutputFormat::json;
  const bool processed = request.processing.has_value();
  const std::string text = json ? jsonText(rows, pairs, unit, request.siDamping, processed)
                                : csvText(rows, pairs, unit, request.siDamping);
  files.set(output, text);
  files.commit();
  if (!json) {
    std::fprintf(stderr, "structnum: note: the records are taken %s\n",
                 processed ? kProcessedFirst : kAsRead);
  }
  if (isFile(request.out)) {
    sayWritten(request.out, json ? count(rows.size(), "record") : rowCount(text, 1));
  }
}

}  // namespace

void addMeasuresCommand(CLI::App& app) {
  auto a = std::make_shared<MeasuresOptions>();
  CLI::App* cmd = app.add_subcommand(
      "measures",
      "Scalar measures of ground-acceleration records, one row per record: PGA, PGV, PGD, Arias "
      "intensity, significant durations D5-75 and D5-95, CAV, CAV5, CAVSTD and spectrum intensity; "
      "with "
      "--pair the peak motions RotD00, RotD50 and RotD100 of horizontal pairs.");
  cmd->add_option("RECORD", a->records, "Record files, " + recordFormatsHelp());
  cmd->add_option("--pair", a->pairs,
                  "Two horizontal components H1 H2 of one station (the same time step; aligned "
                  "by their stated starts, over the time both cover): their rows, and the peak "
                  "motions of h1 cos(theta) + h2 sin(theta) over theta = 0..179 deg; may be given "
                  "more than once")
      ->expected(2)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->type_name("H1 H2")
      ->option_text("H1 H2");  // the help says the two names, without CLI11's "x 2"
  cmd->add_flag("--pad-shorter", a->padShorter,
                "Pairs of different lengths: pad the shorter with zeros to the longer's end (by "
                "default the pair is taken over the samples both have, with a note of how many "
                "the longer loses)");
  cmd->add_option(
      "--units", a->units,
      "Unit of the record values (g, cm/s2 or m/s2), for files that state none; a file that "
      "states another is refused (--output-units converts the results, "
      "--units-override relabels a file whose stated unit is wrong)");
  addRecordChoices(*cmd, a->choices, "every channel, each a record of its own");
  cmd->add_option("--output-units", a->outputUnits,
                  "Unit of PGA (g, cm/s2 or m/s2), every record's converted to it (default: the "
                  "unit of the first record)");
  const CLI::Option* dt = cmd->add_option(
      "--dt", a->dt,
      "Time step [s] of one-column text records; for time/value text the step to resample at");
  cmd->add_option("--si-damping", a->siDamping,
                  "Damping of the spectrum intensity, a fraction of critical: 0.05 (the default) "
                  "is Kramer's and Bradley's, 0.2 Housner's 1952 intensity (divided by 2.4 it is "
                  "the Japanese SI value); the column is si_cm_<damping> unless 0.05");
  addProcessingOptions(*cmd, a->processing);
  cmd->add_option("--format", a->format, "Output format (default: json for --out *.json, else csv)")
      ->check(CLI::IsMember({"csv", "json"}));
  cmd->add_option("--out,-o", a->out, "Output file (default standard output)");
  cmd->add_flag("--force", a->force, "Replace an output file that is read-only");
  auto filesFrom = std::make_shared<std::string>();
  addFilesFromOption(*cmd, *filesFrom);
  cmd->footer(
      "Columns: pga_<unit> (the unit tokens of spectrum's columns: g, cm_s2, m_s2), pgv_cm_s, "
      "pgd_cm, arias_m_s, d5_75_s, d5_95_s, cav_cm_s, cav5_cm_s (Kramer and Mitchell "
      "2006: |a| where it reaches 5 cm/s2), cavstd_cm_s (EPRI's standardized CAV: the 1-s windows "
      "whose peak reaches 0.025 g), si_cm; with --pair, pair_with and "
      "pga_rotd00_<unit> ... pgd_rotd100_cm. The records are used as read (no baseline "
      "correction or filtering) unless a processing option is given: then each is processed "
      "first, as structnum process does, its pads kept; velocity and displacement are "
      "integrated from rest by the trapezoidal rule. " +
      processingHelp() +
      "\nSI integrates PSV at 5 % over 0.1-2.5 s by the trapezoidal rule at 0.01 s "
      "steps.\nExample:\n  structnum measures --pair A-CAT090.AT2.smc A-CAT180.AT2.smc --format "
      "json");
  cmd->callback([a, dt, filesFrom] {
    a->records = expandRecordInputs(a->records, *filesFrom);
    a->dtGiven = dt->count() > 0;
    std::vector<std::string> inputs = a->records;
    inputs.insert(inputs.end(), a->pairs.begin(), a->pairs.end());
    refuseOutputsOverInputs({{"--out", a->out}}, inputs);
    run(parseMeasuresRequest(*a));
  });
}

}  // namespace structnum::cli
