// Target spectra: the design spectra of ASCE/SEI 7-22 and EN 1998-1, tables of one's own read
// from CSV files and written back, and their log-log interpolation.
#include "structnum/targets.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "api/check.hpp"
#include "api/target_checks.hpp"
#include "structnum/units.hpp"
#include "targets/target_kernels.hpp"

namespace structnum {

using internal::fail;
using internal::show;

namespace internal {

void checkTargetPeriods(std::span<const double> periods, const char* what) {
  if (periods.empty()) fail(std::string(what) + ": none given");
  for (std::size_t i = 0; i < periods.size(); ++i) {
    const double t = periods[i];
    if (!std::isfinite(t) || t <= 0.0) {
      fail(std::string(what) + ": " + show(t) + " at position " + std::to_string(i + 1) +
           " must be positive and finite");
    }
    if (i > 0 && !(t > periods[i - 1])) {
      fail(std::string(what) + ": " + show(t) + " at position " + std::to_string(i + 1) +
           " must be above " + show(periods[i - 1]) + " before it (strictly increasing)");
    }
  }
}

void checkPositiveValues(std::span<const double> values, const char* what) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!std::isfinite(values[i]) || values[i] <= 0.0) {
      fail(std::string(what) + ": " + show(values[i]) + " at position " + std::to_string(i + 1) +
           " must be positive and finite");
    }
  }
}

void checkRangeInTarget(const TargetSpectrum& target, double lower, double upper) {
  if (!std::isfinite(lower) || !std::isfinite(upper) || lower <= 0.0 || upper < lower) {
    fail("period range: " + show(lower) + " to " + show(upper) +
         " s must be positive and finite, the lower bound not above the upper");
  }
  if (lower < target.periods.front() || upper > target.periods.back()) {
    fail("period range: " + show(lower) + " to " + show(upper) + " s is not within the target's " +
         show(target.periods.front()) + " to " + show(target.periods.back()) + " s");
  }
}

}  // namespace internal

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

