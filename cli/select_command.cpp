// `structnum select --db FILE --target FILE`: a suite of pairs from the record index, ranked by
// their misfit to the target once scaled, with the code checks of the suite, as CSV or JSON and a
// plot of the target, the scaled spectra, their mean and the band of one standard deviation.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "commands.hpp"
#include "common.hpp"
#include "output.hpp"
#include "png_output.hpp"
#include "printers.hpp"
#include "structnum/elementary.hpp"
#include "text.hpp"
#include "written.hpp"

#if defined(STRUCTNUM_SQLITE)
#include "structnum/record_index.hpp"
#include "structnum/targets.hpp"
#include "structnum/version.hpp"
#endif

namespace structnum::cli {

namespace {

struct SelectArgs {
  std::string db, target, periods = "0.1,4", scale = "0.5,4", magnitude, measure = "rotd50";
  std::size_t count = 11, maxPerEvent = 0;
  double damping = 0.05;
  std::vector<std::string> codes;
  std::string out, format, plot;
  bool force = false;
};

#if defined(STRUCTNUM_SQLITE)

std::pair<double, double> rangeOf(const std::string& text, const char* option) {
  const std::vector<double> v = parseList(text, option);
  if (v.size() != 2) {
    throw InputError(std::string(option) + ": '" + text + "' is not two numbers FROM,TO");
  }
  return {v[0], v[1]};
}

// The members of a code's check: RotD100 of each pair for ASCE 7, each component for EN 1998-1.
SuiteCheck checkOf(SuiteCode code, const SelectionRequest& request, const Selection& s) {
  std::vector<std::vector<double>> spectra;
  std::vector<double> factors, pgas;
  for (const ScaledPair& p : s.suite) {
    if (code == SuiteCode::asce7) {
      spectra.push_back(p.rotd100);
      factors.push_back(p.scaleFactor);
    } else {
      spectra.push_back(p.psa1);
      spectra.push_back(p.psa2);
      factors.insert(factors.end(), {p.scaleFactor, p.scaleFactor});
      pgas.insert(pgas.end(), {p.pga1, p.pga2});
    }
  }
  if (!request.target.peakGroundAcceleration) pgas.clear();
  return checkSuite(code, request.target, {request.periodFrom, request.periodTo}, s.periods,
                    spectra, factors, pgas, s.suite.size());
}

Json checkJson(const SuiteCheck& c) {
  Json j;
  j["code"] = std::string(name(c.code));
  j["rule"] = c.rule;
  j["period_range_s"] = {c.range.lower, c.range.upper};
  j["fraction"] = c.fraction;
  j["records"] = c.records;
  j["minimum_records"] = c.minimumRecords;
  j["pass"] = c.pass;
  j["suite_factor"] = c.suiteFactor;
  if (c.meanPga) j["mean_pga_g"] = *c.meanPga;
  if (c.requiredPga) j["required_pga_g"] = *c.requiredPga;
  j["periods"] = Json::array();
  for (const PeriodCheck& p : c.periods) {
    j["periods"].push_back({{"period_s", p.period},
                            {"target_g", p.target},
                            {"required_g", p.required},
                            {"mean_g", p.mean},
                            {"margin", p.margin},
                            {"pass", p.pass}});
  }
  return j;
}

// The target, every scaled spectrum, their geometric mean and exp(mean ln +- one deviation).
Figure suiteFigure(const SelectArgs& a, const Selection& s) {
  Figure f;
  f.title = "Suite of " + std::to_string(s.suite.size()) + " pairs (" + a.measure + ", scaled)";
  f.subtitle = a.target + ", " + shortest(s.periods[s.firstCompared]) + " to " +
               shortest(s.periods[s.lastCompared]) + " s, of " + std::to_string(s.candidates) +
               " candidates";
  f.x = {AxisKind::logarithmic, "Period [s]", std::nullopt};
  f.y = {AxisKind::logarithmic, "Pseudo-acceleration [g]", std::nullopt};
  std::vector<double> x, mean, lower, upper;
  for (std::size_t j = s.firstCompared; j <= s.lastCompared; ++j) x.push_back(s.periods[j]);
  const double n = static_cast<double>(s.suite.size());
  for (std::size_t j = s.firstCompared; j <= s.lastCompared; ++j) {
    double sum = 0.0, squares = 0.0;
    for (const ScaledPair& p : s.suite) sum += elementary::log(p.scaleFactor * p.spectrum[j]);
    const double m = sum / n;
    for (const ScaledPair& p : s.suite) {
      const double e = elementary::log(p.scaleFactor * p.spectrum[j]) - m;
      squares += e * e;
    }
    const double sd = s.suite.size() > 1 ? std::sqrt(squares / (n - 1.0)) : 0.0;
    mean.push_back(elementary::exp(m));
    lower.push_back(elementary::exp(m - sd));
    upper.push_back(elementary::exp(m + sd));
  }
  for (const ScaledPair& p : s.suite) {
    FigureSeries one{"", x, {}, 7, SeriesStyle::background};
    for (std::size_t j = s.firstCompared; j <= s.lastCompared; ++j) {
      one.y.push_back(p.scaleFactor * p.spectrum[j]);
    }
    one.label = std::filesystem::path(p.file1).filename().string();
    f.series.push_back(std::move(one));
  }
  std::vector<double> target(s.target.begin() + static_cast<long>(s.firstCompared),
                             s.target.begin() + static_cast<long>(s.lastCompared) + 1);
  f.series.push_back({"target", x, target, 0, SeriesStyle::solid});
  f.series.push_back({"mean (geometric)", x, mean, 1, SeriesStyle::solid});
  f.series.push_back({"mean × exp(σ of ln)", x, upper, 1, SeriesStyle::dashed});
  f.series.push_back({"mean ÷ exp(σ of ln)", x, lower, 1, SeriesStyle::dotted});
  return f;
}

void runSelect(const SelectArgs& a) {
  SelectionRequest request;
  request.target = readTargetFile(a.target);
  std::tie(request.periodFrom, request.periodTo) = rangeOf(a.periods, "--periods");
  std::tie(request.scaleMin, request.scaleMax) = rangeOf(a.scale, "--scale");
  if (!a.magnitude.empty()) {
    const auto [lo, hi] = rangeOf(a.magnitude, "--magnitude");
    request.magnitudeMin = lo;
    request.magnitudeMax = hi;
  }
  request.count = a.count;
  request.maxPerEvent = a.maxPerEvent;
  request.measure = parsePairMeasure(a.measure);
  request.damping = a.damping;
  std::vector<SuiteCode> codes;
  for (const std::string& c : a.codes) codes.push_back(parseSuiteCode(c));
  if (!a.plot.empty()) checkPlotName(a.plot, "--plot");
  OutputFiles files(a.force);
  const std::size_t textOutput = files.reserveOut(a.out);
  const std::size_t plotOutput = a.plot.empty() ? 0 : files.reserve(a.plot, "--plot");
  const Selection s = selectRecords(a.db, request);
  std::vector<SuiteCheck> checks;
  for (const SuiteCode c : codes) checks.push_back(checkOf(c, request, s));

  const bool json = outputFormat(a.format, a.out) == OutputFormat::json;
  std::string text;
  if (json) {
    Json root;
    root["generator"] = "structnum " + std::string(structnum::version());
    root["database"] = a.db;
    root["target"] = request.target.description;
    root["measure"] = a.measure;
    root["damping"] = a.damping;
    root["period_range_s"] = {request.periodFrom, request.periodTo};
    root["scale_bounds"] = {request.scaleMin, request.scaleMax};
    root["candidates"] = s.candidates;
    root["suite"] = Json::array();
    for (std::size_t k = 0; k < s.suite.size(); ++k) {
      const ScaledPair& p = s.suite[k];
      Json one{{"rank", k + 1},          {"file_1", p.file1},
               {"file_2", p.file2},      {"scale_factor", p.scaleFactor},
               {"misfit", p.misfit},     {"clamped", p.clamped},
               {"pair_id", p.pairId},    {"station", p.station},
               {"event", p.event},       {"channel_1", p.channel1},
               {"channel_2", p.channel2}};
      one["magnitude"] = p.magnitude ? Json(*p.magnitude) : Json(nullptr);
      root["suite"].push_back(std::move(one));
    }
    root["checks"] = Json::array();
    for (const SuiteCheck& c : checks) root["checks"].push_back(checkJson(c));
    text = jsonDocument(root);
  } else {
    CsvTable t({"rank", "file_1", "file_2", "scale_factor", "misfit", "clamped", "pair_id",
                "station", "event", "magnitude", "channel_1", "channel_2"});
    for (std::size_t k = 0; k < s.suite.size(); ++k) {
      const ScaledPair& p = s.suite[k];
      t.given(static_cast<double>(k + 1)).text(p.file1).text(p.file2).given(p.scaleFactor);
      t.number(p.misfit).text(p.clamped ? "yes" : "no").given(static_cast<double>(p.pairId));
      t.text(p.station).text(p.event);
      if (p.magnitude) {
        t.given(*p.magnitude);
      } else {
        t.blank();
      }
      t.given(p.channel1).given(p.channel2);
      t.endRow();
    }
    text = t.text();
  }
  files.set(textOutput, text);
  if (!a.plot.empty()) {
    files.set(plotOutput, plotBytes(svgDocument(suiteFigure(a, s)), a.plot, "--plot"));
  }
  files.commit();
  std::fprintf(stderr, "structnum: %zu pairs chosen of %zu candidates\n", s.suite.size(),
               s.candidates);
  for (const SuiteCheck& c : checks) {
    std::size_t failing = 0;
    for (const PeriodCheck& p : c.periods) failing += p.pass ? 0 : 1;
    std::fprintf(stderr,
                 "structnum: %s check: %s (%zu of %zu periods below %s of the target; suite "
                 "factor %s)\n",
                 std::string(name(c.code)).c_str(), c.pass ? "passes" : "fails", failing,
                 c.periods.size(), shortest(c.fraction).c_str(), readable(c.suiteFactor).c_str());
  }
  if (isFile(a.out)) sayWritten(a.out, count(s.suite.size(), "pair"));
  if (!a.plot.empty()) sayWritten(a.plot, "the plot");
}

#endif

}  // namespace

void addSelectCommand(CLI::App& app) {
  auto a = std::make_shared<SelectArgs>();
  CLI::App* cmd = app.add_subcommand(
      "select",
      "Choose a suite of pairs from a record index (structnum index) for a target spectrum: every "
      "pair that passes the constraints is scaled by the least-squares factor of ln values over "
      "--periods (clamped to --scale) and ranked by its misfit, the root mean square of the ln "
      "differences; the best --count are taken, at most --max-per-event of one event.");
  cmd->footer(
      "Example:\n  structnum target asce7 --sds 1.0 --sd1 0.6 --tl 8 --out target.csv\n  "
      "structnum select --db records.sqlite --target target.csv --count 11 --periods 0.1,4 "
      "--scale 0.5,4 --max-per-event 3 --code asce7 --out suite.csv --plot suite.svg");
  cmd->add_option("--db", a->db, "The record index")->required();
  cmd->add_option("--target", a->target, "The target spectrum (CSV period_s,psa_g)")->required();
  cmd->add_option("--count", a->count, "Pairs in the suite (default 11)");
  cmd->add_option("--periods", a->periods, "Periods compared FROM,TO [s] (default 0.1,4)");
  cmd->add_option("--scale", a->scale, "Bounds of the scale factor MIN,MAX (default 0.5,4)");
  cmd->add_option("--max-per-event", a->maxPerEvent, "Most pairs of one event (default no limit)");
  cmd->add_option("--magnitude", a->magnitude, "Magnitudes FROM,TO (pairs without one left out)");
  cmd->add_option("--measure", a->measure, "rotd50 (default), rotd100 or geomean");
  cmd->add_option("--damping", a->damping, "Damping of the spectra compared (default 0.05)");
  cmd->add_option("--code", a->codes, "Code checks of the suite over --periods: asce7, ec8");
  cmd->add_option("--format", a->format,
                  "Output format (default: json for --out *.json, else csv)");
  cmd->add_option("--out,-o", a->out, "Output file (default standard output)");
  cmd->add_option("--plot", a->plot,
                  "Plot (.svg, .png) of the target, the scaled spectra, the mean and +-1 sigma");
  cmd->add_flag("--force", a->force, "Replace an output file that is read-only");
  cmd->callback([a] {
#if defined(STRUCTNUM_SQLITE)
    runSelect(*a);
#else
    static_cast<void>(a);
    throw InputError("select: this structnum is built without SQLite (STRUCTNUM_SQLITE)");
#endif
  });
}

}  // namespace structnum::cli
