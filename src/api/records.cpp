// Readers of ground-acceleration records. Every failure names the file and the line at fault;
// nothing is guessed: counts must agree with the data, values must be finite numbers and steps
// positive.
#include "structnum/records.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

#include "api/check.hpp"
#include "structnum/spectra.hpp"

namespace structnum {

namespace {

using api::show;

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool isSeparator(char c) {
  return c == ',' || c == ';' || std::isspace(static_cast<unsigned char>(c));
}

struct TextFile {
  std::filesystem::path path;
  std::vector<std::string> lines;

  [[noreturn]] void fail(std::size_t line, const std::string& message) const {
    throw RecordError(path, line, message);
  }
};

TextFile readLines(const std::filesystem::path& path) {
  TextFile file{path, {}};
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) file.fail(0, "is a directory, not a record");
  std::ifstream in(path, std::ios::binary);
  if (!in) file.fail(0, std::string("cannot be opened: ") + std::strerror(errno));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find('\0') != std::string::npos) {
      file.fail(file.lines.size() + 1, "holds binary data, not a text record");
    }
    file.lines.push_back(std::move(line));
  }
  if (in.bad()) file.fail(0, std::string("cannot be read: ") + std::strerror(errno));
  return file;
}

// The numbers of one line, separated by blanks, commas or semicolons. With `glued`, a sign right
// after a number starts the next one, as in Fortran's fixed-width E fields.
void parseNumbers(const TextFile& file, std::size_t lineNo, bool glued, std::vector<double>& out) {
  const std::string_view s = file.lines[lineNo - 1];
  const char* const end = s.data() + s.size();
  std::size_t i = 0;
  while (i < s.size()) {
    if (isSeparator(s[i])) {
      ++i;
      continue;
    }
    const char* const begin = s.data() + i;
    const char* p = begin;
    if (*p == '+' && p + 1 < end) ++p;
    double v = 0.0;
    const auto [ptr, ec] = std::from_chars(p, end, v);
    const bool ends = ptr == end || isSeparator(*ptr) || (glued && (*ptr == '-' || *ptr == '+'));
    if (ec == std::errc::invalid_argument || !ends) {
      std::size_t stop = i;
      while (stop < s.size() && !isSeparator(s[stop])) ++stop;
      std::string message = "'";
      message.append(s.substr(i, stop - i));
      message.append("' is not a number");
      file.fail(lineNo, message);
    }
    const std::string token(begin, ptr);
    if (ec == std::errc::result_out_of_range) {
      file.fail(lineNo, "value " + token + " is out of the range of a double");
    }
    if (!std::isfinite(v)) file.fail(lineNo, "value " + token + " is not finite");
    out.push_back(v);
    i = static_cast<std::size_t>(ptr - s.data());
  }
}

bool startsWithNumber(std::string_view line) {
  line = trim(line);
  if (!line.empty() && line.front() == '+') line.remove_prefix(1);
  double v = 0.0;
  const auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), v);
  return ec == std::errc{} && (ptr == line.data() + line.size() || isSeparator(*ptr)) &&
         std::isfinite(v);
}

// The unit a header line states, if any: "UNITS OF G", "(g)", "cm/s^2", "gal", "m/s2".
std::optional<AccelerationUnit> unitInText(std::string_view text) {
  const std::string u = upper(text);
  if (u.find("CM/S") != std::string::npos || u.find("CM/SEC") != std::string::npos ||
      u.find("GAL") != std::string::npos) {
    return AccelerationUnit::centimetresPerSecondSquared;
  }
  if (u.find("M/S") != std::string::npos) return AccelerationUnit::metresPerSecondSquared;
  for (const char* g : {"UNITS OF G", "(G)", "[G]", "IN G", "UNITS: G", "UNIT: G"}) {
    const std::size_t at = u.find(g);
    if (at == std::string::npos) continue;
    const std::size_t after = at + std::strlen(g);
    if (after >= u.size() || !std::isalpha(static_cast<unsigned char>(u[after]))) {
      return AccelerationUnit::g;
    }
  }
  return std::nullopt;
}

