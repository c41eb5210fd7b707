// `structnum match`: a record (or a pair, to its RotDnn) matched in the time domain to a target
// spectrum read from a CSV table, written as CSV in the layout of `structnum process` or as PEER
// AT2, with a JSON report of the iterations and of how the record changed, and figures of the
// spectra and of the records.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands.hpp"
#include "common.hpp"
#include "output.hpp"
#include "png_output.hpp"
#include "printers.hpp"
#include "processing_options.hpp"
#include "record_choices.hpp"
#include "structnum/figures.hpp"
#include "structnum/matching.hpp"
#include "structnum/measures.hpp"
#include "structnum/pairs.hpp"
#include "structnum/records.hpp"
#include "structnum/targets.hpp"
#include "structnum/units.hpp"
#include "target_inputs.hpp"
#include "text.hpp"
#include "written.hpp"

namespace structnum::cli {

namespace {

struct MatchArguments {
  std::string record, pair, target, periods = "0.05,5", units, format, out, pairOut, report;
  std::string plotSpectra, plotRecords;
  RecordChoices choices;
  ProcessingChoices processing;
  double damping = 0.0, rotd = 100.0, dt = 0.0;
  MatchOptions options;
  bool noScale = false, roundTrip = false, force = false;
};

enum class MatchOutput { csv, at2 };

std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

MatchOutput outputOf(const std::string& format, const std::string& out) {
  if (format == "at2") return MatchOutput::at2;
  if (format.empty() && lowered(std::filesystem::path(out).extension().string()) == ".at2") {
    return MatchOutput::at2;
  }
  return MatchOutput::csv;
}

std::string formatted(const char* format, double v) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, format, v);
  return buffer;
}

// The layout of `structnum process`: time, acceleration in the record's unit, velocity and
// displacement from rest by the trapezoidal rule (cm/s, cm).
std::string csvOf(
    const std::vector<double>& a, double dt, double start, AccelerationUnit unit, bool roundTrip) {
  const double toCm = accelerationFactor(unit, AccelerationUnit::centimetresPerSecondSquared);
  std::vector<double> cm(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) cm[i] = a[i] * toCm;
  const GroundMotion g = groundMotion(cm, dt);
  CsvTable csv({"time_s", "acc_" + std::string(unitToken(Quantity::pseudoAcceleration, unit)),
                "vel_cm_s", "disp_cm"});
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double t = start + static_cast<double>(i) * dt;
    if (roundTrip) {
      csv.text(formatted("%.17g", t))
          .text(formatted("%.17g", a[i]))
          .text(formatted("%.17g", g.velocity[i]))
          .text(formatted("%.17g", g.displacement[i]));
    } else {
      csv.number(t).number(a[i]).number(g.velocity[i]).number(g.displacement[i]);
    }
    csv.endRow();
  }
  return csv.text();
}

std::string at2Of(const Record& record,
                  const std::vector<double>& a,
                  AccelerationUnit unit,
                  const std::string& what,
                  bool roundTrip) {
  const std::string title = (record.title.empty() ? record.name : record.title) +
                            " | spectrally matched by structnum: " + what;
  std::string text = "PEER NGA STRONG MOTION DATABASE RECORD\n" + title +
                     "\nACCELERATION TIME SERIES IN UNITS OF G\nNPTS= " + std::to_string(a.size()) +
                     ", DT= " + shortest(record.timeStep) + " SEC\n";
  const double toG = accelerationFactor(unit, AccelerationUnit::g);
  const char* format = roundTrip ? " %24.16E" : " %15.7E";
  for (std::size_t i = 0; i < a.size(); ++i) {
    text += formatted(format, a[i] * toG);
    if (i % 5 == 4 || i + 1 == a.size()) text += "\n";
  }
  return text;
}

