// Target files: a target read from a CSV table (the file `structnum target` writes, or one's
// own, with its units), written back as that CSV, and the CSV reading the suite files share.
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "api/check.hpp"
#include "api/target_checks.hpp"
#include "structnum/targets.hpp"
#include "structnum/units.hpp"

namespace structnum {

using internal::fail;
using internal::show;

namespace {

std::string trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return std::string(text);
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A number's text, whole ("1.5", "2e-3"), or nothing.
std::optional<double> number(std::string_view text) {
  const std::string t = trimmed(text);
  if (t.empty()) return std::nullopt;
  double v = 0.0;
  const char* begin = t.data();
  if (*begin == '+') ++begin;
  const auto [end, error] = std::from_chars(begin, t.data() + t.size(), v);
  if (error != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

std::vector<std::string> fields(std::string_view line) {
  std::vector<std::string> out;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      out.push_back(trimmed(field));
      field.clear();
    } else {
      field += c;
    }
  }
  out.push_back(trimmed(field));
  return out;
}

enum class Column { none, period, value, unit };

// The column a header names, and the unit it states for the values ("psa_g", "psa [m/s2]").
Column columnOf(const std::string& header, std::optional<AccelerationUnit>& unit) {
  std::string name = lower(header);
  std::string stated;
  const auto open = name.find_first_of("[(");
  if (open != std::string::npos) {
    const auto close = name.find_first_of("])", open);
    stated = trimmed(
        name.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
    name = trimmed(name.substr(0, open));
  }
  if (name == "unit" || name == "units") return Column::unit;
  if (name == "period" || name == "period_s" || name == "t" || name == "t_s" || name == "periods") {
    return Column::period;
  }
  static constexpr std::array<std::string_view, 5> kValues = {"psa", "sa", "value", "psa_g",
                                                              "sa_g"};
  static constexpr std::array<std::pair<std::string_view, AccelerationUnit>, 6> kSuffixes = {
      {{"_g", AccelerationUnit::g},
       {"_m_s2", AccelerationUnit::metresPerSecondSquared},
       {"_m/s2", AccelerationUnit::metresPerSecondSquared},
       {"_cm_s2", AccelerationUnit::centimetresPerSecondSquared},
       {"_cm/s2", AccelerationUnit::centimetresPerSecondSquared},
       {"_gal", AccelerationUnit::centimetresPerSecondSquared}}};
  for (const auto& [suffix, u] : kSuffixes) {
    const std::string_view n = name;
    if (n.size() > suffix.size() && n.substr(n.size() - suffix.size()) == suffix) {
      const std::string_view stem = n.substr(0, n.size() - suffix.size());
      if (stem == "psa" || stem == "sa" || stem == "value") {
        unit = u;
        return Column::value;
      }
    }
  }
  if (std::find(kValues.begin(), kValues.end(), name) == kValues.end()) return Column::none;
  if (!stated.empty()) {
    unit = parseAccelerationUnit(stated);
    if (!unit) fail("target file: unknown unit '" + stated + "' in column '" + header + "'");
  }
  return Column::value;
}

// Where a target file's columns are: by its header, or without one period, value and unit.
struct Columns {
  std::size_t period = 0, value = 1;
  std::optional<std::size_t> unit;
  std::optional<AccelerationUnit> valueUnit;  // stated in the value column's name
};

Columns headerColumns(const std::vector<std::string>& row,
                      const std::string& text,
                      const std::string& at) {
  std::optional<std::size_t> period, value;
  Columns c;
  for (std::size_t k = 0; k < row.size(); ++k) {
    std::optional<AccelerationUnit> u;
    switch (columnOf(row[k], u)) {
      case Column::period:
        if (!period) period = k;
        break;
      case Column::value:
        if (!value) {
          value = k;
          c.valueUnit = u;
        }
        break;
      case Column::unit:
        c.unit = k;
        break;
      case Column::none:
        break;
    }
  }
  if (!period || !value) {
    fail(at + ": the header '" + text +
         "' names no period column (period_s) or no value column (psa_g)");
  }
  c.period = *period;
  c.value = *value;
  return c;
}

// "# damping: 0.05" and "# description: ..." set those fields; other comments are passed over.
void readComment(const std::string& text, const std::string& at, TargetSpectrum& target) {
  const std::string body = trimmed(std::string_view(text).substr(1));
  const auto colon = body.find(':');
  if (colon == std::string::npos) return;
  const std::string key = lower(trimmed(body.substr(0, colon)));
  const std::string rest = trimmed(body.substr(colon + 1));
  if (key == "damping") {
    const auto d = number(rest);
    if (!d || !(*d >= 0.0 && *d < 1.0)) fail(at + ": damping '" + rest + "' must be in [0, 1)");
    target.damping = *d;
  } else if (key == "description") {
    target.description = rest;
  }
}

// One row's period [s] and value converted to g.
std::pair<double, double> readRow(const std::vector<std::string>& row,
                                  const Columns& c,
                                  const std::string& at) {
  const std::size_t needed = std::max({c.period, c.value, c.unit.value_or(0)}) + 1;
  if (row.size() < needed) {
    fail(at + ": " + std::to_string(row.size()) + " fields, " + std::to_string(needed) + " needed");
  }
  const auto t = number(row[c.period]);
  const auto v = number(row[c.value]);
  if (!t) fail(at + ": period '" + row[c.period] + "' is not a number");
  if (!v) fail(at + ": value '" + row[c.value] + "' is not a number");
  AccelerationUnit unit = c.valueUnit.value_or(AccelerationUnit::g);
  if (c.unit && !row[*c.unit].empty()) {
    const auto u = parseAccelerationUnit(row[*c.unit]);
    if (!u) fail(at + ": unknown unit '" + row[*c.unit] + "' (g, m/s2, cm/s2 or gal)");
    unit = *u;
  }
  if (!std::isfinite(*v) || *v <= 0.0) {
    fail(at + ": value " + show(*v) + " must be positive and finite");
  }
  return {*t, *v * accelerationFactor(unit, AccelerationUnit::g)};
}

}  // namespace

namespace internal {

std::vector<std::string> csvFields(std::string_view line) { return fields(line); }

std::vector<std::pair<std::size_t, std::string>> csvLines(const std::filesystem::path& path,
                                                          const char* what) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(std::string(what) + ": cannot read " + path.string());
  std::vector<std::pair<std::size_t, std::string>> lines;
  std::string line;
  std::size_t number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    if (trimmed(line).empty()) continue;
    lines.emplace_back(number, std::move(line));
  }
  return lines;
}

std::optional<double> csvNumber(std::string_view text) { return number(text); }

}  // namespace internal

