#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "commands.hpp"
#include "common.hpp"
#include "structnum/structnum.hpp"
#include "svg_plot.hpp"

namespace structnum::cli {

namespace {

namespace fs = std::filesystem;

struct SpectrumArgs {
  std::vector<std::string> records;
  bool demo = false;
  std::string damping = "0.05";
  std::string periods;
  std::string substeps = "auto";
  std::string units;
  double dt = 0.0;
  std::string format;
  std::string out;
  unsigned jobs = 0;
  std::string plot;
  std::string quantity = "psa";
  std::string axes = "log-log";
  bool tripartite = false;
  double broaden = 0.0;
  const CLI::Option* dtOption = nullptr;
  const CLI::Option* broadenOption = nullptr;
};

// The demonstration record: the built-in synthetic acceleration at 0.01 s, in g.
constexpr const char* kDemoName = "synthetic record";
constexpr double kDemoStep = 0.01;
constexpr std::size_t kDemoSamples = 2001;
// The most sub-steps per record step that --substeps auto takes on (periods of dt / 1000).
constexpr double kMaxStepsPerPeriod = 10000.0;

// What one record becomes: its samples and spectra, or the message that stopped it.
struct Job {
  std::string file;  // empty for the demonstration record
  Record record;
  Spectrum spectrum;
  std::string error;
};

std::string number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.10g", v);
  return buffer;
}

// The shortest text that reads back as v: "0.05", "10", "1e-06".
std::string shortest(double v) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}

std::vector<double> dampingsOf(const SpectrumArgs& a) {
  std::vector<double> dampings = parseList(a.damping, "--damping");
  for (const double d : dampings) {
    if (!(d >= 0.0 && d < 1.0)) {
      std::string message = "--damping: damping " + shortest(d) + " is outside [0, 1)";
      if (d >= 2.0 && d < 100.0) {  // most likely a percentage
        message += "; dampings are fractions of critical, " + shortest(d / 100.0) + " for " +
                   shortest(d) + " %";
      }
      throw InputError(message);
    }
  }
  return dampings;
}

std::vector<double> periodsOf(const SpectrumArgs& a) {
  if (a.periods.empty()) return {kStandardPeriods.begin(), kStandardPeriods.end()};
  if (looksLikeList(a.periods)) {
    const std::vector<double> periods = parseList(a.periods, "--periods");
    try {
      frequencyList({}, periods);
    } catch (const std::invalid_argument& e) {
      throw InputError(std::string("--periods: ") + e.what());
    }
    return periods;
  }
  try {
    return readFirstColumn(a.periods, "period");
  } catch (const InputError& e) {
    throw InputError(std::string("--periods: ") + e.what());
  }
}

std::optional<AccelerationUnit> unitsOf(const SpectrumArgs& a) {
  if (a.units.empty()) return std::nullopt;
  const auto unit = parseAccelerationUnit(a.units);
  if (!unit) throw InputError("--units: '" + a.units + "' is not a unit; use g, cm/s2 or m/s2");
  return unit;
}

// The name of a job's record in messages.
std::string where(const Job& job) { return job.file.empty() ? std::string(kDemoName) : job.file; }

Record demoRecord() {
  const TimeFunction f = syntheticAcceleration();
  Record r;
  r.name = kDemoName;
  r.title = "20 s of 24 harmonics from 0.25 Hz to 12 Hz, about 0.3 g at its peak";
  r.timeStep = kDemoStep;
  r.samples = resample(f.times, f.values, kDemoStep, kDemoSamples);
  r.unit = AccelerationUnit::g;
  return r;
}