std::string periodsText(std::span<const double> periods) {
  return show(periods.front()) + " to " + show(periods.back()) + " s";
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

void checkTarget(const TargetSpectrum& target) {
  if (target.periods.size() != target.values.size()) {
    fail("target: " + std::to_string(target.periods.size()) + " periods but " +
         std::to_string(target.values.size()) + " values");
  }
  if (target.periods.size() < 2) {
    fail("target: " + std::to_string(target.periods.size()) +
         " periods, at least 2 are needed to interpolate");
  }
  internal::checkTargetPeriods(target.periods, "target periods");
  internal::checkPositiveValues(target.values, "target values");
}

std::vector<double> targetAt(const TargetSpectrum& target, std::span<const double> periods) {
  checkTarget(target);
  for (std::size_t i = 0; i < periods.size(); ++i) {
    const double t = periods[i];
    if (!std::isfinite(t) || t < target.periods.front() || t > target.periods.back()) {
      fail("period " + show(t) + " s at position " + std::to_string(i + 1) +
           " is outside the target's " + periodsText(target.periods));
    }
  }
  std::vector<double> out(periods.size());
  for (std::size_t i = 0; i < periods.size(); ++i) {
    out[i] = detail::logLogAt(target.periods.data(), target.values.data(), target.periods.size(),
                              periods[i]);
  }
  return out;
}

TargetSpectrum asce7Spectrum(const Asce7Parameters& p, std::span<const double> periods) {
  const std::array<std::pair<const char*, double>, 3> named = {
      {{"sds", p.sds}, {"sd1", p.sd1}, {"tl", p.tl}}};
  for (const auto& [what, v] : named) {
    if (!std::isfinite(v) || v <= 0.0) {
      fail(std::string(what) + ": " + show(v) + " must be positive and finite");
    }
  }
  if (p.sd1 / p.sds > p.tl) {
    fail("tl: " + show(p.tl) + " s is below TS = SD1/SDS = " + show(p.sd1 / p.sds) + " s");
  }
  internal::checkTargetPeriods(periods, "periods");
  const double factor = p.mcer ? 1.5 : 1.0;
  TargetSpectrum target;
  target.periods.assign(periods.begin(), periods.end());
  target.values.resize(periods.size());
  for (std::size_t i = 0; i < periods.size(); ++i) {
    target.values[i] = factor * detail::asce7DesignValue(p.sds, p.sd1, p.tl, periods[i]);
  }
  target.peakGroundAcceleration = factor * detail::asce7DesignValue(p.sds, p.sd1, p.tl, 0.0);
  target.damping = 0.05;
  target.description = std::string(p.mcer ? "ASCE 7-22 MCER spectrum (11.4.6: 1.5 x design)"
                                          : "ASCE 7-22 two-period design spectrum (11.4.5.2)") +
                       ": SDS " + show(p.sds) + " g, SD1 " + show(p.sd1) + " g, TL " + show(p.tl) +
                       " s";
  return target;
}

TargetSpectrum asce7MultiPeriod(std::span<const double> periods,
                                std::span<const double> values,
                                std::string description) {
  if (periods.size() != values.size()) {
    fail("multi-period spectrum: " + std::to_string(periods.size()) + " periods but " +
         std::to_string(values.size()) + " values");
  }
  TargetSpectrum target;
  std::size_t from = 0;
  if (!periods.empty() && periods.front() == 0.0) {
    internal::checkPositiveValues(values.subspan(0, 1), "multi-period values");
    target.peakGroundAcceleration = values.front();
    from = 1;
  }
  target.periods.assign(periods.begin() + static_cast<std::ptrdiff_t>(from), periods.end());
  target.values.assign(values.begin() + static_cast<std::ptrdiff_t>(from), values.end());
  internal::checkTargetPeriods(target.periods, "multi-period periods");
  internal::checkPositiveValues(target.values, "multi-period values");
  checkTarget(target);
  target.description = std::move(description);
  return target;
}

Ec8Corners ec8Corners(int type, char ground, bool vertical) {
  if (type != 1 && type != 2) fail("type: " + std::to_string(type) + " must be 1 or 2");
  const char g = static_cast<char>(std::toupper(static_cast<unsigned char>(ground)));
  if (g < 'A' || g > 'E') fail(std::string("ground: '") + ground + "' must be A, B, C, D or E");
  if (vertical) {
    // Table 3.4: avg/ag, TB, TC, TD.
    return type == 1 ? Ec8Corners{0.90, 0.05, 0.15, 1.0} : Ec8Corners{0.45, 0.05, 0.15, 1.0};
  }
  // Table 3.2 (type 1) and table 3.3 (type 2), ground types A to E: S, TB, TC, TD.
  static constexpr std::array<Ec8Corners, 5> kType1 = {{{1.0, 0.15, 0.4, 2.0},
                                                        {1.2, 0.15, 0.5, 2.0},
                                                        {1.15, 0.20, 0.6, 2.0},
                                                        {1.35, 0.20, 0.8, 2.0},
                                                        {1.4, 0.15, 0.5, 2.0}}};
  static constexpr std::array<Ec8Corners, 5> kType2 = {{{1.0, 0.05, 0.25, 1.2},
                                                        {1.35, 0.05, 0.25, 1.2},
                                                        {1.5, 0.10, 0.25, 1.2},
                                                        {1.8, 0.10, 0.30, 1.2},
                                                        {1.6, 0.05, 0.25, 1.2}}};
  const auto index = static_cast<std::size_t>(g - 'A');
  return type == 1 ? kType1[index] : kType2[index];
}

double ec8DampingCorrection(double damping) {
  if (!std::isfinite(damping) || damping < 0.0 || damping >= 1.0) {
    fail("damping: " + show(damping) + " must be in [0, 1)");
  }
  return std::max(std::sqrt(10.0 / (5.0 + 100.0 * damping)), 0.55);
}

TargetSpectrum ec8Spectrum(const Ec8Parameters& p, std::span<const double> periods) {
  const Ec8Corners c = ec8Corners(p.type, p.ground, p.vertical);
  if (!std::isfinite(p.agR) || p.agR <= 0.0) {
    fail("agR: " + show(p.agR) + " g must be positive and finite");
  }
  if (!std::isfinite(p.importance) || p.importance <= 0.0) {
    fail("importance: " + show(p.importance) + " must be positive and finite");
  }
  const double eta = ec8DampingCorrection(p.damping);
  internal::checkTargetPeriods(periods, "periods");
  if (periods.back() > 4.0) {
    fail("periods: " + show(periods.back()) +
         " s is beyond 4 s, the longest period EN 1998-1 defines the elastic spectrum at");
  }
  const double ag = p.importance * p.agR;
  const double base = c.soilFactor * ag;
  const double plateau = p.vertical ? 3.0 : 2.5;
  TargetSpectrum target;
  target.periods.assign(periods.begin(), periods.end());
  target.values.resize(periods.size());
  for (std::size_t i = 0; i < periods.size(); ++i) {
    target.values[i] = detail::ec8Value(base, plateau, eta, c.tb, c.tc, c.td, periods[i]);
  }
  target.peakGroundAcceleration = base;
  target.damping = p.damping;
  const char ground = static_cast<char>(std::toupper(static_cast<unsigned char>(p.ground)));
  std::string text =
      "EN 1998-1 Type " + std::to_string(p.type) +
      (p.vertical
           ? " vertical elastic spectrum (3.2.2.3): avg/ag "
           : std::string(" horizontal elastic spectrum (3.2.2.2), ground ") + ground + ": S ") +
      show(c.soilFactor) + ", agR " + show(p.agR) + " g, gammaI " + show(p.importance) + ", ag " +
      show(ag) + " g, TB " + show(c.tb) + " s, TC " + show(c.tc) + " s, TD " + show(c.td) +
      " s, damping " + show(p.damping) + " (eta " + show(eta) + ")";
  target.description = std::move(text);
  return target;
}

namespace {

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

}  // namespace

TargetSpectrum readTargetFile(const std::filesystem::path& path) {
  const auto lines = internal::csvLines(path, "target file");
  const std::string where = "target file " + path.string();
  TargetSpectrum target;
  target.description = "table " + path.filename().string();
  std::size_t periodColumn = 0, valueColumn = 1;
  std::optional<std::size_t> unitColumn;
  std::optional<AccelerationUnit> headerUnit;
  bool headerSeen = false;
  std::vector<double> periods, values;
  for (const auto& [lineNumber, line] : lines) {
    const std::string text = trimmed(line);
    const std::string at = where + " line " + std::to_string(lineNumber);
    if (text.front() == '#') {
      const std::string body = trimmed(std::string_view(text).substr(1));
      const std::string key = lower(body.substr(0, body.find(':')));
      if (body.find(':') == std::string::npos) continue;
      const std::string rest = trimmed(body.substr(body.find(':') + 1));
      if (key == "damping") {
        const auto d = number(rest);
        if (!d || !(*d >= 0.0 && *d < 1.0)) fail(at + ": damping '" + rest + "' must be in [0, 1)");
        target.damping = *d;
      } else if (key == "description") {
        target.description = rest;
      }
      continue;
    }
    const auto row = fields(text);
    if (!headerSeen) {
      headerSeen = true;
      if (!number(row.front())) {
        std::optional<std::size_t> p, v;
        for (std::size_t k = 0; k < row.size(); ++k) {
          std::optional<AccelerationUnit> u;
          switch (columnOf(row[k], u)) {
            case Column::period:
              if (!p) p = k;
              break;
            case Column::value:
              if (!v) {
                v = k;
                headerUnit = u;
              }
              break;
            case Column::unit:
              unitColumn = k;
              break;
            case Column::none:
              break;
          }
        }
        if (!p || !v) {
          fail(at + ": the header '" + text +
               "' names no period column (period_s) or no value column (psa_g)");
        }
        periodColumn = *p;
        valueColumn = *v;
        continue;
      }
      if (row.size() >= 3) unitColumn = 2;  // no header: period, value, unit
    }
    const std::size_t needed = std::max({periodColumn, valueColumn, unitColumn.value_or(0)}) + 1;
    if (row.size() < needed) {
      fail(at + ": " + std::to_string(row.size()) + " fields, " + std::to_string(needed) +
           " needed");
    }
    const auto t = number(row[periodColumn]);
    const auto v = number(row[valueColumn]);
    if (!t) fail(at + ": period '" + row[periodColumn] + "' is not a number");
    if (!v) fail(at + ": value '" + row[valueColumn] + "' is not a number");
    AccelerationUnit unit = headerUnit.value_or(AccelerationUnit::g);
    if (unitColumn && !row[*unitColumn].empty()) {
      const auto u = parseAccelerationUnit(row[*unitColumn]);
      if (!u) fail(at + ": unknown unit '" + row[*unitColumn] + "' (g, m/s2, cm/s2 or gal)");
      unit = *u;
    }
    if (!std::isfinite(*v) || *v <= 0.0) {
      fail(at + ": value " + show(*v) + " must be positive and finite");
    }
    const double inG = *v * accelerationFactor(unit, AccelerationUnit::g);
    if (*t == 0.0 && periods.empty() && !target.peakGroundAcceleration) {
      target.peakGroundAcceleration = inG;
      continue;
    }
    if (!std::isfinite(*t) || *t <= 0.0) {
      fail(at + ": period " + show(*t) + " s must be positive and finite");
    }
    if (!periods.empty() && !(*t > periods.back())) {
      fail(at + ": period " + show(*t) + " s must be above " + show(periods.back()) +
           " s before it (strictly increasing)");
    }
    periods.push_back(*t);
    values.push_back(inG);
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

}  // namespace structnum