TargetSpectrum readTargetFile(const std::filesystem::path& path) {
  const auto lines = internal::csvLines(path, "target file");
  const std::string where = "target file " + path.string();
  TargetSpectrum target;
  target.description = "table " + path.filename().string();
  std::optional<Columns> columns;
  std::vector<double> periods, values;
  for (const auto& [lineNumber, line] : lines) {
    const std::string text = trimmed(line);
    const std::string at = where + " line " + std::to_string(lineNumber);
    if (text.front() == '#') {
      readComment(text, at, target);
      continue;
    }
    const auto row = fields(text);
    if (!columns) {
      if (!number(row.front())) {
        columns = headerColumns(row, text, at);
        continue;
      }
      columns = Columns{};
      if (row.size() >= 3) columns->unit = 2;  // no header: period, value, unit
    }
    const auto [t, value] = readRow(row, *columns, at);
    if (t == 0.0 && periods.empty() && !target.peakGroundAcceleration) {
      target.peakGroundAcceleration = value;
      continue;
    }
    if (!std::isfinite(t) || t <= 0.0) {
      fail(at + ": period " + show(t) + " s must be positive and finite");
    }
    if (!periods.empty() && !(t > periods.back())) {
      fail(at + ": period " + show(t) + " s must be above " + show(periods.back()) +
           " s before it (strictly increasing)");
    }
    periods.push_back(t);
    values.push_back(value);
  }
  if (periods.size() < 2) {
    fail(where + ": " + std::to_string(periods.size()) +
         " rows at positive periods, at least 2 are needed");
  }
  target.periods = std::move(periods);
  target.values = std::move(values);
  return target;
}

std::string targetCsv(const TargetSpectrum& target) {
  checkTarget(target);
  std::string out;
  if (!target.description.empty()) out += "# description: " + target.description + "\n";
  out += "# damping: " + show(target.damping) + "\n";
  out += "period_s,psa_g\n";
  if (target.peakGroundAcceleration) out += "0," + show(*target.peakGroundAcceleration) + "\n";
  for (std::size_t i = 0; i < target.periods.size(); ++i) {
    out += show(target.periods[i]) + "," + show(target.values[i]) + "\n";
  }
  return out;
}

std::vector<SuiteEntry> readSuiteFile(const std::filesystem::path& path) {
  const auto lines = internal::csvLines(path, "suite file");
  const std::string where = "suite file " + path.string();
  std::vector<SuiteEntry> entries;
  std::optional<std::size_t> first, second, scale;
  bool header = false;
  const std::filesystem::path folder = path.parent_path();
  for (const auto& [lineNumber, line] : lines) {
    if (line.front() == '#') continue;
    const auto row = internal::csvFields(line);
    const std::string at = where + " line " + std::to_string(lineNumber);
    if (!header) {
      header = true;
      for (std::size_t k = 0; k < row.size(); ++k) {
        if (row[k] == "file_1" && !first) first = k;
        if (row[k] == "file_2" && !second) second = k;
        if (row[k] == "scale_factor" && !scale) scale = k;
      }
      if (!first || !second || !scale) {
        fail(at + ": the header must name file_1, file_2 and scale_factor");
      }
      continue;
    }
    const std::size_t needed = std::max({*first, *second, *scale}) + 1;
    if (row.size() < needed) {
      fail(at + ": " + std::to_string(row.size()) + " fields, " + std::to_string(needed) +
           " needed");
    }
    if (row[*first].empty()) fail(at + ": file_1 is empty");
    const auto f = internal::csvNumber(row[*scale]);
    if (!f || !std::isfinite(*f) || *f <= 0.0) {
      fail(at + ": scale_factor '" + row[*scale] + "' must be a positive number");
    }
    SuiteEntry entry;
    const auto resolve = [&](const std::string& text) {
      const std::filesystem::path p(text);
      return p.is_absolute() ? p : folder / p;
    };
    entry.first = resolve(row[*first]);
    if (!row[*second].empty()) entry.second = resolve(row[*second]);
    entry.scaleFactor = *f;
    entries.push_back(std::move(entry));
  }
  if (entries.empty()) fail(where + ": no records listed");
  return entries;
}

}  // namespace structnum