Json summaryJson(const MotionSummary& m) {
  Json j;
  j["pga"] = m.peaks.pga;
  j["pgv_cm_s"] = m.peaks.pgv;
  j["pgd_cm"] = m.peaks.pgd;
  j["arias_m_s"] = m.arias;
  j["d5_75_s"] = m.d5_75;
  j["d5_95_s"] = m.d5_95;
  j["final_velocity_cm_s"] = m.finalVelocity;
  j["final_displacement_cm"] = m.finalDisplacement;
  return j;
}

Json reportOf(const MatchResult& m,
              const std::vector<std::string>& names,
              const TargetSpectrum& target,
              AccelerationUnit unit,
              const MatchOptions& o) {
  Json j;
  j["method"] =
      "time-domain wavelet adjustment, improved tapered cosine wavelets (Al Atik and Abrahamson "
      "2010), amplitudes by damped least squares of the oscillators' responses at the peak times";
  j["target"] = target.description;
  j["unit"] = std::string(name(unit));
  j["damping"] = m.damping;
  j["periods_s"] = m.periods;
  j["target_psa"] = m.target;
  j["limits"] = {{"largest_misfit", o.largestMisfit}, {"mean_misfit", o.meanMisfit}};
  j["parameters"] = {{"relaxation", o.relaxation},
                     {"regularization", o.regularization},
                     {"max_iterations", o.maxIterations},
                     {"periods_per_decade", o.periodsPerDecade},
                     {"stages", o.stages},
                     {"scale_first", o.scaleFirst},
                     {"wavelet_gamma", "1.178 f^-0.93 s"}};
  Json iterations = Json::array();
  for (const MatchIteration& i : m.iterations) {
    iterations.push_back({{"largest_misfit", i.largestMisfit},
                          {"mean_misfit", i.meanMisfit},
                          {"periods", i.periods}});
  }
  j["iterations"] = iterations;
  j["best_iteration"] = m.bestIteration;
  j["stop"] = std::string(name(m.stop));
  j["largest_misfit"] = m.largestMisfit;
  j["mean_misfit"] = m.meanMisfit;
  if (!m.matchedRotD.empty()) {
    j["rotd_percentile"] = m.rotDPercentile;
    j["original_rotd"] = m.originalRotD;
    j["matched_rotd"] = m.matchedRotD;
  }
  Json components = Json::array();
  for (std::size_t c = 0; c < m.components.size(); ++c) {
    const MatchedComponent& k = m.components[c];
    components.push_back({{"record", names[c]},
                          {"scale", k.scale},
                          {"original_psa", k.originalSpectrum},
                          {"matched_psa", k.spectrum},
                          {"before", summaryJson(k.before)},
                          {"after", summaryJson(k.after)},
                          {"largest_change", k.largestChange}});
  }
  j["components"] = components;
  Json notes = Json::array();
  for (const Note& n : m.notes) {
    notes.push_back({{"level", std::string(name(n.level))},
                     {"kind", std::string(name(n.kind))},
                     {"message", n.message}});
  }
  j["notes"] = notes;
  return j;
}

std::string spectraPlot(const MatchResult& m,
                        const std::vector<std::string>& names,
                        AccelerationUnit unit) {
  Figure f;
  f.title = "spectral match: " + names.front() + (names.size() > 1 ? " and " + names[1] : "");
  f.subtitle = "PSA at " + readable(100.0 * m.damping) + " % damping; largest misfit " +
               readable(100.0 * m.largestMisfit) + " %, mean " + readable(100.0 * m.meanMisfit) +
               " %";
  f.x.label = "period [s]";
  f.y.label = "PSA [" + std::string(name(unit)) + "]";
  f.series.push_back({"target", m.periods, m.target, 0, SeriesStyle::solid});
  if (m.matchedRotD.empty()) {
    f.series.push_back(
        {"original", m.periods, m.components[0].originalSpectrum, 2, SeriesStyle::dashed});
    f.series.push_back({"matched", m.periods, m.components[0].spectrum, 1, SeriesStyle::solid});
  } else {
    const std::string rotd = "RotD" + shortest(m.rotDPercentile);
    f.series.push_back({"original " + rotd, m.periods, m.originalRotD, 2, SeriesStyle::dashed});
    f.series.push_back({"matched " + rotd, m.periods, m.matchedRotD, 1, SeriesStyle::solid});
  }
  return renderSvg(f);
}

