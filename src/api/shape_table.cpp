// The shape table: the CSV file read whole and checked (every failure a RecordError naming the
// file and line), each row kept as its type, its two labels and the values of the columns a
// lookup reads in both systems of units; a lookup maps the row to the library's shape.
#include "structnum/shape_table.hpp"

#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "structnum/records.hpp"

namespace structnum {

namespace {

// The columns a lookup reads, by their names in the header.
enum Column : std::size_t {
  // The order here is shared: kColumnNames, kSiScale and Row::values are indexed by these
  // constants, so a new column goes in at the same position in all of them. kColumns stays last,
  // since it gives the arrays their length.
  cA,
  cD,
  cBf,
  cTw,
  cTf,
  cOd,
  cT,
  cTdes,
  cHt,
  cB,
  cLeg,
  cIx,
  cIy,
  cJ,
  cSx,
  cSy,
  cZx,
  cZy,
  cRx,
  cRy,
  kColumns
};
// The header is matched against these names with case kept, which is what tells cT ("t"), cB ("B")
// and cLeg ("b") apart from their neighbours.
constexpr std::array<const char*, kColumns> kColumnNames = {
    "A", "d",  "bf", "tw", "tf", "OD", "t",  "tdes", "Ht", "B",
    "b", "Ix", "Iy", "J",  "Sx", "Sy", "Zx", "Zy",   "rx", "ry"};
// What one unit of a column of the SI half is in mm^n: second moments in 10^6 mm^4, torsion
// constants in 10^3 mm^4, moduli in 10^3 mm^3.
constexpr std::array<double, kColumns> kSiScale = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0,
                                                   1.0, 1.0, 1.0, 1.0, 1e6, 1e6, 1e3,
                                                   1e3, 1e3, 1e3, 1e3, 1.0, 1.0};

constexpr std::string_view kEnDash = "\xE2\x80\x93";
// NaN can mark a gap without ambiguity because number() refuses non-finite text: a NaN in a row
// comes from an en dash, while a written 0 stays a value.
constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

std::string upper(std::string_view s) {
  std::string u(s);
  // The cast to unsigned char matters for bytes above 127: a negative value handed to std::toupper
  // is undefined behaviour.
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// The result is a view into the argument's characters, so the string behind it has to outlive it.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The fields of one CSV line: split at commas outside double quotes, a quoted field's "" read
// as one quote.
std::vector<std::string> fields(std::string_view line) {
  // Starting with one empty field means an empty line yields one field, and "a,b," yields three
  // with the last empty.
  std::vector<std::string> out(1);
  bool quoted = false;
  for (std::size_t k = 0; k < line.size(); ++k) {
    const char c = line[k];
    if (quoted) {
      // The doubled quote has to be tested before the single one, or its first half would close
      // the field. Inside quotes, 1""2 becomes 1"2; the extra ++k steps over the second quote.
      if (c == '"' && k + 1 < line.size() && line[k + 1] == '"') {
        out.back() += '"';
        ++k;
      } else if (c == '"') {
        quoted = false;
      } else {
        out.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

// A finite number written in full, or nothing.
std::optional<double> number(std::string_view s) {
  double v = 0.0;
  // std::from_chars ignores the locale and skips no blanks, so callers trim first. Empty text
  // fails through ec, "12in" fails because ptr stops before the end, and "inf" or "nan" parses but
  // is turned away by the finite check.
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// A length as a designation writes it: "3/8", "1-1/2", "0.75", "9"; nothing for other text.
std::optional<double> designationLength(std::string_view s) {
  const std::size_t slash = s.find('/');
  if (slash == std::string_view::npos) return number(s);
  double whole = 0.0;
  std::string_view fraction = s;
  // A dash counts as the join between whole and fraction when it stands before the slash. "1-1/2"
  // has its dash at 1 and its slash at 3, giving whole 1 and fraction "1/2", so 1.5; "3/8" has no
  // dash and gives 0.375.
  if (const std::size_t dash = s.find('-'); dash != std::string_view::npos && dash < slash) {
    const auto w = number(s.substr(0, dash));
    if (!w) return std::nullopt;
    whole = *w;
    fraction = s.substr(dash + 1);
  }
  const std::size_t bar = fraction.find('/');
  const auto num = number(fraction.substr(0, bar));
  const auto den = number(fraction.substr(bar + 1));
  // Requiring a denominator above zero rules out division by zero. Text with a second slash, such
  // as "1/2/3", ends here too, because "2/3" is not a number to number().
  if (!num || !den || !(*den > 0.0)) return std::nullopt;
  return whole + *num / *den;
}

struct Row {
  std::size_t line = 0;
  std::string type, usLabel, siLabel;
  std::array<std::array<double, kColumns>, 2> values{};  // [us, si], NaN where missing
};

}  // namespace

struct ShapeTable::Rows {
  std::filesystem::path path;
  std::vector<Row> rows;
  // Positions are stored rather than pointers because rows reallocates as it grows. Each row has
  // one entry in each map.
  std::unordered_map<std::string, std::size_t> byUs, bySi;  // upper-case label -> row
};

// The special members are defined here, after Rows is complete, because destroying a unique_ptr
// needs the full type. A moved-from table holds a null rows_, so it may be destroyed or assigned
// to but not queried.
ShapeTable::ShapeTable(std::unique_ptr<Rows> rows) : rows_(std::move(rows)) {}
ShapeTable::ShapeTable(ShapeTable&&) noexcept = default;
ShapeTable& ShapeTable::operator=(ShapeTable&&) noexcept = default;
ShapeTable::~ShapeTable() = default;

const std::filesystem::path& ShapeTable::path() const noexcept { return rows_->path; }
std::size_t ShapeTable::size() const noexcept { return rows_->rows.size(); }

// US labels in file order, whichever units a later lookup asks for.
std::vector<std::string> ShapeTable::designations() const {
  std::vector<std::string> out;
  out.reserve(rows_->rows.size());
  for (const Row& r : rows_->rows) out.push_back(r.usLabel);
  return out;
}

// Builds the table in one pass and hands it over only at the end, so an error anywhere leaves no
// partial table behind. The first line must be the header, since it fixes the field count and the
// column positions that the rows below rely on.
ShapeTable ShapeTable::read(const std::filesystem::path& path) {
  std::error_code ec;
  // Tested before opening because some platforms let a directory be opened as a stream. The
  // error_code overload does not throw: a path that cannot be examined counts as no directory and
  // goes on to the open below.
  if (std::filesystem::is_directory(path, ec))
    throw RecordError(path, 0, "is a directory, not a shape table");
  // Binary mode keeps the bytes as they are on every platform; the carriage return of a CRLF line
  // is removed in the loop.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw RecordError(path, 0, std::string("cannot be opened: ") + std::strerror(errno));
  std::ostringstream buffer;
  // An empty file sets the fail bit on buffer, not on in, so it passes on as empty text and is
  // reported after the loop.
  buffer << in.rdbuf();
  if (in.bad()) throw RecordError(path, 0, std::string("cannot be read: ") + std::strerror(errno));
  std::string text = std::move(buffer).str();
  // rest and each line are views into text, which therefore must stay alive and unchanged until
  // the loop is done.
  std::string_view rest(text);
  // A UTF-8 byte order mark left in place would stick to the first header name and keep it from
  // matching.
  if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);

  auto table = std::unique_ptr<Rows>(new Rows);
  table->path = path;
  std::size_t lineNo = 0;
  std::size_t width = 0;                 // fields of the header
  std::size_t typeAt = 0;                // position of Type
  std::array<std::size_t, 2> labelAt{};  // AISC_Manual_Label, US and SI
  std::array<std::array<std::size_t, kColumns>, 2> at{};
  bool header = true;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // A final newline leaves rest empty and ends the loop, so it adds no extra line; a last line
    // without a newline is still read.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find('\0') != std::string_view::npos)
      throw RecordError(path, lineNo, "holds a NUL byte: not a text table");
    const std::vector<std::string> f = fields(line);
    if (header) {
      header = false;
      width = f.size();
      // The first and the second column of a name: its US and its SI column.
      auto find = [&](std::string_view name, std::size_t from, std::size_t& where) {
        for (std::size_t k = from; k < f.size(); ++k) {
          if (trim(f[k]) == name) {
            where = k;
            return true;
          }
        }
        return false;
      };
      if (!find("Type", 0, typeAt))
        throw RecordError(path, lineNo, "the header names no column Type: not a shape table");
      if (!find("AISC_Manual_Label", 0, labelAt[0]) ||
          !find("AISC_Manual_Label", labelAt[0] + 1, labelAt[1])) {
        throw RecordError(path, lineNo,
                          "the header does not name AISC_Manual_Label twice (the labels in US "
                          "and in SI units): not a shape table");
      }
      for (std::size_t c = 0; c < kColumns; ++c) {
        // The second search starts just past the first hit, so the US column must stand to the
        // left of its SI twin. With "A" at positions 5 and 80, at[0][cA] is 5 and at[1][cA] is 80.
        if (!find(kColumnNames[c], 0, at[0][c]) || !find(kColumnNames[c], at[0][c] + 1, at[1][c])) {
          throw RecordError(path, lineNo,
                            std::string("the header does not name the column ") + kColumnNames[c] +
                                " twice (in US and in SI units)");
        }
      }
      continue;
    }
    // This check is what makes the indexing below safe: each stored position is less than width.
    if (f.size() != width) {
      throw RecordError(
          path, lineNo,
          "has " + std::to_string(f.size()) + " fields; the header names " + std::to_string(width));
    }
    // Skips rows made of nothing but commas and blanks. A line with no characters at all has one
    // field and has already failed the count above.
    bool blank = true;
    for (const std::string& s : f) blank = blank && trim(s).empty();
    if (blank) continue;
    Row r;
    r.line = lineNo;
    r.type = std::string(trim(f[typeAt]));
    r.usLabel = std::string(trim(f[labelAt[0]]));
    r.siLabel = std::string(trim(f[labelAt[1]]));
    if (r.type.empty()) throw RecordError(path, lineNo, "has no Type");
    if (r.usLabel.empty() || r.siLabel.empty())
      throw RecordError(path, lineNo, "has no AISC_Manual_Label");
    for (std::size_t u = 0; u < 2; ++u) {
      for (std::size_t c = 0; c < kColumns; ++c) {
        const std::string_view s = trim(f[at[u][c]]);
        if (s == kEnDash) {
          r.values[u][c] = kMissing;
          continue;
        }
        const auto v = number(s);
        if (!v) {
          throw RecordError(path, lineNo,
                            std::string("column ") + kColumnNames[c] +
                                (u == 0 ? " (US)" : " (SI)") + ": '" + std::string(s) +
                                "' is neither a number nor the en dash of a missing value");
        }
        // US values are kept as written; SI values become plain mm^n, so an Ix of 416 is stored as
        // 416e6 mm^4.
        r.values[u][c] = *v * (u == 0 ? 1.0 : kSiScale[c]);
      }
    }
    // The position this row will take once it is pushed below; nothing may be added to rows in
    // between.
    const std::size_t index = table->rows.size();
    using Labels = std::unordered_map<std::string, std::size_t>;
    // These point at the labels inside r, so r may be moved into the table only after the loop.
    // Uniqueness is checked per map: a US label may equal an SI label, but two US labels differing
    // only in case clash.
    const std::array<std::pair<Labels*, const std::string*>, 2> labels = {
        {{&table->byUs, &r.usLabel}, {&table->bySi, &r.siLabel}}};
    for (const auto& [map, label] : labels) {
      // On a clash emplace leaves the earlier entry alone, so it->second leads to the row that
      // took the label first.
      const auto [it, added] = map->emplace(upper(*label), index);
      if (!added) {
        throw RecordError(path, lineNo,
                          "the label " + *label + " is that of line " +
                              std::to_string(table->rows[it->second].line) + " too");
      }
    }
    table->rows.push_back(std::move(r));
  }
  // header is still true only if no line was seen, as with a file that is empty or holds just a
  // byte order mark.
  if (header) throw RecordError(path, 0, "is empty: not a shape table");
  if (table->rows.empty()) throw RecordError(path, 0, "holds no shapes");
  return ShapeTable(std::move(table));
}

// Units choose the values and the label returned, not the labels searched: a US label can be
// looked up with SI values wanted, and the reverse. An unknown label gives nothing, whereas a
// known row that cannot be turned into a shape throws std::invalid_argument.
std::optional<TabulatedShape> ShapeTable::find(std::string_view designation,
                                               TableUnits units) const {
  const std::string key = upper(trim(designation));
  std::size_t index = 0;
  // US labels are tried first, so a designation present in both maps means the row with that US
  // label.
  if (const auto us = rows_->byUs.find(key); us != rows_->byUs.end()) {
    index = us->second;
  } else if (const auto si = rows_->bySi.find(key); si != rows_->bySi.end()) {
    index = si->second;
  } else {
    return std::nullopt;
  }
  const Row& r = rows_->rows[index];
  const std::size_t u = units == TableUnits::us ? 0 : 1;
  const auto& v = r.values[u];

  TabulatedShape s;
  s.type = r.type;
  s.usLabel = r.usLabel;
  s.siLabel = r.siLabel;
  // Set before the shape is chosen, because need() quotes it in its errors and the 2L branch reads
  // the gap from it.
  s.designation = u == 0 ? r.usLabel : r.siLabel;
  s.units = units;
  auto need = [&](Column c) {
    if (std::isnan(v[c])) {
      throw std::invalid_argument(s.designation + " (line " + std::to_string(r.line) + " of " +
                                  rows_->path.string() + ") has no " + kColumnNames[c] +
                                  ", which its shape needs");
    }
    return v[c];
  };
  const std::string type = upper(r.type);
  if (type == "W" || type == "M" || type == "S" || type == "HP") {
    s.shape = Shape::ishape;
    // Meaning lies in the position within the list, which differs from shape to shape. The row has
    // one bf and one tf, so both are given twice here. Braces evaluate left to right, so the error
    // names the first missing column.
    s.dimensions = {need(cD), need(cBf), need(cTf), need(cTw), need(cBf), need(cTf)};
  } else if (type == "C" || type == "MC") {
    s.shape = Shape::channel;
    s.dimensions = {need(cD), need(cBf), need(cTf), need(cTw)};
  } else if (type == "WT" || type == "MT" || type == "ST") {
    s.shape = Shape::tee;
    s.dimensions = {need(cD), need(cBf), need(cTf), need(cTw)};
  } else if (type == "L") {
    // The table's b is the leg its x axis crosses (the long one): the vertical leg.
    s.shape = Shape::angle;
    s.dimensions = {need(cLeg), need(cD), need(cT), need(cT)};
  } else if (type == "2L") {
    // 2L<d>X<b>X<t>[X<gap>][SLBB|LLBB], the gap in the units of the label.
    std::string_view body = trim(s.designation);
    // b and parts are views into this string, so it must outlive them.
    const std::string bodyUpper = upper(body);
    std::string_view b(bodyUpper);
    if (b.starts_with("2L")) b.remove_prefix(2);
    // The suffix goes before the split, or it would cling to the gap. "2L4X4X1/2X3/8LLBB" becomes
    // "4X4X1/2X3/8", four parts with the gap in the last.
    if (b.ends_with("SLBB") || b.ends_with("LLBB")) b.remove_suffix(4);
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
      const std::size_t x = b.find('X', from);
      parts.push_back(b.substr(from, x == std::string_view::npos ? x : x - from));
      if (x == std::string_view::npos) break;
      from = x + 1;
    }
    // Three parts mean angles in contact, gap 0; four carry a gap, so "3/8" gives 0.375. Other
    // counts leave gap empty and end in the error below, as does a negative gap.
    std::optional<double> gap = parts.size() == 3 ? std::optional<double>(0.0) : std::nullopt;
    if (parts.size() == 4) gap = designationLength(parts[3]);
    if (!gap || !(*gap >= 0.0)) {
      throw std::invalid_argument(
          s.designation + " (line " + std::to_string(r.line) + " of " + rows_->path.string() +
          "): the gap between the angles cannot be read from the designation (2L<leg>X<leg>X"
          "<thickness>, then X<gap> where the angles stand apart)");
    }
    s.shape = Shape::doubleAngle;
    const double leg = need(cLeg);
    // The overall width is both legs plus the gap: 4 + 4 + 0.375 = 8.375. The sum is consistent
    // because the columns and the designation were taken in the same units.
    s.dimensions = {need(cD), leg + leg + *gap, need(cT), need(cT), *gap};
  } else if (type == "HSS" && !std::isnan(v[cOd])) {
    // A value in OD marks a round HSS, so this case has to come before the plain HSS branch, which
    // treats the rest as boxes.
    s.shape = Shape::pipe;
    s.dimensions = {need(cOd), need(cTdes)};
  } else if (type == "HSS") {
    s.shape = Shape::box;
    // Both wall positions get tdes, the column the round shapes use too; t is not consulted.
    s.dimensions = {need(cHt), need(cB), need(cTdes), need(cTdes)};
  } else if (type == "PIPE") {
    s.shape = Shape::pipe;
    s.dimensions = {need(cOd), need(cTdes)};
  } else {
    throw std::invalid_argument(s.designation + " (line " + std::to_string(r.line) + " of " +
                                rows_->path.string() + ") is of the type " + r.type +
                                ", which is not one the library maps to its shapes (W, M, S, HP, "
                                "C, MC, WT, MT, ST, L, 2L, HSS, PIPE)");
  }
  // Unlike need(), a missing value here is passed on as an empty optional, since the shape can be
  // built without it.
  auto tabulated = [&](Column c) {
    return std::isnan(v[c]) ? std::nullopt : std::optional<double>(v[c]);
  };
  s.area = tabulated(cA);
  s.inertiaX = tabulated(cIx);
  s.inertiaY = tabulated(cIy);
  s.torsionConstant = tabulated(cJ);
  s.modulusX = tabulated(cSx);
  s.modulusY = tabulated(cSy);
  s.plasticX = tabulated(cZx);
  s.plasticY = tabulated(cZy);
  s.gyrationX = tabulated(cRx);
  s.gyrationY = tabulated(cRy);
  return s;
}

// Same search as find(), for callers to whom an unknown designation is an error; what find()
// throws passes through unchanged.
TabulatedShape ShapeTable::lookup(std::string_view designation, TableUnits units) const {
  std::optional<TabulatedShape> s = find(designation, units);
  if (!s) {
    throw std::invalid_argument("no shape '" + std::string(trim(designation)) + "' in the table " +
                                rows_->path.string() +
                                " (designations as its AISC_Manual_Label: W14X90, HSS6X6X1/2, "
                                "Pipe6STD, 2L4X4X1/2, ...)");
  }
  return std::move(*s);
}

// Works from the shape and its dimensions alone; the tabulated area, inertias and moduli play no
// part in the result.
SectionProperties sectionProperties(const TabulatedShape& shape) {
  return sectionProperties(shape.shape, shape.dimensions);
}

std::optional<TableUnits> tableUnitsFromName(std::string_view name) noexcept {
  // The length check guards the two index accesses below, and case is ignored: "US" and "us" both
  // match, "usa" and an empty name give nothing.
  if (name.size() != 2) return std::nullopt;
  const char a = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
  const char b = static_cast<char>(std::tolower(static_cast<unsigned char>(name[1])));
  if (a == 'u' && b == 's') return TableUnits::us;
  if (a == 's' && b == 'i') return TableUnits::si;
  return std::nullopt;
}

}  // namespace structnum
