// The discrete Fourier transform of a record (mixed radix, or Bluestein's chirp transform where the
// length has a large prime factor) with twiddles the same on every platform, and the Konno-Ohmachi
// smoothing of an amplitude spectrum, direct and windowed with a bound on what the window leaves
// out.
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

struct Complex {
  double re = 0.0, im = 0.0;
};

// z times exp(-i theta) where (c, s) = (cos theta, sin theta).
inline Complex timesConjugate(Complex z, double c, double s) noexcept {
  return {z.re * c + z.im * s, z.im * c - z.re * s};
}

inline Complex times(Complex a, Complex b) noexcept {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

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

// The smallest prime factor of n >= 2.
std::size_t smallestFactor(std::size_t n) noexcept {
  if (n % 2 == 0) return 2;
  for (std::size_t p = 3; p <= n / p; p += 2) {
    if (n % p == 0) return p;
  }
  return n;
}

std::size_t largestFactor(std::size_t n) noexcept {
  std::size_t largest = 1;
  while (n > 1) {
    const std::size_t p = smallestFactor(n);
    largest = p;
    while (n % p == 0) n /= p;
  }
  return largest;
}

// A transform of length `total` with its table of twiddles.
struct Transform {
  std::size_t total = 0;
  std::vector<double> c, s;
  std::vector<Complex> scratch;  // twice the largest prime factor
};

// out[k] = sum_j in[j * stride] exp(-2 pi i j k / n) for k = 0..n-1, where n * step = total:
// decimation in time over the smallest prime factor p of n, the p transforms of length n / p
// combined by the defining sum of length p, each twiddle the table entry of its exact index.
void mixedRadix(const Complex* in,
                std::size_t stride,
                std::size_t n,
                Complex* out,
                std::size_t step,
                Transform& t) noexcept {
  if (n == 1) {
    out[0] = in[0];
    return;
  }
  const std::size_t p = smallestFactor(n), m = n / p;
  for (std::size_t r = 0; r < p; ++r)
    mixedRadix(in + r * stride, stride * p, m, out + r * m, step * p, t);
  Complex* twiddled = t.scratch.data();
  Complex* sums = twiddled + p;
  const std::size_t rootStep = step * m;  // exp(-2 pi i / p) is entry total / p
  for (std::size_t k = 0; k < m; ++k) {
    twiddled[0] = out[k];
    for (std::size_t r = 1; r < p; ++r) {
      const std::size_t index = r * k * step;  // r k < n, so below total
      twiddled[r] = timesConjugate(out[r * m + k], t.c[index], t.s[index]);
    }
    for (std::size_t q = 0; q < p; ++q) {
      Complex acc = twiddled[0];
      std::size_t rq = 0;  // r q mod p
      for (std::size_t r = 1; r < p; ++r) {
        rq += q;
        if (rq >= p) rq -= p;
        const Complex term = timesConjugate(twiddled[r], t.c[rq * rootStep], t.s[rq * rootStep]);
        acc.re += term.re;
        acc.im += term.im;
      }
      sums[q] = acc;
    }
    for (std::size_t q = 0; q < p; ++q) out[k + q * m] = sums[q];
  }
}

// The transform of n complex values by mixedRadix.
std::vector<Complex> mixedRadixTransform(const std::vector<Complex>& in) {
  Transform t;
  t.total = in.size();
  unitCircle(t.total, t.c, t.s);
  t.scratch.resize(2 * largestFactor(t.total) + 2);
  std::vector<Complex> out(in.size());
  mixedRadix(in.data(), 1, in.size(), out.data(), 1, t);
  return out;
}

// The largest prime factor up to which the mixed-radix transform is used: its cost is n times the
// sum of the prime factors.
constexpr std::size_t kLargestRadix = 64;

// Bluestein: with the chirp w_j = exp(-i pi j^2 / n), X_k = w_k sum_j (a_j w_j) conj(w_{k-j}),
// a convolution done by power-of-two transforms of length M >= 2n - 1. The chirp is the table of
// length 2n at the exact index j^2 mod 2n.
std::vector<Complex> bluestein(const std::vector<Complex>& in) {
  const std::size_t n = in.size();
  std::size_t length = 1;
  while (length < 2 * n - 1) length *= 2;
  std::vector<double> c, s;
  unitCircle(2 * n, c, s);
  std::vector<Complex> chirp(n);
  for (std::size_t j = 0; j < n; ++j) {
    const auto index = static_cast<std::size_t>((static_cast<std::uint64_t>(j) * j) %
                                                (2 * static_cast<std::uint64_t>(n)));
    chirp[j] = {c[index], -s[index]};
  }
  std::vector<Complex> u(length), v(length);
  for (std::size_t j = 0; j < n; ++j) u[j] = times(in[j], chirp[j]);
  v[0] = {chirp[0].re, -chirp[0].im};
  for (std::size_t j = 1; j < n; ++j) v[j] = v[length - j] = {chirp[j].re, -chirp[j].im};
  const std::vector<Complex> uf = mixedRadixTransform(u), vf = mixedRadixTransform(v);
  // The inverse transform as the conjugate of the forward one of the conjugates.
  std::vector<Complex> product(length);
  for (std::size_t k = 0; k < length; ++k) {
    const Complex z = times(uf[k], vf[k]);
    product[k] = {z.re, -z.im};
  }
  const std::vector<Complex> convolved = mixedRadixTransform(product);
  const double scale = 1.0 / static_cast<double>(length);  // a power of two: exact
  std::vector<Complex> out(n);
  for (std::size_t k = 0; k < n; ++k) {
    out[k] = times({convolved[k].re * scale, -convolved[k].im * scale}, chirp[k]);
  }
  return out;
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

void realDft(const double* a, std::size_t n, std::vector<double>& re, std::vector<double>& im) {
  std::vector<Complex> in(n);
  for (std::size_t j = 0; j < n; ++j) in[j] = {a[j], 0.0};
  const std::vector<Complex> out =
      largestFactor(n) <= kLargestRadix ? mixedRadixTransform(in) : bluestein(in);
  re.resize(n / 2 + 1);
  im.resize(n / 2 + 1);
  for (std::size_t k = 0; k <= n / 2; ++k) {
    re[k] = out[k].re;
    im[k] = out[k].im;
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
