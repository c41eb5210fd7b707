// The option values of `structnum spectrum` turned into its typed request, with the messages that
// name the option at fault.
#include "spectrum_request.hpp"

#include <stdexcept>
#include <string>

#include "common.hpp"
#include "structnum/units.hpp"
#include "text.hpp"

namespace structnum::cli {

namespace {

// The demonstration's output files unless --out and --plot say otherwise.
constexpr const char* kDemoOut = "structnum-demo.";
constexpr const char* kDemoPlot = "structnum-demo.svg";

std::vector<double> dampingsOf(const SpectrumOptions& a) {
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

std::vector<double> periodsOf(const SpectrumOptions& a) {
  // An empty --periods is no request for the default list: it is refused like "--periods ,".
  if (a.periods.empty() && a.periodsGiven) {
    throw InputError(
        "--periods: no values are given (leave --periods out for the 111 standard "
        "periods)");
  }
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

std::optional<AccelerationUnit> unitsOf(const SpectrumOptions& a) {
  if (a.units.empty()) return std::nullopt;
  const auto unit = parseAccelerationUnit(a.units);
  if (!unit) throw InputError("--units: '" + a.units + "' is not a unit; use g, cm/s2 or m/s2");
  return unit;
}

bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::string_view optionName(SubSteps rule) noexcept {
  return rule == SubSteps::one ? "one" : "auto";
}

SpectrumRequest parseSpectrumRequest(const SpectrumOptions& a) {
  if (a.records.empty() && !a.demo) {
    throw InputError("spectrum: give one or more RECORD files, or --demo for the built-in record");
  }
  SpectrumRequest r;
  r.files = a.records;
  r.demo = a.demo;
  r.dampings = dampingsOf(a);
  r.periods = periodsOf(a);
  // CLI11 has checked the choices of --substeps, --quantity, --axes and --format.
  r.subSteps = a.substeps == "one" ? SubSteps::one : SubSteps::automatic;
  r.quantity = parseQuantity(a.quantity).value_or(Quantity::pseudoAcceleration);
  r.recordOptions.unit = unitsOf(a);
  if (a.dtGiven) {
    if (!(a.dt > 0.0)) throw InputError("--dt: time step " + shortest(a.dt) + " must be positive");
    if (a.demo && a.records.empty()) {
      throw InputError(
          "--dt: the built-in record has its own time step; --dt is for one-column "
          "and time/value text records");
    }
    r.recordOptions.timeStep = a.dt;
  }
  if (a.maxSamplesGiven) {
    if (a.maxSamples < 2 || a.maxSamples > kRoutineMaxSamples) {
      throw InputError("--max-samples: " + std::to_string(a.maxSamples) + " is outside 2 to " +
                       std::to_string(kRoutineMaxSamples) + ", the most samples a record can have");
    }
    // One bound in all replaces both of the readers' bounds (the total and the one per row).
    r.maxSamples = a.maxSamples;
    // RECORD-BOUNDS HOOK, where the readers' RecordOptions bounds exist (one line):
    // r.recordOptions.maxSamples = r.recordOptions.maxSamplesPerRow = a.maxSamples;
  }
  if (a.broadenGiven) {
    if (!(a.broaden >= 0.0 && a.broaden < 100.0)) {
      throw InputError("--broaden: " + shortest(a.broaden) + " % is outside [0, 100)");
    }
    r.broadenPercent = a.broaden;
  }
  const std::string format = !a.format.empty()          ? a.format
                             : endsWith(a.out, ".json") ? "json"
                                                        : "csv";
  r.format = format == "json" ? OutputFormat::json : OutputFormat::csv;
  r.out = a.out;
  // The plot is a file: standard output carries the spectra (or nothing, with --out), and a
  // file named "-" would be a trap.
  if (a.plot == "-") {
    throw InputError(
        "--plot: '-' names no file; the plot is written to a file (standard output "
        "is for the spectra, with --out -)");
  }
  r.plot = a.plot;
  if (a.demo && r.out.empty()) r.out = kDemoOut + format;
  if (a.demo && r.plot.empty()) r.plot = kDemoPlot;
  r.tripartite = a.tripartite;
  const bool logX = a.tripartite || a.axes == "log-log" || a.axes == "log-lin";
  const bool logY = a.tripartite || a.axes == "log-log" || a.axes == "lin-log";
  r.xAxis = logX ? AxisKind::logarithmic : AxisKind::linear;
  r.yAxis = logY ? AxisKind::logarithmic : AxisKind::linear;
  r.jobs = a.jobs > 0 ? a.jobs : defaultJobs();
  if (a.batchSamples < 1) throw InputError("--batch-samples: 0 must be at least 1");
  r.batchSamples = a.batchSamples;
  return r;
}

}  // namespace structnum::cli
