// `structnum scale REC...`: the factor that scales each record (or pair) to a target over a
// period range, by the least squares of the ln spectral values or at one period, within the
// factor's limits, with its misfit; one CSV row a record, whose columns file_1, file_2 and
// scale_factor make it a suite file for `structnum check`.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "commands.hpp"
#include "common.hpp"
#include "png_output.hpp"
#include "printers.hpp"
#include "rotd_results.hpp"
#include "structnum/parallel.hpp"
#include "structnum/targets.hpp"
#include "structnum/version.hpp"
#include "target_inputs.hpp"
#include "text.hpp"
#include "written.hpp"

namespace structnum::cli {

namespace {

namespace fs = std::filesystem;

struct ScaleCliOptions {
  std::vector<std::string> records;
  std::string pair, pairs, target, periods, method = "mse", measure = "rotd50", weights, limits;
  std::optional<double> period;
  RecordReading reading;
  std::string format, out, plot;
  bool force = false;
};

// One record or pair to scale, as named and as opened.
struct Member {
  std::string given1, given2;  // as the command line or the pairs file writes them
  std::string file1, file2;    // as opened; file2 empty for one component
};

struct ScaleRequest {
  std::vector<Member> members;
  TargetSpectrum target;
  ScaleOptions options;
  PairMeasure measure = PairMeasure::rotd50;
  std::vector<std::pair<double, double>> weights;  // (from period, weight), ascending
  std::vector<double> periods;                     // the spectra's
  RecordOptions recordOptions;
  OutputFormat format = OutputFormat::csv;
  std::string out, plot;
  bool force = false;
};

// "P:W,P:W,...": the weight W from period P up to the next listed period (the first's also
// below it).
std::vector<std::pair<double, double>> parseWeights(const std::string& text) {
  std::vector<std::pair<double, double>> steps;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t comma = text.find(',', at);
    const std::string item = text.substr(at, comma == std::string::npos ? comma : comma - at);
    const std::size_t colon = item.find(':');
    const auto p = colon == std::string::npos ? std::nullopt : parseNumber(item.substr(0, colon));
    const auto w = colon == std::string::npos ? std::nullopt : parseNumber(item.substr(colon + 1));
    if (!p || !w) {
      throw InputError("--weights: '" + item + "' is not PERIOD:WEIGHT (0.1:1,1:2)");
    }
    if (!(*p > 0.0) || !(*w >= 0.0)) {
      throw InputError("--weights: '" + item +
                       "': the period must be positive and the weight not negative");
    }
    if (!steps.empty() && !(*p > steps.back().first)) {
      throw InputError("--weights: period " + shortest(*p) + " s must be above " +
                       shortest(steps.back().first) + " s before it");
    }
    steps.emplace_back(*p, *w);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return steps;
}

ScaleRequest parseScaleRequest(const ScaleCliOptions& a) {
  ScaleRequest r;
  if (!a.pairs.empty()) {
    if (!a.records.empty() || !a.pair.empty()) {
      throw InputError("scale: --pairs names the pairs; give no RECORD or --pair beside it");
    }
    for (const PairFiles& p : readPairsFile(a.pairs)) {
      r.members.push_back({p.h1, p.h2, p.file1, p.file2});
    }
  } else if (!a.pair.empty()) {
    if (a.records.size() != 1) {
      throw InputError("scale: --pair H2 goes with one record H1; " +
                       std::to_string(a.records.size()) + " are given");
    }
    r.members.push_back({a.records.front(), a.pair, a.records.front(), a.pair});
  } else {
    if (a.records.empty()) throw InputError("scale: give records, --pair H2 or --pairs FILE");
    for (const std::string& f : a.records) r.members.push_back({f, "", f, ""});
  }
  r.target = loadTarget(a.target);
  const auto [lower, upper] = parseRange(a.periods, "--periods");
  r.options.periodMin = lower;
  r.options.periodMax = upper;
  if (lower < r.target.periods.front() || upper > r.target.periods.back()) {
    throw InputError("--periods: " + shortest(lower) + " to " + shortest(upper) +
                     " s is not within the target's " + shortest(r.target.periods.front()) +
                     " to " + shortest(r.target.periods.back()) + " s");
  }
  if (a.method == "period") {
    if (!a.period) throw InputError("--method period: give the period with --period T1");
    if (!(*a.period >= lower && *a.period <= upper)) {
      throw InputError("--period: " + shortest(*a.period) + " s is not within --periods " +
                       shortest(lower) + " to " + shortest(upper) + " s");
    }
    r.options.method = ScaleMethod::period;
    r.options.period = *a.period;
  } else if (a.period) {
    throw InputError("--period: goes with --method period");
  }
  try {
    r.measure = parsePairMeasure(a.measure);
  } catch (const std::invalid_argument& e) {
    throw InputError(std::string("--") + e.what());
  }
  if (!a.limits.empty()) {
    const std::vector<double> v = parseList(a.limits, "--scale-limits");
    if (v.size() != 2 || !(v[0] > 0.0) || !(v[1] >= v[0])) {
      throw InputError("--scale-limits: '" + a.limits +
                       "' must be two positive factors min,max, min not above max");
    }
    r.options.minFactor = v[0];
    r.options.maxFactor = v[1];
  }
  if (!a.weights.empty()) r.weights = parseWeights(a.weights);
  const double extra[] = {r.options.period};
  r.periods = periodsWithin(lower, upper,
                            r.options.method == ScaleMethod::period ? std::span<const double>(extra)
                                                                    : std::span<const double>());
  for (const double t : r.periods) {
    double w = r.weights.empty() ? 1.0 : r.weights.front().second;
    for (const auto& [from, weight] : r.weights) {
      if (t >= from) w = weight;
    }
    if (!r.weights.empty()) r.options.weights.push_back(w);
  }
  r.recordOptions = recordOptions(a.reading);
  r.format = outputFormat(a.format, a.out);
  r.out = a.out;
  r.plot = a.plot;
  if (!r.plot.empty()) checkPlotName(r.plot, "--plot");
  r.force = a.force;
  return r;
}

struct Scaled {
  std::vector<double> spectrum;  // g, unscaled
  ScaleResult result;
  std::string error;
};

// A file's name as a suite file beside `out` names it: as given where that is absolute,
// relative to out's folder when out is a file, else as opened (from the current folder: a
// --pairs file's relative paths joined to its folder).
std::string suitePath(const std::string& opened, const std::string& given, const std::string& out) {
  if (opened.empty() || fs::path(given).is_absolute()) return given;
  if (!isFile(out)) return opened;
  std::error_code ec;
  const fs::path folder = fs::absolute(out, ec).parent_path();
  const fs::path relative = fs::absolute(opened, ec).lexically_relative(folder);
  return ec || relative.empty() ? given : relative.generic_string();
}

// Every member read, its spectrum computed and scaled, on the process's threads.
// Throws: InputError listing every member that cannot be used.
std::vector<Scaled> scaleAll(const ScaleRequest& r) {
  std::vector<Scaled> all(r.members.size());
  parallelFor(all.size(), defaultJobs(), [&](std::size_t k) {
    const Member& m = r.members[k];
    Scaled& s = all[k];
    try {
      const Record first = readOneRecord(m.file1, r.recordOptions);
      if (m.file2.empty()) {
        s.spectrum = recordPsa(first, r.periods, r.target.damping);
      } else {
        const Record second = readOneRecord(m.file2, r.recordOptions);
        s.spectrum = pairPsa(first, second, r.periods, r.measure, r.target.damping);
      }
      s.result = scaleFactor(r.target, r.periods, s.spectrum, r.options);
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& e) {
      s.error = m.given1 + (m.given2.empty() ? "" : " and " + m.given2) + ": " + e.what();
    }
  });
  std::string message;
  for (const Scaled& s : all) {
    if (!s.error.empty()) message += (message.empty() ? "" : "\nstructnum: ") + s.error;
  }
  if (!message.empty()) throw InputError(message);
  return all;
}

std::string methodName(const ScaleRequest& r) {
  return r.options.method == ScaleMethod::period ? "period" : "mse";
}

std::string measureOf(const ScaleRequest& r, const Member& m) {
  return m.file2.empty() ? "psa" : std::string(name(r.measure));
}

std::string scaleJson(const ScaleRequest& r, const std::vector<Scaled>& all) {
  Json root;
  root["generator"] = "structnum " + std::string(structnum::version());
  root["target"] = r.target.description;
  root["damping"] = r.target.damping;
  root["method"] = methodName(r);
  if (r.options.method == ScaleMethod::period) root["period_s"] = r.options.period;
  root["period_range_s"] = {r.options.periodMin, r.options.periodMax};
  root["periods_s"] = r.periods;
  if (!r.options.weights.empty()) root["weights"] = r.options.weights;
  if (r.options.minFactor) root["scale_limits"] = {*r.options.minFactor, *r.options.maxFactor};
  root["records"] = Json::array();
  for (std::size_t k = 0; k < all.size(); ++k) {
    const ScaleResult& s = all[k].result;
    const Member& m = r.members[k];
    Json one;
    one["file_1"] = suitePath(m.file1, m.given1, r.out);
    one["file_2"] = suitePath(m.file2, m.given2, r.out);
    one["measure"] = measureOf(r, m);
    one["scale_factor"] = s.factor;
    one["unclamped_factor"] = s.unclamped;
    one["clamped"] = s.clamped;
    one["rms_ln_misfit"] = s.rmsLnMisfit;
    one["max_ratio_difference"] = s.maxRatioDifference;
    one["max_ratio_period_s"] = s.maxRatioPeriod;
    one["psa_g"] = all[k].spectrum;
    root["records"].push_back(std::move(one));
  }
  return jsonDocument(root);
}

std::string scaleCsv(const ScaleRequest& r, const std::vector<Scaled>& all) {
  CsvTable csv({"file_1", "file_2", "measure", "method", "scale_factor", "unclamped_factor",
                "clamped", "rms_ln_misfit", "max_ratio_difference", "max_ratio_period_s",
                "periods_used"});
  for (std::size_t k = 0; k < all.size(); ++k) {
    const ScaleResult& s = all[k].result;
    const Member& m = r.members[k];
    csv.text(suitePath(m.file1, m.given1, r.out))
        .text(suitePath(m.file2, m.given2, r.out))
        .text(measureOf(r, m))
        .text(methodName(r))
        .given(s.factor)
        .given(s.unclamped)
        .text(s.clamped ? "true" : "false")
        .number(s.rmsLnMisfit)
        .number(s.maxRatioDifference)
        .given(s.maxRatioPeriod)
        .given(static_cast<double>(s.periodsUsed));
    csv.endRow();
  }
  return csv.text();
}

// The target, each scaled spectrum beneath it and, for several, their mean.
std::string scalePlot(const ScaleRequest& r, const std::vector<Scaled>& all) {
  std::vector<FigureSeries> series;
  std::vector<double> mean(r.periods.size(), 0.0);
  for (std::size_t k = 0; k < all.size(); ++k) {
    FigureSeries s;
    s.label =
        fs::path(r.members[k].given1).filename().string() + " x " + readable(all[k].result.factor);
    s.x = r.periods;
    for (std::size_t j = 0; j < r.periods.size(); ++j) {
      s.y.push_back(all[k].result.factor * all[k].spectrum[j]);
      mean[j] += s.y.back() / static_cast<double>(all.size());
    }
    s.colour = 2 + k;
    s.style = SeriesStyle::underlay;
    series.push_back(std::move(s));
  }
  if (all.size() > 1) {
    series.push_back({"mean of the scaled", r.periods, mean, 1, SeriesStyle::solid});
  }
  return plotBytes(svgDocument(targetFigure(r.target, "Scaled to the target", series)), r.plot,
                   "--plot");
}

void runScale(const ScaleRequest& r) {
  OutputFiles files(r.force);
  const std::size_t out = files.reserveOut(r.out);
  const std::size_t plot = r.plot.empty() ? 0 : files.reserve(r.plot, "--plot");
  const std::vector<Scaled> all = scaleAll(r);
  files.set(out, r.format == OutputFormat::json ? scaleJson(r, all) : scaleCsv(r, all));
  if (!r.plot.empty()) files.set(plot, scalePlot(r, all));
  files.commit();
  for (std::size_t k = 0; k < all.size(); ++k) {
    if (all[k].result.clamped) {
      std::fprintf(stderr, "structnum: note: %s: the factor %s is clamped to %s\n",
                   r.members[k].given1.c_str(), readable(all[k].result.unclamped).c_str(),
                   readable(all[k].result.factor).c_str());
    }
  }
  if (isFile(r.out)) sayWritten(r.out, count(all.size(), "record"));
  if (!r.plot.empty()) sayWritten(r.plot, "figure");
}

}  // namespace

void addScaleCommand(CLI::App& app) {
  auto a = std::make_shared<ScaleCliOptions>();
  CLI::App* cmd = app.add_subcommand(
      "scale",
      "The factor scaling each record (or pair) to a target over a period range: the least "
      "squares of ln PSA (ln f = sum w (ln target - ln S) / sum w) or the match at one period; "
      "with its misfit, as a suite file for check.");
  cmd->add_option("RECORD", a->records,
                  "Record files, each scaled on its own PSA (" + recordFormatsHelp() + ")");
  cmd->add_option("--pair", a->pair,
                  "The second horizontal component of the one RECORD: the pair is scaled on "
                  "--measure");
  cmd->add_option("--pairs", a->pairs,
                  "A file of pairs, a line 'H1,H2' each (paths relative to its folder), each "
                  "scaled on --measure");
  cmd->add_option("--target", a->target,
                  "The target: a CSV period_s,psa_g as structnum target writes it, or a table")
      ->required();
  cmd->add_option("--periods", a->periods,
                  "The period range a,b [s] the factor and the misfit are taken over: the "
                  "standard periods within it and its bounds")
      ->required();
  cmd->add_option("--method", a->method,
                  "mse: the least squares of ln PSA over the range (default); period: the match "
                  "at --period")
      ->check(CLI::IsMember({"mse", "period"}));
  cmd->add_option("--period", a->period, "T1 [s] of --method period, within the range");
  cmd->add_option("--measure", a->measure,
                  "The spectrum of a pair: rotd50 (default), rotd100 or geomean (the geometric "
                  "mean of the two components' PSA)")
      ->check(CLI::IsMember({"rotd50", "rotd100", "geomean"}));
  cmd->add_option("--weights", a->weights,
                  "Weights of the least squares, PERIOD:WEIGHT,... : each weight from its period "
                  "up to the next (the first's also below it); default all 1");
  cmd->add_option("--scale-limits", a->limits,
                  "Bounds min,max of the factor: a factor beyond them is clamped (reported)");
  addRecordReading(*cmd, a->reading);
  cmd->add_option("--format", a->format, "Output format (default: json for --out *.json, else csv)")
      ->check(CLI::IsMember({"csv", "json"}));
  cmd->add_option("--out,-o", a->out, "Output file (default standard output)");
  cmd->add_option("--plot", a->plot,
                  "Write a plot of the target and the scaled spectra to FILE.svg (or FILE.png)");
  cmd->add_flag("--force", a->force, "Replace output files that are read-only");
  cmd->footer(
      "Columns: file_1, file_2 (empty for one component), measure, method, scale_factor, "
      "unclamped_factor, clamped, rms_ln_misfit (weighted RMS of ln(f S) - ln target), "
      "max_ratio_difference (the largest |f S / target - 1|), max_ratio_period_s, periods_used. "
      "The spectra are computed at the target's damping.\nExample:\n  structnum scale H1.AT2 "
      "--pair H2.AT2 --target mcer.csv --periods 0.2,3 --measure rotd100 --scale-limits 0.5,4");
  cmd->callback([a] {
    std::vector<std::string> inputs = a->records;
    for (const std::string* f : {&a->pair, &a->pairs, &a->target}) {
      if (!f->empty()) inputs.push_back(*f);
    }
    refuseOutputsOverInputs({{"--out", a->out}, {"--plot", a->plot}}, inputs);
    runScale(parseScaleRequest(*a));
  });
}

}  // namespace structnum::cli
