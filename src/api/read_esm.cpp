// The reader of ESM ASCII records (the DYNA 1.2 header, and its AFAD variant): a header of
// `KEY: value` lines, then one sample per line. The time step is SAMPLING_INTERVAL_S, the count
// NDATA, the unit UNITS; the dates come in two styles, 20190728 / 20190728_160919.870 and the
// AFAD one, 2010/11/14 / 14/11/2010 23:09:19.300 (day first, whatever the keys' names say).
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/check.hpp"
#include "api/record_reading.hpp"

namespace structnum::internal {

namespace {

// The header's lines are looked at no further than this to tell the format.
constexpr std::size_t kDetectLines = 200;

bool isKeyCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '/' || c == '^' ||
         c == '.' || c == '-';
}

// The key of a `KEY: value` line ("PGA_CM/S^2", "USER1"): upper-case letters, digits and
// _ / ^ . -, starting with a letter, right before the first colon. Empty for any other line.
std::string_view keyOf(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  const std::string_view key = line.substr(0, colon);
  if (key.front() < 'A' || key.front() > 'Z') return {};
  for (const char c : key) {
    if (!isKeyCharacter(c)) return {};
  }
  return key;
}

struct Entry {
  std::size_t lineNo;
  std::string_view value;  // blanks at both ends removed; may be empty
};

// The header: its entries by key (a key may repeat), and the line after it, where the data
// begin.
struct Header {
  std::map<std::string_view, std::vector<Entry>, std::less<>> entries;
  std::size_t dataStart = 1;
};

Header readHeader(const TextFile& file) {
  Header h;
  std::size_t lineNo = 1;
  for (; lineNo <= file.lines.size(); ++lineNo) {
    const std::string_view line = file.lines[lineNo - 1];
    const std::string_view key = keyOf(line);
    if (key.empty()) break;
    h.entries[key].push_back({lineNo, trim(line.substr(key.size() + 1))});
  }
  h.dataStart = lineNo;
  return h;
}

// The entry of a key the reader uses; a key given twice with different values is refused.
const Entry* find(const TextFile& file, const Header& h, std::string_view key) {
  const auto it = h.entries.find(key);
  if (it == h.entries.end()) return nullptr;
  const std::vector<Entry>& all = it->second;
  for (const Entry& e : all) {
    if (e.value != all.front().value) {
      file.fail(e.lineNo, std::string(key) + " '" + std::string(e.value) + "' differs from '" +
                              std::string(all.front().value) + "' on line " +
                              std::to_string(all.front().lineNo));
    }
  }
  return &all.front();
}

std::string valueOf(const TextFile& file, const Header& h, std::string_view key) {
  const Entry* e = find(file, h, key);
  return e ? std::string(e->value) : std::string();
}

// The number a key gives, the whole value; nothing where the key is missing or its value empty.
std::optional<double> numberOf(const TextFile& file, const Entry* e, std::string_view key) {
  if (e == nullptr || e->value.empty()) return std::nullopt;
  std::string_view s = e->value;
  if (s.front() == '+') s.remove_prefix(1);
  double v = 0.0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || ptr != s.data() + s.size() || !std::isfinite(v)) {
    file.fail(e->lineNo, std::string(key) + " '" + std::string(e->value) + "' is not a number");
  }
  return v;
}

// A number of `n` digits at `s[at]`, or -1.
int digits(std::string_view s, std::size_t at, std::size_t n) {
  if (at + n > s.size()) return -1;
  int v = 0;
  for (std::size_t k = at; k < at + n; ++k) {
    if (!std::isdigit(static_cast<unsigned char>(s[k]))) return -1;
    v = v * 10 + (s[k] - '0');
  }
  return v;
}

std::string twoDigits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

struct Date {
  int year, month, day;
  bool dayFirst;  // written DD/MM/YYYY
};