// The number after "KEY=" (or "KEY =") on a header line.
std::optional<double> keywordValue(const TextFile& file, std::size_t lineNo, const char* key) {
  const std::string u = upper(file.lines[lineNo - 1]);
  std::size_t at = 0;
  while ((at = u.find(key, at)) != std::string::npos) {
    std::size_t p = at + std::strlen(key);
    while (p < u.size() && u[p] == ' ') ++p;
    if (p < u.size() && u[p] == '=') {
      ++p;
      while (p < u.size() && u[p] == ' ') ++p;
      double v = 0.0;
      const auto [ptr, ec] = std::from_chars(u.data() + p, u.data() + u.size(), v);
      if (ec != std::errc{} || !std::isfinite(v)) {
        file.fail(lineNo, std::string(key) + "= is not followed by a number");
      }
      return v;
    }
    at = p;
  }
  return std::nullopt;
}

// Values from line `first` on until the end, exactly `count` of them.
std::vector<double> readValues(const TextFile& file,
                               std::size_t first,
                               std::size_t count,
                               std::size_t countLine,
                               const std::string& countName) {
  std::vector<double> values;
  // The count is only announced: the storage grows with the values actually read.
  values.reserve(std::min<std::size_t>(count, 1u << 20));
  std::size_t lastData = first - 1;
  for (std::size_t lineNo = first; lineNo <= file.lines.size(); ++lineNo) {
    const std::size_t before = values.size();
    parseNumbers(file, lineNo, true, values);
    if (values.size() > before) lastData = lineNo;
    if (values.size() > count) {
      file.fail(lineNo, "the data hold more than the " + std::to_string(count) + " values that " +
                            countName + " on line " + std::to_string(countLine) + " announces");
    }
  }
  if (values.size() < count) {
    file.fail(lastData, "the data end after " + std::to_string(values.size()) + " values; " +
                            countName + " on line " + std::to_string(countLine) + " announces " +
                            std::to_string(count));
  }
  return values;
}

std::size_t checkedCount(const TextFile& file, std::size_t lineNo, double v, const char* what) {
  if (!(v >= 1.0) || v != std::floor(v) || v > static_cast<double>(api::kMaxCount)) {
    file.fail(lineNo, std::string(what) + " " + show(v) + " must be a whole number from 1 to " +
                          std::to_string(api::kMaxCount));
  }
  return static_cast<std::size_t>(v);
}

Record readAt2(const TextFile& file) {
  if (file.lines.size() < 4) {
    file.fail(file.lines.size(), "the file ends inside the 4-line header of a PEER .AT2 record");
  }
  const auto npts = keywordValue(file, 4, "NPTS");
  if (!npts) file.fail(4, "the header line has no NPTS= count");
  const auto dt = keywordValue(file, 4, "DT");
  if (!dt) file.fail(4, "the header line has no DT= time step");
  if (!(*dt > 0.0)) file.fail(4, "DT= " + show(*dt) + " must be positive");
  const std::size_t count = checkedCount(file, 4, *npts, "NPTS=");
  Record r;
  r.format = RecordFormat::at2;
  r.title = std::string(trim(file.lines[1]));
  r.timeStep = *dt;
  r.unit = unitInText(file.lines[2]);
  r.samples = readValues(file, 5, count, 4, "NPTS=");
  return r;
}

Record readSmc(const TextFile& file) {
  constexpr std::size_t kTextLines = 11, kIntegers = 48, kReals = 50;
  std::size_t lineNo = kTextLines;
  if (file.lines.size() <= lineNo)
    file.fail(file.lines.size(), "the file ends inside the SMC text header");
  auto block = [&](std::size_t wanted, const char* what) {
    std::vector<double> v;
    while (v.size() < wanted) {
      if (++lineNo > file.lines.size()) {
        file.fail(file.lines.size(), std::string("the file ends inside the SMC ") + what);
      }
      parseNumbers(file, lineNo, true, v);
    }
    if (v.size() > wanted) {
      file.fail(lineNo, std::string("the SMC ") + what + " holds more than " +
                            std::to_string(wanted) + " numbers");
    }
    return v;
  };
  const std::vector<double> integers = block(kIntegers, "integer header");
  const std::size_t integerEnd = lineNo;
  const std::vector<double> reals = block(kReals, "real header");
  const std::size_t realStart = integerEnd + 1;
  const double nComments = integers[15];
  if (!(nComments >= 0.0) || nComments != std::floor(nComments) ||
      nComments > static_cast<double>(file.lines.size())) {
    file.fail(integerEnd, "the number of comment lines " + show(nComments) + " is not valid");
  }
  const std::size_t count = checkedCount(file, integerEnd, integers[16], "the sample count");
  const double rate = reals[1];
  // 1.7e38 marks an unknown value in SMC headers.
  if (!(rate > 0.0) || rate >= 1.0e38) {
    file.fail(realStart,
              "the sampling rate " + show(rate) + " per second must be given and positive");
  }
  // The title: the first comment line that, like an AT2's second line, gives the event and the
  // station separated by commas.
  std::string title;
  for (std::size_t k = 0; k < static_cast<std::size_t>(nComments); ++k) {
    if (++lineNo > file.lines.size())
      file.fail(file.lines.size(), "the file ends inside the SMC comments");
    const std::string_view line = file.lines[lineNo - 1];
    if (line.empty() || line.front() != '|') {
      file.fail(lineNo, "comment line " + std::to_string(k + 1) + " of " + show(nComments) +
                            " does not start with '|'");
    }
    if (title.empty() && line.find(',') != std::string_view::npos) {
      title = std::string(trim(line.substr(1)));
    }
  }
  Record r;
  r.title = title;
  r.format = RecordFormat::smc;
  r.timeStep = 1.0 / rate;
  r.unit = AccelerationUnit::centimetresPerSecondSquared;
  r.samples = readValues(file, lineNo + 1, count, integerEnd, "the sample count");
  return r;
}

