// `structnum angles`: the direction angles of a local axis system from its nine direction
// cosines, as a table, CSV or JSON.
#include <CLI/CLI.hpp>
#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands.hpp"
#include "common.hpp"
#include "printers.hpp"
#include "structnum/orient.hpp"
#include "text.hpp"
#include "written.hpp"

namespace structnum::cli {

namespace {

// The option values of `structnum angles` as given.
struct AnglesOptions {
  std::vector<std::string> cosines;
  double tolerance = kOrthonormalTolerance;
  std::string format = "table";
  std::string out;
  bool force = false;
};

struct AnglesRequest {
  std::array<double, 9> cosines{};
  double tolerance = kOrthonormalTolerance;
  OutputFormat format = OutputFormat::table;
  std::string out;
  bool force = false;
};

// Throws: InputError unless there are nine cosines, each a number.
AnglesRequest parseAnglesRequest(const AnglesOptions& a) {
  if (a.cosines.size() != 9) {
    throw InputError("angles: 9 direction cosines are needed (local axis 1, 2, 3, each X Y Z); " +
                     std::to_string(a.cosines.size()) + " are given");
  }
  AnglesRequest r;
  for (std::size_t k = 0; k < 9; ++k) {
    const auto v = parseNumber(a.cosines[k]);
    if (!v)
      throw InputError("angles: cosine " + std::to_string(k + 1) + " '" + a.cosines[k] +
                       "' is not a number");
    r.cosines[k] = *v;
  }
  r.tolerance = a.tolerance;
  r.format = outputFormat(a.format, a.out, OutputFormat::table);
  r.out = a.out;
  r.force = a.force;
  return r;
}

void runAngles(const AnglesRequest& r) {
  DirectionAngles d;
  try {
    d = directionAngles(r.cosines, r.tolerance);
  } catch (const std::invalid_argument& e) {
    throw InputError(std::string("angles: ") + e.what());
  } catch (const std::domain_error& e) {
    throw InputError(std::string("angles: ") + e.what());
  }
  std::string out;
  if (r.format == OutputFormat::json) {
    out = jsonDocument({{"alpha_deg", d.alpha}, {"beta_deg", d.beta}, {"gamma_deg", d.gamma}});
  } else if (r.format == OutputFormat::csv) {
    CsvTable csv({"alpha_deg", "beta_deg", "gamma_deg"});
    csv.number(d.alpha).number(d.beta).number(d.gamma).endRow();
    out = csv.text();
  } else {
    out = "alpha " + number(d.alpha) + " deg  (about global Z)\nbeta  " + number(d.beta) +
          " deg  (about the once-rotated Y)\ngamma " + number(d.gamma) +
          " deg  (about local axis 1)\n";
  }
  writeOutput(r.out, out, r.force);
  if (isFile(r.out)) sayWritten(r.out, "3 angles");
}

}  // namespace

void addAnglesCommand(CLI::App& app) {
  auto a = std::make_shared<AnglesOptions>();
  CLI::App* cmd = app.add_subcommand(
      "angles", "Direction angles (degrees) of a local axis system from its direction cosines.");
  cmd->add_option("COSINES", a->cosines,
                  "Nine direction cosines, column by column: local axis 1 (X Y Z), axis 2, axis 3")
      ->required();
  cmd->add_option("--tolerance", a->tolerance,
                  "How far each axis may be from unit length and lean off a right angle "
                  "(radians); the default passes cosines given to four decimals")
      ->capture_default_str();
  cmd->add_option("--format", a->format, "Output: table, csv or json")
      ->check(CLI::IsMember({"table", "csv", "json"}))
      ->capture_default_str();
  cmd->add_option("--out,-o", a->out, "Output file (default standard output)");
  cmd->add_flag("--force", a->force, "Replace an output file that is read-only");
  cmd->footer(
      "Example (axis 1 along global Y, axis 2 along -X):\n  structnum angles 0 1 0 -1 0 0 0 0 1");
  cmd->callback([a] { runAngles(parseAnglesRequest(*a)); });
}

}  // namespace structnum::cli
