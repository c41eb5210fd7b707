// The table of twiddles of the transform (the same on every platform), and the Konno-Ohmachi
// smoothing of an amplitude spectrum, windowed with a bound on what the window leaves out. The
// transform itself: transform.cpp and transform_lanes.cpp.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/constants.hpp"
#include "core/elementary.hpp"
#include "measures/fourier_kernels.hpp"

namespace structnum::detail {

namespace {

// sin x and cos x for 0 <= x <= pi/4 from their Taylor series to the 25th and 24th powers,
// nested so that the smallest terms are summed first (the first term left out is below 1e-27).
void sinCosOctant(double x, double& s, double& c) noexcept {
  const double x2 = x * x;
  double ps = 1.0, pc = 1.0;
  for (int k = 12; k >= 1; --k) {
    ps = 1.0 - x2 / static_cast<double>((2 * k) * (2 * k + 1)) * ps;
    pc = 1.0 - x2 / static_cast<double>((2 * k - 1) * (2 * k)) * pc;
  }
  s = x * ps;
  c = pc;
}

inline double fourthPower(double v) noexcept {
  const double v2 = v * v;
  return v2 * v2;
}

// The Konno-Ohmachi weight at x = b log10(f / fc).
inline double weightAt(double x, double sine) noexcept {
  if (x == 0.0) return 1.0;
  return fourthPower(sine / x);
}

}  // namespace

void unitCircle(std::size_t n, std::vector<double>& cosines, std::vector<double>& sines) {
  cosines.resize(n);
  sines.resize(n);
  const auto eighths = static_cast<std::uint64_t>(n) * 8;  // the whole turn in eighths of 1/n
  const auto whole = static_cast<std::uint64_t>(n);
  for (std::size_t m = 0; m < n; ++m) {
    // The angle 2 pi R / (8n), folded: beyond pi by 2 pi - angle (the sine changes sign), beyond
    // pi/2 by pi - angle (the cosine), beyond pi/4 by pi/2 - angle (the two change places).
    std::uint64_t r = static_cast<std::uint64_t>(m) * 8;
    bool negateSine = false, negateCosine = false, exchange = false;
    if (2 * r > eighths) {
      r = eighths - r;
      negateSine = true;
    }
    if (r > 2 * whole) {
      r = 4 * whole - r;
      negateCosine = true;
    }
    if (r > whole) {
      r = 2 * whole - r;
      exchange = true;
    }
    double s = 0.0, c = 1.0;
    sinCosOctant(pi() * static_cast<double>(r) / static_cast<double>(4 * whole), s, c);
    if (r == whole) s = c;  // pi/4 exactly
    if (exchange) std::swap(s, c);
    cosines[m] = negateCosine ? -c : c;
    sines[m] = negateSine ? -s : s;
  }
}

KonnoOhmachi::KonnoOhmachi(const double* freq,
                           const double* amp,
                           std::size_t count,
                           double bandwidth)
    : amp_(amp), bandwidth_(bandwidth) {
  while (first_ < count && !(freq[first_] > 0.0)) ++first_;
  const std::size_t kept = count - first_;
  log10f_.resize(kept);
  sinB_.resize(kept);
  cosB_.resize(kept);
  maxBelow_.resize(kept);
  maxAbove_.resize(kept);
  for (std::size_t i = 0; i < kept; ++i) {
    log10f_[i] = cr::log10(freq[first_ + i]);
    const double angle = bandwidth * log10f_[i];
    sinB_[i] = cr::sin(angle);
    cosB_[i] = cr::cos(angle);
    maxBelow_[i] = i == 0 ? amp[first_] : std::max(maxBelow_[i - 1], amp[first_ + i]);
  }
  for (std::size_t i = kept; i-- > 0;) {
    maxAbove_[i] = i + 1 == kept ? amp[first_ + i] : std::max(maxAbove_[i + 1], amp[first_ + i]);
  }
}

KonnoOhmachi::Result KonnoOhmachi::operator()(double fc, double tolerance) const noexcept {
  const std::size_t kept = log10f_.size();
  const double lc = cr::log10(fc), b = bandwidth_;
  const double sc = cr::sin(b * lc), cc = cr::cos(b * lc);
  const double* amp = amp_ + first_;
  double weighted = 0.0, weights = 0.0;
  const auto add = [&](std::size_t i) {
    const double x = b * (log10f_[i] - lc);
    const double sine = std::fabs(x) < 1.0 ? cr::sin(x) : sinB_[i] * cc - cosB_[i] * sc;
    const double w = weightAt(x, sine);
    weighted += w * amp[i];
    weights += w;
  };
  // The first index whose log10 f is at or above (below) and past the given log10 f.
  const auto below = [&](double l) {
    return static_cast<std::size_t>(std::lower_bound(log10f_.begin(), log10f_.end(), l) -
                                    log10f_.begin());
  };
  const auto above = [&](double l) {
    return static_cast<std::size_t>(std::upper_bound(log10f_.begin(), log10f_.end(), l) -
                                    log10f_.begin());
  };
  Result result;
  std::size_t lo = below(lc), hi = lo;  // [lo, hi) summed
  for (double reach = 4.0;; reach *= 2.0) {
    const std::size_t newLo = below(lc - reach / b), newHi = above(lc + reach / b);
    for (std::size_t i = newLo; i < lo; ++i) add(i);
    for (std::size_t i = hi; i < newHi; ++i) add(i);
    lo = newLo;
    hi = newHi;
    const double value = weighted / weights;
    if (lo == 0 && hi == kept) {
      result.value = value;
      result.bound = 0.0;
      break;
    }
    // The weight left out on each side, band by band: those beyond reach 2^i have W below
    // (reach 2^i)^-4.
    double outBelow = 0.0, outAbove = 0.0;
    std::size_t edge = lo;
    for (double x = reach; edge > 0; x *= 2.0) {
      const std::size_t next = below(lc - 2.0 * x / b);
      outBelow += static_cast<double>(edge - next) / fourthPower(x);
      edge = next;
    }
    edge = hi;
    for (double x = reach; edge < kept; x *= 2.0) {
      const std::size_t next = above(lc + 2.0 * x / b);
      outAbove += static_cast<double>(next - edge) / fourthPower(x);
      edge = next;
    }
    const double mean = weights > 0.0 ? value : 0.0;
    const double bound = weights > 0.0
                             ? (outBelow * std::max(lo > 0 ? maxBelow_[lo - 1] : 0.0, mean) +
                                outAbove * std::max(hi < kept ? maxAbove_[hi] : 0.0, mean)) /
                                   weights
                             : HUGE_VAL;
    if (bound <= tolerance * value) {
      result.value = value;
      result.bound = bound;
      break;
    }
  }
  result.summed = hi - lo;
  return result;
}

}  // namespace structnum::detail
