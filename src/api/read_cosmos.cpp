// The reader of COSMOS V2 records (format v01.20, .V2 and .V2c files): for each channel block of
// a file its text header, its integer and real headers read by the Fortran formats their lines
// declare, its comment lines and its acceleration values, with the facts of the text header.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "api/check.hpp"
#include "api/record_reading.hpp"

namespace structnum::internal {

namespace {

// The value of a header entry that is not known.
constexpr double kUnknown = -999.0;

// A Fortran format of one repeated field, as the headers declare them: "(10I8)", "(5F15.6)",
// "(1E15.6)". `perLine` fields of `width` columns fill a line.
struct FortranFormat {
  std::size_t perLine = 0;
  std::size_t width = 0;
  char kind = 'F';   // 'I' for integers; 'F', 'E', 'D' or 'G' for reals
  std::string text;  // as written, for messages
};

// Values read from consecutive lines, each with the line it stood on.
struct Block {
  std::vector<double> values;
  std::vector<std::size_t> lineOf;
};

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Blanks at both ends removed and every run of blanks inside made one.
std::string squeeze(std::string_view s) {
  s = trim(s);
  std::string out;
  bool blank = false;
  for (const char c : s) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      blank = true;
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// Where `key` occurs in `line`, case ignored, from `from` on.
std::size_t findWord(std::string_view line, std::string_view key, std::size_t from = 0) {
  return upper(line).find(key, from);
}

// The whole number at the start of `s` (after blanks), if there is one.
std::optional<long long> leadingWhole(std::string_view s) {
  s = trim(s);
  long long v = 0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || ptr == s.data()) return std::nullopt;
  if (ptr != s.data() + s.size() && isDigit(*ptr)) return std::nullopt;
  return v;
}

// The number at the start of `s` (after blanks), if there is one.
std::optional<double> leadingNumber(std::string_view s) {
  s = trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0.0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The number after `key` on a line (case ignored), if the key is there and a number follows.
std::optional<double> numberAfter(std::string_view line, std::string_view key) {
  const std::size_t at = findWord(line, key);
  if (at == std::string::npos) return std::nullopt;
  return leadingNumber(line.substr(at + key.size()));
}

// The first line of a channel block: "Corrected acceleration (Format v01.20 with 13 text lines)".
bool isBlockStart(std::string_view line) {
  const std::string u = upper(line);
  return u.find("(FORMAT V") != std::string::npos && u.find("TEXT LINE") != std::string::npos;
}

// A line that starts with a number: data, not the line that ends them.
bool startsNumeric(std::string_view line) {
  line = trim(line);
  return !line.empty() && (isDigit(line.front()) || line.front() == '-' || line.front() == '+' ||
                           line.front() == '.');
}

// A line that announces what follows: a header, the comments or the data. It starts with its
// count, so it is told from values by its words.
bool isAnnouncement(std::string_view line) {
  const std::string u = upper(line);
  return u.find("VALUES FOLLOW") != std::string::npos ||
         u.find("COMMENT LINE") != std::string::npos ||
         (u.find(" PTS") != std::string::npos && u.find("FORMAT=") != std::string::npos);
}

// The format a header or data line declares after "Format=".
FortranFormat formatOf(const TextFile& file, std::size_t lineNo, bool integers) {
  const std::string_view line = file.lines[lineNo - 1];
  const std::size_t at = findWord(line, "FORMAT=");
  if (at == std::string::npos) file.fail(lineNo, "the line declares no Format= of its values");
  std::string_view rest = trim(line.substr(at + 7));
  const std::size_t close = rest.find(')');
  if (rest.empty() || rest.front() != '(' || close == std::string_view::npos) {
    file.fail(lineNo, "Format= is not followed by a format in brackets such as (10I8)");
  }
  FortranFormat f;
  f.text = std::string(rest.substr(0, close + 1));
  const std::string inside = upper(trim(rest.substr(1, close - 1)));
  std::size_t i = 0;
  auto digits = [&](std::size_t& out) {
    const std::size_t start = i;
    out = 0;
    while (i < inside.size() && isDigit(inside[i]) && i - start < 4) {
      out = out * 10 + static_cast<std::size_t>(inside[i] - '0');
      ++i;
    }
    return i > start;
  };
  if (!digits(f.perLine)) f.perLine = 1;
  const bool hasKind =
      i < inside.size() && std::string_view("IFEDG").find(inside[i]) != std::string_view::npos;
  if (hasKind) f.kind = inside[i++];
  bool valid = hasKind && digits(f.width);
  if (valid && f.kind != 'I' && i < inside.size() && inside[i] == '.') {
    ++i;
    std::size_t decimals = 0;
    valid = digits(decimals);
  }
  valid = valid && i == inside.size() && f.perLine >= 1 && f.width >= 1 && f.width <= 100;
  if (!valid) {
    file.fail(lineNo, "the format " + f.text +
                          " is not one this reader takes: a count of fields of one kind, "
                          "such as (10I8), (5F15.6) or (1E15.6)");
  }
  if (integers != (f.kind == 'I')) {
    file.fail(lineNo, "the format " + f.text +
                          (integers ? " is not one of integers (nIw)"
                                    : " is not one of reals (nFw.d, nEw.d)"));
  }
  return f;
}

// One field's number: a whole number in an I field, a number with an E or D exponent or none in
// the others. The field, its blanks removed, must be the number and nothing else.
double fieldValue(const TextFile& file,
                  std::size_t lineNo,
                  std::string_view field,
                  std::size_t column,
                  const FortranFormat& f) {
  std::string text(field);
  if (!text.empty() && text.front() == '+') text.erase(0, 1);
  const char* const begin = text.data();
  const char* const end = text.data() + text.size();
  const char* stop = begin;
  double v = 0.0;
  bool ok = false;
  if (f.kind == 'I') {
    long long n = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, n);
    stop = ptr;
    ok = ec == std::errc{};
    v = static_cast<double>(n);
  } else {
    for (char& c : text) {
      if (c == 'D' || c == 'd') c = 'E';
    }
    const auto [ptr, ec] = std::from_chars(begin, end, v);
    stop = ptr;
    ok = ec == std::errc{} && std::isfinite(v);
  }
  if (!ok || stop != end) {
    file.fail(lineNo, "'" + std::string(field) + "' in columns " + std::to_string(column + 1) +
                          "-" + std::to_string(column + f.width) + " is not " +
                          (f.kind == 'I' ? "a whole number" : "a number") + " (the format " +
                          f.text + ")");
  }
  return v;
}

// The fields of one line in format `f`, appended to `out`. Blanks after the last field end the
// line early; a blank field between two others, or text beyond the fields, is an error.
std::size_t readFields(const TextFile& file,
                       std::size_t lineNo,
                       const FortranFormat& f,
                       std::vector<double>& out) {
  const std::string_view line = file.lines[lineNo - 1];
  std::size_t count = 0;
  for (std::size_t k = 0; k < f.perLine && k * f.width < line.size(); ++k) {
    const std::size_t column = k * f.width;
    const std::string_view field = trim(line.substr(column, f.width));
    if (field.empty()) {
      if (!trim(line.substr(column)).empty()) {
        file.fail(lineNo, "columns " + std::to_string(column + 1) + "-" +
                              std::to_string(column + f.width) + " are blank between two values");
      }
      break;
    }
    out.push_back(fieldValue(file, lineNo, field, column, f));
    ++count;
  }
  const std::size_t used = f.perLine * f.width;
  if (line.size() > used && !trim(line.substr(used)).empty()) {
    file.fail(lineNo, "the line holds more than the " + std::to_string(f.perLine) +
                          " fields of the format " + f.text);
  }
  return count;
}

// `count` values in format `f` on the lines after `lineNo` (which ends on the last of them),
// announced as `what` on line `countLine`.
Block readBlock(const TextFile& file,
                std::size_t& lineNo,
                std::size_t count,
                const FortranFormat& f,
                std::size_t countLine,
                const std::string& what) {
  Block b;
  // No more is reserved than the lines can hold: a field takes `width` columns, but the last of
  // a line may be cut short.
  const std::size_t lines = std::min((count - 1) / f.perLine + 1, file.lines.size() - lineNo);
  std::size_t room = 0;
  for (std::size_t k = 1; k <= lines; ++k) room += file.lines[lineNo + k - 1].size() / f.width + 1;
  b.values.reserve(std::min(count, room));
  b.lineOf.reserve(std::min(count, room));
  const std::string announced = " that line " + std::to_string(countLine) + " announces";
  while (b.values.size() < count) {
    if (lineNo == file.lines.size() || !startsNumeric(file.lines[lineNo]) ||
        isAnnouncement(file.lines[lineNo])) {
      file.fail(lineNo, "the values of the " + what + " end after " +
                            std::to_string(b.values.size()) + " of the " + std::to_string(count) +
                            announced);
    }
    ++lineNo;
    const std::size_t due = std::min(f.perLine, count - b.values.size());
    const std::size_t got = readFields(file, lineNo, f, b.values);
    if (got > due) {
      file.fail(lineNo, "there are more values of the " + what + " than the " +
                            std::to_string(count) + announced);
    }
    if (got < due) {
      file.fail(lineNo, "the line holds " + std::to_string(got) +
                            (got == 1 ? " value" : " values") + " where the " +
                            std::to_string(count) + " values" + announced + " in the format " +
                            f.text + " put " + std::to_string(due));
    }
    b.lineOf.resize(b.values.size(), lineNo);
  }
  return b;
}

// The count at the start of a line that announces a block, or a failure naming the block.
long long announcedCount(const TextFile& file, std::size_t lineNo, const std::string& what) {
  const auto n = leadingWhole(file.lines[lineNo - 1]);
  if (!n || *n < 0) file.fail(lineNo, "the line does not begin with the count of the " + what);
  return *n;
}

// An integer or real header: "100 Integer-header values follow on 10 lines, Format= (10I8)"
// on the line after `lineNo`, then its lines.
Block readHeader(const TextFile& file, std::size_t& lineNo, bool integers) {
  const char* const label = integers ? "INTEGER-HEADER" : "REAL-HEADER";
  const std::string what = integers ? "integer header" : "real header";
  ++lineNo;
  if (lineNo > file.lines.size()) {
    file.fail(file.lines.size(), "the file ends before the " + what);
  }
  const std::string_view line = file.lines[lineNo - 1];
  if (findWord(line, label) == std::string::npos) {
    file.fail(lineNo, "'" + squeeze(line) + "' is not the line that announces the " + what + " ('" +
                          (integers ? "100 Integer" : "100 Real") +
                          "-header values follow on 10 lines, Format= (...)')");
  }
  const std::size_t countLine = lineNo;
  const long long count = announcedCount(file, lineNo, what);
  if (count < 1 || count > static_cast<long long>(kMaxCount)) {
    file.fail(lineNo, "the " + what + " announces " + std::to_string(count) +
                          " values; it must have from 1 to " + std::to_string(kMaxCount));
  }
  const FortranFormat f = formatOf(file, lineNo, integers);
  Block b = readBlock(file, lineNo, static_cast<std::size_t>(count), f, countLine, what);
  const std::size_t on = findWord(line, " ON ");
  const auto declared = on == std::string::npos ? std::nullopt : leadingWhole(line.substr(on + 4));
  const std::size_t used = lineNo - countLine;
  if (declared && *declared != static_cast<long long>(used)) {
    file.fail(countLine, "the " + what + " is said to follow on " + std::to_string(*declared) +
                             " lines, but its " + std::to_string(count) + " values in the format " +
                             f.text + " take " + std::to_string(used));
  }
  return b;
}

// The unit a unit name of the data line gives: "cm/sec2", "cm/s/s", "g", "gal".
std::optional<AccelerationUnit> unitOfName(std::string name) {
  name = upper(trim(name));
  for (std::size_t at; (at = name.find("SEC")) != std::string::npos;) name.replace(at, 3, "S");
  return parseAccelerationUnit(name);
}

// The unit of a units code of the integer header: 2 is g, 4 is cm/s2.
std::optional<AccelerationUnit> unitOfCode(long long code) {
  if (code == 2) return AccelerationUnit::g;
  if (code == 4) return AccelerationUnit::centimetresPerSecondSquared;
  return std::nullopt;
}

// The text header line `k` (from 1) of the block starting at `first`, where it begins with
// `label`; empty otherwise.
std::string_view textLine(const TextFile& file,
                          std::size_t first,
                          std::size_t textLines,
                          std::size_t k,
                          std::string_view label) {
  if (k > textLines) return {};
  const std::string_view line = file.lines[first + k - 2];
  if (upper(trim(line)).rfind(upper(label), 0) != 0) return {};
  return trim(line);
}

// "ML=4.9, Mw=4.8(CIT)" on the hypocentre line: "ML4.9, Mw4.8".
std::string magnitudes(std::string_view line) {
  std::string out;
  for (std::size_t eq = line.find('='); eq != std::string_view::npos; eq = line.find('=', eq + 1)) {
    std::size_t key = eq;
    while (key > 0 && std::isalpha(static_cast<unsigned char>(line[key - 1]))) --key;
    const std::string_view name = line.substr(key, eq - key);
    if (name.empty() || name.size() > 3 || (name.front() != 'M' && name.front() != 'm')) continue;
    std::size_t stop = eq + 1;
    while (stop < line.size() && (isDigit(line[stop]) || line[stop] == '.')) ++stop;
    const std::string_view value = line.substr(eq + 1, stop - eq - 1);
    if (value.empty() || !isDigit(value.front())) continue;
    if (!out.empty()) out += ", ";
    out.append(name);
    out.append(value);
  }
  return out;
}

// A corner of "Record filtered below 0.30 Hz (...), and above 40.0 Hz", as printed.
std::string corner(std::string_view line, std::string_view key) {
  const std::size_t at = findWord(line, key);
  if (at == std::string::npos) return {};
  const std::string_view rest = trim(line.substr(at + key.size()));
  std::size_t stop = 0;
  while (stop < rest.size() && (isDigit(rest[stop]) || rest[stop] == '.')) ++stop;
  const std::string_view value = rest.substr(0, stop);
  const auto v = leadingNumber(value);
  if (!v || !(*v > 0.0)) return {};
  return std::string(value);
}

// The facts of the text header of the block starting at line `first`.
void readTextHeader(const TextFile& file, std::size_t first, std::size_t textLines, Record& r) {
  if (textLines >= 2) r.title = squeeze(file.lines[first]);
  r.magnitude = magnitudes(textLine(file, first, textLines, 3, "Hypocenter"));
  if (const auto s = textLine(file, first, textLines, 4, "Origin:"); !s.empty()) {
    r.eventTime = squeeze(s.substr(7));
  }
  if (const auto s = textLine(file, first, textLines, 5, "Statn No:"); !s.empty()) {
    const std::size_t code = findWord(s, "CODE:");
    if (code == std::string::npos) {
      r.station = squeeze(s.substr(9));
    } else {
      const std::string_view rest = trim(s.substr(code + 5));
      const std::size_t gap = std::min(rest.find(' '), rest.size());
      r.station = squeeze(std::string(rest.substr(0, gap)) + " " + std::string(rest.substr(gap)));
    }
  }
  if (const auto s = textLine(file, first, textLines, 8, "Rcrd start time:"); !s.empty()) {
    std::string_view time = s.substr(16);
    time = time.substr(0, std::min(findWord(time, "(Q="), findWord(time, "RCRDID")));
    r.firstSampleTime = squeeze(time);
  }
  if (const auto s = textLine(file, first, textLines, 9, "Sta Cha"); !s.empty()) {
    const std::string_view head = s.substr(0, findWord(s, "(RCRDR"));
    const std::size_t colon = head.rfind(':');
    if (colon != std::string_view::npos) r.component = squeeze(head.substr(colon + 1));
  }
  if (const auto s = textLine(file, first, textLines, 12, "Record filtered"); !s.empty()) {
    const std::string below = corner(s, "BELOW"), above = corner(s, "ABOVE");
    if (!below.empty() && !above.empty()) {
      r.filter = below + "-" + above + " Hz";
    } else if (!below.empty()) {
      r.filter = "high-pass " + below + " Hz";
    } else if (!above.empty()) {
      r.filter = "low-pass " + above + " Hz";
    }
  }
}

// One channel block from line `lineNo` (its first line); `lineNo` ends on its last line.
Record readChannel(const TextFile& file, std::size_t& lineNo, const RecordOptions& options) {
  const std::size_t first = lineNo;
  const std::string_view head = file.lines[first - 1];
  const auto withLines = numberAfter(head, " WITH ");
  if (!withLines || *withLines < 1.0 || *withLines != std::floor(*withLines)) {
    file.fail(first,
              "the first line does not say how many text lines the header has ('with 13 "
              "text lines')");
  }
  if (*withLines > static_cast<double>(file.lines.size() - first + 1)) {
    file.fail(file.lines.size(), "the file ends inside the text header of " + show(*withLines) +
                                     " lines that line " + std::to_string(first) + " announces");
  }
  const auto textLines = static_cast<std::size_t>(*withLines);
  Record r;
  r.format = RecordFormat::cosmos;
  readTextHeader(file, first, textLines, r);
  lineNo = first + textLines - 1;

  const Block integers = readHeader(file, lineNo, true);
  const std::size_t integerLine = integers.lineOf.front() - 1;
  const Block reals = readHeader(file, lineNo, false);
  const std::size_t realLine = reals.lineOf.front() - 1;
  auto integer = [&](std::size_t k) {
    return k <= integers.values.size() ? static_cast<long long>(integers.values[k - 1])
                                       : static_cast<long long>(kUnknown);
  };
  auto integerLineOf = [&](std::size_t k) {
    return k <= integers.values.size() ? integers.lineOf[k - 1] : integerLine;
  };

  // The comment lines, each starting with "|".
  ++lineNo;
  if (lineNo > file.lines.size()) file.fail(file.lines.size(), "the file ends before the comments");
  if (findWord(file.lines[lineNo - 1], "COMMENT LINE") == std::string::npos) {
    file.fail(lineNo, "'" + squeeze(file.lines[lineNo - 1]) +
                          "' is not the line that announces the comment lines ('2 Comment "
                          "line(s) follow, each starting with a \"|\":')");
  }
  const std::size_t commentLine = lineNo;
  const long long comments = announcedCount(file, lineNo, "comment lines");
  std::string scnlChannel;
  for (long long k = 1; k <= comments; ++k) {
    if (lineNo == file.lines.size()) {
      file.fail(lineNo, "the file ends after " + std::to_string(k - 1) + " of the " +
                            std::to_string(comments) + " comment lines that line " +
                            std::to_string(commentLine) + " announces");
    }
    ++lineNo;
    const std::string_view comment = trim(file.lines[lineNo - 1]);
    if (comment.empty() || comment.front() != '|') {
      file.fail(lineNo, "comment line " + std::to_string(k) + " of the " +
                            std::to_string(comments) + " that line " + std::to_string(commentLine) +
                            " announces does not start with '|'");
    }
    // "<SCNL>BMR.BNZ.AK.--": station, channel code, network, location.
    if (const std::size_t at = findWord(comment, "<SCNL>"); at != std::string::npos) {
      const std::string_view scnl = trim(comment.substr(at + 6));
      const std::size_t dot = scnl.find('.');
      if (dot != std::string_view::npos) {
        const std::string_view rest = scnl.substr(dot + 1);
        scnlChannel = std::string(rest.substr(0, std::min(rest.find('.'), rest.size())));
      }
    }
  }

  // The data line: "42000 acceleration pts, approx 210 secs, units=cm/sec2(04),Format=(1E15.6)".
  ++lineNo;
  if (lineNo > file.lines.size()) file.fail(file.lines.size(), "the file ends before the data");
  const std::size_t dataLine = lineNo;
  const std::string_view data = file.lines[dataLine - 1];
  const auto announced = leadingNumber(data);
  if (!announced) file.fail(dataLine, "the line does not begin with the count of the data");
  const std::size_t count = checkedCount(file, dataLine, *announced, "the count of the data");
  {
    std::string_view kind = trim(data);
    kind = trim(kind.substr(std::min(kind.find(' '), kind.size())));
    kind = kind.substr(0, std::min(kind.find_first_of(" ,"), kind.size()));
    if (upper(kind) != "ACCELERATION") {
      file.fail(dataLine, "the data are '" + std::string(kind) +
                              "', not acceleration: only acceleration records are read");
    }
  }
  checkBound(file, dataLine, count, "the count of the data", options);
  const FortranFormat dataFormat = formatOf(file, dataLine, false);

  // What the values are: corrected (stage 2) or uncorrected (stage 1) acceleration (parameter 1).
  const long long stage = integer(1), parameter = integer(2), unitsCode = integer(3);
  if (stage != 1 && stage != 2 && stage != static_cast<long long>(kUnknown)) {
    file.fail(integerLineOf(1), "integer #1, the processing stage, is " + std::to_string(stage) +
                                    ": only stages 1 (uncorrected) and 2 (corrected) hold "
                                    "acceleration in physical units");
  }
  if (parameter != 1 && parameter != static_cast<long long>(kUnknown)) {
    file.fail(integerLineOf(2), "integer #2, the physical parameter, is " +
                                    std::to_string(parameter) + ", not 1 (acceleration)");
  }
  // The unit, from integer #3 and the data line's "units=cm/sec2(04)"; they must agree.
  std::string unitName;
  std::optional<long long> lineCode;
  if (const std::size_t at = findWord(data, "UNITS="); at != std::string::npos) {
    std::string_view rest = data.substr(at + 6);
    rest = rest.substr(0, std::min(rest.find(','), rest.size()));
    const std::size_t open = rest.find('(');
    unitName = std::string(trim(rest.substr(0, open)));
    if (open != std::string_view::npos) lineCode = leadingWhole(rest.substr(open + 1));
  }
  const std::optional<AccelerationUnit> named = unitOfName(unitName);
  const bool codeKnown = unitsCode != static_cast<long long>(kUnknown);
  if (codeKnown && lineCode && *lineCode != unitsCode) {
    file.fail(dataLine, "the units code " + std::to_string(*lineCode) +
                            " of the data line is not " + "integer #3, " +
                            std::to_string(unitsCode) + ", on line " +
                            std::to_string(integerLineOf(3)));
  }
  std::optional<AccelerationUnit> coded = unitOfCode(codeKnown ? unitsCode : lineCode.value_or(0));
  if (coded && named && *coded != *named) {
    file.fail(dataLine, "the units '" + unitName +
                            "' of the data line are not those of the units "
                            "code " +
                            std::to_string(codeKnown ? unitsCode : *lineCode) + " (" +
                            std::string(name(*coded)) + ")");
  }
  if (!coded && !named) {
    file.fail(dataLine, "the data are in units '" + unitName + "' (integer #3 is " +
                            std::to_string(unitsCode) +
                            "), not a unit of acceleration: g, cm/s2, m/s2");
  }
  r.unit = coded ? coded : named;

  // The time step: real #62, in milliseconds.
  if (reals.values.size() < 62) {
    file.fail(realLine, "the real header holds " + std::to_string(reals.values.size()) +
                            " values; the time step is real #62");
  }
  const double stepMs = reals.values[61];
  if (!(stepMs > 0.0) || stepMs == kUnknown) {
    file.fail(reals.lineOf[61],
              "real #62, the time step, is " + show(stepMs) + " ms; it must be given and positive");
  }
  r.timeStep = stepMs / 1000.0;
  if (!(r.timeStep > 0.0)) {
    file.fail(reals.lineOf[61], "real #62, the time step, is too small to be a step in seconds");
  }
  // The length the data line gives ("approx 210 secs") must be that of the values at this step,
  // to the whole seconds it is printed in: a step in other units than ms shows here.
  if (const auto approx = numberAfter(data, "APPROX")) {
    const double span = static_cast<double>(count) * r.timeStep;
    if (!(std::fabs(span - *approx) <= std::max(1.0, 0.01 * *approx) + r.timeStep)) {
      file.fail(dataLine, "the " + std::to_string(count) + " values at the step of real #62, " +
                              show(stepMs) + " ms (line " + std::to_string(reals.lineOf[61]) +
                              "), span " + show(span) + " s, not the approx " + show(*approx) +
                              " s the line gives");
    }
  }

  r.samples = readBlock(file, lineNo, count, dataFormat, dataLine, "data").values;
  if (lineNo < file.lines.size()) {
    const std::string_view next = file.lines[lineNo];
    if (startsNumeric(next)) {
      file.fail(lineNo + 1, "there are more values of the data than the " + std::to_string(count) +
                                " values that line " + std::to_string(dataLine) + " announces");
    }
    // The end-of-data line ("/&  ---  End of data for channel 1  ---", "End-of-data for ...");
    // where it is missing, the next block may start at once.
    if (!isBlockStart(next) && !trim(next).empty()) {
      if (findWord(next, "END") == std::string::npos && trim(next).rfind("/&", 0) != 0) {
        file.fail(lineNo + 1, "'" + squeeze(next) + "' is not the end-of-data line after the " +
                                  std::to_string(count) + " values that line " +
                                  std::to_string(dataLine) + " announces");
      }
      ++lineNo;
    }
  }

  if (stage == 1) r.notes.emplace_back("uncorrected acceleration (processing stage 1)");
  if (reals.values.size() >= 88) {
    const double scaling = reals.values[87];
    if (scaling != 1.0 && scaling != kUnknown) {
      r.notes.push_back("real #88, the scaling factor " + show(scaling) +
                        ", not applied: the values are already in " + std::string(name(*r.unit)));
    }
  }
  if (!scnlChannel.empty() && scnlChannel != r.component) {
    r.notes.push_back("the component " + scnlChannel + " is the channel code the comments give (" +
                      "<SCNL>); the text header gives the orientation '" + r.component +
                      "' and integer #54, the azimuth, " + std::to_string(integer(54)));
    r.component = scnlChannel;
  }
  return r;
}

}  // namespace

bool looksLikeCosmos(const TextFile& file) {
  return !file.lines.empty() && isBlockStart(file.lines.front());
}

std::vector<Record> readCosmos(const TextFile& file, const RecordOptions& options) {
  if (file.lines.empty()) file.fail(0, "is empty, not a COSMOS record");
  std::vector<Record> records;
  std::size_t lineNo = 1;
  while (true) {
    if (!isBlockStart(file.lines[lineNo - 1])) {
      file.fail(lineNo, "'" + squeeze(file.lines[lineNo - 1]) +
                            "' is not the first line of a COSMOS channel block ('... (Format "
                            "v01.20 with 13 text lines)')");
    }
    records.push_back(readChannel(file, lineNo, options));
    // Blank lines may follow the last block or stand between two.
    while (lineNo < file.lines.size() && trim(file.lines[lineNo]).empty()) ++lineNo;
    if (lineNo == file.lines.size()) break;
    ++lineNo;
  }
  if (records.size() > 1) {
    for (std::size_t k = 0; k < records.size(); ++k) records[k].channel = static_cast<int>(k + 1);
  }
  if (options.channel) {
    const int chosen = *options.channel;
    if (chosen < 1 || static_cast<std::size_t>(chosen) > records.size()) {
      std::string there;
      for (std::size_t k = 0; k < records.size(); ++k) {
        there += (k == 0 ? "" : ", ") + std::to_string(k + 1) +
                 (records[k].component.empty() ? "" : " (" + records[k].component + ")");
      }
      file.fail(0, "holds no channel " + std::to_string(chosen) +
                       (records.size() == 1 ? "; its one channel is " : "; its channels are ") +
                       there);
    }
    Record r = std::move(records[static_cast<std::size_t>(chosen) - 1]);
    records.clear();
    records.push_back(std::move(r));
  }
  return records;
}

}  // namespace structnum::internal
