// The reader of K-NET and KiK-net ASCII records: a 17-line header, each line an 18-column label
// and its value, then the samples as whole counts, 8 to a line, that the header's scale factor
// ("7845(gal)/8223790") turns into gal. KiK-net files have the same layout; their Dir. line
// numbers the six channels of a site's two sensors (1-3 borehole, 4-6 surface).
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <system_error>

#include "api/check.hpp"
#include "api/record_reading.hpp"

namespace structnum::internal {

namespace {

// Turns the lines of one text file into a single acceleration record in gal, or reports the line
// at fault through file.fail. knetFormat is a light test on a few labels, while readKnet checks
// the whole header, reads the counts, scales them and then fills in the descriptive fields and
// notes. The header helpers address lines by their 1-based number, and valueOf may be called on a
// line only once hasLabel has accepted it. secondsOf and timeText are inverses, so times are
// shifted as plain seconds and written back in the header's own style.
constexpr std::size_t kHeaderLines = 17;
constexpr std::size_t kValuesPerLine = 8;

// The label each header line starts with, in order.
constexpr std::array<std::string_view, kHeaderLines> kLabels = {"Origin Time",
                                                                "Lat.",
                                                                "Long.",
                                                                "Depth. (km)",
                                                                "Mag.",
                                                                "Station Code",
                                                                "Station Lat.",
                                                                "Station Long.",
                                                                "Station Height(m)",
                                                                "Record Time",
                                                                "Sampling Freq(Hz)",
                                                                "Duration Time(s)",
                                                                "Dir.",
                                                                "Scale Factor",
                                                                "Max. Acc. (gal)",
                                                                "Last Correction",
                                                                "Memo."};

// The header lines the reader uses, by their number in the file.
constexpr std::size_t kOriginTimeLine = 1;
constexpr std::size_t kMagnitudeLine = 5;
constexpr std::size_t kStationLine = 6;
constexpr std::size_t kRecordTimeLine = 10;
constexpr std::size_t kRateLine = 11;
constexpr std::size_t kDurationLine = 12;
constexpr std::size_t kDirectionLine = 13;
constexpr std::size_t kScaleLine = 14;
constexpr std::size_t kMaxAccLine = 15;
constexpr std::size_t kMemoLine = 17;

// The logger writes the time of its trigger 15 s after the first sample it keeps.
constexpr long long kTriggerDelaySeconds = 15;
// JST is UTC+9 all year round, with no daylight saving, so a fixed 32400 s taken off a JST time
// gives UTC.
constexpr long long kJstOffsetSeconds = 9 * 3600;

// Counts are whole numbers that a double holds exactly.
constexpr double kLargestCount = 9007199254740992.0;  // 2^53

// Compares without regard to case and looks only at the start of the line. It does not check
// lineNo: the caller makes sure that it lies from 1 to 17 and that the file has that many lines.
bool hasLabel(const TextFile& file, std::size_t lineNo) {
  const std::string_view label = kLabels[lineNo - 1];
  const std::string_view line = file.lines[lineNo - 1];
  return line.size() >= label.size() && upper(line.substr(0, label.size())) == upper(label);
}

// Cuts at the label's own length, not at column 18, and trims the blanks, so a value that starts a
// column early or late is still read whole. On a line shorter than its label substr would throw,
// hence the need for hasLabel first. The result is a view of the file's text and must not outlive
// it.
std::string_view valueOf(const TextFile& file, std::size_t lineNo) {
  return trim(std::string_view(file.lines[lineNo - 1]).substr(kLabels[lineNo - 1].size()));
}

// The whole of `text` as a finite number, or none.
std::optional<double> numberOf(std::string_view text) {
  // std::from_chars takes a leading minus but not a plus, so the plus is removed here.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double v = 0.0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Three refusals: nothing numeric at the start (which includes empty text), characters left over
  // after the number, and "inf" or "nan", which from_chars accepts as values.
  if (ec != std::errc{} || ptr != text.data() + text.size() || !std::isfinite(v)) {
    return std::nullopt;
  }
  return v;
}

// v with `digits` significant digits, or with `digits` decimals where `fixed`.
std::string printed(double v, int digits, bool fixed = false) {
  char buffer[64];
  const auto [ptr, ec] =
      fixed ? std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, digits)
            : std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, digits);
  // A large value in fixed notation can need more than the 64 characters; to_chars then reports an
  // error and show writes the value instead. In the usual case printed(12.3456, 4) gives "12.35".
  if (ec != std::errc{}) return show(v);
  return std::string(buffer, ptr);
}

