// `structnum check SUITE.csv`: the code check of a suite of scaled records against a target,
// period by period: ASCE/SEI 7-22 16.2.3.2 (the average of the pairs' RotD100 spectra, as
// scaled, at least 90 % of the target over the range of 16.2.3.1) or EN 1998-1 3.2.3.1.2(4) (the
// mean of the components' spectra at least 90 % of the elastic spectrum from 0.2 T1 to 2 T1, the
// mean PGA at least ag S), with the margin at each period and the one factor that makes the
// suite meet the rule.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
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
#include "structnum/parallel.hpp"
#include "structnum/targets.hpp"
#include "structnum/units.hpp"
#include "structnum/version.hpp"
#include "target_inputs.hpp"
#include "text.hpp"
#include "written.hpp"

namespace structnum::cli {

namespace {

struct CheckCliOptions {
  std::string suite, code, target, periods, t1;
  RecordReading reading;
  std::string format, out, plot;
  bool force = false;
};

struct CheckRequest {
  SuiteCode code = SuiteCode::asce7;
  std::vector<SuiteEntry> entries;
  TargetSpectrum target;
  PeriodRange range;
  std::string rangeSource;  // how the range was found, for the outputs
  std::vector<double> periods;
  RecordOptions recordOptions;
  OutputFormat format = OutputFormat::csv;
  std::string out, plot;
  bool force = false;
};

CheckRequest parseCheckRequest(const CheckCliOptions& a) {
  CheckRequest r;
  try {
    r.code = parseSuiteCode(a.code);
    r.entries = readSuiteFile(a.suite);
  } catch (const std::invalid_argument& e) {
    throw InputError(std::string("check: ") + e.what());
  }
  r.target = loadTarget(a.target);
  if (a.periods.empty() == a.t1.empty()) {
    throw InputError(r.code == SuiteCode::ec8
                         ? "check --code ec8: give --t1 T1 (the range is 0.2 T1 to 2 T1)"
                         : "check --code asce7: give the range --periods a,b or the first-mode "
                           "periods --t1 T[,T2]");
  }
  if (!a.periods.empty()) {
    if (r.code == SuiteCode::ec8) {
      throw InputError(
          "check --code ec8: the range is 0.2 T1 to 2 T1 (EN 1998-1 "
          "3.2.3.1.2(4)c); give --t1 rather than --periods");
    }
    const auto [lower, upper] = parseRange(a.periods, "--periods");
    r.range = {lower, upper};
    r.rangeSource = "--periods";
  } else {
    const std::vector<double> t = parseList(a.t1, "--t1");
    if (t.size() > (r.code == SuiteCode::asce7 ? 2U : 1U)) {
      throw InputError("--t1: '" + a.t1 + "' gives " + std::to_string(t.size()) + " periods; " +
                       (r.code == SuiteCode::asce7 ? "give one or two (the two directions)"
                                                   : "give the one T1"));
    }
    try {
      r.range = r.code == SuiteCode::asce7 ? asce7PeriodRange(t.front(), t.back())
                                           : ec8PeriodRange(t.front());
    } catch (const std::invalid_argument& e) {
      throw InputError(std::string("--t1: ") + e.what());
    }
    r.rangeSource = r.code == SuiteCode::asce7
                        ? "0.2 x the smaller to 2 x the larger first-mode period (16.2.3.1)"
                        : "0.2 T1 to 2 T1 (3.2.3.1.2(4)c)";
  }
  if (r.range.lower < r.target.periods.front() || r.range.upper > r.target.periods.back()) {
    throw InputError("check: the period range " + shortest(r.range.lower) + " to " +
                     shortest(r.range.upper) + " s is not within the target's " +
                     shortest(r.target.periods.front()) + " to " +
                     shortest(r.target.periods.back()) + " s");
  }
  r.periods = periodsWithin(r.range.lower, r.range.upper);
  r.recordOptions = recordOptions(a.reading);
  r.format = outputFormat(a.format, a.out);
  r.out = a.out;
  r.plot = a.plot;
  if (!r.plot.empty()) checkPlotName(r.plot, "--plot");
  r.force = a.force;
  return r;
}

// The spectra of the check, member by member: per pair its RotD100 (ASCE 7; a single component
// its PSA), per component its PSA and PGA (EN 1998-1).
struct Members {
  std::vector<std::vector<double>> spectra;
  std::vector<double> factors, pgas;
  std::vector<std::string> labels;
  std::size_t singles = 0;  // ASCE 7: entries of one component
};

Members computeMembers(const CheckRequest& r) {
  struct One {
    std::vector<std::vector<double>> spectra;
    std::vector<double> pgas;
    std::string error;
  };
  std::vector<One> all(r.entries.size());
  parallelFor(all.size(), defaultJobs(), [&](std::size_t k) {
    const SuiteEntry& e = r.entries[k];
    One& one = all[k];
    try {
      const Record first = readOneRecord(e.first.string(), r.recordOptions);
      std::optional<Record> second;
      if (!e.second.empty()) second = readOneRecord(e.second.string(), r.recordOptions);
      if (r.code == SuiteCode::asce7) {
        one.spectra.push_back(
            second ? pairPsa(first, *second, r.periods, PairMeasure::rotd100, r.target.damping)
                   : recordPsa(first, r.periods, r.target.damping));
      } else {
        const std::vector<const Record*> components = {&first, second ? &*second : nullptr};
        for (const Record* c : components) {
          if (c == nullptr) continue;
          one.spectra.push_back(recordPsa(*c, r.periods, r.target.damping));
          double peak = 0.0;
          for (const double v : c->samples) peak = std::max(peak, std::fabs(v));
          one.pgas.push_back(peak * accelerationFactor(*c->unit, AccelerationUnit::g));
        }
      }
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& ex) {
      one.error = e.first.string() + (e.second.empty() ? "" : " and " + e.second.string()) + ": " +
                  ex.what();
    }
  });
  std::string message;
  Members m;
  for (std::size_t k = 0; k < all.size(); ++k) {
    if (!all[k].error.empty()) message += (message.empty() ? "" : "\nstructnum: ") + all[k].error;
    for (std::size_t c = 0; c < all[k].spectra.size(); ++c) {
      m.spectra.push_back(std::move(all[k].spectra[c]));
      m.factors.push_back(r.entries[k].scaleFactor);
      m.labels.push_back((c == 0 ? r.entries[k].first : r.entries[k].second).filename().string());
    }
    m.pgas.insert(m.pgas.end(), all[k].pgas.begin(), all[k].pgas.end());
    m.singles += r.code == SuiteCode::asce7 && r.entries[k].second.empty();
  }
  if (!message.empty()) throw InputError(message);
  return m;
}

Json checkJson(const CheckRequest& r, const SuiteCheck& c) {
  Json root;
  root["generator"] = "structnum " + std::string(structnum::version());
  root["code"] = std::string(name(c.code));
  root["rule"] = c.rule;
  root["target"] = r.target.description;
  root["period_range_s"] = {c.range.lower, c.range.upper};
  root["period_range_from"] = r.rangeSource;
  root["fraction"] = c.fraction;
  root["members"] = c.members;
  root["records"] = c.records;
  root["minimum_records"] = c.minimumRecords;
  root["pass"] = c.pass;
  root["suite_factor"] = c.suiteFactor;
  if (c.meanPga) {
    root["mean_pga_g"] = *c.meanPga;
    root["required_pga_g"] = *c.requiredPga;
  }
  Json periods = Json::array();
  for (const PeriodCheck& p : c.periods) {
    periods.push_back({{"period_s", p.period},
                       {"target_g", p.target},
                       {"required_g", p.required},
                       {"mean_g", p.mean},
                       {"margin", p.margin},
                       {"pass", p.pass}});
  }
  root["periods"] = std::move(periods);
  return root;
}

std::string checkCsv(const SuiteCheck& c) {
  CsvTable csv({"period_s", "target_g", "required_g", "mean_g", "margin", "pass"});
  for (const PeriodCheck& p : c.periods) {
    csv.given(p.period).number(p.target).number(p.required).number(p.mean).number(p.margin);
    csv.text(p.pass ? "true" : "false");
    csv.endRow();
  }
  return csv.text();
}

void runCheck(const CheckRequest& r) {
  OutputFiles files(r.force);
  const std::size_t out = files.reserveOut(r.out);
  const std::size_t plot = r.plot.empty() ? 0 : files.reserve(r.plot, "--plot");
  const Members m = computeMembers(r);
  SuiteCheck c;
  try {
    c = checkSuite(
        r.code, r.target, r.range, r.periods, m.spectra, m.factors,
        r.code == SuiteCode::ec8 ? std::span<const double>(m.pgas) : std::span<const double>(),
        r.entries.size());
  } catch (const std::invalid_argument& e) {
    throw InputError(std::string("check: ") + e.what());
  }
  files.set(out, r.format == OutputFormat::json ? jsonDocument(checkJson(r, c)) : checkCsv(c));
  if (!r.plot.empty()) {
    std::vector<FigureSeries> series;
    std::vector<double> required, mean;
    for (const PeriodCheck& p : c.periods) {
      required.push_back(p.required);
      mean.push_back(p.mean);
    }
    series.push_back({shortest(100.0 * c.fraction) + " % of the target", r.periods, required, 0,
                      SeriesStyle::dashed});
    series.push_back({"mean of the suite", r.periods, mean, 1, SeriesStyle::solid});
    for (std::size_t k = 0; k < m.spectra.size(); ++k) {
      FigureSeries s{m.labels[k] + " x " + readable(m.factors[k]),
                     r.periods,
                     {},
                     2 + k,
                     SeriesStyle::underlay};
      for (const double v : m.spectra[k]) s.y.push_back(v * m.factors[k]);
      series.push_back(std::move(s));
    }
    files.set(plot, plotBytes(svgDocument(targetFigure(r.target,
                                                       c.code == SuiteCode::asce7
                                                           ? "Suite check, ASCE 7-22 16.2.3.2"
                                                           : "Suite check, EN 1998-1 3.2.3.1.2",
                                                       series)),
                              r.plot, "--plot"));
  }
  files.commit();
  std::size_t failing = 0;
  for (const PeriodCheck& p : c.periods) failing += !p.pass;
  std::string summary =
      std::string(name(c.code)) + (c.pass ? ": the suite passes" : ": the suite fails");
  summary += ": " + std::to_string(failing) + " of " + std::to_string(c.periods.size()) +
             " periods below " + shortest(100.0 * c.fraction) + " % of the target";
  if (c.meanPga) {
    summary +=
        ", mean PGA " + readable(*c.meanPga) + " g against ag S " + readable(*c.requiredPga) + " g";
  }
  summary += ", " + count(c.records, "record") + " (at least " + std::to_string(c.minimumRecords) +
             "); the factor " + readable(c.suiteFactor) +
             " on every scale factor meets the rule with nothing to spare";
  std::fprintf(stderr, "structnum: %s\n", summary.c_str());
  if (r.target.damping != 0.05) {
    std::fprintf(stderr,
                 "structnum: warning: the target is for %s %% damping; the rule compares 5 %% "
                 "spectra\n",
                 readable(100.0 * r.target.damping).c_str());
  }
  if (m.singles > 0) {
    std::fprintf(stderr,
                 "structnum: warning: %zu entries of the suite are single components: their PSA "
                 "stands for the pair's maximum-direction spectrum\n",
                 m.singles);
  }
  if (isFile(r.out)) sayWritten(r.out, count(c.periods.size(), "period"));
  if (!r.plot.empty()) sayWritten(r.plot, "figure");
}

}  // namespace

void addCheckCommand(CLI::App& app) {
  auto a = std::make_shared<CheckCliOptions>();
  CLI::App* cmd = app.add_subcommand(
      "check",
      "The code check of a suite of scaled records against a target, period by period: ASCE "
      "7-22 16.2.3.2 or EN 1998-1 3.2.3.1.2(4), with each period's margin and the suite factor "
      "that meets the rule.");
  cmd->add_option("SUITE", a->suite,
                  "The suite: a CSV whose header names file_1, file_2 (empty for one component) "
                  "and scale_factor, as structnum scale and select write it (paths relative to "
                  "its folder)")
      ->required();
  cmd->add_option("--code", a->code,
                  "asce7: the average of the pairs' RotD100 spectra, as scaled, not below 90 % of "
                  "the target at any period of the range; at least 11 pairs (16.2.2). ec8: the "
                  "mean of all components' 5 % spectra not below 90 % of the elastic spectrum "
                  "from 0.2 T1 to 2 T1 and their mean PGA not below ag S; at least 3 records")
      ->required()
      ->check(CLI::IsMember({"asce7", "ec8"}));
  cmd->add_option("--target", a->target,
                  "The target: a CSV period_s,psa_g as structnum target writes it")
      ->required();
  cmd->add_option("--periods", a->periods,
                  "asce7: the range a,b [s] from the structure's periods (16.2.3.1: the upper "
                  "bound at least 2 x the largest first-mode period, the lower at most the "
                  "lesser of 0.2 x the smallest first-mode period and the period of 90 % mass "
                  "participation)");
  cmd->add_option("--t1", a->t1,
                  "ec8: T1 [s], the range 0.2 T1 to 2 T1. asce7: the first-mode periods T[,T2] of "
                  "the two directions, the range 0.2 x the smaller to 2 x the larger");
  addRecordReading(*cmd, a->reading);
  cmd->add_option("--format", a->format, "Output format (default: json for --out *.json, else csv)")
      ->check(CLI::IsMember({"csv", "json"}));
  cmd->add_option("--out,-o", a->out, "Output file (default standard output)");
  cmd->add_option("--plot", a->plot,
                  "Write a plot of the target, 90 % of it, the suite's mean and its scaled "
                  "members to FILE.svg (or FILE.png)");
  cmd->add_flag("--force", a->force, "Replace output files that are read-only");
  cmd->footer(
      "Columns: period_s, target_g, required_g (90 % of the target), mean_g (of the scaled "
      "members), margin (mean / required - 1), pass; the periods are the standard ones within "
      "the range and its bounds. The spectra are at the target's damping. A line on standard "
      "error tells whether the suite passes and the suite factor.\nExample:\n  structnum check "
      "suite.csv --code asce7 --target mcer.csv --t1 1.2,1.0");
  cmd->callback([a] {
    refuseOutputsOverInputs({{"--out", a->out}, {"--plot", a->plot}}, {a->suite, a->target});
    runCheck(parseCheckRequest(*a));
  });
}

}  // namespace structnum::cli