std::string recordsPlot(const MatchResult& m,
                        const std::vector<std::vector<double>>& originals,
                        const std::vector<std::string>& names,
                        double dt,
                        AccelerationUnit unit) {
  StackedFigure f;
  f.title = "original and matched: " + names.front() + (names.size() > 1 ? ", " + names[1] : "");
  f.subtitle = "ground acceleration against time";
  for (std::size_t c = 0; c < m.components.size(); ++c) {
    for (int which = 0; which < 2; ++which) {
      const std::vector<double>& a = which == 0 ? originals[c] : m.components[c].acceleration;
      FigurePanel p;
      p.figure.x.kind = AxisKind::linear;
      p.figure.y.kind = AxisKind::linear;
      const bool last = c + 1 == m.components.size() && which == 1;
      p.figure.x.label = last ? "time [s]" : "";
      p.figure.y.label = (which == 0 ? "original" : "matched") +
                         (m.components.size() > 1 ? " H" + std::to_string(c + 1) : "") + " [" +
                         std::string(name(unit)) + "]";
      FigureSeries s;
      s.label = which == 0 ? "original" : "matched";
      s.colour = which == 0 ? 2 : 1;
      s.y = a;
      s.x.resize(a.size());
      for (std::size_t i = 0; i < a.size(); ++i) s.x[i] = static_cast<double>(i) * dt;
      p.figure.series.push_back(std::move(s));
      f.panels.push_back(std::move(p));
    }
  }
  return renderSvg(f);
}

// The record (processed first where the options ask) and its usable band.
Record recordOf(const std::string& file, const MatchArguments& a, MatchOptions& options) {
  RecordOptions ro;
  ro.unit = unitOption(a.units, "--units");
  applyRecordChoices(a.choices, ro);
  if (a.dt != 0.0) {
    if (!(a.dt > 0.0) || !std::isfinite(a.dt)) {
      throw InputError("--dt: time step " + shortest(a.dt) + " must be positive");
    }
    ro.timeStep = a.dt;
  }
  Record r = readRecordFile(file, ro, true).front();
  if (!r.unit) {
    throw InputError(file +
                     ": the file does not state the unit of its values; give --units g, "
                     "cm/s2 or m/s2");
  }
  if (anyProcessing(a.processing)) {
    std::vector<Note> notes;
    std::optional<double> highpass;
    r = processedRecord(r, processingSteps(a.processing), file, notes, &highpass);
    std::fputs(processingNoteLines(notes, file).c_str(), stderr);
    if (highpass) options.longestUsablePeriod = longestUsablePeriod(*highpass);
  }
  return r;
}