// The component and sensor of a Dir. value: "N-S", "E-W", "U-D" in K-NET, 1 to 6 in KiK-net.
struct Direction {
  std::string component;
  std::string sensor;  // KiK-net only
  // 0 stands for a K-NET direction; the rest of the code tells the two networks apart by testing
  // this field against 0.
  int kiknetChannel = 0;
};

std::optional<Direction> directionOf(std::string_view dir) {
  const std::string u = upper(dir);
  if (u == "N-S" || u == "E-W" || u == "U-D") return Direction{u, "", 0};
  if (u.size() == 1 && u[0] >= '1' && u[0] <= '6') {
    const int channel = u[0] - '0';
    static constexpr std::array<const char*, 3> kComponents = {"N-S", "E-W", "U-D"};
    // Channels run N-S, E-W, U-D twice over: channel 3 gives index 2, the borehole's U-D, and
    // channel 4 gives index 0, the surface sensor's N-S.
    return Direction{kComponents[static_cast<std::size_t>((channel - 1) % 3)],
                     channel <= 3 ? "borehole" : "surface", channel};
  }
  return std::nullopt;
}

// A time as the header writes it, "YYYY/MM/DD HH:MM:SS", in seconds from 1970-01-01 of its zone.
std::optional<long long> secondsOf(std::string_view text) {
  // The exact length and the separators are checked first, so field can index its digits without
  // testing bounds.
  if (text.size() != 19 || text[4] != '/' || text[7] != '/' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  // Takes digits alone: a sign or a blank used as padding, as in "2020/ 1/05", makes the whole
  // time unreadable.
  auto field = [&](std::size_t at, std::size_t width) -> std::optional<int> {
    int v = 0;
    for (std::size_t k = at; k < at + width; ++k) {
      if (text[k] < '0' || text[k] > '9') return std::nullopt;
      v = v * 10 + (text[k] - '0');
    }
    return v;
  };
  const auto y = field(0, 4), m = field(5, 2), d = field(8, 2);
  const auto hh = field(11, 2), mm = field(14, 2), ss = field(17, 2);
  if (!y || !m || !d || !hh || !mm || !ss) return std::nullopt;
  // February is given 29 days here; the test below refuses the 29th in a year that is not a leap
  // year.
  static constexpr std::array<int, 12> kDays = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (*y % 4 == 0 && *y % 100 != 0) || *y % 400 == 0;
  if (*m < 1 || *m > 12 || *d < 1 || *d > kDays[static_cast<std::size_t>(*m - 1)] ||
      (*m == 2 && *d == 29 && !leap) || *hh > 23 || *mm > 59 || *ss > 59) {
    return std::nullopt;
  }
  // Days from the civil date (the proleptic Gregorian calendar), years taken from March.
  const long long year = *y - (*m <= 2 ? 1 : 0);
  // Rounds towards minus infinity, where plain division would round towards zero: January of year
  // 0 counts as year -1, giving era -1 and year 399 of that era.
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long yearOfEra = year - era * 400;
  // (153 * n + 2) / 5 is the number of days before the n-th month after March: 0 for March, 31 for
  // April, 61 for May.
  const long long dayOfYear = (153 * (*m > 2 ? *m - 3 : *m + 9) + 2) / 5 + *d - 1;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era of 400 years has 146097 days, and 719468 days lie between 0000/03/01 and 1970/01/01.
  // For 2000/03/01 the era is 5 and the day of the era 0, so the result is 730485 - 719468 =
  // 11017.
  const long long days = era * 146097 + dayOfEra - 719468;
  return days * 86400 + *hh * 3600 + *mm * 60 + *ss;
}

std::string padded(long long v, std::size_t width) {
  std::string s = std::to_string(v);
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s;
}

// Seconds from 1970-01-01 as "YYYY/MM/DD HH:MM:SS".
std::string timeText(long long seconds) {
  long long days = seconds / 86400;
  long long rest = seconds % 86400;
  // Division rounds towards zero, so a time before 1970 leaves a negative rest. -1 becomes day -1
  // with 86399 s left, which prints as 1969/12/31 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // The civil date of a day count, the inverse of secondsOf's.
  const long long z = days + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long dayOfEra = z - era * 146097;
  // Takes out the leap days gone by before dividing by 365. The last term matters on the final day
  // of an era: for day 146096 it keeps the year at 399, where the sum would otherwise reach 400.
  const long long yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long mp = (5 * dayOfYear + 2) / 153;
  const long long d = dayOfYear - (153 * mp + 2) / 5 + 1;
  const long long m = mp < 10 ? mp + 3 : mp - 9;
  const long long y = yearOfEra + era * 400 + (m <= 2 ? 1 : 0);
  return padded(y, 4) + "/" + padded(m, 2) + "/" + padded(d, 2) + " " + padded(rest / 3600, 2) +
         ":" + padded(rest / 60 % 60, 2) + ":" + padded(rest % 60, 2);
}

// The scale factor "A(gal)/B" as its two numbers.
struct Scale {
  double numerator = 0.0;
  double denominator = 0.0;
};

// For "7845(gal)/8223790" the unit is found at index 4, so the numerator is the text before it and
// the denominator what follows the slash. The unit may be in either case and blanks may surround
// the parts. Both numbers must be positive, which rules out a division by zero later.
std::optional<Scale> scaleOf(std::string_view text) {
  const std::string u = upper(text);
  const std::size_t gal = u.find("(GAL)");
  if (gal == std::string::npos) return std::nullopt;
  std::string_view rest = trim(text.substr(gal + 5));
  if (rest.empty() || rest.front() != '/') return std::nullopt;
  const auto a = numberOf(trim(text.substr(0, gal)));
  const auto b = numberOf(trim(rest.substr(1)));
  if (!a || !b || !(*a > 0.0) || !(*b > 0.0)) return std::nullopt;
  return Scale{*a, *b};
}

}  // namespace

