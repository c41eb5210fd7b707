// The option values of `structnum spectrum` turned into its typed request, with the messages that
// name the option at fault.
#include "spectrum_request.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "common.hpp"
#include "png_output.hpp"
#include "record_choices.hpp"
#include "structnum/parallel.hpp"
#include "structnum/units.hpp"
#include "text.hpp"

namespace structnum::cli {

namespace {

// The demonstration's output files unless --out and --plot say otherwise.
constexpr const char* kDemoOut = "structnum-demo.";
constexpr const char* kDemoPlot = "structnum-demo.svg";

// Throws: InputError when an item between commas or semicolons is empty ("1,,2", "1,2,"), which
// the list parser would otherwise pass over.
void checkNoEmptyItems(const std::string& text, const std::string& option) {
  std::size_t item = 1, begin = 0;
  for (std::size_t k = 0; k <= text.size(); ++k) {
    if (k < text.size() && text[k] != ',' && text[k] != ';') continue;
    const std::string piece = text.substr(begin, k - begin);
    if (piece.find_first_not_of(" \t") == std::string::npos) {
      throw InputError(option + ": item " + std::to_string(item) + " of '" + text + "' is empty");
    }
    ++item;
    begin = k + 1;
  }
}

std::vector<double> dampingsOf(const SpectrumOptions& a) {
  checkNoEmptyItems(a.damping, "--damping");
  std::vector<double> dampings = parseList(a.damping, "--damping");
  for (std::size_t k = 0; k < dampings.size(); ++k) {
    if (std::find(dampings.begin(), dampings.begin() + static_cast<std::ptrdiff_t>(k),
                  dampings[k]) != dampings.begin() + static_cast<std::ptrdiff_t>(k)) {
      throw InputError("--damping: " + shortest(dampings[k]) +
                       " is given twice; each damping has its own columns");
    }
  }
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

// What the output does with the periods given: those frequencyList keeps as one (the same value,
// or values closer than its tolerance) are named, and a list out of ascending order is told of,
// since the rows run by ascending period.
std::vector<std::string> periodNotes(const std::vector<double>& periods) {
  const std::vector<double> kept = frequencyList({}, periods);  // ascending frequencies
  // Each period belongs to the row of the nearest kept frequency (the first of two as near),
  // found by bisection of the ascending list.
  std::vector<std::vector<double>> rows(kept.size());
  for (const double p : periods) {
    const double f = 1.0 / p;
    std::size_t best =
        static_cast<std::size_t>(std::lower_bound(kept.begin(), kept.end(), f) - kept.begin());
    if (best == kept.size() ||
        (best > 0 && std::fabs(kept[best - 1] - f) <= std::fabs(kept[best] - f))) {
      --best;
    }
    rows[best].push_back(p);
  }
  std::vector<std::string> notes;
  for (std::size_t k = kept.size(); k-- > 0;) {  // by ascending period
    const std::vector<double>& given = rows[k];
    if (given.size() < 2) continue;
    const bool same =
        std::all_of(given.begin(), given.end(), [&](double p) { return p == given.front(); });
    if (same) {
      const std::string times =
          given.size() == 2 ? "twice" : std::to_string(given.size()) + " times";
      notes.push_back("--periods: " + shortest(given.front()) + " s is given " + times +
                      "; the output has it once");
    } else {
      std::string list;
      for (std::size_t i = 0; i < given.size(); ++i) {
        list += (i == 0 ? "" : i + 1 == given.size() ? " and " : ", ") + shortest(given[i]);
      }
      notes.push_back("--periods: " + list + " s are merged into one row, at " +
                      shortest(1.0 / kept[k]) + " s");
    }
  }
  if (!std::is_sorted(periods.begin(), periods.end())) {
    notes.emplace_back("--periods: the rows run by ascending period, not in the order given");
  }
  return notes;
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
    checkNoEmptyItems(a.periods, "--periods");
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

// The same file under two names ("a.AT2" and "./a.AT2"): by the file system where both exist,
// else by the names made plain.
bool sameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const bool equivalent = fs::equivalent(a, b, ec);
  if (!ec) return equivalent;
  return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
}

// Throws: InputError when a record is given twice: its spectra would be computed and listed twice.
void checkRecordsDiffer(const std::vector<std::string>& files) {
  for (std::size_t k = 0; k < files.size(); ++k) {
    for (std::size_t i = 0; i < k; ++i) {
      if (!sameFile(files[i], files[k])) continue;
      throw InputError(files[i] == files[k]
                           ? "spectrum: " + files[k] + " is given twice; give each record once"
                           : "spectrum: " + files[i] + " and " + files[k] +
                                 " are the same record; give each record once");
    }
  }
}

// Throws: InputError unless the plot's name ends in .svg or .png (in any case; PNG where the tool
// draws it).
void checkPlotName(const std::string& plot) { cli::checkPlotName(plot, "--plot"); }

// Throws: InputError for what the tripartite plot cannot show: it needs a plot, has four-way
// logarithmic axes and draws PSV.
void checkTripartite(const SpectrumOptions& a, const std::string& plot) {
  if (plot.empty()) {
    throw InputError("--tripartite: it is a kind of plot; give --plot FILE.svg as well");
  }
  if (a.axes != "log-log") {
    throw InputError("--tripartite: the tripartite plot has log-log axes; --axes " + a.axes +
                     " cannot apply");
  }
  if (a.quantityGiven && a.quantity != "psv") {
    throw InputError(
        "--tripartite: the tripartite plot draws PSV (with Sd and PSA as its "
        "diagonals); --quantity " +
        a.quantity + " cannot apply");
  }
}

}  // namespace

std::string_view optionName(SubSteps rule) noexcept {
  return rule == SubSteps::one ? "one" : "auto";
}

std::string_view optionName(BroadeningRule rule) noexcept {
  return rule == BroadeningRule::plateau ? "plateau" : "envelope";
}

CLI::Validator sampleCount() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) return {};
        return "'" + text + "' is not a whole number of samples";
      },
      "SAMPLES");
}

