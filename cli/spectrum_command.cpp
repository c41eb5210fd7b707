#include "commands.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common.hpp"
#include "structnum/structnum.hpp"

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
  const CLI::Option* dtOption = nullptr;
};

// The demonstration record: the built-in synthetic acceleration at 0.01 s, in g.
constexpr const char* kDemoName = "synthetic record";
constexpr double kDemoStep = 0.01;
constexpr std::size_t kDemoSamples = 2001;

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

std::string shortest(double v) {
  char buffer[32];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, v);
    if (std::stod(buffer) == v) break;
  }
  return buffer;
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

void runJob(Job& job, const RecordOptions& options,
            const std::vector<double>& frequencies, const std::vector<double>& dampings,
            SubSteps rule) {
  try {
    if (!job.file.empty()) {
      if (!options.timeStep && detectRecordFormat(job.file) == RecordFormat::oneColumn) {
        throw InputError(job.file + ": holds one column of values; give its time step with --dt");
      }
      job.record = readRecord(job.file, options);
      if (!job.record.unit) {
        throw InputError(job.file + ": the file does not state the unit of its values; give "
                                    "--units g, cm/s2 or m/s2");
      }
    }
    try {
      job.spectrum = spectrum(job.record.samples, job.record.timeStep, frequencies, dampings, rule);
    } catch (const std::invalid_argument& e) {
      throw InputError((job.file.empty() ? std::string(kDemoName) : job.file) + ": " + e.what());
    }
  } catch (const std::exception& e) {
    job.error = e.what();
  }
}

// Runs the jobs on up to `threads` threads, one record at a time each, with a progress line.
void runAll(std::vector<Job>& jobs, unsigned threads, const RecordOptions& options, const std::vector<double>& frequencies,
            const std::vector<double>& dampings, SubSteps rule) {
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  std::mutex progressMutex;
  const bool progress = stderrIsTerminal();
  auto work = [&] {
    for (std::size_t k; (k = next++) < jobs.size();) {
      runJob(jobs[k], options, frequencies, dampings, rule);
      const std::size_t finished = ++done;
      if (progress) {
        const std::lock_guard<std::mutex> lock(progressMutex);
        std::fprintf(stderr, "\rstructnum spectrum: %zu of %zu records done", finished,
                     jobs.size());
        std::fflush(stderr);
      }
    }
  };
  const unsigned n = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(jobs.size())));
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < n; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  if (progress) std::fprintf(stderr, "\r\033[K");
}

// Units of the output: displacements in cm, velocities in cm/s, accelerations in `acceleration`.
struct OutputUnits {
  AccelerationUnit acceleration;
  std::string unitOf(Quantity q) const {
    switch (q) {
      case Quantity::displacement: return "cm";
      case Quantity::velocity:
      case Quantity::pseudoVelocity: return "cm/s";
      case Quantity::acceleration:
      case Quantity::pseudoAcceleration: break;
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

std::string toCsv(const std::vector<Job>& jobs, const std::vector<double>& dampings,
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
  root["generator"] = std::string("structnum ") + STRUCTNUM_VERSION;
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
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void run(SpectrumArgs& a) {
  if (a.records.empty() && !a.demo) {
    throw InputError("spectrum: give one or more RECORD files, or --demo for the built-in record");
  }
  const std::vector<double> dampings = dampingsOf(a);
  const std::vector<double> periods = periodsOf(a);
  const SubSteps rule = a.substeps == "one" ? SubSteps::one : SubSteps::automatic;
  RecordOptions options;
  options.unit = unitsOf(a);
  if (a.dtOption->count() > 0) {
    if (!(a.dt > 0.0)) throw InputError("--dt: time step " + shortest(a.dt) + " must be positive");
    options.timeStep = a.dt;
  }
  std::string format = a.format;
  if (format.empty()) format = endsWith(a.out, ".json") ? "json" : "csv";
  std::string out = a.out;
  if (a.demo && out.empty()) out = "structnum-demo." + format;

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

  std::string errors;
  for (const Job& j : jobs) {
    if (!j.error.empty()) errors += (errors.empty() ? "" : "\nstructnum: ") + j.error;
  }
  if (!errors.empty()) throw InputError(errors);

  const OutputUnits units = outputUnits(jobs);
  const std::string text = format == "json" ? toJson(jobs, units, a) : toCsv(jobs, dampings, units);
  writeOutput(out, text);
  if (a.demo) {
    std::cout << "structnum: wrote the spectra of the " << kDemoName << " to "
              << fs::absolute(out).string() << "\n";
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
                  "--dt); several are computed in parallel");
  cmd->add_flag("--demo", a->demo,
                "Use the built-in synthetic record; the output goes to structnum-demo.csv unless "
                "--out says otherwise");
  cmd->add_option("--damping", a->damping,
                  "Damping ratios, fractions of critical, comma-separated")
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
  cmd->add_option("--jobs,-j", a->jobs, "Records computed at once (default: one per core)")
      ->check(CLI::Range(1u, 1024u));
  cmd->footer(
      "Units: Sd in cm, Sv and PSV in cm/s, Sa and PSA in the records' unit (in g when several "
      "records differ).\nExamples:\n  structnum spectrum --demo\n  structnum spectrum "
      "RSN6_IMPVALL.I_I-ELC180.AT2 --damping 0.02,0.05 --out elc180.csv");
  cmd->callback([a] { run(*a); });
}

}  // namespace structnum::cli