void run(const MatchArguments& a) {
  std::vector<std::string> inputs{a.record, a.target};
  if (!a.pair.empty()) inputs.push_back(a.pair);
  refuseOutputsOverInputs({{"--out", a.out},
                           {"--pair-out", a.pairOut},
                           {"--report", a.report},
                           {"--plot", a.plotSpectra},
                           {"--plot-records", a.plotRecords}},
                          inputs);
  if (!a.pair.empty() && a.pairOut.empty()) {
    throw InputError("--pair: give --pair-out FILE for the matched second component");
  }
  if (a.pair.empty() && !a.pairOut.empty()) {
    throw InputError("--pair-out: writes the second component of --pair; give --pair FILE");
  }
  if (!a.plotSpectra.empty()) checkPlotName(a.plotSpectra, "--plot");
  if (!a.plotRecords.empty()) checkPlotName(a.plotRecords, "--plot-records");
  const std::vector<double> range = parseList(a.periods, "--periods");
  if (range.size() != 2) {
    throw InputError("--periods: give the range as two periods, FIRST,LAST (s): '" + a.periods +
                     "'");
  }
  const TargetSpectrum target = loadTarget(a.target);
  MatchOptions options = a.options;
  options.firstPeriod = range[0];
  options.lastPeriod = range[1];
  options.damping = a.damping > 0.0 ? a.damping : target.damping;
  options.rotDPercentile = a.rotd;
  options.scaleFirst = !a.noScale;
  OutputFiles files(a.force);
  const std::size_t out = files.reserveOut(a.out);
  const std::size_t pairOut = a.pairOut.empty() ? 0 : files.reserve(a.pairOut, "--pair-out");
  const std::size_t report = a.report.empty() ? 0 : files.reserve(a.report, "--report");
  const std::size_t plot = a.plotSpectra.empty() ? 0 : files.reserve(a.plotSpectra, "--plot");
  const std::size_t plotRecords =
      a.plotRecords.empty() ? 0 : files.reserve(a.plotRecords, "--plot-records");
  const Record first = recordOf(a.record, a, options);
  std::vector<Record> records{first};
  std::vector<std::string> names{std::filesystem::path(a.record).filename().string()};
  MatchResult m;
  AccelerationUnit unit = *first.unit;
  std::vector<std::vector<double>> originals;
  double start = first.startTime;
  try {
    if (a.pair.empty()) {
      originals.push_back(first.samples);
      m = matchRecord(first.samples, first.timeStep, unit, target.periods, target.values, options);
    } else {
      records.push_back(recordOf(a.pair, a, options));
      names.push_back(std::filesystem::path(a.pair).filename().string());
      const ComponentPair p = pairComponents(records[0], records[1]);
      std::fputs(processingNoteLines(p.notes, a.record + " and " + a.pair).c_str(), stderr);
      unit = p.unit.value_or(unit);
      start = p.startTime;
      originals = {p.first, p.second};
      m = matchPair(p.first, p.second, p.timeStep, unit, target.periods, target.values, options);
    }
  } catch (const std::invalid_argument& e) {
    throw InputError((a.pair.empty() ? a.record : a.record + " and " + a.pair) + ": " + e.what());
  }
  const double dt = records.front().timeStep;
  std::fputs(processingNoteLines(m.notes, a.record).c_str(), stderr);
  const std::string what = target.description.empty() ? a.target : target.description;
  const MatchOutput format = outputOf(a.format, a.out);
  for (std::size_t c = 0; c < m.components.size(); ++c) {
    const std::vector<double>& acc = m.components[c].acceleration;
    std::string text = format == MatchOutput::at2 ? at2Of(records[c], acc, unit, what, a.roundTrip)
                                                  : csvOf(acc, dt, start, unit, a.roundTrip);
    files.set(c == 0 ? out : pairOut, std::move(text));
  }
  if (!a.report.empty()) files.set(report, jsonDocument(reportOf(m, names, target, unit, options)));
  if (!a.plotSpectra.empty()) {
    files.set(plot, plotBytes(spectraPlot(m, names, unit), a.plotSpectra, "--plot"));
  }
  if (!a.plotRecords.empty()) {
    files.set(plotRecords, plotBytes(recordsPlot(m, originals, names, dt, unit), a.plotRecords,
                                     "--plot-records"));
  }
  files.commit();
  const std::string summary = "matched in " + count(m.iterations.size() - 1, "iteration") +
                              ", largest misfit " + readable(100.0 * m.largestMisfit) + " %";
  if (isFile(a.out)) sayWritten(a.out, summary);
  if (!a.pairOut.empty()) sayWritten(a.pairOut, summary);
  if (!a.report.empty()) sayWritten(a.report, "report");
  if (!a.plotSpectra.empty()) sayWritten(a.plotSpectra, "plot of the spectra");
  if (!a.plotRecords.empty()) sayWritten(a.plotRecords, "plot of the records");
}

}  // namespace

