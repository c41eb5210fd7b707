// The table of twiddles of the transform (the same on every platform), and the Konno-Ohmachi
// smoothing of an amplitude spectrum, windowed with a bound on what the window leaves out. The
// transform itself: transform.cpp and transform_lanes.cpp.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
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

namespace {

// log10 f, sin(b log10 f) and cos(b log10 f) of the frequencies above zero, the correctly rounded
// functions' values: the most costly part of a smoothing with few outputs. The tables last made
// are kept (their frequencies and bandwidth compared bit for bit), as records of one length and
// time step share them.
std::shared_ptr<const SmoothingTable> smoothingTable(const double* freq,
                                                     std::size_t count,
                                                     double bandwidth) {
  constexpr std::size_t kKeptTables = 4;
  static std::mutex mutex;
  static std::vector<std::shared_ptr<const SmoothingTable>> kept;  // the most recent last
  const auto same = [&](const SmoothingTable& t) {
    return t.bandwidth == bandwidth && t.frequencies.size() == count &&
           (count == 0 || std::memcmp(t.frequencies.data(), freq, count * sizeof(double)) == 0);
  };
  {
    const std::lock_guard<std::mutex> lock(mutex);
    for (std::size_t i = 0; i < kept.size(); ++i) {
      if (same(*kept[i])) {
        std::shared_ptr<const SmoothingTable> found = kept[i];
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
        kept.push_back(found);
        return found;
      }
    }
  }
  auto table = std::make_shared<SmoothingTable>();
  table->bandwidth = bandwidth;
  table->frequencies.assign(freq, freq + count);
  table->log10f.resize(count);
  table->sinB.resize(count);
  table->cosB.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    table->log10f[i] = cr::log10(freq[i]);
    const double angle = bandwidth * table->log10f[i];
    table->sinB[i] = cr::sin(angle);
    table->cosB[i] = cr::cos(angle);
  }
  const std::lock_guard<std::mutex> lock(mutex);
  kept.push_back(table);
  if (kept.size() > kKeptTables) kept.erase(kept.begin());
  return table;
}

}  // namespace

KonnoOhmachi::KonnoOhmachi(const double* freq,
                           const double* amp,
                           std::size_t count,
                           double bandwidth)
    : amp_(amp), bandwidth_(bandwidth) {
  while (first_ < count && !(freq[first_] > 0.0)) ++first_;
  const std::size_t kept = count - first_;
  table_ = smoothingTable(freq + first_, kept, bandwidth);
  maxBelow_.resize(kept);
  maxAbove_.resize(kept);
  for (std::size_t i = 0; i < kept; ++i) {
    maxBelow_[i] = i == 0 ? amp[first_] : std::max(maxBelow_[i - 1], amp[first_ + i]);
  }
  for (std::size_t i = kept; i-- > 0;) {
    maxAbove_[i] = i + 1 == kept ? amp[first_ + i] : std::max(maxAbove_[i + 1], amp[first_ + i]);
  }
}

KonnoOhmachi::Result KonnoOhmachi::operator()(double fc, double tolerance) const noexcept {
  const std::size_t kept = table_->log10f.size();
  const double lc = cr::log10(fc), b = bandwidth_;
  const double sc = cr::sin(b * lc), cc = cr::cos(b * lc);
  const double* amp = amp_ + first_;
  const double* const lf = table_->log10f.data();
  double weighted = 0.0, weights = 0.0;
  // The frequencies with |x| < 1, where the sine is taken directly: a run about lc, as x rises
  // with i.
  const std::size_t centre = static_cast<std::size_t>(
      std::lower_bound(table_->log10f.begin(), table_->log10f.end(), lc) - table_->log10f.begin());
  std::size_t nearLo = centre, nearHi = centre;
  while (nearLo > 0 && std::fabs(b * (lf[nearLo - 1] - lc)) < 1.0) --nearLo;
  while (nearHi < kept && std::fabs(b * (lf[nearHi] - lc)) < 1.0) ++nearHi;
  // The terms of [from, to) added in the order of i: the weights and products by the lanes a
  // stretch at a time (the sine by the angle difference), those of the near run again as written,
  // then the sums.
  const auto addRange = [&](std::size_t from, std::size_t to) {
    constexpr std::size_t kStretch = 256;
    double w[kStretch], wa[kStretch];
    for (std::size_t start = from; start < to; start += kStretch) {
      const std::size_t count = std::min(kStretch, to - start);
      smoothingWeights(lf + start, table_->sinB.data() + start, table_->cosB.data() + start,
                       amp + start, count, lc, b, sc, cc, w, wa);
      for (std::size_t i = std::max(start, nearLo); i < std::min(start + count, nearHi); ++i) {
        const double x = b * (lf[i] - lc);
        w[i - start] = weightAt(x, cr::sin(x));
        wa[i - start] = w[i - start] * amp[i];
      }
      double sum = weighted, sumW = weights;  // kept in registers over the stretch
      for (std::size_t i = 0; i < count; ++i) {
        sum += wa[i];
        sumW += w[i];
      }
      weighted = sum;
      weights = sumW;
    }
  };
  // The first index whose log10 f is at or above (below) and past the given log10 f.
  const auto below = [&](double l) {
    return static_cast<std::size_t>(
        std::lower_bound(table_->log10f.begin(), table_->log10f.end(), l) - table_->log10f.begin());
  };
  const auto above = [&](double l) {
    return static_cast<std::size_t>(
        std::upper_bound(table_->log10f.begin(), table_->log10f.end(), l) - table_->log10f.begin());
  };
  Result result;
  std::size_t lo = below(lc), hi = lo;  // [lo, hi) summed
  for (double reach = 4.0;; reach *= 2.0) {
    const std::size_t newLo = below(lc - reach / b), newHi = above(lc + reach / b);
    addRange(newLo, lo);
    addRange(hi, newHi);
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

double KonnoOhmachi::windowed(double fc, double window) const noexcept {
  const std::vector<double>& lf = table_->log10f;
  const double lc = cr::log10(fc), b = bandwidth_;
  const double sc = cr::sin(b * lc), cc = cr::cos(b * lc);
  const double* amp = amp_ + first_;
  const auto from = static_cast<std::size_t>(
      std::lower_bound(lf.begin(), lf.end(), lc - window / b) - lf.begin());
  double weighted = 0.0, weights = 0.0;
  for (std::size_t i = from; i < lf.size(); ++i) {
    const double x = b * (lf[i] - lc);
    if (x > window) break;
    if (x < -window) continue;
    // The angle difference loses relative accuracy as x nears 0: below 1/64 it leaves a few
    // 1e-14 of sin x, and the sine is taken directly.
    const double sine =
        std::fabs(x) < 1.0 / 64.0 ? cr::sin(x) : table_->sinB[i] * cc - table_->cosB[i] * sc;
    const double w = weightAt(x, sine);
    weighted += w * amp[i];
    weights += w;
  }
  return weighted / weights;
}

}  // namespace structnum::detail
