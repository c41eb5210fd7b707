// `structnum target asce7|ec8|table`: a design target spectrum (ASCE/SEI 7-22 two-period design
// or MCER spectrum, EN 1998-1 elastic spectrum, or a table: a multi-period spectrum as published
// or one's own), written as the CSV that every command's --target reads (period_s,psa_g), as
// JSON, and as a plot.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands.hpp"
#include "common.hpp"
#include "png_output.hpp"
#include "printers.hpp"
#include "structnum/spectra.hpp"
#include "structnum/targets.hpp"
#include "structnum/version.hpp"
#include "target_inputs.hpp"
#include "text.hpp"
#include "written.hpp"

namespace structnum::cli {

namespace {

// The options every target shares: where it is evaluated and what is written.
struct TargetOutput {
  std::string periods, format, out, plot;
  bool force = false;
};

struct TargetOptions {
  TargetOutput output;
  Asce7Parameters asce7;
  double agR = 0.0, importance = 1.0, damping = 0.05;
  int type = 1;
  std::string ground;
  bool vertical = false;
  std::string table;
  bool mcer = false;  // table: the MCER spectrum of a service's JSON answer
};

void addOutputOptions(CLI::App& cmd, TargetOutput& o, const std::string& periodsDefault) {
  cmd.add_option(
      "--periods", o.periods,
      "Periods [s]: a list (0.1,0.5,1) or a file of one column (default " + periodsDefault + ")");
  cmd.add_option("--format", o.format, "Output format (default: json for --out *.json, else csv)")
      ->check(CLI::IsMember({"csv", "json"}));
  cmd.add_option("--out,-o", o.out, "Output file (default standard output)");
  cmd.add_option("--plot", o.plot, "Write a plot of the target to FILE.svg (or FILE.png)");
  cmd.add_flag("--force", o.force, "Replace output files that are read-only");
}

Json targetJson(const TargetSpectrum& t, const Json& parameters) {
  Json root;
  root["generator"] = "structnum " + std::string(structnum::version());
  root["description"] = t.description;
  root["parameters"] = parameters;
  root["damping"] = t.damping;
  if (t.peakGroundAcceleration) root["pga_g"] = *t.peakGroundAcceleration;
  root["periods_s"] = t.periods;
  root["psa_g"] = t.values;
  return root;
}

void write(const TargetSpectrum& t, const TargetOutput& o, const Json& parameters) {
  if (!o.plot.empty()) checkPlotName(o.plot, "--plot");
  OutputFiles files(o.force);
  const std::size_t out = files.reserveOut(o.out);
  const std::size_t plot = o.plot.empty() ? 0 : files.reserve(o.plot, "--plot");
  const bool json = outputFormat(o.format, o.out) == OutputFormat::json;
  files.set(out, json ? jsonDocument(targetJson(t, parameters)) : targetCsv(t));
  if (!o.plot.empty()) {
    files.set(plot, plotBytes(svgDocument(targetFigure(t, "Target spectrum")), o.plot, "--plot"));
  }
  files.commit();
  if (isFile(o.out)) sayWritten(o.out, count(t.periods.size(), "period"));
  if (!o.plot.empty()) sayWritten(o.plot, "figure");
}

// Runs `make`, its refusals said as the tool's.
template <typename Make>
TargetSpectrum made(const char* what, Make make) {
  try {
    return make();
  } catch (const std::invalid_argument& e) {
    throw InputError(std::string("target ") + what + ": " + e.what());
  }
}

void runAsce7(const TargetOptions& a) {
  const std::vector<double> periods = periodsOption(a.output.periods, kStandardPeriods);
  Asce7Parameters p = a.asce7;
  p.mcer = a.mcer;
  const TargetSpectrum t = made("asce7", [&] { return asce7Spectrum(p, periods); });
  write(t, a.output,
        {{"code", "ASCE 7-22"},
         {"sds_g", p.sds},
         {"sd1_g", p.sd1},
         {"tl_s", p.tl},
         {"mcer", p.mcer}});
}

void runEc8(const TargetOptions& a) {
  std::vector<double> standard;
  std::copy_if(kStandardPeriods.begin(), kStandardPeriods.end(), std::back_inserter(standard),
               [](double t) { return t <= 4.0; });
  const std::vector<double> periods = periodsOption(a.output.periods, standard);
  if (a.ground.size() != 1) {
    throw InputError("target ec8: --ground: '" + a.ground + "' must be A, B, C, D or E");
  }
  Ec8Parameters p{a.type, a.ground.front(), a.agR, a.importance, a.damping, a.vertical};
  const TargetSpectrum t = made("ec8", [&] { return ec8Spectrum(p, periods); });
  const Ec8Corners c = ec8Corners(p.type, p.ground, p.vertical);
  write(t, a.output,
        {{"code", "EN 1998-1"},
         {"type", p.type},
         {"ground", std::string(1, p.ground)},
         {"agr_g", p.agR},
         {"importance", p.importance},
         {"ag_g", p.importance * p.agR},
         {"damping", p.damping},
         {"eta", ec8DampingCorrection(p.damping)},
         {"vertical", p.vertical},
         {p.vertical ? "avg_over_ag" : "s", c.soilFactor},
         {"tb_s", c.tb},
         {"tc_s", c.tc},
         {"td_s", c.td}});
}

// A multi-period spectrum from a service's JSON answer: response.data.multiPeriodDesignSpectrum
// (or multiPeriodMCErSpectrum) with its periods and ordinates.
TargetSpectrum fromServiceJson(const std::string& file, bool mcer) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw InputError("target table: " + file + ": cannot be opened");
  Json doc;
  try {
    doc = Json::parse(in);
  } catch (const Json::exception& e) {
    throw InputError("target table: " + file + ": not JSON: " + e.what());
  }
  const char* key = mcer ? "multiPeriodMCErSpectrum" : "multiPeriodDesignSpectrum";
  const Json* data = &doc;
  for (const char* step : {"response", "data"}) {
    if (data->is_object() && data->contains(step)) data = &(*data)[step];
  }
  if (!data->is_object() || !data->contains(key) || !(*data)[key].contains("periods") ||
      !(*data)[key].contains("ordinates")) {
    throw InputError("target table: " + file + ": holds no " + key + " with periods and ordinates");
  }
  std::vector<double> periods, values;
  try {
    periods = (*data)[key]["periods"].get<std::vector<double>>();
    values = (*data)[key]["ordinates"].get<std::vector<double>>();
  } catch (const Json::exception& e) {
    throw InputError("target table: " + file + ": " + key + ": " + e.what());
  }
  return made("table", [&] {
    return asce7MultiPeriod(periods, values,
                            std::string("ASCE 7-22 multi-period ") + (mcer ? "MCER" : "design") +
                                " spectrum (11.4.5.1) of " + file);
  });
}

void runTable(const TargetOptions& a) {
  const bool json = a.table.size() > 5 && a.table.substr(a.table.size() - 5) == ".json";
  if (a.mcer && !json) {
    throw InputError(
        "target table: --mcer chooses the MCER spectrum of a service's JSON answer; "
        "a CSV table is taken as it is");
  }
  const TargetSpectrum table = json ? fromServiceJson(a.table, a.mcer)
                                    : made("table", [&] { return readTargetFile(a.table); });
  std::vector<double> within;
  std::copy_if(kStandardPeriods.begin(), kStandardPeriods.end(), std::back_inserter(within),
               [&](double t) { return t >= table.periods.front() && t <= table.periods.back(); });
  const std::vector<double> periods = a.output.periods.empty() && within.empty()
                                          ? table.periods
                                          : periodsOption(a.output.periods, within);
  TargetSpectrum t = table;
  try {
    t.values = targetAt(table, periods);
  } catch (const std::invalid_argument& e) {
    throw InputError(std::string("target table: --periods: ") + e.what());
  }
  t.periods = periods;
  write(t, a.output, {{"table", a.table}});
}

}  // namespace

