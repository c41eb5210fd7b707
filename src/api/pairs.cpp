// Pairs of components: the two records in one unit, checked for one time step, aligned by their
// stated starts and cut to (or padded to) one extent, then the rotated measures of the pair.
#include "structnum/pairs.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "api/check.hpp"
#include "api/spectrum_checks.hpp"
#include "structnum/units.hpp"

namespace structnum {

using internal::fail;
using internal::show;

namespace {

// The relative difference below which two time steps are one.
constexpr double kStepTolerance = 1e-9;

// A clock time: whole seconds since 1970-01-01 00:00 UTC and the fraction of the second.
struct ClockTime {
  long long seconds = 0;
  double fraction = 0.0;
};

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar (H. Hinnant,
// "chrono-Compatible Low-Level Date Algorithms", days_from_civil).
long long daysFromCivil(long long y, long long m, long long d) {
  y -= m <= 2 ? 1 : 0;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Reads a run of digits (at most `most`) from the front of `text`.
std::optional<long long> digits(std::string_view& text, std::size_t least, std::size_t most) {
  std::size_t n = 0;
  long long v = 0;
  while (n < text.size() && n < most && std::isdigit(static_cast<unsigned char>(text[n]))) {
    v = v * 10 + (text[n] - '0');
    ++n;
  }
  if (n < least) return std::nullopt;
  text.remove_prefix(n);
  return v;
}

bool take(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

void skipBlanks(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
}

// The clock time of a stated first-sample time: "YYYY-MM-DD hh:mm:ss[.f] ZONE", "YYYY/MM/DD ...",
// or "MM/DD/YYYY, ...", ZONE one of UTC, GMT, Z (offset 0) and JST (9 h ahead); nothing for
// anything else.
std::optional<ClockTime> clockTime(std::string_view text) {
  skipBlanks(text);
  const auto a = digits(text, 1, 4);
  if (!a || text.empty() || (text.front() != '-' && text.front() != '/')) return std::nullopt;
  const char separator = text.front();
  text.remove_prefix(1);
  const auto b = digits(text, 1, 2);
  if (!b || !take(text, separator)) return std::nullopt;
  const auto c = digits(text, 1, 4);
  if (!c) return std::nullopt;
  long long year = *a, month = *b, day = *c;
  if (*a < 100 && *c >= 1000) {  // month/day/year
    year = *c;
    month = *a;
    day = *b;
  } else if (*a < 1000) {
    return std::nullopt;
  }
  take(text, ',');
  skipBlanks(text);
  const auto hours = digits(text, 1, 2);
  if (!hours || !take(text, ':')) return std::nullopt;
  const auto minutes = digits(text, 2, 2);
  if (!minutes || !take(text, ':')) return std::nullopt;
  const auto seconds = digits(text, 2, 2);
  if (!seconds) return std::nullopt;
  double fraction = 0.0;
  if (take(text, '.')) {
    double scale = 0.1;
    std::size_t n = 0;
    while (!text.empty() && std::isdigit(static_cast<unsigned char>(text.front()))) {
      fraction += (text.front() - '0') * scale;
      scale /= 10.0;
      text.remove_prefix(1);
      ++n;
    }
    if (n == 0) return std::nullopt;
  }
  skipBlanks(text);
  std::string zone(text);
  while (!zone.empty() && (zone.back() == ' ' || zone.back() == '\t')) zone.pop_back();
  for (char& ch : zone) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  long long offset = 0;
  if (zone == "JST") {
    offset = 9 * 3600;
  } else if (zone != "UTC" && zone != "GMT" && zone != "Z") {
    return std::nullopt;
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || *hours > 23 || *minutes > 59 ||
      *seconds > 60) {
    return std::nullopt;
  }
  const long long days = daysFromCivil(year, month, day);
  return ClockTime{days * 86400 + *hours * 3600 + *minutes * 60 + *seconds - offset, fraction};
}

// A record in messages: its name (with its channel, of a file of several), else its place.
std::string label(const Record& r, bool first) {
  if (r.name.empty()) return first ? "the first component" : "the second component";
  const std::string channel = " chan " + std::to_string(r.channel);
  if (r.channel > 0 && r.name.find(channel) == std::string::npos) return r.name + channel;
  return r.name;
}

std::string samplesText(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " sample" : " samples");
}

// The samples of `r` in `to`: multiplied by the factor only where it is not 1.
std::vector<double> inUnit(const Record& r, std::optional<AccelerationUnit> to) {
  std::vector<double> v = r.samples;
  if (r.unit && to) {
    const double factor = accelerationFactor(*r.unit, *to);
    if (factor != 1.0) {
      for (double& x : v) x *= factor;
    }
  }
  return v;
}

// The unit of the pair, and the notes of the components converted to it.
std::optional<AccelerationUnit> pairUnit(const Record& a,
                                         const Record& b,
                                         const PairOptions& options,
                                         std::vector<Note>& notes) {
  const std::string nameA = label(a, true);
  if (options.unit) {
    for (const Record* r : {&a, &b}) {
      if (!r->unit) {
        fail(label(*r, r == &a) + " does not state the unit of its values; it cannot be given in " +
             std::string(name(*options.unit)));
      }
    }
  } else if (a.unit.has_value() != b.unit.has_value()) {
    const Record& stated = a.unit ? a : b;
    const Record& unstated = a.unit ? b : a;
    fail(label(stated, &stated == &a) + " is in " + std::string(name(*stated.unit)) + " but " +
         label(unstated, &unstated == &a) +
         " does not state the unit of its values; give it, or the unit of both");
  }
  const std::optional<AccelerationUnit> unit = options.unit ? options.unit : a.unit;
  for (const Record* r : {&a, &b}) {
    if (r->unit && unit && *r->unit != *unit) {
      const bool isA = r == &a;
      notes.push_back(
          {NoteLevel::note, NoteKind::unitConverted,
           label(*r, isA) + " is in " + std::string(name(*r->unit)) + ", converted to " +
               std::string(name(*unit)) +
               (options.unit ? std::string(", the unit asked for") : ", the unit of " + nameA)});
    }
  }
  return unit;
}

// The offset in steps of b's first sample after a's, from their stated starts; notes where a
// start is not stated or not read.
long long startOffset(const Record& a, const Record& b, std::vector<Note>& notes) {
  const std::optional<ClockTime> clockA = clockTime(a.firstSampleTime);
  const std::optional<ClockTime> clockB = clockTime(b.firstSampleTime);
  const auto unread = [&](const Record& r, bool isA) {
    notes.push_back({NoteLevel::note, NoteKind::startUnknown,
                     label(r, isA) + " states its first sample at '" + r.firstSampleTime +
                         "', a time not read here; the components are taken to start together"});
  };
  double seconds = b.startTime - a.startTime;
  std::string at;
  if (clockA && clockB) {
    seconds = static_cast<double>(clockB->seconds - clockA->seconds) +
              (clockB->fraction - clockA->fraction) + (b.startTime - a.startTime);
    at = a.firstSampleTime + " and " + b.firstSampleTime;
  } else if (clockA.has_value() != clockB.has_value()) {
    const Record& stated = clockA ? a : b;
    const Record& other = clockA ? b : a;
    if (!other.firstSampleTime.empty()) {
      unread(other, &other == &a);
    } else {
      notes.push_back({NoteLevel::note, NoteKind::startUnknown,
                       label(stated, &stated == &a) + " states its first sample at " +
                           stated.firstSampleTime + " and " + label(other, &other == &a) +
                           " states no time; the components are taken to start together"});
    }
    seconds = 0.0;
  } else {
    if (!a.firstSampleTime.empty() && a.firstSampleTime != b.firstSampleTime) unread(a, true);
    if (!b.firstSampleTime.empty() && a.firstSampleTime != b.firstSampleTime) unread(b, false);
    if (!a.firstSampleTime.empty() || !b.firstSampleTime.empty()) seconds = 0.0;
    at = "t = " + show(a.startTime) + " s and t = " + show(b.startTime) + " s";
  }
  if (seconds == 0.0) return 0;
  const double steps = seconds / a.timeStep;
  const double whole = std::round(steps);
  if (!(std::fabs(steps - whole) <= 1e-6 * std::fmax(1.0, std::fabs(whole)))) {
    fail(label(a, true) + " and " + label(b, false) + " start at " + at + ", " +
         show(std::fabs(seconds)) + " s apart, not a whole number of their time steps of " +
         show(a.timeStep) + " s");
  }
  return static_cast<long long>(whole);
}

}  // namespace

ComponentPair pairComponents(const Record& a, const Record& b, const PairOptions& options) {
  internal::checkTimeStep(a.timeStep);
  internal::checkTimeStep(b.timeStep);
  const std::string nameA = label(a, true), nameB = label(b, false);
  // Steps that differ only by the rounding of the times they were formed from (a two-column
  // file's) are one step.
  if (!(std::fabs(a.timeStep - b.timeStep) <= kStepTolerance * a.timeStep)) {
    fail(nameA + " has the time step " + show(a.timeStep) + " s and " + nameB + " " +
         show(b.timeStep) + " s; the components of a pair need one time step");
  }
  ComponentPair p;
  p.timeStep = a.timeStep;
  if (a.timeStep != b.timeStep) {
    p.notes.push_back({NoteLevel::note, NoteKind::timeStepRounded,
                       "the time step " + show(b.timeStep) + " s of " + nameB + " is taken as " +
                           show(a.timeStep) + " s, that of " + nameA +
                           ", from which it differs by rounding"});
  }
  p.unit = pairUnit(a, b, options, p.notes);
  const long long offset = startOffset(a, b, p.notes);
  // On a common axis of steps from a's first sample: a covers [0, na), b [offset, offset + nb).
  const auto na = static_cast<long long>(a.samples.size());
  const auto nb = static_cast<long long>(b.samples.size());
  const long long begin = options.padShorter ? std::min(0LL, offset) : std::max(0LL, offset);
  const long long end = options.padShorter ? std::max(na, offset + nb) : std::min(na, offset + nb);
  if (std::min(na, offset + nb) - std::max(0LL, offset) < 1) {
    fail(nameA + " (" + samplesText(a.samples.size()) + ") and " + nameB + " (" +
         samplesText(b.samples.size()) + ", starting " + std::to_string(offset) +
         " steps after it) share no time");
  }
  const auto length = static_cast<std::size_t>(end - begin);
  // Copies the samples of v (starting at `start` on the axis) that fall in [begin, end).
  const auto place = [&](const std::vector<double>& v, long long start, std::vector<double>& out,
                         std::size_t& at, std::size_t& from, std::size_t& dropped,
                         std::size_t& padded) {
    out.assign(length, 0.0);
    const long long first = std::max(begin, start);
    const long long last = std::min(end, start + static_cast<long long>(v.size()));
    for (long long t = first; t < last; ++t) {
      out[static_cast<std::size_t>(t - begin)] = v[static_cast<std::size_t>(t - start)];
    }
    const auto used = static_cast<std::size_t>(std::max(0LL, last - first));
    at = static_cast<std::size_t>(first - begin);
    from = static_cast<std::size_t>(first - start);
    dropped = v.size() - used;
    padded = length - used;
  };
  place(inUnit(a, p.unit), 0, p.first, p.firstBegin, p.firstFrom, p.firstDropped, p.firstPadded);
  place(inUnit(b, p.unit), offset, p.second, p.secondBegin, p.secondFrom, p.secondDropped,
        p.secondPadded);
  p.startTime = a.startTime + static_cast<double>(begin) * a.timeStep;

  if (offset != 0) {
    const Record& later = offset > 0 ? b : a;
    const Record& earlier = offset > 0 ? a : b;
    const std::size_t lead = static_cast<std::size_t>(offset > 0 ? offset : -offset);
    p.notes.push_back(
        {NoteLevel::note, NoteKind::startsAligned,
         label(later, &later == &a) + " starts " + samplesText(lead) + " (" +
             show(static_cast<double>(lead) * a.timeStep) + " s) after " +
             label(earlier, &earlier == &a) + " by their stated times; the pair is aligned by " +
             "time" +
             (options.padShorter ? ", " + label(later, &later == &a) + " padded with " +
                                       std::to_string(lead) + " zeros before its first sample"
                                 : ", the first " + samplesText(lead) + " of " +
                                       label(earlier, &earlier == &a) + " left out")});
  }
  // The ends: what the length rule did beyond the start.
  const long long endA = na, endB = offset + nb;
  if (endA != endB) {
    const bool aLonger = endA > endB;
    const Record& longer = aLonger ? a : b;
    const Record& shorter = aLonger ? b : a;
    const auto tail = static_cast<std::size_t>(aLonger ? endA - endB : endB - endA);
    const std::string counts = nameA + " has " + samplesText(a.samples.size()) + " and " + nameB +
                               " " + samplesText(b.samples.size());
    if (options.padShorter) {
      p.notes.push_back({NoteLevel::note, NoteKind::samplesPadded,
                         counts + ": " + label(shorter, &shorter == &a) + " is padded with " +
                             std::to_string(tail) + (tail == 1 ? " zero" : " zeros") +
                             " after its last sample to the " + samplesText(length) +
                             " of the pair"});
    } else {
      p.notes.push_back({NoteLevel::note, NoteKind::samplesDropped,
                         counts + ": the pair is taken over the " + samplesText(length) +
                             " they share, the last " + samplesText(tail) + " of " +
                             label(longer, &longer == &a) + " dropped"});
    }
  }
  return p;
}

Paired<RotatedSpectrum> rotatedSpectrum(const Record& first,
                                        const Record& second,
                                        std::span<const double> frequencies,
                                        std::span<const double> dampings,
                                        SubSteps rule,
                                        std::span<const double> percentiles,
                                        double angleStep,
                                        const PairOptions& options) {
  Paired<RotatedSpectrum> out;
  out.pair = pairComponents(first, second, options);
  const ComponentPair& p = out.pair;
  std::vector<Note> periodNotes =
      checkPeriods(p.first.size(), p.timeStep, frequencies, rule, Components::pair);
  out.result = rotatedSpectrum(p.first, p.second, p.timeStep, frequencies, dampings, rule,
                               percentiles, angleStep);
  for (Note& n : periodNotes) out.pair.notes.push_back(std::move(n));
  return out;
}

Paired<RotatedPeakMotions> rotatedPeakMotions(const Record& first,
                                              const Record& second,
                                              const PairOptions& options) {
  Paired<RotatedPeakMotions> out;
  out.pair = pairComponents(first, second, options);
  out.result = rotatedPeakMotions(out.pair.first, out.pair.second, out.pair.timeStep);
  return out;
}

Paired<RotDPeakMotions> rotDPeakMotions(const Record& first,
                                        const Record& second,
                                        const PairOptions& options) {
  Paired<RotDPeakMotions> out;
  out.pair = pairComponents(first, second, options);
  out.result = rotDPeakMotions(out.pair.first, out.pair.second, out.pair.timeStep);
  return out;
}

}  // namespace structnum