// "20190728", "2010/11/14" or, day first, "14/11/2010".
std::optional<Date> parseDate(std::string_view s) {
  Date d{-1, -1, -1, false};
  if (s.size() == 8) {
    d = {digits(s, 0, 4), digits(s, 4, 2), digits(s, 6, 2), false};
  } else if (s.size() == 10 && s[4] == '/' && s[7] == '/') {
    d = {digits(s, 0, 4), digits(s, 5, 2), digits(s, 8, 2), false};
  } else if (s.size() == 10 && s[2] == '/' && s[5] == '/') {
    d = {digits(s, 6, 4), digits(s, 3, 2), digits(s, 0, 2), true};
  }
  if (d.year < 0 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) return std::nullopt;
  return d;
}

// "160908", "160919.870" or "23:08:25.75" as "16:09:08", "16:09:19.870", "23:08:25.75".
std::optional<std::string> parseTime(std::string_view s) {
  int hour = -1, minute = -1, second = -1;
  std::size_t fraction = 0;
  if (s.size() >= 8 && s[2] == ':' && s[5] == ':') {
    hour = digits(s, 0, 2), minute = digits(s, 3, 2), second = digits(s, 6, 2);
    fraction = 8;
  } else if (s.size() >= 6) {
    hour = digits(s, 0, 2), minute = digits(s, 2, 2), second = digits(s, 4, 2);
    fraction = 6;
  }
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60) {
    return std::nullopt;
  }
  const std::string_view rest = s.substr(fraction);
  const auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  if (!rest.empty() && (rest.size() < 2 || rest.front() != '.' ||
                        !std::all_of(rest.begin() + 1, rest.end(), isDigit))) {
    return std::nullopt;
  }
  return twoDigits(hour) + ":" + twoDigits(minute) + ":" + twoDigits(second) + std::string(rest);
}

std::string isoDate(const Date& d) {
  return std::to_string(d.year) + "-" + twoDigits(d.month) + "-" + twoDigits(d.day);
}

// A date and a time, the ESM database's times being UTC: "2019-07-28 16:09:19.870 UTC", or
// the date alone where no time is given. Nothing where neither is; a time alone is refused.
std::string dateTime(const TextFile& file,
                     const Entry* dateEntry,
                     std::string_view dateKey,
                     std::string_view date,
                     const Entry* timeEntry,
                     std::string_view timeKey,
                     std::string_view time,
                     bool& dayFirst) {
  if (date.empty() && time.empty()) return {};
  const auto d = parseDate(date);
  if (!d) {
    file.fail(dateEntry ? dateEntry->lineNo : timeEntry->lineNo,
              std::string(dateKey) + " '" + std::string(date) +
                  "' is not a date written YYYYMMDD, YYYY/MM/DD or DD/MM/YYYY");
  }
  dayFirst = dayFirst || d->dayFirst;
  if (time.empty()) return isoDate(*d) + " UTC";
  const auto t = parseTime(time);
  if (!t) {
    file.fail(timeEntry ? timeEntry->lineNo : dateEntry->lineNo,
              std::string(timeKey) + " '" + std::string(time) +
                  "' is not a time written HHMMSS or HH:MM:SS, with or without a fraction");
  }
  return isoDate(*d) + " " + *t + " UTC";
}

}  // namespace

bool looksLikeEsm(const TextFile& file) {
  bool step = false, count = false;
  const std::size_t lines = std::min(file.lines.size(), kDetectLines);
  for (std::size_t k = 0; k < lines; ++k) {
    const std::string_view key = keyOf(file.lines[k]);
    if (key.empty()) break;
    step = step || key == "SAMPLING_INTERVAL_S";
    count = count || key == "NDATA";
  }
  return step && count;
}