void addTargetCommand(CLI::App& app) {
  auto a = std::make_shared<TargetOptions>();
  CLI::App* cmd = app.add_subcommand(
      "target",
      "A design target spectrum (PSA in g, 5 % unless told) as the CSV period_s,psa_g that "
      "scale, check and every --target read: ASCE 7-22, EN 1998-1, or a table.");
  cmd->require_subcommand(1);

  CLI::App* asce7 = cmd->add_subcommand(
      "asce7",
      "ASCE/SEI 7-22 two-period design response spectrum (11.4.5.2: "
      "T0 = 0.2 SD1/SDS, TS = SD1/SDS), or with --mcer the MCER spectrum, 1.5 times it (11.4.6)");
  asce7->add_option("--sds", a->asce7.sds, "SDS [g], the design short-period parameter")
      ->required();
  asce7->add_option("--sd1", a->asce7.sd1, "SD1 [g], the design 1-s parameter")->required();
  asce7->add_option("--tl", a->asce7.tl, "TL [s], the long-period transition period")->required();
  asce7->add_flag("--mcer", a->mcer, "The MCER spectrum: 1.5 times the design spectrum");
  addOutputOptions(*asce7, a->output, "the 111 standard periods from 0.01 s to 20 s");
  asce7->footer(
      "Example:\n  structnum target asce7 --sds 1.0 --sd1 0.6 --tl 8 --mcer --out "
      "mcer.csv");
  asce7->callback([a] { runAsce7(*a); });

  CLI::App* ec8 = cmd->add_subcommand(
      "ec8",
      "EN 1998-1:2004 elastic response spectrum: horizontal (3.2.2.2, eqs. 3.2-3.5, S, TB, TC, "
      "TD of tables 3.2 and 3.3) or vertical (3.2.2.3, eqs. 3.8-3.11, table 3.4), ag = gammaI "
      "agR, eta = sqrt(10/(5+xi)) >= 0.55 (eq. 3.6), up to 4 s");
  ec8->add_option("--type", a->type, "Spectrum type 1 or 2 (3.2.2.2(2)P)")->required();
  ec8->add_option("--ground", a->ground, "Ground type A, B, C, D or E (table 3.1)")->required();
  ec8->add_option("--ag", a->agR,
                  "agR [g], the reference peak ground acceleration on type A "
                  "ground")
      ->required();
  ec8->add_option("--importance", a->importance, "The importance factor gammaI (default 1.0)");
  ec8->add_option("--damping", a->damping, "Viscous damping ratio xi (default 0.05)");
  ec8->add_flag("--vertical", a->vertical, "The vertical elastic spectrum (3.2.2.3)");
  addOutputOptions(*ec8, a->output, "the standard periods from 0.01 s to 4 s");
  ec8->footer(
      "Example:\n  structnum target ec8 --type 1 --ground C --ag 0.3 --out ec8.csv "
      "--plot ec8.svg");
  ec8->callback([a] { runEc8(*a); });

  CLI::App* table = cmd->add_subcommand(
      "table",
      "A tabulated target, log-log between its rows: a CSV (period, value and optionally a unit "
      "column, or a header naming them: period_s,psa_g; psa [m/s2]; period,value,unit; a row at "
      "period 0 is the PGA), or the JSON answer of the USGS ASCE 7-22 design service (its "
      "multi-period design spectrum, or with --mcer its MCER one)");
  table->add_option("FILE", a->table, "The table")->required();
  table->add_flag("--mcer", a->mcer, "Of a JSON answer: the multi-period MCER spectrum");
  addOutputOptions(*table, a->output, "the standard periods within the table's range");
  table->callback([a] { runTable(*a); });
}

}  // namespace structnum::cli