// Reads and checks one record; a failure is kept as the job's message.
void readJob(Job& job,
             const RecordOptions& options,
             const std::vector<double>& frequencies,
             SubSteps rule) {
  try {
    if (!job.file.empty()) {
      if (!options.timeStep && detectRecordFormat(job.file) == RecordFormat::oneColumn) {
        throw InputError(job.file + ": holds one column of values; give its time step with --dt");
      }
      job.record = readRecord(job.file, options);
      if (!job.record.unit) {
        throw InputError(job.file +
                         ": the file does not state the unit of its values; give "
                         "--units g, cm/s2 or m/s2");
      }
    }
    // Periods far below the time step would need millions of sub-steps per step (and hours).
    if (rule == SubSteps::automatic && !frequencies.empty() && job.record.timeStep > 0.0 &&
        !(frequencies.back() * job.record.timeStep <= kMaxStepsPerPeriod / 10.0)) {
      throw InputError(where(job) + ": period " + shortest(1.0 / frequencies.back()) +
                       " s is below " + shortest(job.record.timeStep * 10.0 / kMaxStepsPerPeriod) +
                       " s, a thousandth of the record's time step, too short for --substeps auto");
    }
  } catch (const std::exception& e) {
    job.error = e.what();
  }
}

// Reads the records on up to `threads` threads, then computes their spectra as one batch on as
// many, with a progress line while it runs.
void runAll(std::vector<Job>& jobs,
            unsigned threads,
            const RecordOptions& options,
            const std::vector<double>& frequencies,
            const std::vector<double>& dampings,
            SubSteps rule) {
  std::atomic<std::size_t> next{0};
  auto read = [&] {
    for (std::size_t k; (k = next++) < jobs.size();) readJob(jobs[k], options, frequencies, rule);
  };
  const unsigned n = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(jobs.size())));
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < n; ++t) pool.emplace_back(read);
  read();
  for (std::thread& t : pool) t.join();

  std::string errors;
  for (const Job& j : jobs) {
    if (!j.error.empty()) errors += (errors.empty() ? "" : "\nstructnum: ") + j.error;
  }
  if (!errors.empty()) throw InputError(errors);

  std::vector<RecordView> views;
  for (const Job& j : jobs) views.push_back({j.record.samples, j.record.timeStep});
  const bool progress = stderrIsTerminal();
  const auto report = [&](std::size_t done, std::size_t total) {
    if (!progress) return;
    std::fprintf(stderr, "\rstructnum spectrum: %zu of %zu records done", done, total);
    std::fflush(stderr);
  };
  std::vector<Spectrum> spectra;
  try {
    spectra = structnum::spectra(views, frequencies, dampings, rule, threads, report);
  } catch (const BatchError& e) {
    throw InputError(where(jobs[e.index()]) + ": " + e.reason());
  }
  if (progress) std::fprintf(stderr, "\r\033[K");
  for (std::size_t k = 0; k < jobs.size(); ++k) jobs[k].spectrum = std::move(spectra[k]);
}

// Units of the output: displacements in cm, velocities in cm/s, accelerations in `acceleration`.
struct OutputUnits {
  AccelerationUnit acceleration;
  std::string unitOf(Quantity q) const {
    switch (q) {
      case Quantity::displacement:
        return "cm";
      case Quantity::velocity:
      case Quantity::pseudoVelocity:
        return "cm/s";
      case Quantity::acceleration:
      case Quantity::pseudoAcceleration:
        break;
    }
    return std::string(name(acceleration));
  }
  // The factor from the record's units to these.
  double factor(Quantity q, AccelerationUnit recordUnit) const {
    const double cm = centimetresPerSecondSquared(recordUnit);
    if (q == Quantity::acceleration || q == Quantity::pseudoAcceleration) {
      return recordUnit == acceleration ? 1.0 : cm / centimetresPerSecondSquared(acceleration);
    }
    return cm;
  }
};

OutputUnits outputUnits(const std::vector<Job>& jobs) {
  const AccelerationUnit first = *jobs.front().record.unit;
  for (const Job& j : jobs) {
    if (*j.record.unit != first) return {AccelerationUnit::g};
  }
  return {first};
}

std::string label(const Job& j) { return j.file.empty() ? kDemoName : j.record.name; }