std::optional<RecordFormat> knetFormat(const TextFile& file) {
  // The first two labels tell the layout; a damaged later line is the reader's to report.
  if (file.lines.size() < 2 || !hasLabel(file, 1) || !hasLabel(file, 2)) return std::nullopt;
  // A numbered channel makes the file KiK-net. A Dir. line that is absent, mislabelled or
  // unreadable leaves the answer at K-NET, and readKnet then reports the damage.
  if (file.lines.size() >= kDirectionLine && hasLabel(file, kDirectionLine)) {
    const auto dir = directionOf(valueOf(file, kDirectionLine));
    if (dir && dir->kiknetChannel != 0) return RecordFormat::kiknet;
  }
  return RecordFormat::knet;
}

std::vector<Record> readKnet(const TextFile& file, const RecordOptions& options) {
  if (file.lines.size() < kHeaderLines) {
    file.fail(file.lines.size(), "the file ends inside the 17-line header of a K-NET record");
  }
  // Once this loop has passed, valueOf can be used on any of the 17 lines. The code below also
  // counts on fail not returning, since it dereferences the optionals right after testing them.
  for (std::size_t lineNo = 1; lineNo <= kHeaderLines; ++lineNo) {
    if (!hasLabel(file, lineNo)) {
      file.fail(lineNo, "line " + std::to_string(lineNo) + " of a K-NET header starts with '" +
                            std::string(kLabels[lineNo - 1]) + "'");
    }
  }

  const std::string_view dirText = valueOf(file, kDirectionLine);
  const auto dir = directionOf(dirText);
  if (!dir) {
    file.fail(kDirectionLine, "Dir. '" + std::string(dirText) +
                                  "' is neither N-S, E-W, U-D (K-NET) nor a channel from 1 to 6 "
                                  "(KiK-net)");
  }

  std::string_view rateText = valueOf(file, kRateLine);
  // Accepts the rate with or without its unit: "100Hz" and "100 Hz" both become "100".
  if (rateText.size() >= 2 && upper(rateText.substr(rateText.size() - 2)) == "HZ") {
    rateText = trim(rateText.substr(0, rateText.size() - 2));
  }
  const auto rate = numberOf(rateText);
  if (!rate) {
    file.fail(kRateLine, "the sampling frequency '" + std::string(valueOf(file, kRateLine)) +
                             "' is not a number of Hz");
  }
  if (!(*rate > 0.0)) {
    file.fail(kRateLine, "the sampling frequency " + show(*rate) + " Hz must be positive");
  }
  const double step = 1.0 / *rate;
  // A rate can be positive and yet so small that its reciprocal overflows to infinity.
  if (!std::isfinite(step)) {
    file.fail(kRateLine,
              "the sampling frequency " + show(*rate) + " Hz gives a time step that is not finite");
  }

  const std::string_view durationText = valueOf(file, kDurationLine);
  const auto duration = numberOf(durationText);
  if (!duration || !(*duration > 0.0)) {
    file.fail(kDurationLine, "the duration '" + std::string(durationText) +
                                 "' must be a positive number of seconds");
  }
  // The header gives the duration in whole seconds, however it rounds: the values must cover
  // it to within a second, which a block of lines lost or repeated does not.
  const double announced = *duration * *rate;
  if (!std::isfinite(announced)) {
    file.fail(kDurationLine, "the duration " + show(*duration) + " s at " + show(*rate) +
                                 " Hz gives a sample count that is not finite");
  }
  // The rounded count serves the bound, the reservation and the messages; the comparisons with the
  // data use the unrounded product. 123 s at 100 Hz announces 12300.
  const std::size_t count = checkedCount(file, kDurationLine, std::round(announced),
                                         "the sample count (Duration Time(s) times Sampling Freq)");
  checkBound(file, kDurationLine, count, "the sample count (Duration Time(s) times Sampling Freq)",
             options);

  const std::string_view scaleText = valueOf(file, kScaleLine);
  const auto scale = scaleOf(scaleText);
  if (!scale) {
    file.fail(kScaleLine, "the scale factor '" + std::string(scaleText) +
                              "' must read A(gal)/B with A and B positive numbers");
  }
  const double factor = scale->numerator / scale->denominator;
  if (!(factor > 0.0) || !std::isfinite(factor)) {
    file.fail(kScaleLine, "the scale factor " + std::string(scaleText) +
                              " is not a positive finite number of gal");
  }

  const std::string_view recordTime = valueOf(file, kRecordTimeLine);
  const auto recordSeconds = secondsOf(recordTime);
  if (!recordSeconds) {
    file.fail(kRecordTimeLine, "Record Time '" + std::string(recordTime) +
                                   "' is not a date and time YYYY/MM/DD HH:MM:SS");
  }

  // The counts, 8 to a line, the last line with 1 to 8; blank lines are passed over.
  const std::size_t first = kHeaderLines + 1;
  std::size_t characters = 0;
  for (std::size_t lineNo = first; lineNo <= file.lines.size(); ++lineNo) {
    characters += file.lines[lineNo - 1].size() + 1;
  }
  std::vector<double> counts;
  // A count takes at least one digit and one separator, the line end included, so a wrongly large
  // duration cannot reserve more than the file's text could hold.
  counts.reserve(std::min(count, characters / 2));
  std::vector<std::size_t> dataLines;  // the line of each group of 8 counts
  std::size_t previous = 0, previousCount = 0;
  for (std::size_t lineNo = first; lineNo <= file.lines.size(); ++lineNo) {
    const std::size_t before = counts.size();
    parseNumbers(file, lineNo, false, counts);
    const std::size_t held = counts.size() - before;
    if (held == 0) continue;
    // A short line is an error only when more data follow it, so the test waits for the next data
    // line and then names the earlier one. The last line is thereby free to hold fewer.
    if (previous != 0 && previousCount != kValuesPerLine) {
      file.fail(previous, "the line holds " + std::to_string(previousCount) +
                              " values; the data lines of a K-NET record hold 8 each, only the "
                              "last one fewer");
    }
    if (held > kValuesPerLine) {
      file.fail(lineNo, "the line holds " + std::to_string(held) +
                            " values; the data lines of a K-NET record hold 8 each");
    }
    for (std::size_t k = before; k < counts.size(); ++k) {
      // Above 2^53 doubles are spaced two or more apart, so every one of them would pass as whole;
      // the size limit keeps the floor test meaningful.
      if (counts[k] != std::floor(counts[k]) || std::fabs(counts[k]) > kLargestCount) {
        file.fail(lineNo, "value " + show(counts[k]) + " is not a whole count");
      }
    }
    // Tested after each data line, so reading stops at the line where the surplus reaches one
    // second of samples. With 12300 announced at 100 Hz, 12399 values pass and 12400 do not; the
    // shortage test after the loop likewise takes 12201 and refuses 12200.
    if (static_cast<double>(counts.size()) - announced >= *rate) {
      file.fail(lineNo, "the data hold more than the " + std::to_string(count) +
                            " values that Duration Time(s) on line 12 announces (" +
                            show(*duration) + " s at " + show(*rate) + " Hz, to within a second)");
    }
    dataLines.push_back(lineNo);
    previous = lineNo;
    previousCount = held;
  }
  if (counts.empty()) file.fail(kMemoLine, "no data follow the K-NET header");
  if (announced - static_cast<double>(counts.size()) >= *rate) {
    file.fail(previous, "the data end after " + std::to_string(counts.size()) +
                            " values; Duration Time(s) on line 12 announces " +
                            std::to_string(count) + " (" + show(*duration) + " s at " +
                            show(*rate) + " Hz, to within a second)");
  }
  // The count actually read may exceed the announced one by just under a second of samples, so the
  // bound is applied again.
  checkBound(file, previous, counts.size(), "the data's sample count", options);

  // The mean of the counts, in the order they come; removed unless they are kept as they are.
  double sum = 0.0;
  for (const double c : counts) sum += c;
  // The check for empty data above keeps this from dividing by zero.
  const double meanCount = sum / static_cast<double>(counts.size());
  Record r;
  r.samples.resize(counts.size());
  for (std::size_t k = 0; k < counts.size(); ++k) {
    // The mean is taken off in counts, before scaling. With counts 10, 20, 30 and a factor of 0.5
    // the samples are -5, 0, 5, or 5, 10, 15 where the mean is kept.
    const double v = options.keepMean ? counts[k] * factor : (counts[k] - meanCount) * factor;
    if (!std::isfinite(v)) {
      // Every data line before the last holds exactly 8 counts, so the division finds the line: k
      // = 17 gives index 2, the third data line.
      file.fail(dataLines[k / kValuesPerLine], "value " + show(counts[k]) +
                                                   " times the scale factor " +
                                                   std::string(scaleText) + " is not finite");
    }
    r.samples[k] = v;
  }

  // A format asked for in the options wins over the one Dir. suggests. It changes this field
  // alone: component, sensor and the channel note still follow Dir.
  if (options.format == RecordFormat::knet || options.format == RecordFormat::kiknet) {
    r.format = *options.format;
  } else {
    r.format = dir->kiknetChannel != 0 ? RecordFormat::kiknet : RecordFormat::knet;
  }
  r.timeStep = step;
  // The scale factor yields gal, which is cm/s^2, so the unit is fixed here and options.unit is
  // not consulted.
  r.unit = AccelerationUnit::centimetresPerSecondSquared;
  r.station = std::string(valueOf(file, kStationLine));
  r.component = dir->component;
  r.sensor = dir->sensor;
  if (const auto origin = valueOf(file, kOriginTimeLine); !origin.empty()) {
    r.eventTime = std::string(origin) + " JST";
  }
  if (const auto magnitude = valueOf(file, kMagnitudeLine); !magnitude.empty()) {
    r.magnitude = "M" + std::string(magnitude);
  }
  // Working in seconds lets the shift cross midnight or a year's end: a Record Time of 2020/01/01
  // 00:00:10 puts the first sample at 2019/12/31 23:59:55 JST, 14:59:55 UTC.
  const long long firstSample = *recordSeconds - kTriggerDelaySeconds;
  r.firstSampleTime = timeText(firstSample) + " JST";

  r.notes.push_back("Record Time " + std::string(recordTime) +
                    " is JST and includes the logger's 15 s trigger delay: the first sample is "
                    "at " +
                    r.firstSampleTime + ", " + timeText(firstSample - kJstOffsetSeconds) + " UTC");
  if (dir->kiknetChannel != 0) {
    r.notes.push_back("Dir. " + std::to_string(dir->kiknetChannel) + ": the " + dir->sensor +
                      " sensor's " + dir->component + " channel of the KiK-net site");
  }
  r.notes.push_back("counts times " + std::string(scaleText));
  const double meanGal = meanCount * factor;
  const std::string_view maxAccText = valueOf(file, kMaxAccLine);
  // A Max. Acc. that is not a number is no error; it just leaves out the remarks that depend on
  // it.
  const auto maxAcc = numberOf(maxAccText);
  if (options.keepMean) {
    r.notes.push_back("the mean of " + printed(meanGal, 4) + " gal kept" +
                      (maxAcc ? "; the header's Max. Acc. " + std::string(maxAccText) +
                                    " gal is the peak after its removal"
                              : std::string()));
  } else {
    r.notes.push_back("the mean of " + printed(meanGal, 4) + " gal removed");
    if (maxAcc) {
      // Max. Acc. is the peak of the record less its mean, to the digits it prints.
      double peak = 0.0;
      for (const double v : r.samples) peak = std::fmax(peak, std::fabs(v));
      // The header's own precision sets that of the comparison: "12.345" gives 3 decimals, and a
      // value without a point gives 0.
      const std::size_t point = maxAccText.find('.');
      const int decimals =
          point == std::string_view::npos ? 0 : static_cast<int>(maxAccText.size() - point - 1);
      // Both numbers go through the same rounding and are compared as text, so a peak of 12.34
      // agrees with a header value of 12.3. A difference adds a note and does not refuse the
      // record.
      if (printed(peak, decimals, true) != printed(*maxAcc, decimals, true)) {
        r.notes.push_back("the peak " + printed(peak, decimals, true) +
                          " gal differs from the header's Max. Acc. " + std::string(maxAccText) +
                          " gal");
      }
    }
  }
  if (const auto memo = valueOf(file, kMemoLine); !memo.empty()) {
    r.notes.push_back("Memo. " + std::string(memo));
  }
  std::vector<Record> records;
  records.push_back(std::move(r));
  return records;
}

}  // namespace structnum::internal
