// The reader of plain text records: one column of values at a given step, or two columns of
// time and value resampled at a constant step from the first time.
#include <algorithm>
#include <cmath>
#include <span>

#include "records/record_reading.hpp"
#include "structnum/spectra.hpp"

namespace structnum::records {

// Rows of a one- or two-column text file; lines before the first number are a header.
struct Columns {
  std::size_t width = 0;
  std::vector<std::vector<double>> columns;
  std::vector<std::size_t> lineOf;  // the line of each row
  std::vector<HeaderLine> header;
};

Columns readColumns(const TextFile& file) {
  Columns c;
  std::vector<double> row;
  for (std::size_t lineNo = 1; lineNo <= file.lines.size(); ++lineNo) {
    const std::string_view line = trim(file.lines[lineNo - 1]);
    if (line.empty() || line.front() == '#') continue;
    if (c.width == 0 && !startsWithNumber(line)) {
      c.header.push_back({lineNo, line});
      continue;
    }
    row.clear();
    parseNumbers(file, lineNo, false, row);
    if (c.width == 0) {
      if (row.size() > 2) {
        file.fail(lineNo, "the line holds " + std::to_string(row.size()) +
                              " values; a text record has one column (acceleration) or two "
                              "(time, acceleration), and no header of a format read here (PEER "
                              "AT2, USGS SMC, K-NET and KiK-net ASCII, COSMOS V2, CSMIP/DMG V2, "
                              "ESM ASCII) comes before it");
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
  if (c.width == 0) {
    file.fail(0,
              "holds no numbers, and no header of a format read here (PEER AT2, USGS SMC, K-NET "
              "and KiK-net ASCII, COSMOS V2, CSMIP/DMG V2, ESM ASCII; time/value or one-column "
              "text)");
  }
  if (c.lineOf.size() > kMaxCount) file.fail(0, "holds more values than a record can have");
  return c;
}

// Values interpolated between two finite values can still overflow, where the values change by
// more than the largest double or the times lie closer than its inverse. The first sample that
// is not finite is blamed on the lines of its segment, found as the resampling finds it: the
// running sample time, and the first segment that ends at or after it.
void checkResampled(const TextFile& file,
                    const std::vector<std::size_t>& lineOf,
                    std::span<const double> times,
                    double step,
                    double t0,
                    const std::vector<double>& samples) {
  const auto bad =
      std::find_if(samples.begin(), samples.end(), [](double v) { return !std::isfinite(v); });
  if (bad == samples.end()) return;
  double at = 0.0;
  for (auto it = samples.begin(); it != bad; ++it) at = at + step;
  std::size_t k = 0;
  while (k + 2 < times.size() && times[k + 1] - at < 0.0) ++k;
  file.fail(lineOf[k + 1], "resampling from line " + std::to_string(lineOf[k]) + " to line " +
                               std::to_string(lineOf[k + 1]) + " gives " + show(*bad) +
                               " at t = " + show(t0 + at) + " s; the values change too steeply");
}

// The number of samples resampling gives from 0 to `span` at `step`, held to the bounds of the
// options: `rows` times maxSamplesPerRow, and maxSamples. The count is formed (a loop over the
// running sample times) only where the quotient span / step is within the bound.
std::size_t resampledCount(const TextFile& file,
                           double span,
                           double step,
                           std::size_t rows,
                           const RecordOptions& options) {
  const std::size_t bound = options.maxSamplesPerRow > options.maxSamples / rows
                                ? options.maxSamples
                                : options.maxSamplesPerRow * rows;
  const double estimate = span / step;
  std::string count;
  std::size_t n = 0;
  if (!(estimate <= static_cast<double>(bound))) {
    count = std::isfinite(estimate) ? "about " + show(std::floor(estimate) + 1.0)
                                    : std::string("more than 1e+308");
  } else {
    n = samplesUpTo(span, step);
    if (n <= bound) return n;
    count = std::to_string(n);
  }
  failTooMany(file, 0,
              "resampling at " + show(step) + " s would give " + count + " samples from the " +
                  std::to_string(rows) + " rows of the file, more than the " +
                  std::to_string(bound) + " allowed",
              count,
              std::to_string(options.maxSamplesPerRow) + " per row, at most " +
                  std::to_string(options.maxSamples));
}

std::size_t textWidth(const TextFile& file) { return readColumns(file).width; }

// The step of a two-column file (the given one, or the file's own, which every step must repeat
// to 1 %), its times checked: they must increase, by differences that do not overflow.
double checkedTimes(const TextFile& file, const Columns& c, const RecordOptions& options) {
  const std::vector<double>& t = c.columns[0];
  double step = 0.0;
  if (options.timeStep) {
    step = *options.timeStep;
  } else {
    // The file's own step: the first one, which every later step must repeat (to 1 %).
    step = t[1] - t[0];
    if (!(step > 0.0)) {
      file.fail(c.lineOf[1], "the time step " + show(step) + " s from line " +
                                 std::to_string(c.lineOf[0]) + " must be positive");
    }
  }
  for (std::size_t k = 1; k < t.size(); ++k) {
    if (t[k] < t[k - 1]) {
      file.fail(c.lineOf[k], "time " + show(t[k]) + " s is before the time " + show(t[k - 1]) +
                                 " s on line " + std::to_string(c.lineOf[k - 1]));
    }
    if (t[k] == t[k - 1]) {
      file.fail(c.lineOf[k], "time " + show(t[k]) + " s repeats the time on line " +
                                 std::to_string(c.lineOf[k - 1]) + "; the times must increase");
    }
    if (!std::isfinite(t[k] - t[k - 1])) {
      file.fail(c.lineOf[k], "time " + show(t[k]) + " s is too far from the time " +
                                 show(t[k - 1]) + " s on line " + std::to_string(c.lineOf[k - 1]) +
                                 "; their difference overflows");
    }
  }
  if (!options.timeStep) {
    for (std::size_t k = 2; k < t.size(); ++k) {
      const double d = t[k] - t[k - 1];
      if (std::fabs(d - step) > 0.01 * step) {
        std::string dText, stepText;
        showApart(d, step, dText, stepText);
        file.fail(c.lineOf[k], "the time step " + dText + " s differs from the step " + stepText +
                                   " s of the first lines; give a time step to "
                                   "resample at");
      }
    }
  }
  return step;
}

Record readText(const TextFile& file, const RecordOptions& options) {
  Columns c = readColumns(file);
  // A format given in the options holds: the columns must be the ones it has.
  const std::size_t forced = options.format == RecordFormat::oneColumn   ? 1
                             : options.format == RecordFormat::twoColumn ? 2
                                                                         : c.width;
  if (c.width != forced) {
    file.fail(c.lineOf[0], "the line holds " + std::to_string(c.width) +
                               (c.width == 1 ? " value" : " values") + "; a " +
                               std::string(name(*options.format)) + " record has " +
                               std::to_string(forced) + " on each line");
  }
  Record r;
  r.unit = unitOfHeader(file, c.header, options.unit.has_value());
  if (c.width == 1) {
    r.format = RecordFormat::oneColumn;
    if (!options.timeStep) {
      file.fail(0, RecordErrorKind::timeStep,
                "holds one column of values and no time step; the time step must be given");
    }
    if (c.lineOf.size() > options.maxSamples) {
      failTooMany(file, 0,
                  "holds " + std::to_string(c.lineOf.size()) + " values, more than the " +
                      std::to_string(options.maxSamples) + " samples allowed",
                  std::to_string(c.lineOf.size()));
    }
    r.timeStep = *options.timeStep;
    r.samples = std::move(c.columns[0]);
    return r;
  }
  r.format = RecordFormat::twoColumn;
  const std::vector<double>& t = c.columns[0];
  const std::vector<double>& a = c.columns[1];
  if (t.size() < 2) file.fail(c.lineOf[0], "a time/value record needs at least 2 lines of data");
  const double step = checkedTimes(file, c, options);
  // The samples start at the first time. The resampling counts its sample times from t = 0, so
  // the times are taken relative to the first one. A record that starts at t = 0 (or -0) is
  // resampled from its own times, bit for bit. Otherwise t - t0 is the exact difference only
  // where it is representable (by Sterbenz's lemma whenever t0 <= t <= 2 t0 for t0 > 0, and for
  // times on a common binary grid such as whole seconds); elsewhere it is rounded to the nearest
  // double, at most half an ulp of the difference, and the samples are interpolated at those
  // rounded offsets. The step, its uniformity and the order of the times are checked on the
  // times as printed.
  const double t0 = t.front();
  std::vector<double> shifted;
  std::span<const double> times = t;
  if (t0 != 0.0) {
    shifted.resize(t.size());
    for (std::size_t k = 0; k < t.size(); ++k) {
      shifted[k] = t[k] - t0;
      if (!std::isfinite(shifted[k])) {
        file.fail(c.lineOf[k], "time " + show(t[k]) + " s is too far from the first time " +
                                   show(t0) + " s on line " + std::to_string(c.lineOf[0]) +
                                   "; their difference overflows");
      }
    }
    times = shifted;
  }
  const std::size_t n = resampledCount(file, times.back(), step, t.size(), options);
  try {
    r.samples = resample(times, a, step, n);
  } catch (const std::invalid_argument& e) {
    file.fail(0, e.what());
  }
  checkResampled(file, c.lineOf, times, step, t0, r.samples);
  r.timeStep = step;
  r.startTime = t0;
  return r;
}

}  // namespace structnum::records