std::string csvField(const std::string& s) {
  if (s.find_first_of(",\"\n") == std::string::npos) return s;
  std::string q = "\"";
  for (const char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

std::string toCsv(const std::vector<Job>& jobs,
                  const std::vector<double>& dampings,
                  const OutputUnits& units) {
  const bool several = jobs.size() > 1;
  std::string out = several ? "record," : "";
  out += "period_s,frequency_hz";
  for (const double d : dampings) {
    for (const Quantity q : kQuantities) {
      out += "," + std::string(name(q)) + "_" + shortest(d) + "_" + units.unitOf(q);
    }
  }
  out += "\n";
  for (const Job& j : jobs) {
    const std::vector<double>& f = j.spectrum.frequencies;
    for (std::size_t k = f.size(); k-- > 0;) {  // ascending periods
      if (several) out += csvField(label(j)) + ",";
      out += number(1.0 / f[k]) + "," + number(f[k]);
      for (const SpectrumCurve& c : j.spectrum.curves) {
        for (const Quantity q : kQuantities) {
          out += "," + number(c[q][k] * units.factor(q, *j.record.unit));
        }
      }
      out += "\n";
    }
  }
  return out;
}

std::string toJson(const std::vector<Job>& jobs, const OutputUnits& units, const SpectrumArgs& a) {
  nlohmann::ordered_json root;
  root["generator"] = "structnum " + std::string(structnum::version());
  root["sub_steps"] = a.substeps;
  nlohmann::ordered_json unitsJson;
  unitsJson["period"] = "s";
  unitsJson["frequency"] = "Hz";
  for (const Quantity q : kQuantities) unitsJson[std::string(name(q))] = units.unitOf(q);
  root["units"] = unitsJson;
  root["records"] = nlohmann::ordered_json::array();
  for (const Job& j : jobs) {
    nlohmann::ordered_json r;
    r["name"] = label(j);
    r["file"] = j.file.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(j.file);
    r["title"] = j.record.title;
    r["format"] = j.file.empty() ? "built-in" : std::string(name(j.record.format));
    r["record_unit"] = std::string(name(*j.record.unit));
    r["time_step_s"] = j.record.timeStep;
    r["samples"] = j.record.samples.size();
    const std::vector<double>& f = j.spectrum.frequencies;
    std::vector<double> periods, frequencies;
    for (std::size_t k = f.size(); k-- > 0;) {
      periods.push_back(1.0 / f[k]);
      frequencies.push_back(f[k]);
    }
    r["periods"] = periods;
    r["frequencies"] = frequencies;
    r["spectra"] = nlohmann::ordered_json::array();
    for (const SpectrumCurve& c : j.spectrum.curves) {
      nlohmann::ordered_json curve;
      curve["damping"] = c.damping;
      for (const Quantity q : kQuantities) {
        std::vector<double> values;
        const double factor = units.factor(q, *j.record.unit);
        for (std::size_t k = f.size(); k-- > 0;) values.push_back(c[q][k] * factor);
        curve[std::string(name(q))] = values;
      }
      r["spectra"].push_back(curve);
    }
    root["records"].push_back(r);
  }
  return root.dump(2) + "\n";
}

bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

Quantity quantityOf(const std::string& q) {
  for (const Quantity k : kQuantities) {
    if (q == name(k)) return k;
  }
  return Quantity::pseudoAcceleration;
}

const char* longName(Quantity q) {
  switch (q) {
    case Quantity::displacement:
      return "relative displacement Sd";
    case Quantity::velocity:
      return "relative velocity Sv";
    case Quantity::pseudoVelocity:
      return "pseudo-velocity PSV";
    case Quantity::acceleration:
      return "absolute acceleration Sa";
    case Quantity::pseudoAcceleration:
      break;
  }
  return "pseudo-spectral acceleration PSA";
}

std::string upperName(Quantity q) {
  std::string n(name(q));
  for (char& c : n) c = static_cast<char>(c - 'a' + 'A');
  return n;
}

// One broadened curve of the chosen quantity, in output units: ascending frequencies.
struct BroadenedCurve {
  double damping = 0.0;
  std::vector<double> frequencies, values;
};

std::vector<BroadenedCurve> broadened(const Job& j,
                                      Quantity q,
                                      double percent,
                                      const OutputUnits& units) {
  std::vector<BroadenedCurve> out;
  const double factor = units.factor(q, *j.record.unit);
  for (const SpectrumCurve& c : j.spectrum.curves) {
    SpectrumTable t{j.spectrum.frequencies, {c[q]}};
    for (double& v : t.curves[0]) v *= factor;
    const SpectrumTable b = broaden(t, 0, percent);
    out.push_back({c.damping, b.abscissae, b.curves[0]});
  }
  return out;
}

// Broadened spectra: one row per damping and abscissa, since each curve has its own rows.
std::string broadenedCsv(const std::vector<Job>& jobs,
                         const std::vector<std::vector<BroadenedCurve>>& curves,
                         Quantity q,
                         const OutputUnits& units) {
  const bool several = jobs.size() > 1;
  std::string out = several ? "record," : "";
  out += "damping,period_s,frequency_hz," + std::string(name(q)) + "_" + units.unitOf(q) + "\n";
  for (std::size_t r = 0; r < jobs.size(); ++r) {
    for (const BroadenedCurve& c : curves[r]) {
      for (std::size_t k = c.frequencies.size(); k-- > 0;) {
        if (several) out += csvField(label(jobs[r])) + ",";
        out += shortest(c.damping) + "," + number(1.0 / c.frequencies[k]) + "," +
               number(c.frequencies[k]) + "," + number(c.values[k]) + "\n";
      }
    }
  }
  return out;
}

std::string broadenedJson(const std::vector<Job>& jobs,
                          const std::vector<std::vector<BroadenedCurve>>& curves,
                          Quantity q,
                          const OutputUnits& units,
                          const SpectrumArgs& a) {
  nlohmann::ordered_json root;
  root["generator"] = "structnum " + std::string(structnum::version());
  root["sub_steps"] = a.substeps;
  root["broadening_percent"] = a.broaden;
  root["quantity"] = std::string(name(q));
  root["unit"] = units.unitOf(q);
  root["records"] = nlohmann::ordered_json::array();
  for (std::size_t r = 0; r < jobs.size(); ++r) {
    nlohmann::ordered_json rec;
    rec["name"] = label(jobs[r]);
    rec["spectra"] = nlohmann::ordered_json::array();
    for (const BroadenedCurve& c : curves[r]) {
      std::vector<double> periods, frequencies, values;
      for (std::size_t k = c.frequencies.size(); k-- > 0;) {
        periods.push_back(1.0 / c.frequencies[k]);
        frequencies.push_back(c.frequencies[k]);
        values.push_back(c.values[k]);
      }
      rec["spectra"].push_back({{"damping", c.damping},
                                {"periods", periods},
                                {"frequencies", frequencies},
                                {std::string(name(q)), values}});
    }
    root["records"].push_back(rec);
  }
  return root.dump(2) + "\n";
}

// The plot file of one record: the name given, or with several records the name with the
// record's inserted before the extension.
std::string plotPath(const std::string& plot, const Job& j, bool several) {
  if (!several) return plot;
  const fs::path p(plot);
  std::string stem = fs::path(label(j)).stem().string();
  for (char& c : stem) {
    if (c == '/' || c == '\\' || c == ' ') c = '_';
  }
  return (p.parent_path() / (p.stem().string() + "-" + stem + p.extension().string())).string();
}

std::string percentText(double damping) { return shortest(damping * 100.0); }

std::string plotOf(const Job& j,
                   const SpectrumArgs& a,
                   Quantity q,
                   const OutputUnits& units,
                   const std::vector<BroadenedCurve>* broadenedCurves) {
  const Quantity shown = a.tripartite ? Quantity::pseudoVelocity : q;
  const double factor = units.factor(shown, *j.record.unit);
  SpectrumTable t{j.spectrum.frequencies, {}};
  for (const SpectrumCurve& c : j.spectrum.curves) {
    t.curves.push_back(c[shown]);
    for (double& v : t.curves.back()) v *= factor;
  }
  const bool logX = a.tripartite || a.axes == "log-log" || a.axes == "log-lin";
  const bool logY = a.tripartite || a.axes == "log-log" || a.axes == "lin-log";
  const PlotLayout layout =
      plotLayout(t, Abscissa::period, logX ? AxisKind::logarithmic : AxisKind::linear,
                 logY ? AxisKind::logarithmic : AxisKind::linear);
  PlotSpec plot;
  plot.title = label(j) + (j.record.title.empty() ? "" : " - " + j.record.title);
  plot.subtitle = std::string(a.tripartite ? "tripartite plot of the " : "") + longName(shown) +
                  ", sub-steps " + a.substeps +
                  (broadenedCurves ? ", peaks broadened by +-" + shortest(a.broaden) + " %" : "") +
                  ", dt " + shortest(j.record.timeStep) + " s, " +
                  std::to_string(j.record.samples.size()) + " samples";
  plot.xLabel = "Period T [s]";
  plot.yLabel = upperName(shown) + " [" + units.unitOf(shown) + "]";
  plot.x = layout.x;
  plot.y = layout.y;
  plot.tripartite = a.tripartite;
  plot.accelerationUnit = std::string(name(units.acceleration));
  plot.accelerationInCm = centimetresPerSecondSquared(units.acceleration);
  for (std::size_t k = 0; k < j.spectrum.curves.size(); ++k) {
    PlotCurve c;
    c.label = "damping " + percentText(j.spectrum.curves[k].damping) + " %";
    if (broadenedCurves != nullptr && !a.tripartite) {
      const BroadenedCurve& b = (*broadenedCurves)[k];
      for (std::size_t r = b.frequencies.size(); r-- > 0;) {
        c.x.push_back(1.0 / b.frequencies[r]);
        c.y.push_back(b.values[r]);
      }
    } else {
      c.x = layout.table.abscissae;
      c.y = layout.table.curves[k];
    }
    plot.curves.push_back(std::move(c));
  }
  return renderSvg(plot);
}

void run(SpectrumArgs& a) {
  if (a.records.empty() && !a.demo) {
    throw InputError("spectrum: give one or more RECORD files, or --demo for the built-in record");
  }
  const std::vector<double> dampings = dampingsOf(a);
  const std::vector<double> periods = periodsOf(a);
  const SubSteps rule = a.substeps == "one" ? SubSteps::one : SubSteps::automatic;
  const Quantity q = quantityOf(a.quantity);
  RecordOptions options;
  options.unit = unitsOf(a);
  if (a.dtOption->count() > 0) {
    if (!(a.dt > 0.0)) throw InputError("--dt: time step " + shortest(a.dt) + " must be positive");
    options.timeStep = a.dt;
  }
  const bool broadening = a.broadenOption->count() > 0;
  if (broadening && !(a.broaden >= 0.0 && a.broaden < 100.0)) {
    throw InputError("--broaden: " + shortest(a.broaden) + " % is outside [0, 100)");
  }
  std::string format = a.format;
  if (format.empty()) format = endsWith(a.out, ".json") ? "json" : "csv";
  std::string out = a.out;
  std::string plot = a.plot;
  if (a.demo && out.empty()) out = "structnum-demo." + format;
  if (a.demo && plot.empty()) plot = "structnum-demo.svg";

  const std::vector<double> frequencies = frequencyList({}, periods);
  std::vector<Job> jobs;
  if (a.demo) {
    jobs.push_back({});
    jobs.back().record = demoRecord();
  }
  for (const std::string& file : a.records) {
    jobs.push_back({});
    jobs.back().file = file;
  }
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  const unsigned threads = a.jobs > 0 ? a.jobs : hardware;
  runAll(jobs, threads, options, frequencies, dampings, rule);

  // Everything is formed in memory first; the files appear together once all are written.
  const OutputUnits units = outputUnits(jobs);
  std::vector<std::vector<BroadenedCurve>> curves;
  if (broadening) {
    for (const Job& j : jobs) curves.push_back(broadened(j, q, a.broaden, units));
  }
  std::string text;
  if (broadening) {
    text = format == "json" ? broadenedJson(jobs, curves, q, units, a)
                            : broadenedCsv(jobs, curves, q, units);
  } else {
    text = format == "json" ? toJson(jobs, units, a) : toCsv(jobs, dampings, units);
  }
  OutputFiles files;
  std::vector<std::string> plots;
  if (!plot.empty()) {
    for (std::size_t r = 0; r < jobs.size(); ++r) {
      plots.push_back(plotPath(plot, jobs[r], jobs.size() > 1));
      files.add(plots.back(), plotOf(jobs[r], a, q, units, broadening ? &curves[r] : nullptr));
    }
  }
  const bool toStdout = out.empty() || out == "-";
  if (!toStdout) files.add(out, text);
  files.commit();
  if (toStdout) writeOutput("", text);
  if (a.demo) {
    std::cout << "structnum: wrote the spectra of the " << kDemoName << " to "
              << fs::absolute(out).string() << "\n";
    for (const std::string& p : plots) {
      std::cout << "structnum: wrote the plot to " << fs::absolute(p).string() << "\n";
    }
  }
}

}  // namespace

void addSpectrumCommand(CLI::App& app) {
  auto a = std::make_shared<SpectrumArgs>();
  CLI::App* cmd = app.add_subcommand(
      "spectrum",
      "Response spectra of ground-acceleration records: Sd, Sv, PSV, Sa and PSA per damping, "
      "as CSV or JSON.");
  cmd->add_option("RECORD", a->records,
                  "Record files: PEER .AT2, USGS .smc, time/value text or one-column text (with "
                  "--dt); several are read and computed in parallel");
  cmd->add_flag("--demo", a->demo,
                "Use the built-in synthetic record; the output goes to structnum-demo.csv unless "
                "--out says otherwise");
  cmd->add_option("--damping", a->damping, "Damping ratios, fractions of critical, comma-separated")
      ->capture_default_str();
  cmd->add_option("--periods", a->periods,
                  "Periods [s]: a comma-separated list, or a file whose first column holds them; "
                  "default the 111 standard periods from 0.01 s to 20 s");
  cmd->add_option("--substeps", a->substeps,
                  "Sub-steps per record step: 'one' follows the samples, 'auto' divides each step "
                  "into ceil(10 dt / T) so short periods are resolved")
      ->check(CLI::IsMember({"one", "auto"}))
      ->capture_default_str();
  cmd->add_option("--units", a->units,
                  "Unit of the record values (g, cm/s2 or m/s2); overrides what the files state");
  a->dtOption = cmd->add_option("--dt", a->dt,
                                "Time step [s] of one-column text records; for time/value text "
                                "the step to resample at (default the file's own)");
  cmd->add_option("--format", a->format, "Output format (default: json for --out *.json, else csv)")
      ->check(CLI::IsMember({"csv", "json"}));
  cmd->add_option("--out,-o", a->out, "Output file (default standard output)");
  cmd->add_option("--jobs,-j", a->jobs,
                  "Threads that read the records and compute their spectra (default: one per core)")
      ->check(CLI::Range(1u, 1024u));
  cmd->add_option("--plot", a->plot,
                  "Write an SVG plot against period, one curve per damping (with several "
                  "records, one file each, named after the record)");
  cmd->add_option("--quantity", a->quantity,
                  "Quantity to plot and to broaden: sd, sv, psv, sa or psa")
      ->check(CLI::IsMember({"sd", "sv", "psv", "sa", "psa"}))
      ->capture_default_str();
  cmd->add_option("--axes", a->axes, "Plot axes, x then y: log-log, log-lin, lin-log or lin-lin")
      ->check(CLI::IsMember({"log-log", "log-lin", "lin-log", "lin-lin"}))
      ->capture_default_str();
  cmd->add_flag("--tripartite", a->tripartite,
                "Plot PSV on four-way log axes with lines of constant Sd and PSA");
  a->broadenOption = cmd->add_option(
      "--broaden", a->broaden,
      "Broaden the peaks of --quantity by +-PCT % of their frequency; the output then holds that "
      "quantity per damping and period");
  cmd->footer(
      "Units: Sd in cm, Sv and PSV in cm/s, Sa and PSA in the records' unit (in g when several "
      "records differ).\nExamples:\n  structnum spectrum --demo\n  structnum spectrum "
      "RSN6_IMPVALL.I_I-ELC180.AT2 --plot elc180.svg --tripartite\n  structnum spectrum "
      "RSN6_IMPVALL.I_I-ELC180.AT2 --damping 0.02,0.05 --out elc180.csv");
  cmd->callback([a] { run(*a); });
}

}  // namespace structnum::cli