std::vector<std::string> inputFiles(const SpectrumOptions& a) {
  std::vector<std::string> files = a.records;
  if (!a.periods.empty() && !looksLikeList(a.periods)) files.push_back(a.periods);
  return files;
}

SpectrumRequest parseSpectrumRequest(const SpectrumOptions& a) {
  if (a.records.empty() && !a.demo) {
    throw InputError("spectrum: give one or more RECORD files, or --demo for the built-in record");
  }
  checkRecordsDiffer(a.records);
  SpectrumRequest r;
  r.files = a.records;
  r.demo = a.demo;
  r.dampings = dampingsOf(a);
  r.periods = periodsOf(a);
  if (!a.periods.empty()) r.notes = periodNotes(r.periods);
  // CLI11 has checked the choices of --substeps, --quantity, --axes, --broaden-rule, --format and
  // --layout.
  r.subSteps = a.substeps == "one" ? SubSteps::one : SubSteps::automatic;
  r.quantity = parseQuantity(a.quantity).value_or(Quantity::pseudoAcceleration);
  r.recordOptions.unit = unitOption(a.units, "--units");
  r.outputUnit = unitOption(a.outputUnits, "--output-units");
  applyRecordChoices(a.choices, r.recordOptions);
  if (anyProcessing(a.processing)) r.processing = processingSteps(a.processing);
  if (a.dropUnusable && !r.processing) {
    throw InputError(
        "--drop-unusable: the usable band is that of processing; give --highpass or --corners "
        "auto");
  }
  r.dropUnusable = a.dropUnusable;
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
    // The one bound given replaces both of the readers': the total and the samples per row.
    r.recordOptions.maxSamples = r.recordOptions.maxSamplesPerRow = a.maxSamples;
  }
  if (a.broadenGiven) {
    if (!(a.broaden >= 0.0 && a.broaden < 100.0)) {
      throw InputError("--broaden: " + shortest(a.broaden) + " % is outside [0, 100)");
    }
    r.broadenPercent = a.broaden;
  }
  if (a.broadenRuleGiven && !a.broadenGiven) {
    throw InputError(
        "--broaden-rule: chooses how --broaden broadens the peaks; give --broaden PCT "
        "as well");
  }
  r.broadenRule = a.broadenRule == "plateau" ? BroadeningRule::plateau : BroadeningRule::envelope;
  r.format = outputFormat(a.format, a.out);
  r.layout = a.layout == "long" ? CsvLayout::long_ : CsvLayout::wide;
  if (r.layout == CsvLayout::long_ && r.format == OutputFormat::json) {
    throw InputError("--layout long: arranges the CSV output; JSON has a layout of its own");
  }
  r.out = a.out;
  // The plot is a file: standard output carries the spectra (or nothing, with --out), and a
  // file named "-" would be a trap.
  if (a.plot == "-") {
    throw InputError(
        "--plot: '-' names no file; the plot is written to a file (standard output "
        "is for the spectra, with --out -)");
  }
  r.plot = a.plot;
  r.force = a.force;
  if (a.demo && r.out.empty()) {
    r.out = kDemoOut + std::string(r.format == OutputFormat::json ? "json" : "csv");
  }
  if (a.demo && r.plot.empty()) r.plot = kDemoPlot;
  if (!r.plot.empty()) checkPlotName(r.plot);
  if (a.tripartite) checkTripartite(a, r.plot);
  r.tripartite = a.tripartite;
  const bool logX = a.tripartite || a.axes == "log-log" || a.axes == "log-lin";
  const bool logY = a.tripartite || a.axes == "log-log" || a.axes == "lin-log";
  r.xAxis = logX ? AxisKind::logarithmic : AxisKind::linear;
  r.yAxis = logY ? AxisKind::logarithmic : AxisKind::linear;
  // The threads that can start here: fewer than asked for under a limit of the address space
  // (or one, in a build without threads). An explicit --jobs that cannot be met is told of.
  const unsigned wanted = a.jobs > 0 ? a.jobs : defaultJobs();
  r.jobs = threadsFor(wanted);
  if (a.jobs > 0 && r.jobs < wanted) {
    r.notes.push_back("--jobs " + std::to_string(wanted) + ": runs on " + std::to_string(r.jobs) +
                      (r.jobs == 1 ? " thread" : " threads") + ", as many as can start here");
  }
  if (a.batchSamples < 1) throw InputError("--batch-samples: 0 must be at least 1");
  r.batchSamples = a.batchSamples;
  return r;
}

const CLI::Option* addOscillatorOptions(CLI::App& cmd,
                                        SpectrumOptions& options,
                                        const std::string& periodsHelp,
                                        const std::string& substepsHelp) {
  cmd.add_option("--damping", options.damping,
                 "Damping ratios, fractions of critical, comma-separated")
      ->capture_default_str();
  const CLI::Option* periods = cmd.add_option("--periods", options.periods, periodsHelp);
  cmd.add_option("--substeps", options.substeps, substepsHelp)
      ->check(CLI::IsMember({"one", "auto"}))
      ->capture_default_str();
  return periods;
}

}  // namespace structnum::cli