// Rows of a one- or two-column text file; lines before the first number are a header.
struct Columns {
  std::size_t width = 0;
  std::vector<std::vector<double>> columns;
  std::vector<std::size_t> lineOf;  // the line of each row
  std::string header;
};

Columns readColumns(const TextFile& file) {
  Columns c;
  std::vector<double> row;
  for (std::size_t lineNo = 1; lineNo <= file.lines.size(); ++lineNo) {
    const std::string_view line = trim(file.lines[lineNo - 1]);
    if (line.empty() || line.front() == '#') continue;
    if (c.width == 0 && !startsWithNumber(line)) {
      c.header += std::string(line) + "\n";
      continue;
    }
    row.clear();
    parseNumbers(file, lineNo, false, row);
    if (c.width == 0) {
      if (row.size() > 2) {
        file.fail(lineNo, "the line holds " + std::to_string(row.size()) +
                              " values; a record has one column (acceleration) or two (time, "
                              "acceleration)");
      }
      c.width = row.size();
      c.columns.resize(c.width);
    } else if (row.size() != c.width) {
      file.fail(lineNo, "the line holds " + std::to_string(row.size()) +
                            " values; the lines "
                            "before it hold " +
                            std::to_string(c.width));
    }
    for (std::size_t k = 0; k < c.width; ++k) c.columns[k].push_back(row[k]);
    c.lineOf.push_back(lineNo);
  }
  if (c.width == 0) file.fail(0, "holds no numbers");
  if (c.lineOf.size() > api::kMaxCount) file.fail(0, "holds more values than a record can have");
  return c;
}

Record readText(const TextFile& file, const RecordOptions& options) {
  Columns c = readColumns(file);
  Record r;
  r.unit = unitInText(c.header);
  if (c.width == 1) {
    r.format = RecordFormat::oneColumn;
    if (!options.timeStep) {
      file.fail(0, "holds one column of values and no time step; the time step must be given");
    }
    r.timeStep = *options.timeStep;
    r.samples = std::move(c.columns[0]);
    return r;
  }
  r.format = RecordFormat::twoColumn;
  const std::vector<double>& t = c.columns[0];
  const std::vector<double>& a = c.columns[1];
  if (t.size() < 2) file.fail(c.lineOf[0], "a time/value record needs at least 2 lines of data");
  for (std::size_t k = 1; k < t.size(); ++k) {
    if (t[k] < t[k - 1]) {
      file.fail(c.lineOf[k], "time " + show(t[k]) + " s is before the time " + show(t[k - 1]) +
                                 " s on line " + std::to_string(c.lineOf[k - 1]));
    }
  }
  double step = 0.0;
  if (options.timeStep) {
    step = *options.timeStep;
    if (t.front() == t.back()) file.fail(c.lineOf.back(), "the times span no time");
  } else {
    // The file's own step: the first one, which every later step must repeat (to 1 %).
    step = t[1] - t[0];
    if (!(step > 0.0)) {
      file.fail(c.lineOf[1], "the time step " + show(step) + " s from line " +
                                 std::to_string(c.lineOf[0]) + " must be positive");
    }
    for (std::size_t k = 2; k < t.size(); ++k) {
      const double d = t[k] - t[k - 1];
      if (std::fabs(d - step) > 0.01 * step) {
        std::string dText, stepText;
        api::showApart(d, step, dText, stepText);
        file.fail(c.lineOf[k], "the time step " + dText + " s differs from the step " + stepText +
                                   " s of the first lines; give a time step to "
                                   "resample at");
      }
    }
  }
  if (t.back() < 0.0) {
    file.fail(c.lineOf.back(), "the times end at " + show(t.back()) + " s, before t = 0");
  }
  try {
    r.samples = resample(t, a, step);
  } catch (const std::invalid_argument& e) {
    file.fail(0, e.what());
  }
  r.timeStep = step;
  return r;
}

