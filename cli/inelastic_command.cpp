// `structnum inelastic`: constant-ductility spectra of ground-acceleration records (the largest
// yield strength of a bilinear system that gives each target ductility), or with --strength or
// --reduction constant-strength spectra (the ductility each strength gives), one row per record,
// damping, target and period, as CSV or JSON, and with --plot the yield coefficient against the
// period for each ductility as an SVG figure.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands.hpp"
#include "common.hpp"
#include "png_output.hpp"
#include "printers.hpp"
#include "processing_options.hpp"
#include "record_choices.hpp"
#include "structnum/figures.hpp"
#include "structnum/inelastic.hpp"
#include "structnum/records.hpp"
#include "structnum/spectra.hpp"
#include "text.hpp"
#include "written.hpp"

namespace structnum::cli {

namespace {

struct InelasticCliOptions {
  std::vector<std::string> records;
  std::string ductility = "1,2,4,8", strength, reduction, damping = "0.05", periods;
  std::string integrator = "exact", units, format, out, plot;
  RecordChoices choices;
  ProcessingChoices processing;  // --highpass, --lowpass, ...
  double hardening = 0.0, dt = 0.0;
  int newmarkSubSteps = 1;
  bool dtGiven = false, force = false;
};

enum class Kind { ductility, yieldCoefficient, reduction };

struct InelasticRequest {
  std::vector<std::string> files;
  RecordOptions recordOptions;
  std::optional<ProcessingSteps> processing;  // the records processed first
  Kind kind = Kind::ductility;
  std::vector<double> targets, dampings, periods;
  InelasticOptions options;
  OutputFormat format = OutputFormat::csv;
  std::string out, plot;
  bool force = false;
};

std::vector<double> listOf(const std::string& text, const char* option) {
  std::vector<double> values = parseList(text, option);
  if (values.empty()) throw InputError(std::string(option) + ": no values are given");
  return values;
}

InelasticRequest parseRequest(const InelasticCliOptions& a, bool ductilityGiven) {
  InelasticRequest r;
  r.files = a.records;
  if (r.files.empty()) throw InputError("inelastic: give one or more RECORD files");
  const int kinds =
      (ductilityGiven ? 1 : 0) + (a.strength.empty() ? 0 : 1) + (a.reduction.empty() ? 0 : 1);
  if (kinds > 1) {
    throw InputError("inelastic: give one of --ductility, --strength and --reduction");
  }
  if (!a.strength.empty()) {
    r.kind = Kind::yieldCoefficient;
    r.targets = listOf(a.strength, "--strength");
    for (const double cy : r.targets) {
      if (!(cy > 0.0)) throw InputError("--strength: Cy " + shortest(cy) + " must be positive");
    }
  } else if (!a.reduction.empty()) {
    r.kind = Kind::reduction;
    r.targets = listOf(a.reduction, "--reduction");
    for (const double x : r.targets) {
      if (!(x > 0.0)) throw InputError("--reduction: R " + shortest(x) + " must be positive");
    }
  } else {
    r.targets = listOf(a.ductility, "--ductility");
    for (const double mu : r.targets) {
      if (!(mu >= 1.0)) {
        throw InputError("--ductility: " + shortest(mu) + " is below 1 (mu = um / uy >= 1)");
      }
    }
  }
  r.dampings = listOf(a.damping, "--damping");
  for (const double d : r.dampings) {
    if (!(d >= 0.0 && d < 1.0)) {
      throw InputError("--damping: " + shortest(d) + " is outside [0, 1) (a fraction of critical)");
    }
  }
  if (a.periods.empty()) {
    r.periods.assign(kStandardPeriods.begin(), kStandardPeriods.end());
  } else if (looksLikeList(a.periods)) {
    r.periods = listOf(a.periods, "--periods");
  } else {
    r.periods = readFirstColumn(a.periods, "period");
  }
  for (const double t : r.periods) {
    if (!(t > 0.0)) throw InputError("--periods: " + shortest(t) + " s must be positive");
  }
  if (!(a.hardening >= 0.0 && a.hardening < 1.0)) {
    throw InputError("--hardening: " + shortest(a.hardening) + " is outside [0, 1)");
  }
  r.options.hardening = a.hardening;
  r.options.integrator =
      a.integrator == "newmark" ? InelasticIntegrator::newmark : InelasticIntegrator::exact;
  if (a.newmarkSubSteps < 1) {
    throw InputError("--newmark-substeps: " + std::to_string(a.newmarkSubSteps) +
                     " must be at least 1");
  }
  r.options.newmarkSubSteps = a.newmarkSubSteps;
  r.recordOptions.unit = unitOption(a.units, "--units");
  applyRecordChoices(a.choices, r.recordOptions);
  if (anyProcessing(a.processing)) r.processing = processingSteps(a.processing);
  if (a.dtGiven) {
    if (!(a.dt > 0.0)) throw InputError("--dt: time step " + shortest(a.dt) + " must be positive");
    r.recordOptions.timeStep = a.dt;
  }
  r.format = outputFormat(a.format, a.out);
  r.out = a.out;
  r.plot = a.plot;
  if (!r.plot.empty()) checkPlotName(r.plot, "--plot");
  if (!r.plot.empty() && r.kind != Kind::ductility) {
    throw InputError("--plot: draws constant-ductility spectra; leave out --strength/--reduction");
  }
  r.force = a.force;
  return r;
}

struct Computed {
  Record record;
  InelasticSpectrum spectrum;
  double centimetres = 1.0;  // cm/s2 per unit of the record
};

std::vector<Computed> compute(const InelasticRequest& request) {
  std::vector<Computed> all;
  for (const std::string& file : request.files) {
    for (Record& record : readRecordFile(file, request.recordOptions, false)) {
      if (!record.unit) {
        throw InputError(file +
                         ": the file does not state the unit of its values; give --units "
                         "g, cm/s2 or m/s2");
      }
      if (request.processing) {
        const std::string where =
            record.channel > 0 ? file + " chan " + std::to_string(record.channel) : file;
        std::vector<Note> notes;
        record = processedRecord(record, *request.processing, where, notes);
        std::fputs(processingNoteLines(notes, where).c_str(), stderr);
      }
      Computed c;
      try {
        c.spectrum =
            request.kind == Kind::ductility
                ? constantDuctilitySpectrum(record.samples, record.timeStep, *record.unit,
                                            request.periods, request.dampings, request.targets,
                                            request.options)
                : constantStrengthSpectrum(record.samples, record.timeStep, *record.unit,
                                           request.periods, request.dampings, request.targets,
                                           request.kind == Kind::yieldCoefficient
                                               ? StrengthMeasure::yieldCoefficient
                                               : StrengthMeasure::strengthReduction,
                                           request.options);
      } catch (const std::invalid_argument& e) {
        throw InputError(file + ": " + e.what());
      }
      c.centimetres = centimetresPerSecondSquared(*record.unit);
      if (record.channel > 0) record.name += " chan " + std::to_string(record.channel);
      std::vector<double>().swap(record.samples);
      c.record = std::move(record);
      all.push_back(std::move(c));
    }
  }
  return all;
}

const std::vector<std::string> kColumns = {"record",
                                           "period_s",
                                           "damping",
                                           "mu_target",
                                           "mu_reached",
                                           "cy",
                                           "uy_cm",
                                           "um_cm",
                                           "psa_g",
                                           "r_mu",
                                           "excursions",
                                           "hysteretic_energy_cm2_s2",
                                           "input_energy_cm2_s2",
                                           "status",
                                           "reason"};

// The numbers of a row, in the columns' units.
std::vector<double> rowValues(const InelasticPoint& p, double centimetres) {
  const double cm2 = centimetres * centimetres;
  return {p.ductility,
          p.yieldCoefficient,
          p.yieldDisplacement * centimetres,
          p.peakDisplacement * centimetres,
          p.pseudoAcceleration * centimetres / 980.665,
          p.strengthReduction,
          static_cast<double>(p.excursions),
          p.hystereticEnergy * cm2,
          p.inputEnergy * cm2};
}

void numberOrBlank(CsvTable& csv, double v) {
  if (std::isfinite(v)) {
    csv.number(v);
  } else {
    csv.blank();
  }
}

std::string csvText(const std::vector<Computed>& all, Kind kind) {
  CsvTable csv(kColumns);
  for (const Computed& c : all) {
    for (const InelasticPoint& p : c.spectrum.points) {
      csv.text(c.record.name).given(p.period).given(p.damping);
      if (kind == Kind::ductility) {
        csv.given(p.targetDuctility);
      } else {
        csv.blank();
      }
      for (const double v : rowValues(p, c.centimetres)) numberOrBlank(csv, v);
      csv.text(std::string(name(p.status))).text(p.reason);
      csv.endRow();
    }
  }
  return csv.text();
}

Json jsonNumber(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

std::string jsonText(const std::vector<Computed>& all, const InelasticRequest& request) {
  Json j;
  j["spectrum"] = request.kind == Kind::ductility          ? "constant ductility"
                  : request.kind == Kind::yieldCoefficient ? "constant strength (Cy)"
                                                           : "constant strength (R)";
  j["integrator"] = std::string(name(request.options.integrator));
  if (request.options.integrator == InelasticIntegrator::newmark) {
    j["newmark_substeps"] = request.options.newmarkSubSteps;
  }
  j["hardening"] = request.options.hardening;
  j["definitions"] = {
      {"mu_reached", "um / uy, um the largest |u| at the samples and at every change of state"},
      {"cy", "fy / (m g), g = 980.665 cm/s2"},
      {"psa_g", "w^2 uy in g"},
      {"r_mu", "elastic strength k u0 over fy, u0 the elastic system's peak displacement"},
      {"excursions", "entries into a yielding state"},
      {"hysteretic_energy_cm2_s2", "plastic work per unit mass at the end of the record"},
      {"input_energy_cm2_s2", "relative input energy per unit mass, -integral ag du"}};
  j["records"] = Json::array();
  for (const Computed& c : all) {
    Json rec;
    rec["record"] = c.record.name;
    rec["time_step_s"] = c.record.timeStep;
    rec["record_unit"] = std::string(name(*c.record.unit));
    if (request.processing) rec["processing_steps"] = processingApplied(c.record);
    rec["points"] = Json::array();
    for (const InelasticPoint& p : c.spectrum.points) {
      Json point;
      point["period_s"] = p.period;
      point["damping"] = p.damping;
      point["mu_target"] = jsonNumber(p.targetDuctility);
      const std::vector<double> values = rowValues(p, c.centimetres);
      for (std::size_t k = 0; k < values.size(); ++k)
        point[kColumns[k + 4]] = jsonNumber(values[k]);
      point["excursions"] = p.excursions;
      point["status"] = std::string(name(p.status));
      if (!p.reason.empty()) point["reason"] = p.reason;
      rec["points"].push_back(point);
    }
    j["records"].push_back(rec);
  }
  return jsonDocument(j);
}

// Cy against the period, one series per damping and ductility, of the first record.
Figure figureOf(const Computed& c) {
  Figure f;
  f.title = "Constant-ductility spectra: " + c.record.name;
  f.subtitle = "bilinear system, yield coefficient Cy = fy / (m g)";
  f.x = {AxisKind::logarithmic, "Period T [s]", std::nullopt};
  f.y = {AxisKind::linear, "Cy", std::nullopt};
  const InelasticSpectrum& s = c.spectrum;
  const std::size_t nT = s.periods.size();
  std::size_t colour = 0;
  for (std::size_t d = 0; d < s.dampings.size(); ++d) {
    for (std::size_t j = 0; j < s.targets.size(); ++j) {
      FigureSeries series;
      series.label = "mu = " + shortest(s.targets[j]) +
                     (s.dampings.size() > 1 ? ", " + shortest(100.0 * s.dampings[d]) + " %" : "");
      for (std::size_t i = 0; i < nT; ++i) {
        series.x.push_back(s.periods[i]);
        series.y.push_back(s.points[(d * s.targets.size() + j) * nT + i].yieldCoefficient);
      }
      series.colour = colour++;
      f.series.push_back(std::move(series));
    }
  }
  return f;
}

void run(const InelasticRequest& request) {
  OutputFiles files(request.force);
  const std::size_t output = files.reserveOut(request.out);
  const std::size_t plot = request.plot.empty() ? 0 : files.reserve(request.plot, "--plot");
  const std::vector<Computed> all = compute(request);
  const bool json = request.format == OutputFormat::json;
  const std::string text = json ? jsonText(all, request) : csvText(all, request.kind);
  files.set(output, text);
  if (!request.plot.empty()) {
    if (all.size() != 1) throw InputError("--plot: draws the spectra of one record; give one");
    files.set(plot, plotBytes(svgDocument(figureOf(all.front())), request.plot, "--plot"));
  }
  std::size_t notReached = 0;
  for (const Computed& c : all) {
    for (const InelasticPoint& p : c.spectrum.points)
      notReached += p.status != InelasticStatus::reached;
  }
  files.commit();
  if (notReached > 0) {
    std::fprintf(stderr,
                 "structnum: note: %zu points do not reach their target; their status and reason "
                 "say why\n",
                 notReached);
  }
  if (isFile(request.out)) {
    sayWritten(request.out, json ? count(all.size(), "record") : rowCount(text, 1));
  }
  if (!request.plot.empty()) sayWritten(request.plot, "figure");
}

}  // namespace

void addInelasticCommand(CLI::App& app) {
  auto a = std::make_shared<InelasticCliOptions>();
  CLI::App* cmd = app.add_subcommand(
      "inelastic",
      "Inelastic spectra of a bilinear single-degree-of-freedom system: for each period, damping "
      "and target ductility the largest yield strength that gives it (constant ductility), or "
      "with --strength/--reduction the ductility each strength gives (constant strength).");
  cmd->add_option("RECORD", a->records, "Record files, " + recordFormatsHelp())->required();
  const CLI::Option* ductility = cmd->add_option(
      "--ductility", a->ductility, "Target ductilities mu = um / uy, each >= 1 (default 1,2,4,8)");
  cmd->add_option("--strength", a->strength,
                  "Yield coefficients Cy = fy / (m g): constant-strength spectra");
  cmd->add_option(
      "--reduction", a->reduction,
      "Strength reduction factors R = elastic strength / fy: constant-strength spectra");
  cmd->add_option("--hardening", a->hardening,
                  "Post-yield stiffness over the initial one, in [0, 1) (default 0: "
                  "elastic-perfectly-plastic)");
  cmd->add_option("--integrator", a->integrator,
                  "exact (closed form between changes of state, the default) or newmark "
                  "(average acceleration with Newton iteration)")
      ->check(CLI::IsMember({"exact", "newmark"}));
  cmd->add_option("--newmark-substeps", a->newmarkSubSteps,
                  "Sub-steps per record step of the Newmark method (default 1)");
  cmd->add_option("--damping", a->damping,
                  "Damping ratios, fractions of critical on the initial stiffness (default 0.05)");
  cmd->add_option("--periods", a->periods,
                  "Periods [s]: a list (0.1,0.5,1) or a file of one column (default the 111 "
                  "standard periods from 0.01 s to 20 s)");
  cmd->add_option("--units", a->units,
                  "Unit of the record values (g, cm/s2 or m/s2), for files that state none; a file "
                  "that states another is refused (--units-override relabels a file whose stated "
                  "unit is wrong)");
  addRecordChoices(*cmd, a->choices, "every channel, each a record of its own");
  addProcessingOptions(*cmd, a->processing);
  const CLI::Option* dt = cmd->add_option(
      "--dt", a->dt,
      "Time step [s] of one-column text records; for time/value text the step to resample at");
  cmd->add_option("--format", a->format, "Output format (default: json for --out *.json, else csv)")
      ->check(CLI::IsMember({"csv", "json"}));
  cmd->add_option("--out,-o", a->out, "Output file (default standard output)");
  cmd->add_option("--plot", a->plot,
                  "Figure of Cy against the period for each ductility, to FILE.svg or FILE.png");
  cmd->add_flag("--force", a->force, "Replace an output file that is read-only");
  cmd->footer(
      "Columns: record, period_s, damping, mu_target (blank for constant strength), mu_reached, "
      "cy, uy_cm, um_cm, psa_g (w^2 uy), r_mu, excursions, hysteretic_energy_cm2_s2, "
      "input_energy_cm2_s2 (relative, per unit mass), status (reached, jump, not-reached, "
      "zero-response) and reason. A point that is not reached has blank numbers, or with status "
      "jump the strength where the ductility jumps across the target.\nWith any of the "
      "processing options each record is processed first, as structnum process does, its pads "
      "kept. " +
      processingHelp() +
      "\nExample:\n  structnum "
      "inelastic RSN6_IMPVALL.I_I-ELC180.AT2 --ductility 1,2,4,8 --hardening 0.02");
  cmd->callback([a, ductility, dt] {
    a->dtGiven = dt->count() > 0;
    refuseOutputsOverInputs({{"--out", a->out}, {"--plot", a->plot}}, a->records);
    run(parseRequest(*a, ductility->count() > 0));
  });
}

}  // namespace structnum::cli