void addMatchCommand(CLI::App& app) {
  auto a = std::make_shared<MatchArguments>();
  CLI::App* cmd = app.add_subcommand(
      "match",
      "A record adjusted in the time domain (wavelets) so that its spectrum meets a target over "
      "a period range; a pair, so that its RotD100 (or RotDnn) does.");
  cmd->add_option("RECORD", a->record, "The record, " + recordFormatsHelp())->required();
  cmd->add_option("--target", a->target,
                  "The target: CSV of period_s,psa_g as structnum target writes it (or a table "
                  "of one's own; '# damping: 0.05' sets its damping), log-log between its "
                  "periods")
      ->required();
  cmd->add_option("--periods", a->periods, "The range matched, FIRST,LAST in s (default 0.05,5)");
  cmd->add_option("--damping", a->damping, "Damping ratio (default: the target's, else 0.05)");
  cmd->add_option("--pair", a->pair,
                  "The second horizontal component: the pair is matched to the target by its "
                  "RotDnn (--rotd)");
  cmd->add_option("--rotd", a->rotd,
                  "The percentile of the pair's rotated spectrum matched "
                  "(default 100, RotD100; 50 for RotD50)");
  cmd->add_option("--max-misfit", a->options.largestMisfit,
                  "Limit of the largest |PSA/target - 1| over the periods (default 0.1)");
  cmd->add_option("--mean-misfit", a->options.meanMisfit,
                  "Limit of the mean |PSA/target - 1| (default 0.05)");
  cmd->add_option("--relaxation", a->options.relaxation,
                  "Relaxation factor of the wavelets' amplitudes, (0, 1] (default 0.7)");
  cmd->add_option("--iterations", a->options.maxIterations, "Iteration limit (default 30)");
  cmd->add_option("--per-decade", a->options.periodsPerDecade,
                  "Periods matched per decade, log-spaced (default 40)");
  cmd->add_option("--stages", a->options.stages,
                  "Stages coarse to dense, each doubling the density up to --per-decade "
                  "(default 3; 1 for --per-decade only)");
  cmd->add_flag("--no-scale", a->noScale,
                "Do not scale the record to the target's level first (sum(target) / sum(PSA))");
  cmd->add_option("--units", a->units, "Unit of the record's values where the file states none");
  cmd->add_option("--dt", a->dt,
                  "Time step (s) of a one-column record, or to resample a time/value record at");
  addRecordChoices(*cmd, a->choices, "a file of several is refused");
  addProcessingOptions(*cmd, a->processing);
  cmd->add_option("--format", a->format, "Output: csv or at2 (default: at2 for --out *.AT2)")
      ->check(CLI::IsMember({"csv", "at2"}));
  cmd->add_flag("--round-trip", a->roundTrip,
                "Write every number with 17 significant digits, reading back to the same double");
  cmd->add_option("--out,-o", a->out, "The matched record (default standard output)");
  cmd->add_option("--pair-out", a->pairOut, "With --pair: the matched second component");
  cmd->add_option("--report", a->report,
                  "JSON report: the misfits per iteration, the spectra, the record's measures "
                  "before and after");
  cmd->add_option("--plot", a->plotSpectra,
                  "Figure of the target, original and matched spectra (FILE.svg or FILE.png)");
  cmd->add_option("--plot-records", a->plotRecords,
                  "Figure of the original and matched records (FILE.svg or FILE.png)");
  cmd->add_flag("--force", a->force, "Replace output files that are read-only");
  cmd->footer(
      "The CSV has the columns of structnum process: time_s, acc_<unit>, vel_cm_s, disp_cm. "
      "Bad input (a target short of the range, a range beyond the Nyquist period or the usable "
      "band, a record shorter than the longest period) exits with status 2; a match that stops "
      "short of its limits is written with a warning.\nExample:\n"
      "  structnum target asce7 --sds 1.0 --sd1 0.6 --tl 8 --out asce7.csv\n"
      "  structnum match RSN6_IMPVALL.I_I-ELC180.AT2 --target asce7.csv --periods 0.05,5 "
      "--out matched.AT2 --report match.json --plot spectra.svg");
  cmd->callback([a] { run(*a); });
}

}  // namespace structnum::cli