bool hasSmcExtension(const std::filesystem::path& path) {
  return upper(path.extension().string()) == ".SMC";
}

bool looksLikeAt2(const TextFile& file) {
  if (upper(file.path.extension().string()) == ".AT2") return true;
  if (file.lines.size() < 4) return false;
  const std::string u = upper(file.lines[3]);
  return u.find("NPTS") != std::string::npos && u.find("DT") != std::string::npos;
}

RecordFormat detect(const TextFile& file) {
  if (hasSmcExtension(file.path)) return RecordFormat::smc;
  if (looksLikeAt2(file)) return RecordFormat::at2;
  return readColumns(file).width == 1 ? RecordFormat::oneColumn : RecordFormat::twoColumn;
}

}  // namespace

namespace {

std::string located(const std::filesystem::path& path,
                    std::size_t line,
                    const std::string& message) {
  std::string text = path.string();
  if (line > 0) {
    text += ':';
    text += std::to_string(line);
  }
  text += ": ";
  text += message;
  return text;
}

}  // namespace

RecordError::RecordError(const std::filesystem::path& path,
                         std::size_t line,
                         const std::string& message)
    : std::invalid_argument(located(path, line, message)), path_(path), line_(line) {}

std::string_view name(AccelerationUnit unit) noexcept {
  switch (unit) {
    case AccelerationUnit::g:
      return "g";
    case AccelerationUnit::centimetresPerSecondSquared:
      return "cm/s2";
    case AccelerationUnit::metresPerSecondSquared:
      return "m/s2";
  }
  return "?";
}

std::optional<AccelerationUnit> parseAccelerationUnit(std::string_view text) {
  const std::string u = upper(trim(text));
  if (u == "G") return AccelerationUnit::g;
  if (u == "CM/S2" || u == "CM/S^2" || u == "CM/S/S" || u == "CM/S**2" || u == "GAL") {
    return AccelerationUnit::centimetresPerSecondSquared;
  }
  if (u == "M/S2" || u == "M/S^2" || u == "M/S/S" || u == "M/S**2") {
    return AccelerationUnit::metresPerSecondSquared;
  }
  return std::nullopt;
}

double centimetresPerSecondSquared(AccelerationUnit unit) noexcept {
  switch (unit) {
    case AccelerationUnit::g:
      return 980.665;
    case AccelerationUnit::centimetresPerSecondSquared:
      return 1.0;
    case AccelerationUnit::metresPerSecondSquared:
      return 100.0;
  }
  return 1.0;
}

std::string_view name(RecordFormat format) noexcept {
  switch (format) {
    case RecordFormat::at2:
      return "PEER AT2";
    case RecordFormat::smc:
      return "USGS SMC";
    case RecordFormat::twoColumn:
      return "time/value text";
    case RecordFormat::oneColumn:
      return "one-column text";
  }
  return "?";
}

RecordFormat detectRecordFormat(const std::filesystem::path& path) {
  return detect(readLines(path));
}

Record readRecord(const std::filesystem::path& path, const RecordOptions& options) {
  const TextFile file = readLines(path);
  if (options.timeStep && !(*options.timeStep > 0.0 && std::isfinite(*options.timeStep))) {
    file.fail(0, "the given time step " + show(*options.timeStep) + " must be positive and finite");
  }
  const RecordFormat format = options.format ? *options.format : detect(file);
  Record r;
  switch (format) {
    case RecordFormat::at2:
      r = readAt2(file);
      break;
    case RecordFormat::smc:
      r = readSmc(file);
      break;
    case RecordFormat::twoColumn:
    case RecordFormat::oneColumn:
      r = readText(file, options);
      break;
  }
  if (options.unit) r.unit = options.unit;
  r.name = path.filename().string();
  return r;
}

}  // namespace structnum
