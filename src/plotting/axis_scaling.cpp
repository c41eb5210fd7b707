#include <cmath>
#include <cstdint>
#include <limits>

#include "core/elementary.hpp"
#include "plotting/plot_kernels.hpp"

namespace structnum::detail {

namespace {

// The running extremes start at +-1.0e25 held in single precision; they take part in the range
// like values.
constexpr double kExtreme = static_cast<double>(1.0e25f);
static_assert(kExtreme == 9.999999562023526e+24);

// Smallest range that counts as a range, and the margin added to a range before it is divided.
constexpr double kRangeTolerance = static_cast<double>(1.0e-5f);
static_assert(kRangeTolerance == 9.999999747378752e-06);

// Step of an axis over values that are all (nearly) equal.
constexpr double kDegenerateStep = 1.0;

// Step mantissas, in the order in which they are tried.
constexpr double kStepMantissas[11] = {
    1.0, static_cast<double>(1.2f), 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0};
static_assert(kStepMantissas[1] == 1.2000000476837158);

// Added to the logarithm of a greatest value of 1 or more before it is truncated to a decade.
constexpr double kDecadeMargin = static_cast<double>(0.9995f);
static_assert(kDecadeMargin == 0.9994999766349792);

// Passes of the linear layout before it is taken as not converging. Passes that make progress
// take a larger step each time or lower the start by a step, and end within a few passes; a
// repeated state is caught long before this.
constexpr std::int32_t kPassLimit = 1 << 16;

// The largest decade whose power of ten is a finite double.
constexpr std::int32_t kLargestDecade = 308;
// The largest decade whose power of ten is a finite single-precision number.
constexpr std::int32_t kLargestSingleDecade = 38;

// Neither NaN nor infinite. Written with fabs so that no inline function of the standard library
// is emitted into the shared library in unoptimised builds.
constexpr double kLargestDouble = std::numeric_limits<double>::max();
bool isFinite(double x) noexcept { return std::fabs(x) <= kLargestDouble; }

// k = L with its fraction dropped, less one when L is negative (L = -1 gives -2). L is finite
// and of magnitude below 400 wherever this is used.
std::int32_t decadeOf(double logarithm) noexcept {
  std::int32_t k = static_cast<std::int32_t>(logarithm);
  if (logarithm < 0.0) --k;
  return k;
}

// 10^k by square-and-multiply in double precision, for steps beyond the single-precision range.
double doublePowerOfTen(std::int32_t k) noexcept {
  double b = 10.0, r = 1.0;
  for (std::uint32_t e = static_cast<std::uint32_t>(k); e != 0; e >>= 1) {
    if ((e & 1U) != 0) r = r * b;
    b = b * b;
  }
  return r;
}

enum class PassOutcome { kAxis, kLowered, kUndefined };

struct Pass {
  PassOutcome outcome = PassOutcome::kUndefined;
  double start = 0.0;
  double step = 0.0;
};

// One pass of the linear layout over the range lo..hi: the first candidate step t * p that
// reaches raw = (hi - lo + tolerance) / divisions (through the reciprocal), or 10 * p when none
// does, and the start floor(lo / s) * s. kAxis when the top divisions * s + start reaches hi;
// kLowered when it falls short, and the next pass works on start..hi; kUndefined when raw has no
// finite logarithm (an overflowing range, or a NaN lower bound from a step beyond the
// single-precision range).
Pass linearPass(double lo, double hi, std::int32_t divisions) noexcept {
  double s = kDegenerateStep;
  if (!(std::fabs(hi - lo) < kRangeTolerance)) {
    const double raw = (hi - lo + kRangeTolerance) * (1.0 / divisions);
    const double logarithm = cr::log10(raw);
    if (!isFinite(logarithm)) return {};
    const double p = static_cast<double>(singlePowerOfTen(decadeOf(logarithm)));
    s = 10.0 * p;
    for (const double t : kStepMantissas) {
      if (t * p >= raw) {
        s = t * p;
        break;
      }
    }
  }
  // m is floored in double: it may exceed any integer type.
  const double m = std::floor(lo * (1.0 / s));
  const double start = m * s;
  const double top = divisions * s + start;
  return {hi <= top ? PassOutcome::kAxis : PassOutcome::kLowered, start, s};
}

// The axis chosen afresh when the passes cannot end: the first candidate step t * 10^k, t
// through the mantissas and k upward from the decade of the raw step, that reaches the raw step
// and whose axis from floor(lo / s) * s, one step lower where that rounds above lo, covers
// lo..hi. The powers of ten are those of the passes (single precision) up to 10^38 and double
// precision beyond. The neutral axis 0.0, 1.0 when no step covers the range: fewer than one
// division, one division across zero, or values near the largest double.
LinearAxis coveringAxis(double lo, double hi, std::int32_t divisions) noexcept {
  constexpr LinearAxis kNeutral{0.0, kDegenerateStep};
  if (divisions < 1) return kNeutral;
  const double perDivision = 1.0 / divisions;
  double raw = (hi - lo + kRangeTolerance) * perDivision;
  if (!isFinite(raw)) raw = hi * perDivision - lo * perDivision;
  if (!(raw > 0.0) || !isFinite(raw)) return kNeutral;
  for (std::int32_t k = decadeOf(cr::log10(raw)); k <= kLargestDecade; ++k) {
    const double p =
        k <= kLargestSingleDecade ? static_cast<double>(singlePowerOfTen(k)) : doublePowerOfTen(k);
    for (const double t : kStepMantissas) {
      const double s = t * p;
      if (!(s >= raw)) continue;
      if (!isFinite(s)) return kNeutral;
      // One step lower where the start rounds above lo (also where lo / s underflows).
      double m = std::floor(lo * (1.0 / s));
      if (m * s > lo) m = m - 1.0;
      const double start = m * s;
      const double top = divisions * s + start;
      if (isFinite(start) && start <= lo && hi <= top) return {start, s};
    }
  }
  return kNeutral;
}

}  // namespace

float singlePowerOfTen(std::int32_t k) noexcept {
  float b = k < 0 ? 0.1f : 10.0f;
  float r = 1.0f;
  const std::int64_t magnitude = k < 0 ? -static_cast<std::int64_t>(k) : k;
  for (std::uint64_t e = static_cast<std::uint64_t>(magnitude); e != 0; e >>= 1) {
    if ((e & 1U) != 0) r = r * b;
    b = b * b;
  }
  return r;
}

LinearAxis linearAxisOf(ConstMatrixView data,
                        std::int32_t nRows,
                        std::int32_t nCols,
                        std::int32_t divisions) noexcept {
  // Both extremes by separate strict tests, rows outer. NaN fails every comparison; infinite
  // values cannot lie on an axis and are passed over too.
  double lo = kExtreme, hi = -kExtreme;
  for (std::int32_t i = 1; i <= nRows; ++i) {
    for (std::int32_t j = 1; j <= nCols; ++j) {
      const double v = data(i, j);
      if (!isFinite(v)) continue;
      if (v > hi) hi = v;
      if (v < lo) lo = v;
    }
  }
  if (!(lo <= hi)) return {0.0, kDegenerateStep};  // no finite value scanned

  // Passes from lo..hi, each from the start of the one before while the top falls short. A pass
  // is a function of its lower bound alone, so a lower bound seen before means the passes repeat
  // for ever: a cycle (Brent's method) ends them, as does a range without a finite logarithm.
  const double scannedLo = lo;
  double seen = lo;
  std::int32_t power = 1, length = 1;
  for (std::int32_t pass = 0; pass < kPassLimit; ++pass) {
    const Pass r = linearPass(lo, hi, divisions);
    if (r.outcome == PassOutcome::kAxis) return {r.start, r.step};
    if (r.outcome == PassOutcome::kUndefined || r.start == seen) break;
    if (power == length) {
      seen = r.start;
      power *= 2;
      length = 0;
    }
    ++length;
    lo = r.start;
  }
  return coveringAxis(scannedLo, hi, divisions);
}

void logarithmicAxisStart(ConstMatrixView data,
                          std::int32_t nRows,
                          std::int32_t nCols,
                          std::int32_t& firstDecade,
                          std::int32_t divisions) noexcept {
  // The greatest finite value; the least plays no part.
  double hi = -kExtreme;
  for (std::int32_t i = 1; i <= nRows; ++i) {
    for (std::int32_t j = 1; j <= nCols; ++j) {
      const double v = data(i, j);
      if (v > hi && isFinite(v)) hi = v;
    }
  }
  if (!(hi > 0.0)) return;
  // Both branches truncate toward zero, which rounds a negative result up. The top of the axis
  // is the next power of ten up for hi below 1 and from 10^(divisions - 1 + 0.0005) on, one
  // decade higher in between; a hi within 0.0005 of a decade above a power of ten counts as that
  // power from 1 on.
  const double logarithm = cr::log10(hi);
  const double lowest =
      logarithm < 0.0 ? logarithm - divisions : logarithm + kDecadeMargin - divisions;
  firstDecade = static_cast<std::int32_t>(lowest);
}

}  // namespace structnum::detail
