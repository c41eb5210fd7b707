// The checked plotting functions: each packs the table into the column-major layout of the
// kernels, calls them with the library's constants and typed kinds and unpacks the result.
#include "structnum/plotting.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "api/check.hpp"
#include "core/constants.hpp"
#include "core/elementary.hpp"
#include "core/kinds.hpp"
#include "plotting/plot_kernels.hpp"

namespace structnum {

namespace {

using internal::fail;
using internal::show;

detail::AxisKind kernelKind(AxisKind kind) noexcept {
  return kind == AxisKind::linear ? detail::AxisKind::linear : detail::AxisKind::logarithmic;
}

// Stops at the first fault found, with rows and curves counted from 1 in the messages. The sizes
// are bounded here because the callers narrow them to std::int32_t for the kernels. With
// needCurves false, a table of abscissae alone passes.
void checkTable(const SpectrumTable& t, bool needCurves) {
  if (t.abscissae.empty()) fail("the table has no rows");
  if (t.abscissae.size() > internal::kMaxCount)
    fail("the table has more rows than the routines take");
  if (needCurves && t.curves.empty()) fail("the table has no curves");
  if (t.curves.size() > internal::kMaxCount)
    fail("the table has more curves than the routines take");
  for (std::size_t k = 0; k < t.curves.size(); ++k) {
    // This comparison comes before the loop over the ordinates and before pack, which reads one
    // value per abscissa from each curve.
    if (t.curves[k].size() != t.abscissae.size()) {
      fail("curve " + std::to_string(k + 1) + " has " + std::to_string(t.curves[k].size()) +
           " values for " + std::to_string(t.abscissae.size()) + " abscissae");
    }
    for (std::size_t j = 0; j < t.curves[k].size(); ++j) {
      if (!std::isfinite(t.curves[k][j])) {
        fail("ordinate " + show(t.curves[k][j]) + " of curve " + std::to_string(k + 1) +
             " at row " + std::to_string(j + 1) + " is not finite");
      }
    }
  }
  for (std::size_t j = 0; j < t.abscissae.size(); ++j) {
    internal::requirePositive("abscissa", t.abscissae[j], j + 1);
  }
}

// The finite test has to stand by itself: a NaN compares false with 0.0 and would slip through the
// second test.
void checkPercent(double percent) {
  if (!std::isfinite(percent)) fail("broadening " + show(percent) + " % must be finite");
  if (percent < 0.0) fail("broadening " + show(percent) + " % must not be negative");
}

// Column-major values with ld rows (ld >= the table's rows).
std::vector<double> pack(const SpectrumTable& t, std::size_t ld) {
  // Rows from the table's count up to ld stay zero, which gives broaden room for the rows it adds.
  // With 3 rows and ld = 5, row 2 of curve 1 (both from 0) lands at 2 + 1 * 5 = 7.
  std::vector<double> v(ld * t.curves.size(), 0.0);
  for (std::size_t k = 0; k < t.curves.size(); ++k) {
    for (std::size_t j = 0; j < t.abscissae.size(); ++j) v[j + k * ld] = t.curves[k][j];
  }
  return v;
}

// The inverse of pack for columns without spare rows: the leading dimension of v must equal
// abscissae.size(). With 5 abscissae, curve 1 (from 0) is read from elements 5 to 9.
SpectrumTable unpack(const std::vector<double>& abscissae,
                     const std::vector<double>& v,
                     std::size_t nCurves) {
  SpectrumTable t;
  t.abscissae = abscissae;
  const std::size_t n = abscissae.size();
  for (std::size_t k = 0; k < nCurves; ++k) {
    t.curves.emplace_back(v.begin() + static_cast<std::ptrdiff_t>(k * n),
                          v.begin() + static_cast<std::ptrdiff_t>((k + 1) * n));
  }
  return t;
}

// The kind is passed in beside the scale and stored with it, since AxisLayout::low and high choose
// by it between start and step and firstDecade.
AxisLayout toLayout(const detail::AxisScale& a, AxisKind kind) {
  AxisLayout l;
  l.kind = kind;
  l.divisions = a.divisions;
  l.divisionLength = a.divisionLength;
  l.start = a.start;
  l.step = a.step;
  l.firstDecade = a.firstDecade;
  return l;
}

}  // namespace

// The ordinates are checked here because a bare curve does not pass through checkTable. The result
// has one flag per ordinate, in the same order, as broaden expects.
std::vector<int> peakFlags(std::span<const double> ordinates, double broadeningPercent) {
  checkPercent(broadeningPercent);
  if (ordinates.size() > internal::kMaxCount)
    fail("the curve has more rows than the routines take");
  for (std::size_t j = 0; j < ordinates.size(); ++j) {
    if (!std::isfinite(ordinates[j])) {
      fail("ordinate " + show(ordinates[j]) + " at row " + std::to_string(j + 1) +
           " is not finite");
    }
  }
  std::vector<std::int32_t> flags(ordinates.size());
  detail::markPeaks(detail::kTolerance, ordinates.data(), flags.data(),
                    static_cast<std::int32_t>(ordinates.size()), broadeningPercent);
  // The iterators do not convert to int, so the braces pick the range constructor and copy the
  // flags one by one.
  return {flags.begin(), flags.end()};
}

namespace {

// The raw curve `ordinates` over `abscissae` (ascending) at abscissa f, as BroadeningRule::envelope
// interpolates it.
double rawCurveAt(const std::vector<double>& abscissae,
                  const std::vector<double>& ordinates,
                  double f) {
  // Finds the first abscissa not below f. Past the last abscissa the last ordinate holds, and
  // before the first one the first ordinate holds; where abscissae repeat, an exact match takes
  // the first of them. The curve must not be empty.
  const auto above = std::lower_bound(abscissae.begin(), abscissae.end(), f);
  if (above == abscissae.end()) return ordinates.back();
  const auto b = static_cast<std::size_t>(above - abscissae.begin());
  if (*above == f || b == 0) return ordinates[b];
  const std::size_t a = b - 1;
  // Here fa < f < fb strictly, so neither fb - fa nor the logarithm of fb / fa is zero.
  const double fa = abscissae[a], fb = abscissae[b], va = ordinates[a], vb = ordinates[b];
  // Straight in log-log where both ordinates are positive, linear otherwise, since the logarithm
  // needs positive values. Between (1, 1) and (4, 16), f = 2 gives s = 0.5 and the value 4; the
  // linear rule would give 6.
  if (va > 0.0 && vb > 0.0) {
    const double s = detail::cr::log(f / fa) / detail::cr::log(fb / fa);
    return detail::cr::exp(detail::cr::log(va) + s * (detail::cr::log(vb) - detail::cr::log(va)));
  }
  return va + (f - fa) / (fb - fa) * (vb - va);
}

}  // namespace

SpectrumTable broaden(const SpectrumTable& table,
                      std::span<const int> flags,
                      double broadeningPercent,
                      BroadeningRule rule) {
  checkTable(table, false);
  checkPercent(broadeningPercent);
  // The binary search in rawCurveAt needs ascending abscissae. Equal neighbours are accepted.
  for (std::size_t j = 1; j < table.abscissae.size(); ++j) {
    if (table.abscissae[j] < table.abscissae[j - 1]) {
      fail("abscissa " + show(table.abscissae[j]) + " at row " + std::to_string(j + 1) +
           " is below the abscissa " + show(table.abscissae[j - 1]) + " before it");
    }
  }
  if (flags.size() != table.abscissae.size()) {
    fail("there are " + std::to_string(flags.size()) + " peak flags for " +
         std::to_string(table.abscissae.size()) + " rows");
  }
  std::size_t flagged = 0;
  for (const int f : flags) flagged += f != 0 ? 1 : 0;
  // Returns the table unchanged under either rule, but only after the checks, so a faulty table or
  // flag count is reported even when no broadening is asked for.
  if (broadeningPercent < detail::kTolerance) return table;
  const std::size_t n = table.abscissae.size();
  // Written as a division so that the sum cannot overflow; checkTable has already ensured that n
  // does not exceed the limit. If the limit were 10 and n = 6, two flagged rows would pass with 10
  // rows and three would fail with 12.
  if (flagged > (internal::kMaxCount - n) / 2) fail("the broadened table would have too many rows");
  const std::size_t total = n + 2 * flagged;
  std::vector<double> abscissae(total, 0.0);
  std::copy(table.abscissae.begin(), table.abscissae.end(), abscissae.begin());
  // Packed with total as the leading dimension, because SPREAD works in place and the columns must
  // already have space for two more rows per flagged one.
  std::vector<double> values = pack(table, total);
  const std::vector<std::int32_t> f32(flags.begin(), flags.end());
  detail::SPREAD(
      detail::kTolerance, detail::MatrixView{values.data(), static_cast<std::int32_t>(total)},
      abscissae.data(), f32.data(), static_cast<std::int32_t>(n), static_cast<std::int32_t>(total),
      static_cast<std::int32_t>(table.curves.size()), broadeningPercent);
  SpectrumTable broadened = unpack(abscissae, values, table.curves.size());
  // Each ordinate is raised to the raw curve where the broadened one lies below it. The raw values
  // come from the untouched input table, since the abscissae of the result are no longer those of
  // its rows.
  if (rule == BroadeningRule::envelope) {
    for (std::size_t k = 0; k < table.curves.size(); ++k) {
      for (std::size_t j = 0; j < total; ++j) {
        double& v = broadened.curves[k][j];
        v = std::max(v, rawCurveAt(table.abscissae, table.curves[k], broadened.abscissae[j]));
      }
    }
  }
  return broadened;
}

// The curve index counts from 0, though the message counts from 1. The peaks of this one curve
// decide the flags, and the other overload then applies them to all curves of the table.
SpectrumTable broaden(const SpectrumTable& table,
                      std::size_t curve,
                      double broadeningPercent,
                      BroadeningRule rule) {
  if (curve >= table.curves.size()) {
    fail("curve " + std::to_string(curve + 1) + " does not exist; the table has " +
         std::to_string(table.curves.size()));
  }
  const std::vector<int> flags = peakFlags(table.curves[curve], broadeningPercent);
  return broaden(table, flags, broadeningPercent, rule);
}

// Checks only the scale, the curve lengths and the sizes, not the signs of the abscissae or the
// ordinates as checkTable does; a table without rows is accepted too.
SpectrumTable scaled(const SpectrumTable& table, double scale) {
  if (!std::isfinite(scale)) fail("scale " + show(scale) + " must be finite");
  for (std::size_t k = 0; k < table.curves.size(); ++k) {
    if (table.curves[k].size() != table.abscissae.size()) {
      fail("curve " + std::to_string(k + 1) + " has " + std::to_string(table.curves[k].size()) +
           " values for " + std::to_string(table.abscissae.size()) + " abscissae");
    }
  }
  if (table.abscissae.size() > internal::kMaxCount || table.curves.size() > internal::kMaxCount) {
    fail("the table is larger than the routines take");
  }
  const std::size_t n = table.abscissae.size();
  const std::vector<double> source = pack(table, n);
  std::vector<double> packed(source.size());
  std::vector<double> abscissae(n);
  // A table without rows still gets a leading dimension of 1.
  const auto ld = static_cast<std::int32_t>(n == 0 ? 1 : n);
  detail::SPACK(detail::ConstMatrixView{source.data(), ld}, table.abscissae.data(),
                detail::MatrixView{packed.data(), ld}, abscissae.data(),
                static_cast<std::int32_t>(n), static_cast<std::int32_t>(table.curves.size()),
                scale);
  return unpack(abscissae, packed, table.curves.size());
}

// The lower end of the axis in data values: a firstDecade of -1 gives 0.1.
double AxisLayout::low() const noexcept {
  return kind == AxisKind::linear ? start : detail::cr::exp10(firstDecade);
}

// The upper end. A linear axis from 0 with 8 divisions of 0.5 ends at 4; a logarithmic one from
// decade -1 with 3 divisions ends at decade 2, which is 100.
double AxisLayout::high() const noexcept {
  return kind == AxisKind::linear ? start + divisions * step
                                  : detail::cr::exp10(firstDecade + divisions);
}

PlotLayout plotLayout(const SpectrumTable& table,
                      Abscissa abscissa,
                      AxisKind xAxis,
                      AxisKind yAxis) {
  checkTable(table, true);
  auto anyPositive = [](std::span<const double> v) {
    for (const double x : v) {
      if (x > 0.0) return true;
    }
    return false;
  };
  // One positive ordinate in one curve is enough. The x axis needs no such test, because
  // checkTable has passed each abscissa to requirePositive.
  if (yAxis == AxisKind::logarithmic) {
    bool positive = false;
    for (const auto& c : table.curves) positive = positive || anyPositive(c);
    if (!positive) fail("a logarithmic y axis needs a positive ordinate; all are zero or negative");
  }
  const std::size_t n = table.abscissae.size();
  // SPSCALE gets writable pointers to the abscissae and ordinates, so it works on copies. The
  // table returned in the layout is read back from these, and the caller's table stays as it was.
  std::vector<double> abscissae = table.abscissae;
  std::vector<double> values = pack(table, n);
  detail::AxisScale x, y;
  detail::SPSCALE(
      abscissa == Abscissa::frequency ? detail::Abscissa::frequency : detail::Abscissa::period,
      kernelKind(xAxis), kernelKind(yAxis), abscissae.data(),
      detail::MatrixView{values.data(), static_cast<std::int32_t>(n)}, static_cast<std::int32_t>(n),
      static_cast<std::int32_t>(table.curves.size()), x, y);
  PlotLayout p;
  p.table = unpack(abscissae, values, table.curves.size());
  p.x = toLayout(x, xAxis);
  p.y = toLayout(y, yAxis);
  return p;
}

}  // namespace structnum
