// `structnum combine`: modal and directional combination of response items. The options are
// turned into a typed request (the tables are read there), the combination is computed with the
// C++ API and written as a table, CSV or JSON.
#include <CLI/CLI.hpp>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands.hpp"
#include "common.hpp"
#include "printers.hpp"
#include "structnum/combine.hpp"
#include "text.hpp"
#include "written.hpp"

namespace structnum::cli {

namespace {

std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

std::vector<std::string> cellsOf(const std::string& line) {
  const bool delimited = line.find_first_of(",;\t") != std::string::npos;
  std::vector<std::string> cells;
  std::string cell;
  for (const char c : line) {
    const bool sep = delimited ? (c == ',' || c == ';' || c == '\t') : (c == ' ');
    if (sep) {
      if (delimited || !cell.empty()) cells.push_back(trimmed(cell));
      cell.clear();
    } else {
      cell += c;
    }
  }
  if (delimited || !cell.empty()) cells.push_back(trimmed(cell));
  return cells;
}

// A table of numbers with an optional header line and an optional label column.
struct NumberTable {
  std::vector<std::string> labels;
  std::vector<std::vector<double>> rows;
};

NumberTable readTable(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw InputError(path + ": cannot be opened: " + std::strerror(errno));
  NumberTable t;
  std::string line;
  std::size_t lineNo = 0;
  bool headerSeen = false, dataSeen = false, labelled = false;
  auto at = [&](const std::string& m) {
    return InputError(path + ":" + std::to_string(lineNo) + ": " + m);
  };
  while (std::getline(in, line)) {
    ++lineNo;
    const std::string text = trimmed(line);
    if (text.empty() || text[0] == '#') continue;
    const std::vector<std::string> cells = cellsOf(text);
    const bool firstIsNumber = parseNumber(cells.front()).has_value();
    if (!dataSeen) {
      bool anyNumber = firstIsNumber;
      for (std::size_t k = 1; k < cells.size(); ++k) anyNumber = anyNumber || parseNumber(cells[k]);
      if (!anyNumber && !headerSeen) {  // a header line
        headerSeen = true;
        continue;
      }
      labelled = !firstIsNumber;
      dataSeen = true;
    }
    std::vector<double> row;
    std::size_t k = 0;
    if (labelled) {
      t.labels.push_back(cells.front());
      k = 1;
    } else if (!firstIsNumber) {
      throw at("'" + cells.front() + "' is not a number");
    }
    for (; k < cells.size(); ++k) {
      const auto v = parseNumber(cells[k]);
      if (!v) throw at("'" + cells[k] + "' is not a number");
      row.push_back(*v);
    }
    if (!t.rows.empty() && row.size() != t.rows.front().size()) {
      throw at("the row has " + std::to_string(row.size()) + " values; the rows before it have " +
               std::to_string(t.rows.front().size()));
    }
    if (row.empty()) throw at("the row has no values");
    t.rows.push_back(std::move(row));
  }
  if (t.rows.empty()) throw InputError(path + ": holds no rows of numbers");
  return t;
}

// The option values of `structnum combine` as given.
struct CombineOptions {
  std::string responses, coefficients, method = "cqc", directions, format = "table", out;
  std::string unit;                           // a label of the modal responses' unit
  std::string periods, frequencies, damping;  // the modes, whose coefficients are then computed
  double factor = 0.0;
  bool force = false;
};

// What `structnum combine` is to compute: the tables read and laid out for the API.
struct CombineRequest {
  std::vector<std::string> labels;  // one per item: the file's, or 1, 2, ... where it has none
  std::size_t nItems = 0, nModes = 0;
  std::vector<double> modal;  // modal[i + m * nItems]: item i in mode m
  ModalRule rule = ModalRule::cqc;
  std::vector<double> coefficients;  // `blocks` blocks (1 for all directions, or X, Y and Z)
  std::size_t blocks = 1;
  CoefficientStorage storage = CoefficientStorage::full;  // diagonal for srss and abs
  std::array<bool, 3> directions = {true, false, false};
  double factor = 0.0;
  OutputFormat format = OutputFormat::table;
  std::string unit;  // the label given, or empty: the combined values are in the unit of the input
  std::string out;
  bool force = false;
};

// The modes' correlation coefficients (Der Kiureghian's) from --periods or --frequencies and
// --damping: one block, nModes x nModes, for every direction.
// Throws: InputError naming the option at fault.
std::vector<double> modalCorrelations(const CombineOptions& a, std::size_t nModes) {
  if (!a.coefficients.empty()) {
    throw InputError("combine: --coefficients and --" +
                     std::string(a.periods.empty() ? "frequencies" : "periods") +
                     " are two ways to give the mode-pair coefficients; give one");
  }
  if (!a.periods.empty() && !a.frequencies.empty()) {
    throw InputError("combine: give the modes' --periods or their --frequencies, not both");
  }
  const bool byPeriod = !a.periods.empty();
  const std::string option = byPeriod ? "--periods" : "--frequencies";
  const std::vector<double> given = parseList(byPeriod ? a.periods : a.frequencies, option);
  if (given.size() != nModes) {
    throw InputError(option + ": " + std::to_string(given.size()) + " modes are given; " +
                     a.responses + " has " + std::to_string(nModes));
  }
  std::vector<double> frequencies;
  for (const double v : given) {
    if (!(v > 0.0 && std::isfinite(v))) {
      throw InputError(option + ": " + shortest(v) + " is not positive and finite");
    }
    frequencies.push_back(byPeriod ? 1.0 / v : v);
  }
  const std::vector<double> dampings =
      a.damping.empty() ? std::vector<double>{0.05} : parseList(a.damping, "--damping");
  try {
    return cqcCoefficients(frequencies, dampings);
  } catch (const std::invalid_argument& e) {
    throw InputError(std::string("--damping: ") + e.what());
  }
}

// Reads the tables and checks that they fit together.
// Throws: InputError naming the file, line or option at fault.
CombineRequest parseCombineRequest(const CombineOptions& a) {
  CombineRequest r;
  const NumberTable modal = readTable(a.responses);
  r.nItems = modal.rows.size();
  r.nModes = modal.rows.front().size();
  const std::size_t nItems = r.nItems, nModes = r.nModes;
  r.rule = a.method == "cqc"    ? ModalRule::cqc
           : a.method == "srss" ? ModalRule::srss
                                : ModalRule::absoluteSum;
  // One block of coefficients serves every direction; three blocks are X, Y and Z. cqc keeps
  // every pair of modes; srss and abs read only the diagonal, so only that is kept.
  const CoefficientStorage storage =
      r.rule == ModalRule::cqc ? CoefficientStorage::full : CoefficientStorage::diagonal;
  if (!coefficientCount(nModes, 1, storage)) {
    throw InputError("combine: " + std::to_string(nModes) + " modes need " +
                     std::to_string(nModes) + " x " + std::to_string(nModes) +
                     " mode-pair coefficients for cqc, more than the " +
                     std::to_string(kMaxCoefficients) +
                     " a combination takes; srss and abs read only the diagonal");
  }
  std::size_t blocks = 1;
  const bool modes = !a.periods.empty() || !a.frequencies.empty();
  if (!modes && !a.damping.empty()) {
    throw InputError(
        "--damping: is the damping of the modes of --periods or --frequencies; give "
        "those as well");
  }
  if (modes) {
    r.coefficients = modalCorrelations(a, nModes);
    if (storage == CoefficientStorage::diagonal) {
      for (std::size_t j = 0; j < nModes; ++j) r.coefficients[j] = r.coefficients[j + j * nModes];
      r.coefficients.resize(nModes);
    }
  } else if (a.coefficients.empty()) {
    if (r.rule == ModalRule::cqc) {
      throw InputError(
          "combine: the cqc method needs --coefficients (mode-pair coefficients), or the modes' "
          "--periods or --frequencies (and --damping) to compute them from");
    }
    r.coefficients.assign(nModes, 1.0);
  } else {
    const NumberTable c = readTable(a.coefficients);
    if (c.rows.front().size() != nModes ||
        (c.rows.size() != nModes && c.rows.size() != 3 * nModes)) {
      throw InputError(a.coefficients + ": holds " + std::to_string(c.rows.size()) + " rows of " +
                       std::to_string(c.rows.front().size()) + "; " + a.responses + " has " +
                       std::to_string(nModes) + " modes, so " + std::to_string(nModes) + " or " +
                       std::to_string(3 * nModes) + " rows of " + std::to_string(nModes) +
                       " are needed");
    }
    blocks = c.rows.size() / nModes;
    const std::optional<std::size_t> count = coefficientCount(nModes, blocks, storage);
    if (!count) {
      throw InputError(a.coefficients + ": " + std::to_string(blocks) + " blocks of " +
                       std::to_string(nModes) + " x " + std::to_string(nModes) +
                       " mode-pair coefficients are more than the " +
                       std::to_string(kMaxCoefficients) + " a combination takes");
    }
    r.coefficients.resize(*count);
    for (std::size_t b = 0; b < blocks; ++b) {
      for (std::size_t j = 0; j < nModes; ++j) {
        if (storage == CoefficientStorage::diagonal) {
          r.coefficients[j + b * nModes] = c.rows[b * nModes + j][j];
          continue;
        }
        for (std::size_t m = 0; m < nModes; ++m) {
          r.coefficients[j + m * nModes + b * nModes * nModes] = c.rows[b * nModes + j][m];
        }
      }
    }
  }
  r.blocks = blocks;
  r.storage = storage;
  r.directions = {true, blocks == 3, blocks == 3};
  if (!a.directions.empty()) {
    r.directions = {false, false, false};
    for (const char ch : a.directions) {
      if (ch == 'x' || ch == 'X')
        r.directions[0] = true;
      else if (ch == 'y' || ch == 'Y')
        r.directions[1] = true;
      else if (ch == 'z' || ch == 'Z')
        r.directions[2] = true;
      else if (ch != ',') {
        throw InputError("--directions: '" + a.directions + "' is not a list of x, y and z");
      }
    }
  }
  r.modal.resize(nItems * nModes);
  for (std::size_t i = 0; i < nItems; ++i) {
    for (std::size_t m = 0; m < nModes; ++m) r.modal[i + m * nItems] = modal.rows[i][m];
  }
  for (std::size_t i = 0; i < nItems; ++i) {
    r.labels.push_back(modal.labels.empty() ? std::to_string(i + 1) : modal.labels[i]);
  }
  r.factor = a.factor;
  r.format = outputFormat(a.format, a.out, OutputFormat::table);
  r.unit = a.unit;
  r.out = a.out;
  r.force = a.force;
  return r;
}

void runCombine(const CombineRequest& r) {
  OutputFiles files(r.force);  // checked before the combination is computed
  const std::size_t output = files.reserveOut(r.out);
  std::vector<double> results;
  try {
    results =
        combine(r.modal, r.nItems, r.nModes, r.rule,
                ModeCoefficients{r.coefficients, r.blocks, r.storage}, r.directions, r.factor);
  } catch (const std::invalid_argument& e) {
    throw InputError(std::string("combine: ") + e.what());
  }
  std::string out;
  if (r.format == OutputFormat::json) {
    Json j;
    j["method"] = std::string(name(r.rule));
    j["directions"] = Json::array();
    for (std::size_t d = 0; d < 3; ++d) {
      if (r.directions[d]) j["directions"].push_back(std::string(1, "xyz"[d]));
    }
    j["percentage_factor"] = r.factor;
    // Without a label the values are in the unit of the modal responses.
    j["unit"] = r.unit.empty() ? Json(nullptr) : Json(r.unit);
    j["items"] = Json::array();
    for (std::size_t i = 0; i < r.nItems; ++i) {
      j["items"].push_back({{"item", r.labels[i]}, {"combined", results[i]}});
    }
    out = jsonDocument(j);
  } else if (r.format == OutputFormat::csv) {
    CsvTable csv({"item", "combined", "unit"});
    for (std::size_t i = 0; i < r.nItems; ++i) {
      csv.text(r.labels[i]).number(results[i]).text(r.unit).endRow();
    }
    out = csv.text();
  } else {
    char line[128];
    const std::string unit =
        r.unit.empty() ? "(in the unit of the modal responses)" : "[" + r.unit + "]";
    std::snprintf(line, sizeof line, "%-16s %16s %s\n", "item", "combined", unit.c_str());
    out += line;
    for (std::size_t i = 0; i < r.nItems; ++i) {
      std::snprintf(line, sizeof line, "%-16s %16s\n", r.labels[i].c_str(),
                    number(results[i]).c_str());
      out += line;
    }
  }
  files.set(output, out);
  files.commit();
  if (isFile(r.out)) {
    sayWritten(r.out, r.format == OutputFormat::csv ? rowCount(out, 1) : count(r.nItems, "item"));
  }
}

}  // namespace

void addCombineCommand(CLI::App& app) {
  auto a = std::make_shared<CombineOptions>();
  CLI::App* cmd = app.add_subcommand(
      "combine", "Combined design values of response items from their modal responses.");
  cmd->add_option("RESPONSES", a->responses,
                  "CSV of modal responses: one row per item (optionally labelled in the first "
                  "column), one column per mode; a header line is allowed")
      ->required();
  cmd->add_option("--coefficients,-c", a->coefficients,
                  "CSV of mode-pair coefficients: nModes rows of nModes for every direction, or "
                  "3 x nModes rows for X, Y and Z; for srss and abs the diagonal weights (default "
                  "1)");
  cmd->add_option("--periods", a->periods,
                  "The modes' natural periods [s], comma-separated, one per column of RESPONSES: "
                  "the cqc coefficients are computed from them and --damping (Der Kiureghian "
                  "1981), one block for every direction, instead of read");
  cmd->add_option("--frequencies", a->frequencies,
                  "The modes' natural frequencies [Hz], instead of --periods");
  cmd->add_option("--damping", a->damping,
                  "With --periods or --frequencies: the modes' damping ratio, one for all or one "
                  "per mode, comma-separated (default 0.05)");
  cmd->add_option("--method,-m", a->method, "Modal rule: cqc, srss or abs")
      ->check(CLI::IsMember({"cqc", "srss", "abs"}))
      ->capture_default_str();
  cmd->add_option("--directions", a->directions,
                  "Directions of excitation, e.g. x or x,y,z (default x, or all three with "
                  "three coefficient blocks)");
  cmd->add_option("--factor", a->factor,
                  "Directional combination: 0 the square root of the sum of squares, a positive "
                  "factor the percentage rule (0.3 for 100-30)")
      ->capture_default_str();
  cmd->add_option("--format", a->format, "Output: table, csv or json")
      ->check(CLI::IsMember({"table", "csv", "json"}))
      ->capture_default_str();
  cmd->add_option("--unit", a->unit,
                  "Unit of the modal responses, as a label for the output (the combined values "
                  "are in the unit of the input)");
  cmd->add_option("--out,-o", a->out, "Output file (default standard output)");
  cmd->add_flag("--force", a->force, "Replace an output file that is read-only");
  cmd->footer(
      "Per-direction modal responses: RESPONSES holds each item's response in each mode per unit "
      "modal amplitude, and the coefficient block of direction d the modal amplitudes a(m, d) "
      "that direction excites: C(j, m) = rho(j, m) a(j, d) a(m, d) for cqc, C(m, m) = a(m, d)^2 "
      "for srss and |a(m, d)| for abs.\nExample:\n  structnum combine modal.csv --coefficients "
      "rho.csv --directions x,y,z --factor 0.3 --unit kNm\n  structnum combine modal.csv "
      "--periods 1.2,0.4,0.38 --damping 0.05");
  cmd->callback([a] {
    refuseOutputsOverInputs({{"--out", a->out}}, {a->responses, a->coefficients});
    runCombine(parseCombineRequest(*a));
  });
}

}  // namespace structnum::cli