std::vector<Record> readEsm(const TextFile& file, const RecordOptions& options) {
  const Header h = readHeader(file);
  const std::size_t headerEnd = h.dataStart - 1;

  const std::string dataType = valueOf(file, h, "DATA_TYPE");
  if (!dataType.empty() && upper(dataType) != "ACCELERATION") {
    file.fail(
        find(file, h, "DATA_TYPE")->lineNo,
        "DATA_TYPE '" + dataType + "' is not ACCELERATION; only acceleration records are read");
  }

  Record r;
  r.format = RecordFormat::esm;

  const Entry* units = find(file, h, "UNITS");
  if (units != nullptr && !units->value.empty()) {
    r.unit = parseAccelerationUnit(units->value);
    if (!r.unit && !options.unit) {
      file.fail(units->lineNo, "UNITS '" + std::string(units->value) +
                                   "' is not a unit of acceleration; give the unit of the record "
                                   "(--units)");
    }
  } else if (!options.unit) {
    file.fail(units ? units->lineNo : 0,
              "the header states no UNITS; give the unit of the record (--units)");
  }

  const Entry* interval = find(file, h, "SAMPLING_INTERVAL_S");
  const auto step = numberOf(file, interval, "SAMPLING_INTERVAL_S");
  if (!step) {
    file.fail(interval ? interval->lineNo : 0,
              "the header gives no time step (SAMPLING_INTERVAL_S)");
  }
  if (!(*step > 0.0)) {
    file.fail(interval->lineNo, "SAMPLING_INTERVAL_S " + show(*step) + " must be positive");
  }
  r.timeStep = *step;

  const Entry* ndata = find(file, h, "NDATA");
  const auto announced = numberOf(file, ndata, "NDATA");
  if (!announced) file.fail(ndata ? ndata->lineNo : 0, "the header gives no sample count (NDATA)");
  const std::size_t count = checkedCount(file, ndata->lineNo, *announced, "NDATA");
  checkBound(file, ndata->lineNo, count, "NDATA", options);

  // The duration, where given, must be that of the samples at the step (to a step, whether it is
  // counted to the last sample or past it): a step misprinted by a digit is caught here.
  const Entry* durationEntry = find(file, h, "DURATION_S");
  if (const auto duration = numberOf(file, durationEntry, "DURATION_S")) {
    const double span = static_cast<double>(count) * *step;
    if (!(std::fabs(span - *duration) <= 1.5 * *step)) {
      file.fail(durationEntry->lineNo, "DURATION_S " + show(*duration) + " s disagrees with the " +
                                           std::to_string(count) + " samples (NDATA, line " +
                                           std::to_string(ndata->lineNo) + ") at " + show(*step) +
                                           " s (SAMPLING_INTERVAL_S, line " +
                                           std::to_string(interval->lineNo) + ")");
    }
  }

  // One sample per line; blank lines are passed over. No more is reserved than the lines left
  // can hold.
  const std::size_t left = file.lines.size() - headerEnd;
  r.samples.reserve(std::min(count, left));
  std::vector<double> row;
  std::size_t lastData = headerEnd;
  for (std::size_t lineNo = h.dataStart; lineNo <= file.lines.size(); ++lineNo) {
    row.clear();
    parseNumbers(file, lineNo, false, row);
    if (row.empty()) continue;
    if (row.size() > 1) {
      file.fail(lineNo, "the line holds " + std::to_string(row.size()) +
                            " values; an ESM record has one sample per line");
    }
    if (r.samples.size() == count) {
      file.fail(lineNo, "the data hold more than the " + std::to_string(count) +
                            " values that NDATA on line " + std::to_string(ndata->lineNo) +
                            " announces");
    }
    r.samples.push_back(row.front());
    lastData = lineNo;
  }
  if (r.samples.size() < count) {
    file.fail(lastData, "the data end after " + std::to_string(r.samples.size()) +
                            " values; NDATA on line " + std::to_string(ndata->lineNo) +
                            " announces " + std::to_string(count));
  }

  // The header facts.
  const std::string network = valueOf(file, h, "NETWORK");
  const std::string code = valueOf(file, h, "STATION_CODE");
  const std::string location = valueOf(file, h, "LOCATION");
  std::string stationName = valueOf(file, h, "STATION_NAME");
  r.station = network.empty() || code.empty() ? network + code : network + "." + code;
  // LOCATION is the location code of the sensor ("00"); the AFAD files put a place there.
  const bool locationCode = !location.empty() && location.size() <= 2 &&
                            std::all_of(location.begin(), location.end(), [](char c) {
                              return std::isalnum(static_cast<unsigned char>(c)) != 0;
                            });
  if (locationCode) {
    r.station += "." + location;
  } else if (stationName.empty()) {
    stationName = location;
  }
  if (!stationName.empty()) r.station += (r.station.empty() ? "" : " ") + stationName;
  r.component = valueOf(file, h, "STREAM");

  bool dayFirst = false;
  const Entry* eventDate = find(file, h, "EVENT_DATE_YYYYMMDD");
  const Entry* eventTime = find(file, h, "EVENT_TIME_HHMMSS");
  r.eventTime = dateTime(
      file, eventDate, "EVENT_DATE_YYYYMMDD", eventDate ? eventDate->value : std::string_view(),
      eventTime, "EVENT_TIME_HHMMSS", eventTime ? eventTime->value : std::string_view(), dayFirst);
  const char* const firstKey = "DATE_TIME_FIRST_SAMPLE_YYYYMMDD_HHMMSS";
  if (const Entry* first = find(file, h, firstKey); first && !first->value.empty()) {
    const std::string_view v = first->value;
    const std::size_t cut = v.find_first_of("_ ");
    const std::string_view date = v.substr(0, cut);
    const std::string_view time =
        cut == std::string_view::npos ? std::string_view() : trim(v.substr(cut + 1));
    r.firstSampleTime = dateTime(file, first, firstKey, date, first, firstKey, time, dayFirst);
  }

  const std::string mw = valueOf(file, h, "MAGNITUDE_W");
  const std::string ml = valueOf(file, h, "MAGNITUDE_L");
  r.magnitude = !mw.empty() ? "Mw" + mw : !ml.empty() ? "ML" + ml : std::string();

  const Entry* lowEntry = find(file, h, "LOW_CUT_FREQUENCY_HZ");
  const Entry* highEntry = find(file, h, "HIGH_CUT_FREQUENCY_HZ");
  // The corners as written, once known to be numbers.
  (void)numberOf(file, lowEntry, "LOW_CUT_FREQUENCY_HZ");
  (void)numberOf(file, highEntry, "HIGH_CUT_FREQUENCY_HZ");
  const std::string low = lowEntry ? std::string(lowEntry->value) : std::string();
  const std::string high = highEntry ? std::string(highEntry->value) : std::string();
  const std::string filterType = valueOf(file, h, "FILTER_TYPE");
  const std::string order = valueOf(file, h, "FILTER_ORDER");
  std::string kind = filterType;
  if (!order.empty()) kind += (kind.empty() ? "order " : ", order ") + order;
  if (!low.empty() || !high.empty()) {
    r.filter = !low.empty() && !high.empty() ? low + "-" + high + " Hz"
               : !low.empty()                ? "high-pass " + low + " Hz"
                                             : "low-pass " + high + " Hz";
    if (!kind.empty()) r.filter += " (" + kind + ")";
  } else if (!kind.empty()) {
    r.notes.push_back("filtered (" + kind + "), its corners not stated");
  }

  if (!r.eventTime.empty() || !r.firstSampleTime.empty()) {
    r.notes.push_back(dayFirst ? "times are UTC; the dates are written day first (DD/MM/YYYY) "
                                 "or as YYYY/MM/DD, whatever the keys' names say"
                               : "times are UTC");
  }
  if (const std::string baseline = valueOf(file, h, "BASELINE_CORRECTION"); !baseline.empty()) {
    r.notes.push_back("baseline correction: " + baseline);
  }
  if (const std::string processing = valueOf(file, h, "PROCESSING"); !processing.empty()) {
    r.notes.push_back("processing: " + processing);
  }

  std::vector<Record> records;
  records.push_back(std::move(r));
  return records;
}

}  // namespace structnum::internal
