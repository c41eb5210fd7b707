// The reader of CSMIP/DMG V2 records: the corrected accelerograms of the California strong-motion
// program, one file per station holding its channels one after another. A channel is a block of
// 25 text lines, 100 integers (16I5, 7 lines), 100 reals (8F10.3, 13 lines), then the
// acceleration, velocity and displacement series, each announced by a line such as
// " 3251 POINTS OF ACCEL DATA EQUALLY SPACED AT  .020 SEC.  (UNITS: CM/SEC/SEC)" and written
// 8F10.3, and the end line "/&  ----------  END OF DATA FOR CHANNEL  1  ----------". Only the
// acceleration is read. The fields are fixed-width and run together where a number fills its
// field ("   9013043" is 90 and 13043), so they are cut by their columns, never split at blanks.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "records/record_reading.hpp"

namespace structnum::records {

namespace {

constexpr std::size_t kTextLines = 25;
constexpr std::size_t kIntegers = 100, kIntegersPerLine = 16, kIntegerWidth = 5;
constexpr std::size_t kReals = 100, kRealsPerLine = 8, kRealWidth = 10;
constexpr std::size_t kValuesPerLine = 8, kValueWidth = 10;
// The lines of a channel before its acceleration values: text, integers, reals, the series line.
constexpr std::size_t kHeaderLines = kTextLines +
                                     (kIntegers + kIntegersPerLine - 1) / kIntegersPerLine +
                                     (kReals + kRealsPerLine - 1) / kRealsPerLine + 1;
// Files copied from tape are padded with Ctrl-Z bytes to a whole record of 128 bytes.
constexpr char kPad = '\x1A';

bool isBlank(char c) { return c == kPad || std::isspace(static_cast<unsigned char>(c)) != 0; }

// A line without its trailing blanks and padding.
std::string_view content(const TextFile& file, std::size_t lineNo) {
  std::string_view s = file.lines[lineNo - 1];
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string upperContent(const TextFile& file, std::size_t lineNo) {
  return upper(trim(content(file, lineNo)));
}

// Runs of blanks made one space.
std::string collapsed(std::string_view s) {
  std::string out;
  for (const char c : trim(s)) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

// A number written as a whole: "-.787", "+3.1", "3251"; nothing else may be in `s`.
std::optional<double> wholeNumber(std::string_view s) {
  if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
  double v = 0.0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || ptr != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The number that starts `s` after blanks, and the rest of `s` after it.
std::optional<double> leadingNumber(std::string_view& s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  double v = 0.0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || !std::isfinite(v)) return std::nullopt;
  s.remove_prefix(static_cast<std::size_t>(ptr - s.data()));
  return v;
}

// The text after `key` in `line` (upper case), or nothing where the key is absent.
std::optional<std::string_view> after(std::string_view line, std::string_view key) {
  const std::size_t at = line.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  return line.substr(at + key.size());
}

// `count` fixed-width numbers of `width` columns from line `lineNo`, appended to `out`; a field
// that is blank or not a number, too few fields or more text after them fail with the line.
void readFields(const TextFile& file,
                std::size_t lineNo,
                std::size_t count,
                std::size_t width,
                bool integers,
                const std::string& what,
                std::vector<double>& out) {
  const std::string_view s = content(file, lineNo);
  if (s.size() <= (count - 1) * width) {
    file.fail(lineNo, "the line ends after " + std::to_string((s.size() + width - 1) / width) +
                          " of the " + std::to_string(count) + " fields of " + what +
                          " it should hold");
  }
  if (s.size() > count * width) {
    file.fail(lineNo, "the line holds more than the " + std::to_string(count) + " fields of " +
                          what + " it should hold");
  }
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t at = k * width;
    const std::string_view f = trim(s.substr(at, width));
    const std::string columns =
        "columns " + std::to_string(at + 1) + "-" + std::to_string(at + width);
    if (f.empty()) file.fail(lineNo, columns + " (a field of " + what + ") are blank");
    const std::optional<double> v = wholeNumber(f);
    const bool digitsOnly =
        std::all_of(f.begin() + (f.front() == '-' || f.front() == '+' ? 1 : 0), f.end(),
                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
    if (!v || (integers && !digitsOnly)) {
      file.fail(lineNo, "'" + std::string(f) + "' in " + columns + " (a field of " + what +
                            ") is not " + (integers ? "a whole number" : "a number"));
    }
    out.push_back(*v);
  }
}

// A line that starts a channel, a series or a channel's end rather than holding values.
bool isBlockLine(const std::string& u) {
  return u.find("POINTS OF") != std::string::npos || u.rfind("/&", 0) == 0 ||
         u.rfind("CORRECTED ACCELEROGRAM", 0) == 0;
}

// A date and time as the headers write them: "05/02/83, 16:42:48.2 PDT" (month first, a year of
// two digits or four, the seconds with their fraction as written, the time zone).
struct Stamp {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  std::string seconds;  // "48.2", empty where not given
  std::string zone;
};

std::optional<int> digits(std::string_view& s, std::size_t least, std::size_t most) {
  std::size_t n = 0;
  while (n < s.size() && n < most && std::isdigit(static_cast<unsigned char>(s[n]))) ++n;
  if (n < least) return std::nullopt;
  int v = 0;
  std::from_chars(s.data(), s.data() + n, v);
  s.remove_prefix(n);
  return v;
}

bool skip(std::string_view& s, char c) {
  if (s.empty() || s.front() != c) return false;
  s.remove_prefix(1);
  return true;
}

void skipBlanks(std::string_view& s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == ',')) s.remove_prefix(1);
}

std::optional<Stamp> parseStamp(std::string_view s) {
  Stamp t;
  skipBlanks(s);
  const auto month = digits(s, 1, 2);
  if (!month || !skip(s, '/')) return std::nullopt;
  const auto day = digits(s, 1, 2);
  if (!day || !skip(s, '/')) return std::nullopt;
  const std::size_t before = s.size();
  const auto year = digits(s, 2, 4);
  const std::size_t yearDigits = before - s.size();
  if (!year || (yearDigits != 2 && yearDigits != 4)) return std::nullopt;
  skipBlanks(s);
  const auto hour = digits(s, 1, 2);
  if (!hour || !skip(s, ':')) return std::nullopt;
  const auto minute = digits(s, 2, 2);
  if (!minute) return std::nullopt;
  if (skip(s, ':')) {
    std::size_t n = 0;
    while (n < s.size() && (std::isdigit(static_cast<unsigned char>(s[n])) || s[n] == '.')) ++n;
    t.seconds = std::string(s.substr(0, n));
    s.remove_prefix(n);
    const auto v = wholeNumber(t.seconds);
    if (!v || *v >= 61.0 || t.seconds.front() == '.') return std::nullopt;
    if (t.seconds.size() == 1 || t.seconds[1] == '.') t.seconds.insert(0, "0");
  }
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  std::size_t n = 0;
  while (n < s.size() && std::isalpha(static_cast<unsigned char>(s[n]))) ++n;
  t.zone = upper(s.substr(0, n));
  // A year of two digits is of the 1900s from 30 on (the first accelerograms date from 1933).
  t.year = yearDigits == 4 ? *year : *year >= 30 ? 1900 + *year : 2000 + *year;
  t.month = *month;
  t.day = *day;
  t.hour = *hour;
  t.minute = *minute;
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59) {
    return std::nullopt;
  }
  return t;
}

// Hours east of UTC of the zones the files name.
std::optional<int> zoneOffset(const std::string& zone) {
  struct Zone {
    const char* name;
    int hours;
  };
  static constexpr Zone zones[] = {{"UTC", 0},   {"GMT", 0},   {"Z", 0},    {"PST", -8},
                                   {"PDT", -7},  {"MST", -7},  {"MDT", -6}, {"CST", -6},
                                   {"CDT", -5},  {"EST", -5},  {"EDT", -4}, {"AKST", -9},
                                   {"AKDT", -8}, {"HST", -10}, {"AST", -4}};
  for (const Zone& z : zones) {
    if (zone == z.name) return z.hours;
  }
  return std::nullopt;
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back.
long long daysOfDate(int y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153LL * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void dateOfDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

// The stamp in UTC, written "1983-05-02 23:42:48.2 UTC", where its zone is known.
std::optional<std::string> inUtc(const Stamp& t) {
  const std::optional<int> offset = zoneOffset(t.zone);
  if (!offset) return std::nullopt;
  const long long minutes =
      daysOfDate(t.year, t.month, t.day) * 1440LL + t.hour * 60LL + t.minute - *offset * 60LL;
  const long long days = minutes >= 0 ? minutes / 1440 : -((-minutes + 1439) / 1440);
  const long long inDay = minutes - days * 1440;
  int y = 0, m = 0, d = 0;
  dateOfDays(days, y, m, d);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", y, m, d,
                static_cast<int>(inDay / 60), static_cast<int>(inDay % 60));
  std::string out = text;
  if (!t.seconds.empty()) out += ":" + t.seconds;
  return out + " UTC";
}

std::string offsetText(int hours) {
  return hours == 0 ? "UTC" : "UTC" + std::string(hours > 0 ? "+" : "") + std::to_string(hours);
}

// A number as short as it reads back: ".050" is "0.05".
std::string shortest(double v) {
  char text[32];
  const auto [ptr, ec] = std::to_chars(text, text + sizeof text, v);
  return ec == std::errc{} ? std::string(text, ptr) : std::string();
}

// What the text lines of a channel tell.
struct ChannelText {
  int fileNumber = 0;  // the channel's number as the file gives it, 0 where it does not
  std::string component, station, title, eventTime, magnitude, filter, firstSampleTime;
  std::vector<std::string> notes;
  std::size_t countLine = 0, stepLine = 0;  // the text lines with the count and the step
  std::optional<double> count, step;
};

// The first sample's time from a "TRIGGER TIME:" line (`text`, its upper case after the key
// `rest`): in UTC where its zone is known, else as written, with a note.
void readTrigger(std::string_view text, std::string_view rest, ChannelText& c) {
  const std::string written = collapsed(text.substr(text.size() - rest.size()));
  const std::optional<Stamp> t = parseStamp(rest);
  const std::optional<std::string> utc = t ? inUtc(*t) : std::nullopt;
  if (utc) {
    c.firstSampleTime = *utc;
    c.notes.push_back(
        "the first sample is at the trigger time " + written +
        (t->zone == "UTC" || t->zone == "GMT" || t->zone == "Z"
             ? ""
             : ", local time (" + offsetText(*zoneOffset(t->zone)) + "), converted to UTC"));
  } else {
    c.firstSampleTime = written;
    c.notes.push_back("the first sample is at the trigger time " + written);
  }
}

// "ML=6.5(BRK)": a magnitude of line `u` (in upper case), with its kind, or none.
std::string magnitudeOf(const std::string& u) {
  for (const char* kind : {"ML", "MS", "MW", "MB", "MD", "M"}) {
    const std::string key = std::string(kind) + "=";
    for (std::size_t at = u.find(key); at != std::string::npos; at = u.find(key, at + 1)) {
      if (at > 0 && std::isalnum(static_cast<unsigned char>(u[at - 1]))) continue;
      std::string_view r = std::string_view(u).substr(at + key.size());
      if (const auto m = leadingNumber(r); m && *m > 0.0 && *m < 10.0) {
        return kind + shortest(*m);
      }
    }
  }
  return "";
}

// "FILTERED WITH RAMPS AT  .050- .100 AND 23.00-25.00 CYC/SEC" (`rest` after the key): the two
// ramps of a band pass, in Hz, or the line `text` as written where they cannot be read.
std::string filterOf(std::string_view rest, std::string_view text) {
  std::string_view r = rest;
  double f[4] = {};
  bool read = true;
  for (int k = 0; k < 4 && read; ++k) {
    const auto v = leadingNumber(r);
    read = v.has_value();
    if (read) f[k] = *v;
    while (!r.empty() && r.front() == ' ') r.remove_prefix(1);
    if (k == 0 || k == 2) read = read && skip(r, '-');
    if (k == 1) {
      read = read && r.rfind("AND", 0) == 0;
      if (read) r.remove_prefix(3);
    }
  }
  return read ? "band pass, ramps " + shortest(f[0]) + "-" + shortest(f[1]) + " Hz and " +
                    shortest(f[2]) + "-" + shortest(f[3]) + " Hz"
              : collapsed(text);
}

ChannelText readText(const TextFile& file, std::size_t first) {
  ChannelText c;
  std::string event, stationName;
  for (std::size_t lineNo = first; lineNo < first + kTextLines; ++lineNo) {
    const std::string u = upperContent(file, lineNo);
    const std::string_view text = trim(content(file, lineNo));
    if (lineNo == first + 2) event = collapsed(text);
    if (auto rest = after(u, "CHAN"); rest && c.component.empty()) {
      std::string_view r = *rest;
      const auto number = leadingNumber(r);
      while (!r.empty() && r.front() == ' ') r.remove_prefix(1);
      if (number && skip(r, ':')) {
        std::string component = collapsed(r);
        if (component.size() >= 4 && component.compare(component.size() - 4, 4, "FROM") == 0) {
          component = collapsed(component.substr(0, component.size() - 4));
        }
        if (*number >= 1.0 && *number <= 999.0) c.fileNumber = static_cast<int>(*number);
        c.component = component;
      }
    }
    if (u.rfind("STATION NO.", 0) == 0) {
      std::string_view r = std::string_view(u).substr(11);
      while (!r.empty() && r.front() == ' ') r.remove_prefix(1);
      const std::string code(r.substr(0, r.find(' ')));
      if (lineNo + 1 < first + kTextLines) stationName = collapsed(content(file, lineNo + 1));
      c.station = collapsed(code + " " + stationName);
      c.notes.push_back(collapsed(text));
    }
    if (const auto rest = after(u, "TRIGGER TIME:")) readTrigger(text, *rest, c);
    if (const auto rest = after(u, "ORIGIN"); rest && c.eventTime.empty()) {
      const std::size_t colon = rest->find(':');
      const std::optional<Stamp> t =
          colon == std::string_view::npos ? std::nullopt : parseStamp(rest->substr(colon + 1));
      if (const std::optional<std::string> utc = t ? inUtc(*t) : std::nullopt) c.eventTime = *utc;
    }
    if (c.magnitude.empty()) c.magnitude = magnitudeOf(u);
    if (const auto rest = after(u, "FILTERED WITH RAMPS AT")) c.filter = filterOf(*rest, text);
    // The count and the step the text announces: "  3251 POINTS OF INSTRUMENT- AND ...",
    // "AT EQUALLY-SPACED INTERVALS OF    .020  SEC.".
    if (u.find("POINTS OF") != std::string::npos && !c.count) {
      std::string_view r = u;
      if (const auto v = leadingNumber(r)) {
        c.count = v;
        c.countLine = lineNo;
      }
    }
    if (const auto rest = after(u, "INTERVALS OF"); rest && !c.step) {
      std::string_view r = *rest;
      if (const auto v = leadingNumber(r)) {
        c.step = v;
        c.stepLine = lineNo;
      }
    }
  }
  // Without an origin time in UTC, the event's time as the fourth line writes it ("MAY 2, 1983
  // 16:42 PDT"), where it holds one.
  if (c.eventTime.empty() && first + 3 <= file.lines.size()) {
    const std::string_view line = trim(content(file, first + 3));
    const std::string_view date = trim(line.substr(0, line.find('(')));
    if (date.find(':') != std::string_view::npos) c.eventTime = collapsed(date);
  }
  c.title = stationName.empty() ? event : event.empty() ? stationName : event + ", " + stationName;
  return c;
}

// One channel found in the file, and where its acceleration lies.
struct Channel {
  ChannelText text;
  std::size_t seriesLine = 0;  // the line announcing the acceleration series
  std::size_t count = 0;
  double step = 0.0;
  AccelerationUnit unit = AccelerationUnit::centimetresPerSecondSquared;
};

// The count, step and unit of a series line, checked against the channel's text.
void readSeriesLine(const TextFile& file, Channel& c, const RecordOptions& options) {
  const std::size_t lineNo = c.seriesLine;
  const std::string u = upperContent(file, lineNo);
  if (u.find("POINTS OF ACCEL DATA") == std::string::npos) {
    file.fail(lineNo,
              "expected the line announcing the acceleration series, 'N POINTS OF ACCEL "
              "DATA EQUALLY SPACED AT dt SEC. (UNITS: ...)', after the channel's "
              "headers");
  }
  std::string_view r = u;
  const auto n = leadingNumber(r);
  if (!n) file.fail(lineNo, "the line does not start with the number of points");
  c.count = checkedCount(file, lineNo, *n, "the number of points");
  checkBound(file, lineNo, c.count, "the number of points", options);
  if (c.text.count && *c.text.count != *n) {
    file.fail(lineNo, "the " + shortest(*n) + " points announced here differ from the " +
                          shortest(*c.text.count) + " of line " + std::to_string(c.text.countLine));
  }
  const auto at = after(u, "SPACED AT");
  std::string_view s = at ? *at : std::string_view();
  const auto step = at ? leadingNumber(s) : std::nullopt;
  if (!step) file.fail(lineNo, "the line gives no time step ('EQUALLY SPACED AT dt SEC.')");
  if (!(*step > 0.0)) file.fail(lineNo, "the time step " + shortest(*step) + " s must be positive");
  if (c.text.step && *c.text.step != *step) {
    file.fail(lineNo, "the time step " + shortest(*step) + " s differs from the " +
                          shortest(*c.text.step) + " s of line " + std::to_string(c.text.stepLine));
  }
  c.step = *step;
  const auto units = after(u, "UNITS:");
  if (!units) file.fail(lineNo, "the line states no units ('(UNITS: CM/SEC/SEC)')");
  std::string word(trim(units->substr(0, units->find(')'))));
  for (std::size_t p; (p = word.find("SEC")) != std::string::npos;) word.replace(p, 3, "S");
  const std::optional<AccelerationUnit> unit = parseAccelerationUnit(word);
  if (!unit) {
    file.fail(lineNo, "the units '" + std::string(trim(units->substr(0, units->find(')')))) +
                          "' are not a unit of acceleration");
  }
  c.unit = *unit;
}

// The integer and real headers of the channel from line `first`, read to check that they are
// whole (the facts they repeat are taken from the text). Returns the line after them.
std::size_t checkHeaders(const TextFile& file, std::size_t first) {
  std::vector<double> header;
  std::size_t lineNo = first + kTextLines;
  for (std::size_t k = 0; k < kIntegers; k += kIntegersPerLine, ++lineNo) {
    readFields(file, lineNo, std::min(kIntegersPerLine, kIntegers - k), kIntegerWidth, true,
               "the integer header (16I5)", header);
  }
  for (std::size_t k = 0; k < kReals; k += kRealsPerLine, ++lineNo) {
    readFields(file, lineNo, std::min(kRealsPerLine, kReals - k), kRealWidth, false,
               "the real header (8F10.3)", header);
  }
  return lineNo;
}

// The series of channel `c` from the line after its series line: the acceleration (its values
// into `values` where `chosen`), then those the reader passes over (velocity and displacement),
// until the channel's end line. Returns the line of the end line.
std::size_t readSeries(const TextFile& file,
                       const Channel& c,
                       std::size_t last,
                       const std::string& channelName,
                       bool chosen,
                       std::vector<double>& values) {
  std::string series = "acceleration";
  std::size_t count = c.count, countLine = c.seriesLine;
  std::size_t lineNo = c.seriesLine + 1;
  for (;;) {
    for (std::size_t k = 0; k < count; k += kValuesPerLine, ++lineNo) {
      const std::string held = " after " + std::to_string(k) + " of the " + std::to_string(count) +
                               " values that line " + std::to_string(countLine) + " announces";
      if (lineNo > last)
        file.fail(last, "the " + series + " data of " + channelName + " end" + held);
      if (isBlockLine(upperContent(file, lineNo))) {
        file.fail(lineNo, "the " + series + " data of " + channelName + " end" + held);
      }
      if (chosen && series == "acceleration") {
        readFields(file, lineNo, std::min(kValuesPerLine, count - k), kValueWidth, false,
                   "the " + series + " data (8F10.3)", values);
      }
    }
    if (lineNo > last) {
      file.fail(last, "the file ends inside " + channelName +
                          ": its end line '/& ... END OF DATA FOR CHANNEL' is missing");
    }
    const std::string u = upperContent(file, lineNo);
    if (u.rfind("/&", 0) == 0) break;
    if (u.find("POINTS OF") == std::string::npos) {
      if (!u.empty() && std::strchr("+-.0123456789", u.front()) != nullptr) {
        file.fail(lineNo, "the " + series + " data of " + channelName + " hold more than the " +
                              std::to_string(count) + " values that line " +
                              std::to_string(countLine) + " announces");
      }
      file.fail(lineNo,
                "expected the next series ('N POINTS OF ... DATA') or the end line "
                "'/& ...' of " +
                    channelName);
    }
    std::string_view r = u;
    const auto n = leadingNumber(r);
    if (!n) file.fail(lineNo, "the line does not start with the number of points");
    count = checkedCount(file, lineNo, *n, "the number of points");
    countLine = lineNo;
    series = u.find("POINTS OF VELOC") != std::string::npos   ? "velocity"
             : u.find("POINTS OF DISPL") != std::string::npos ? "displacement"
                                                              : "further";
    ++lineNo;
  }
  return lineNo;
}

// The record of channel `number`, its samples `values`.
Record recordOf(const Channel& c, int number, std::vector<double> values) {
  Record rec;
  rec.format = RecordFormat::dmg;
  rec.title = c.text.title;
  rec.timeStep = c.step;
  rec.samples = std::move(values);
  rec.unit = c.unit;
  rec.station = c.text.station;
  rec.component = c.text.component;
  rec.eventTime = c.text.eventTime;
  rec.magnitude = c.text.magnitude;
  rec.firstSampleTime = c.text.firstSampleTime;
  rec.filter = c.text.filter;
  rec.channel = number;
  rec.notes = c.text.notes;
  if (c.text.fileNumber != 0 && c.text.fileNumber != number) {
    rec.notes.push_back("the file numbers this channel " + std::to_string(c.text.fileNumber));
  }
  rec.notes.push_back(
      "the acceleration series read; the velocity and displacement series "
      "of the file are not");
  return rec;
}

}  // namespace

bool looksLikeDmg(const TextFile& file) {
  if (file.lines.empty() || upperContent(file, 1).rfind("CORRECTED ACCELEROGRAM", 0) != 0) {
    return false;
  }
  const std::size_t last = std::min(file.lines.size(), kTextLines);
  for (std::size_t lineNo = 2; lineNo <= last; ++lineNo) {
    if (upperContent(file, lineNo).find("POINTS OF") != std::string::npos) return true;
  }
  return false;
}

std::vector<Record> readDmg(const TextFile& file, const RecordOptions& options) {
  // The last line that is not padding.
  std::size_t last = file.lines.size();
  while (last > 0 && content(file, last).empty()) --last;
  std::vector<Channel> channels;
  std::vector<Record> records;
  std::size_t lineNo = 1;
  while (lineNo <= last) {
    if (content(file, lineNo).empty()) {
      ++lineNo;
      continue;
    }
    const std::size_t first = lineNo;
    const std::string channelName = "channel " + std::to_string(channels.size() + 1);
    if (upperContent(file, first).rfind("CORRECTED ACCELEROGRAM", 0) != 0) {
      file.fail(first,
                "expected the first line of a channel, 'CORRECTED ACCELEROGRAM ... "
                "CHAN n: ...'");
    }
    if (last < first + kHeaderLines - 1) {
      file.fail(last, "the file ends inside the headers of " + channelName);
    }
    Channel c;
    c.text = readText(file, first);
    lineNo = checkHeaders(file, first);
    c.seriesLine = lineNo;
    readSeriesLine(file, c, options);
    const int number = static_cast<int>(channels.size()) + 1;
    const bool chosen = !options.channel || *options.channel == number;
    std::vector<double> values;
    if (chosen) values.reserve(std::min(c.count, (last - c.seriesLine) * kValuesPerLine));
    lineNo = readSeries(file, c, last, channelName, chosen, values);
    ++lineNo;
    if (chosen) {
      records.push_back(recordOf(c, number, std::move(values)));
    }
    channels.push_back(std::move(c));
  }
  if (channels.empty()) file.fail(0, "holds no CSMIP/DMG V2 channel");
  if (records.empty()) {
    std::string list;
    for (std::size_t k = 0; k < channels.size(); ++k) {
      list += (k == 0 ? "" : ", ") + std::to_string(k + 1) +
              (channels[k].text.component.empty() ? "" : " (" + channels[k].text.component + ")");
    }
    file.fail(0, RecordErrorKind::channel,
              "has no channel " + std::to_string(*options.channel) + "; its channels are " + list,
              std::to_string(*options.channel));
  }
  return records;
}

}  // namespace structnum::records
