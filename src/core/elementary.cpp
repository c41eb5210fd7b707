// The library's correctly rounded elementary functions (elementary.hpp): IEEE double operations
// and integer arithmetic only (compiled with -ffp-contract=off, SSE2 on 32-bit x86), no platform
// math library, no extended precision, no fused multiply-add, and no change to the floating-point
// environment.
//
// Each function follows Ziv's strategy. A fast path evaluates f(x) as a double-double hi + lo with
// a proved bound err on its absolute error; if hi + (lo - err) and hi + (lo + err) round to the
// same double, every value within the bound, the exact one included, rounds to it. Otherwise the
// exact path evaluates f(x) in fixed-point integers of 160 fraction bits with a proved error bound
// and rounds when that decides; else again with 288, 544, 1056 and 2080 bits. The exact path ends
// for every argument: at a finite nonzero double argument (the exact results 0 and 1 answered
// first) each function's value is transcendental (Lindemann-Weierstrass for exp, sin, cos, atan,
// asin and log; Gelfond-Schneider for log10, whose rational values log10(10^k) = k are
// representable) or, for atan2, atan of a nonzero rational, so never a midpoint between two
// doubles, and the widening bound eventually separates it from the nearest one. (In practice the
// first exact step decides: the hard cases of tests/core, within 2^-56 ulp of a midpoint, need no
// second.)
//
// Error bounds below: u = 2^-53. The double-double operations: twoSum, twoProd (Veltkamp-Dekker)
// are exact; add (accurate sum of two double-doubles) has relative error < 3u^2, mulD (double-
// double times double) < 2u^2, mul < 7u^2, div < 15u^2, sqrtDD < 8u^2 (bounds of the kind of
// Joldes, Muller and Popescu, "Tight and rigorous error bounds for basic building blocks of
// double-word arithmetic", 2017, taken generously).
// Every fast path's total is below 2^-68 relative (derivations at each function) and the test
// uses 2^-66 |f| (exp and 10^x, bounded by 2^-73, 2^-71), a margin of 4; tables are the values
// rounded to double-doubles (error < u^2).
#include "core/elementary.hpp"

#include <bit>
#include <cmath>
#include <cstdint>

#include "core/elementary_tables.hpp"

namespace structnum::detail::cr {
namespace {

namespace t = tables;

// ---------------------------------------------------------------------------------------------
// Doubles and double-doubles.

struct DD {
  double hi, lo;
};

constexpr double kRoundingMargin = 0x1p-66;     // the fast paths' test bound, relative
constexpr double kExpRoundingMargin = 0x1p-71;  // exp's and 10^x's (their bound is 2^-73)

inline DD twoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  const double e = (a - (s - bb)) + (b - bb);
  return {s, e};
}

// Requires |a| >= |b| (or a == 0).
inline DD fastTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

inline void veltkampSplit(double a, double& h, double& l) {
  const double c = 134217729.0 * a;  // 2^27 + 1; |a| < 2^995
  h = c - (c - a);
  l = a - h;
}

// a * b exactly as p + e (no underflow in e: |a b| > 2^-969).
inline DD twoProd(double a, double b) {
  const double p = a * b;
  double ah, al, bh, bl;
  veltkampSplit(a, ah, al);
  veltkampSplit(b, bh, bl);
  const double e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
  return {p, e};
}

inline DD add(DD a, DD b) {
  DD s = twoSum(a.hi, b.hi);
  const DD r = twoSum(a.lo, b.lo);
  s.lo += r.hi;
  s = fastTwoSum(s.hi, s.lo);
  s.lo += r.lo;
  return fastTwoSum(s.hi, s.lo);
}

inline DD neg(DD a) { return {0.0 - a.hi, 0.0 - a.lo}; }

inline DD mulD(DD a, double b) {
  DD p = twoProd(a.hi, b);
  p.lo += a.lo * b;
  return fastTwoSum(p.hi, p.lo);
}

inline DD mul(DD a, DD b) {
  DD p = twoProd(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return fastTwoSum(p.hi, p.lo);
}

inline DD div(DD a, DD b) {
  const double q = a.hi / b.hi;
  const DD p = twoProd(q, b.hi);
  const double r = (((a.hi - p.hi) - p.lo) + a.lo) - q * b.lo;
  return fastTwoSum(q, r / b.hi);
}

inline DD sqrtDD(DD a) {
  const double s = std::sqrt(a.hi);
  const DD p = twoProd(s, s);
  const double r = ((a.hi - p.hi) - p.lo) + a.lo;
  return fastTwoSum(s, r / (2.0 * s));
}

inline DD fromPair(const t::Pair& p) { return {p.hi, p.lo}; }

inline double absD(double x) { return x < 0.0 ? 0.0 - x : x; }

// The integer nearest t (|t| < 2^51), as a double.
inline double nearestInteger(double t) {
  constexpr double kShift = 0x1.8p52;
  return (t + kShift) - kShift;
}

// 2^e for -1022 <= e <= 1023.
inline double pow2(int e) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(e + 1023) << 52);
}

// m * 2^e, exact when the result is representable (m a double of at most 53 bits, |m| >= 1, the
// result at most the last step subnormal); infinity on overflow.
inline double scale2(double m, int e) {
  while (e > 1000) {
    m *= pow2(1000);
    e -= 1000;
  }
  while (e < -1000) {
    m *= pow2(-1000);
    e += 1000;
  }
  return m * pow2(e);
}

// The rounding test: v = hi + lo (|lo| <= ulp(hi)) within err of f; the correctly rounded f
// when it decides.
inline bool decide(DD v, double err, double& out) {
  const double a = v.hi + (v.lo - err);
  const double b = v.hi + (v.lo + err);
  if (a != b) return false;
  out = a;
  return true;
}

// The same for 2^k v with v in [1/2, 2] positive, whatever k (subnormal and overflowing results
// included): below 2^-1021 the value is rounded in units of 2^-1074, exactly the grid of the
// subnormals and of the first binade of normals.
inline bool decideScaled(DD v, double err, int k, double& out) {
  if (k >= -1021) {
    double r;
    if (!decide(v, err, r)) return false;
    out = k > 1000 ? scale2(r * pow2(1000), k - 1000) : r * pow2(k);  // exact or overflow
    return true;
  }
  if (k < -1080) {  // below 2^-1079: rounds to +0
    out = 0.0;
    return true;
  }
  const double s = pow2(k + 1074);  // k + 1074 >= -6: the scaled value is < 2^53
  const double wh = v.hi * s, wl = v.lo * s, we = err * s;
  const double c = wh < 0x1p52 ? 0x1p52 : 0.0;
  const DD u = twoSum(c, wh);
  const double a = u.hi + ((u.lo + wl) - we);
  const double b = u.hi + ((u.lo + wl) + we);
  if (a != b) return false;
  out = (a - c) * 0x1p-1074;  // an integer below 2^53 times 2^-1074: exact
  return true;
}

struct Decomposed {
  std::uint64_t mantissa;  // 2^52 <= mantissa < 2^53
  int exponent;            // x = mantissa * 2^exponent
};

// |x| for finite nonzero x, subnormals normalised.
inline Decomposed decompose(double x) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x) & 0x7fffffffffffffffULL;
  const int biased = static_cast<int>(bits >> 52);
  std::uint64_t m = bits & 0xfffffffffffffULL;
  if (biased == 0) {
    int e = -1074;
    while ((m & (std::uint64_t{1} << 52)) == 0) {
      m <<= 1;
      --e;
    }
    return {m, e};
  }
  return {m | (std::uint64_t{1} << 52), biased - 1075};
}

inline bool isNaN(double x) { return x != x; }
inline bool isInf(double x) { return absD(x) > 0x1.fffffffffffffp1023; }

// ---------------------------------------------------------------------------------------------
// Fixed-point multi-precision numbers: n 32-bit limbs (little-endian), two's complement, the top
// limb the integer part (|value| < 2^31) and F = 32 (n - 1) fraction bits. Every operation but
// add, sub and the multiplication by a small integer truncates, by less than one unit 2^-F.

namespace mp {

constexpr int kMaxLimbs = 66;  // 2080 fraction bits
constexpr int kPrecisions[] = {6, 10, 18, 34, 66};

struct Num {
  std::uint32_t w[kMaxLimbs] = {};  // zeroed, so that no limb beyond n is ever read uninitialised
};

void setInt(Num& a, int n, std::int32_t v) {
  for (int i = 0; i < n - 1; ++i) a.w[i] = 0;
  a.w[n - 1] = static_cast<std::uint32_t>(v);
}

bool isNegative(const Num& a, int n) { return (a.w[n - 1] >> 31) != 0; }

bool isZero(const Num& a, int n) {
  for (int i = 0; i < n; ++i)
    if (a.w[i] != 0) return false;
  return true;
}

void add(Num& r, const Num& a, const Num& b, int n) {
  std::uint64_t c = 0;
  for (int i = 0; i < n; ++i) {
    const std::uint64_t s = std::uint64_t{a.w[i]} + b.w[i] + c;
    r.w[i] = static_cast<std::uint32_t>(s);
    c = s >> 32;
  }
}

void sub(Num& r, const Num& a, const Num& b, int n) {
  std::uint64_t borrow = 0;
  for (int i = 0; i < n; ++i) {
    const std::uint64_t d = std::uint64_t{a.w[i]} - b.w[i] - borrow;
    r.w[i] = static_cast<std::uint32_t>(d);
    borrow = d >> 63;
  }
}

void negate(Num& r, const Num& a, int n) {
  Num z;
  setInt(z, n, 0);
  sub(r, z, a, n);
}

// r = a * k (exact while the result fits).
void mulSmall(Num& r, const Num& a, std::uint32_t k, int n) {
  std::uint64_t c = 0;
  for (int i = 0; i < n; ++i) {
    const std::uint64_t p = std::uint64_t{a.w[i]} * k + c;
    r.w[i] = static_cast<std::uint32_t>(p);
    c = p >> 32;
  }
}

// r = a / k, truncated toward zero.
void divSmall(Num& r, const Num& a, std::uint32_t k, int n) {
  const bool negative = isNegative(a, n);
  Num m;
  if (negative)
    negate(m, a, n);
  else
    m = a;
  std::uint64_t rem = 0;
  for (int i = n - 1; i >= 0; --i) {
    const std::uint64_t cur = (rem << 32) | m.w[i];
    r.w[i] = static_cast<std::uint32_t>(cur / k);
    rem = cur % k;
  }
  if (negative) negate(r, r, n);
}

// r = a * 2^-s, s >= 0 (arithmetic shift, truncating toward minus infinity).
void shiftRight(Num& r, const Num& a, int s, int n) {
  const std::uint32_t fill = isNegative(a, n) ? 0xffffffffU : 0U;
  const int limbs = s / 32, bits = s % 32;
  for (int i = 0; i < n; ++i) {
    const int j = i + limbs;
    const std::uint32_t lo = j < n ? a.w[j] : fill;
    const std::uint32_t hi = j + 1 < n ? a.w[j + 1] : fill;
    r.w[i] = bits == 0
                 ? lo
                 : static_cast<std::uint32_t>((lo >> bits) | (std::uint64_t{hi} << (32 - bits)));
  }
}

void magnitude(Num& m, const Num& a, int n) {
  if (isNegative(a, n))
    negate(m, a, n);
  else
    m = a;
}

// r = a * b, the magnitude truncated.
void mul(Num& r, const Num& a, const Num& b, int n) {
  const bool negative = isNegative(a, n) != isNegative(b, n);  // before r (maybe a) changes
  Num x, y;
  magnitude(x, a, n);
  magnitude(y, b, n);
  std::uint32_t p[2 * kMaxLimbs] = {};
  for (int i = 0; i < n; ++i) {
    if (x.w[i] == 0) continue;
    std::uint64_t c = 0;
    for (int j = 0; j < n; ++j) {
      const std::uint64_t s = std::uint64_t{x.w[i]} * y.w[j] + p[i + j] + c;
      p[i + j] = static_cast<std::uint32_t>(s);
      c = s >> 32;
    }
    p[i + n] = static_cast<std::uint32_t>(c);
  }
  for (int i = 0; i < n; ++i) r.w[i] = p[i + n - 1];
  if (negative) negate(r, r, n);
}

// r = a / b (b != 0), the magnitude truncated: restoring division, one quotient bit a step.
void div(Num& r, const Num& a, const Num& b, int n) {
  const bool negative = isNegative(a, n) != isNegative(b, n);
  Num x, y;
  magnitude(x, a, n);
  magnitude(y, b, n);
  // The dividend is x * 2^F: bit p of it is bit p - F of x.
  const int f = 32 * (n - 1);
  int top = 32 * n - 1;
  while (top >= 0 && ((x.w[top / 32] >> (top % 32)) & 1U) == 0) --top;
  std::uint32_t rem[kMaxLimbs + 1] = {};
  Num q;
  setInt(q, n, 0);
  for (int p = top + f; p >= 0; --p) {
    // rem = 2 rem + bit
    std::uint32_t carry = p >= f ? ((x.w[(p - f) / 32] >> ((p - f) % 32)) & 1U) : 0U;
    for (int i = 0; i <= n; ++i) {
      const std::uint32_t next = rem[i] >> 31;
      rem[i] = (rem[i] << 1) | carry;
      carry = next;
    }
    // rem >= y ?
    bool ge = true;
    for (int i = n; i >= 0; --i) {
      const std::uint32_t yi = i < n ? y.w[i] : 0U;
      if (rem[i] != yi) {
        ge = rem[i] > yi;
        break;
      }
    }
    if (ge) {
      std::uint64_t borrow = 0;
      for (int i = 0; i <= n; ++i) {
        const std::uint64_t d = std::uint64_t{rem[i]} - (i < n ? y.w[i] : 0U) - borrow;
        rem[i] = static_cast<std::uint32_t>(d);
        borrow = d >> 63;
      }
      if (p < 32 * n) q.w[p / 32] |= 1U << (p % 32);
    }
  }
  r = q;
  if (negative) negate(r, r, n);
}

// a = x exactly, x finite with |x| < 2^31 and no bits below 2^-F (else truncated toward zero).
void fromDouble(Num& a, int n, double x) {
  setInt(a, n, 0);
  if (x == 0.0) return;
  const Decomposed d = decompose(x);
  const int f = 32 * (n - 1);
  for (int b = 0; b < 53; ++b) {
    if (((d.mantissa >> b) & 1U) == 0) continue;
    const int pos = b + d.exponent + f;
    if (pos >= 0) a.w[pos / 32] |= 1U << (pos % 32);
  }
  if (x < 0.0) negate(a, a, n);
}

// An approximation of a (to about 2^-60 relative, for starting Newton's iteration).
double toDouble(const Num& a, int n) {
  Num m;
  magnitude(m, a, n);
  double v = 0.0;
  for (int i = n - 1; i >= 0 && i >= n - 3; --i)
    v += static_cast<double>(m.w[i]) * scale2(1.0, 32 * (i - n + 1));
  return isNegative(a, n) ? 0.0 - v : v;
}

// r = sqrt(a), a > 0: Newton's iteration y <- (y + a / y) / 2 from the double square root, each
// step doubling the correct bits until the truncations (< 2 units) remain.
void sqrt(Num& r, const Num& a, int n) {
  if (isZero(a, n)) {
    r = a;  // the root of 0 (no Newton step: its first guess would be 0, the divisor)
    return;
  }
  Num y, q;
  fromDouble(y, n, std::sqrt(toDouble(a, n)));
  int bits = 50;
  const int f = 32 * (n - 1);
  int steps = 2;
  while (bits < f) {
    bits *= 2;
    ++steps;
  }
  for (int i = 0; i < steps; ++i) {
    div(q, a, y, n);
    add(y, y, q, n);
    shiftRight(y, y, 1, n);
  }
  r = y;
}

// a = a constant of the tables (kFixed...) truncated to n limbs: within a unit, below it.
void load(Num& a, int n, const std::uint32_t* words) {
  for (int i = 0; i < n; ++i) a.w[n - 1 - i] = words[i];
}

void ln2(Num& r, int n) { load(r, n, t::kFixedLn2); }
void ln10(Num& r, int n) { load(r, n, t::kFixedLn10); }
void piBy2(Num& r, int n) { load(r, n, t::kFixedPiBy2); }

// The correctly rounded double nearest 2^k v (ties to even), subnormals and overflow included.
double round(const Num& v, int n, int k) {
  Num m;
  magnitude(m, v, n);
  const int f = 32 * (n - 1);
  int top = 32 * n - 1;
  while (top >= 0 && ((m.w[top / 32] >> (top % 32)) & 1U) == 0) --top;
  if (top < 0) return 0.0;
  const int e = top - f + k;  // the value is in [2^e, 2^(e+1))
  double out;
  if (e > 1023) {
    out = 0x1p1023 * 2.0;
  } else {
    const int low = e >= -1022 ? top - 52 : -1074 - k + f;  // position of the last kept bit
    auto bit = [&](int p) { return p >= 0 && p < 32 * n && ((m.w[p / 32] >> (p % 32)) & 1U) != 0; };
    std::uint64_t kept = 0;
    for (int p = top; p >= low; --p) kept = (kept << 1) | (bit(p) ? 1U : 0U);
    const bool roundBit = bit(low - 1);
    bool sticky = false;
    for (int p = low - 2; p >= 0 && !sticky; --p) sticky = bit(p);
    if (roundBit && (sticky || (kept & 1U) != 0)) ++kept;
    out = kept == 0 ? 0.0 : scale2(static_cast<double>(kept), low - f + k);
  }
  return isNegative(v, n) ? 0.0 - out : out;
}

// The rounding test of the exact path: 2^k v within 2^errLog2 units of f.
bool decide(const Num& v, int n, int k, int errLog2, double& out) {
  Num e, lo, hi;
  setInt(e, n, 0);
  e.w[errLog2 / 32] = 1U << (errLog2 % 32);
  sub(lo, v, e, n);
  add(hi, v, e, n);
  if (isNegative(lo, n) != isNegative(hi, n) || isZero(lo, n) || isZero(hi, n)) return false;
  const double a = round(lo, n, k), b = round(hi, n, k);
  if (a != b) return false;
  out = a;
  return true;
}

// atan z for 0 <= z <= 1: with j = round(16 z), atan z = atan(j/16) + atan(s),
// s = (16 z - j) / (16 + j z) (numerator and denominator exact), |s| <= 1/32, atan(j/16) from
// the table (within a unit) and the series of atan(s) (ratio s^2 <= 2^-10, < 210 terms at 2080
// bits, each within 2 units; s within a unit). Error < 2^9 units, plus that of z, not magnified
// (atan' <= 1).
void atanUnit(Num& r, const Num& z, int n) {
  const int f = 32 * (n - 1);
  Num z16, num, den, s, s2, term, q, sum;
  setInt(z16, n, 0);
  mulSmall(z16, z, 16, n);
  const std::uint32_t j =
      z16.w[n - 1] + ((z16.w[(f - 1) / 32] >> ((f - 1) % 32)) & 1U);  // round(16 z), 0..16
  Num jn;
  setInt(jn, n, static_cast<std::int32_t>(j));
  sub(num, z16, jn, n);
  mulSmall(den, z, j, n);
  Num sixteen;
  setInt(sixteen, n, 16);
  add(den, den, sixteen, n);
  div(s, num, den, n);
  // atan(s) = s - s^3/3 + s^5/5 - ...
  mul(s2, s, s, n);
  sum = s;
  term = s;
  for (std::uint32_t i = 1; !isZero(term, n); ++i) {
    mul(term, term, s2, n);
    divSmall(q, term, 2 * i + 1, n);
    if ((i & 1U) != 0)
      sub(sum, sum, q, n);
    else
      add(sum, sum, q, n);
  }
  Num base;
  load(base, n, t::kFixedAtanSixteenths[j]);
  add(r, sum, base, n);
}

}  // namespace mp

// ---------------------------------------------------------------------------------------------
// exp

// Fast path, |x| <= 746. x = n ln2/64 + r with n = round(64 x / ln2) = 64 k + j, 0 <= j < 64,
// |r| <= ln2/128 (1 + 2^-40) < 2^-7.4: the products n * kLn2By64[0] are exact (36 bits, |n| <
// 2^17) and x - n kLn2By64[0] is exact (Sterbenz); r = that - n ([1] + [2]) as a double-double,
// error < 2^-100 (the omitted part of ln2/64 and the roundings of n [2]).
// exp(r) = 1 + r + r^2/2 + r^3 P(r), P the Taylor polynomial to r^8/8!: truncation
// r^9/9! < 2^-85, the double evaluation of r^3 P (|r^3 P| < 2^-23.6, relative error < 6u) adds
// < 2^-74, r^2/2 is exact but for r.lo's square (< 2^-120). exp(x) = 2^k 2^(j/64) (1 + p):
// table < u^2, mul and add < 7u^2. Total relative < 2^-73, tested with 2^-71 (a margin of 4, as
// the others').
bool expFast(double x, double xl, double& out) {
  const double nd = nearestInteger(x * t::k64ByLn2);
  const int nn = static_cast<int>(nd);
  const int j = nn & 63;
  const int k = (nn - j) / 64;
  const double a = x - nd * t::kLn2By64[0];
  const DD p1 = twoProd(nd, t::kLn2By64[1]);
  DD r = twoSum(a, 0.0 - p1.hi);
  r.lo += ((0.0 - p1.lo) - nd * t::kLn2By64[2]) + xl;
  r = fastTwoSum(r.hi, r.lo);
  const double rh = r.hi;
  const DD q = twoProd(rh, rh);
  const double poly =
      1.0 / 6 + rh * (1.0 / 24 +
                      rh * (1.0 / 120 + rh * (1.0 / 720 + rh * (1.0 / 5040 + rh * (1.0 / 40320)))));
  const double high = q.hi * rh * poly;
  DD s = fastTwoSum(rh, 0.5 * q.hi);
  s.lo += r.lo + (0.5 * q.lo + rh * r.lo) + high;
  s = fastTwoSum(s.hi, s.lo);
  const DD tj = fromPair(t::kExp2[j]);
  const DD e = add(tj, mul(tj, s));
  return decideScaled(e, e.hi * kExpRoundingMargin, k, out);
}

}  // namespace

namespace {

// 10^y for the integers y from 0 to 23: 10^0 .. 10^22 are doubles, and 10^23 is the midpoint
// between two (5^23 has 54 bits), which goes to the even one, the double nearest 1e23.
bool exactPowerOfTen(double y, double& out) noexcept {
  if (!(y >= 0.0 && y <= 23.0) || nearestInteger(y) != y) return false;
  double p = 1.0;
  for (int i = 0; i < 22 && i < static_cast<int>(y); ++i) p *= 10.0;  // exact to 10^22
  out = y == 23.0 ? 1e23 : p;
  return true;
}

}  // namespace

namespace exact {

// e^v for a fixed-point v (|v| < 746, within 2^9 units of the exact argument) whose nearest
// double is about vd: e^v = 2^k e^r, k = round(vd / ln2), r = v - k ln2 (|r| < 0.35 + 2^-40),
// e^r = (e^(r/2^10))^(2^10) with the Taylor series of e^(r/2^10) (terms < 2^-10i / i!). Error:
// ln2 within a unit, times |k| <= 1076, with v's: r within 2^10.6 units; after the shift within
// 3, the series adds < 2 a term (< 160 terms), and each of the 10 squarings doubles the relative
// error and adds a unit: < 2^10 (3 + 2^8.4) + 2^10 < 2^19 units of the result, decided with 2^24.
bool expOf(const mp::Num& v, double vd, int n, double& out) {
  mp::Num l2, r, s, term;
  mp::ln2(l2, n);
  const double kd = nearestInteger(vd * 0x1.71547652b82fep0);
  const int k = static_cast<int>(kd);
  mp::mulSmall(r, l2, static_cast<std::uint32_t>(k < 0 ? -k : k), n);
  if (k < 0)
    mp::add(r, v, r, n);
  else
    mp::sub(r, v, r, n);
  mp::shiftRight(r, r, 10, n);
  mp::setInt(s, n, 1);
  term = s;
  for (std::uint32_t i = 1; !mp::isZero(term, n); ++i) {
    mp::mul(term, term, r, n);
    mp::divSmall(term, term, i, n);
    mp::add(s, s, term, n);
  }
  for (int i = 0; i < 10; ++i) mp::mul(s, s, s, n);
  return mp::decide(s, n, k, 24, out);
}

double exp(double x) noexcept {
  for (const int n : mp::kPrecisions) {
    mp::Num xv;
    mp::fromDouble(xv, n, x);
    double out;
    if (expOf(xv, x, n, out)) return out;
  }
  return 0.0;  // not reached (see the top of this file)
}

// 10^y = e^(y ln10): y exact, ln10 within a unit, so the product within |y| + 1 < 2^8.4 units
// (|y| < 324), inside expOf's allowance. The integers 0 to 23 first: their powers are doubles
// (to 10^22) or a midpoint (10^23), which no precision decides.
double exp10(double y) noexcept {
  if (double p; exactPowerOfTen(y, p)) return p;
  for (const int n : mp::kPrecisions) {
    mp::Num yv, l10, v;
    mp::fromDouble(yv, n, y);
    mp::ln10(l10, n);
    mp::mul(v, yv, l10, n);
    double out;
    if (expOf(v, y * 0x1.26bb1bbb55516p1, n, out)) return out;
  }
  return 0.0;
}

}  // namespace exact

double exp(double x) noexcept {
  if (isNaN(x)) return x + x;
  if (x > 709.79) return 0x1p1023 * 2.0;  // e^709.79 > the largest double: +inf
  if (x < -746.0) return 0.0;             // e^-746 < 2^-1076: +0
  if (absD(x) < 0x1p-60) return 1.0;      // |e^x - 1| < 2^-59: within a quarter unit of 1
  double out;
  if (expFast(x, 0.0, out)) return out;
  return exact::exp(x);
}

// 10^y = e^(y ln10) with y ln10 as the double-double twoProd(y, ln10.hi) + y ln10.lo, within
// 2^-104 |y ln10| < 2^-95 of the exact product (ln10 to u^2), which changes the result by a
// relative 2^-95: expFast's bound holds as it stands (its r gains the low part, still below
// 2^-7.4). The exact cases: 10^k for the integers 0 <= k <= 22 are doubles, and 10^23 is a
// midpoint between two (5^23 has 54 bits): it goes to the even one, the double nearest 1e23.
// Every other 10^y is irrational or, for negative integers, not a dyadic rational, so no
// midpoint.
double exp10(double y) noexcept {
  if (isNaN(y)) return y + y;
  if (y > 308.3) return 0x1p1023 * 2.0;  // 10^308.3 > the largest double
  if (y < -324.0) return 0.0;            // 10^-324 < 2^-1076
  if (absD(y) < 0x1p-60) return 1.0;     // |10^y - 1| < 2^-58.7
  if (double p; exactPowerOfTen(y, p)) return p;
  const DD t = twoProd(y, t::kLn10.hi);
  const DD v = fastTwoSum(t.hi, t.lo + y * t::kLn10.lo);
  double out;
  if (expFast(v.hi, v.lo, out)) return out;
  return exact::exp10(y);
}

// ---------------------------------------------------------------------------------------------
// log and log10

namespace {

// Fast path for ln x, x positive, finite, normal: x = 2^e m, m in [sqrt(2)/2, sqrt(2)),
// i = round(128 m) in 91..181, r = RN(128/i); z = m r - 1 is exact as the double-double
// (m r rounded - 1) + the product's error (twoProd; Sterbenz for the subtraction), |z| < 2^-7.4.
// ln x = e ln2 - ln r + ln(1 + z): e ln2 as e kLn2[0] (exact) + e kLn2[1] (error < 2^-85); the
// table -ln r to u^2 (r = 1 and -ln r = 0 for i = 128, so that near 1 every term is relative);
// ln(1 + z) = zh - zh^2/2 + zh^3 R(zh) + zl / (1 + zh) with zh = z.hi, zl = z.lo, R the series to
// zh^8/11: truncation |zh|^12/12 < 2^-92, the double evaluation of zh^3 R (relative < 7u, and
// |zh^3/3| <= |zh| 2^-16.4) below 2^-69 of |zh|, zl's term to 2^-105. The sum and the
// magnitudes: |ln x| >= ln2/2 when e != 0, >= 2^-8 when i != 128, so in every case the
// relative error of ln x is below 2^-68.5. Returns ln x as a double-double.
DD lnFast(double x) {
  const Decomposed d = decompose(x);
  int e = d.exponent + 52;
  double m = std::bit_cast<double>((d.mantissa & 0xfffffffffffffULL) | 0x3ff0000000000000ULL);
  if (m > 0x1.6a09e667f3bcdp0) {
    m *= 0.5;
    ++e;
  }
  const int i = static_cast<int>(m * 128.0 + 0.5);
  const double r = t::kLogR[i - t::kLogFirst];
  const DD p = twoProd(m, r);
  const DD z = twoSum(p.hi - 1.0, p.lo);
  const double zh = z.hi;
  const DD q = twoProd(zh, zh);
  const double rr =
      1.0 / 3 -
      zh * (1.0 / 4 -
            zh * (1.0 / 5 -
                  zh * (1.0 / 6 -
                        zh * (1.0 / 7 -
                              zh * (1.0 / 8 - zh * (1.0 / 9 - zh * (1.0 / 10 - zh / 11)))))));
  const double high = q.hi * zh * rr;
  DD s = fastTwoSum(zh, -0.5 * q.hi);
  s.lo += (-0.5 * q.lo + high) + z.lo / (1.0 + zh);
  s = fastTwoSum(s.hi, s.lo);
  const double ed = static_cast<double>(e);
  DD l = add(fromPair(t::kLogMinusLnR[i - t::kLogFirst]), s);
  if (e != 0) l = add(fastTwoSum(ed * t::kLn2[0], ed * t::kLn2[1]), l);
  return l;
}

// The exact natural logarithm: x = 2^e m as above, ln m = 2 atanh(s), s = (m - 1)/(m + 1),
// |s| < 0.172 (the series ratio s^2 < 2^-5), plus e ln2. Error < 2^9.7 (the series, < 420 terms
// at 2080 bits) + 2^10.1 (e ln2) + 2 (the division) < 2^11 units, decided with 2^24.
void lnExact(mp::Num& r, int n, double x) {
  const Decomposed d = decompose(x);
  int e = d.exponent + 52;
  double m = std::bit_cast<double>((d.mantissa & 0xfffffffffffffULL) | 0x3ff0000000000000ULL);
  if (m > 0x1.6a09e667f3bcdp0) {
    m *= 0.5;
    ++e;
  }
  mp::Num mv, one, a, b, s, s2, term, q, sum;
  mp::fromDouble(mv, n, m);
  mp::setInt(one, n, 1);
  mp::sub(a, mv, one, n);
  mp::add(b, mv, one, n);
  mp::div(s, a, b, n);
  mp::mul(s2, s, s, n);
  sum = s;
  term = s;
  for (std::uint32_t i = 1; !mp::isZero(term, n); ++i) {
    mp::mul(term, term, s2, n);
    mp::divSmall(q, term, 2 * i + 1, n);
    mp::add(sum, sum, q, n);
  }
  mp::mulSmall(sum, sum, 2, n);
  if (e != 0) {
    mp::Num l2;
    mp::ln2(l2, n);
    mp::mulSmall(l2, l2, static_cast<std::uint32_t>(e < 0 ? -e : e), n);
    if (e < 0)
      mp::sub(sum, sum, l2, n);
    else
      mp::add(sum, sum, l2, n);
  }
  r = sum;
}

}  // namespace

namespace exact {

double log(double x) noexcept {
  for (const int n : mp::kPrecisions) {
    mp::Num l;
    lnExact(l, n, x);
    double out;
    if (mp::decide(l, n, 0, 24, out)) return out;
  }
  return 0.0;
}

// log10 x = ln x / ln 10: error < (2^11 + |ln x| / ln 10) / ln 10 + 1 < 2^10 units.
double log10(double x) noexcept {
  for (const int n : mp::kPrecisions) {
    mp::Num l, l10, r;
    lnExact(l, n, x);
    mp::ln10(l10, n);
    mp::div(r, l, l10, n);
    double out;
    if (mp::decide(r, n, 0, 24, out)) return out;
  }
  return 0.0;
}

}  // namespace exact

double log(double x) noexcept {
  if (isNaN(x) || x == 0x1p1023 * 2.0) return x + x;
  if (x == 0.0) return 0.0 - 0x1p1023 * 2.0;  // -inf
  if (x < 0.0) return (x - x) / (x - x);      // NaN
  if (x == 1.0) return 0.0;
  const DD l = lnFast(x);
  double out;
  if (decide(l, absD(l.hi) * kRoundingMargin, out)) return out;
  return exact::log(x);
}

// log10 x = ln x * (1/ln10): the double-double product adds < 8u^2 to lnFast's 2^-68.5.
double log10(double x) noexcept {
  if (isNaN(x) || x == 0x1p1023 * 2.0) return x + x;
  if (x == 0.0) return 0.0 - 0x1p1023 * 2.0;
  if (x < 0.0) return (x - x) / (x - x);
  if (x == 1.0) return 0.0;
  const DD l = mul(lnFast(x), fromPair(t::kInvLn10));
  double out;
  if (decide(l, absD(l.hi) * kRoundingMargin, out)) return out;
  return exact::log10(x);
}

// ---------------------------------------------------------------------------------------------
// sin and cos

namespace {

// Payne and Hanek's reduction in n-limb integers: |x| = M 2^E (M < 2^53 an integer); with the
// bits b_i of 2/pi = sum b_i 2^-i, |x| 2/pi = sum M b_i 2^(E-i), whose terms with i <= E - 2 are
// multiples of 4 (dropped), and those with i > i1 = E + F + 72 sum below 2^(53 + E - i1) =
// 2^-(F+19). So y = |x| 2/pi mod 4 is M B 2^(E-i1) mod 4 with B the integer of the bits
// max(1, E-1)..i1, to 2 units of 2^-F (the truncation and the tail). Returns q with
// y = q + g (mod 4), g in [-1/2, 1/2) left in g.
int reduceByTwoOverPi(const Decomposed& d, mp::Num& g, int n) {
  const int f = 32 * (n - 1);
  const int i0 = d.exponent - 1 > 1 ? d.exponent - 1 : 1;
  const int i1 = d.exponent + f + 72;
  // The 32 bits b_s .. b_(s+31) of 2/pi, b_s the most significant (b_i = 0 for i < 1).
  auto chunk = [](int s) -> std::uint32_t {
    if (s <= -31) return 0U;
    const int first = s < 1 ? 1 : s;
    const int word = (first - 1) / 32, shift = (first - 1) % 32;
    const std::uint32_t hi = word < t::kTwoByPiWords ? t::kTwoByPiBits[word] : 0U;
    const std::uint32_t lo = word + 1 < t::kTwoByPiWords ? t::kTwoByPiBits[word + 1] : 0U;
    const std::uint32_t v =
        shift == 0 ? hi : static_cast<std::uint32_t>((hi << shift) | (lo >> (32 - shift)));
    return s < 1 ? v >> (1 - s) : v;
  };
  // B: limb q holds b_(i1-32q-31) .. b_(i1-32q); the bits below i0 it may hold add multiples of 4.
  constexpr int kWide = mp::kMaxLimbs + 8;
  std::uint32_t b[kWide] = {}, p[kWide + 3] = {};
  const int limbs = (i1 - i0) / 32 + 1;
  for (int q = 0; q < limbs; ++q) b[q] = chunk(i1 - 32 * q - 31);
  // P = B M, M = mh 2^32 + ml.
  const std::uint32_t ml = static_cast<std::uint32_t>(d.mantissa);
  const std::uint32_t mh = static_cast<std::uint32_t>(d.mantissa >> 32);
  std::uint64_t c = 0;
  for (int i = 0; i < limbs; ++i) {
    const std::uint64_t s = std::uint64_t{b[i]} * ml + c;
    p[i] = static_cast<std::uint32_t>(s);
    c = s >> 32;
  }
  p[limbs] = static_cast<std::uint32_t>(c);
  c = 0;
  for (int i = 0; i < limbs; ++i) {
    const std::uint64_t s = std::uint64_t{b[i]} * mh + p[i + 1] + c;
    p[i + 1] = static_cast<std::uint32_t>(s);
    c = s >> 32;
  }
  p[limbs + 1] = static_cast<std::uint32_t>(c);
  // y = the bits 72 .. 72 + F + 1 of P (72 = 2 limbs and 8 bits).
  for (int q = 0; q < n; ++q) g.w[q] = (p[q + 2] >> 8) | (p[q + 3] << 24);
  int quadrant = static_cast<int>(g.w[n - 1] & 3U);
  g.w[n - 1] = 0;
  if ((g.w[n - 2] >> 31) != 0) {  // the fraction >= 1/2: less 1
    mp::Num one;
    mp::setInt(one, n, 1);
    mp::sub(g, g, one, n);
    quadrant = (quadrant + 1) & 3;
  }
  return quadrant;
}

// Fast path for |x| >= 2^-27. Below 2^19: k = round(|x| 2/pi), r = |x| - k pi/2 with pi/2 in four
// parts: k [0] and k [1] are exact (32 bits, k < 2^19), |x| - k [0] is exact (both multiples of
// 2^-53 and the difference below 1), then an exact twoSum, the exact product k [2] and the
// rounded k [3]: error < 3u^2 |r| + 2^-150. With a = i/128, i = round(128 |r|) <= 101,
// s = |r| - a (exact), |s| <= 2^-8: sin|r| = sin a cos s + cos a sin s, cos|r| = cos a cos s -
// sin a sin s; sin s = s + sh^3 S(sh^2) (to sh^7/5040; truncation < 2^-89, the double part's
// error < 2^-51 |sh^3/6| < 2^-69.6 |s|), cos s = 1 - s^2/2 + sh^4 C(sh^2) (to sh^8; error
// < 2^-88). With i >= 1 |sin r| >= 2^-8.1 and |cos r| > 0.7, the products and sums < 20u^2:
// relative error < 2^-69 for either, 2^-150 absolute from the reduction. From 2^19 up, the
// reduction is Payne and Hanek's (reduceByTwoOverPi) at 128 fraction bits, 2^-120 absolute.
// which: 1 for sin x, 2 for cos x, 3 for both; returns which of them the rounding test decided.
int sinCosFast(double x, int which, double& sinOut, double& cosOut) {
  const double ax = absD(x);
  int k;
  DD r;
  double reductionError;
  if (ax < 0x1p19) {
    const double kd = nearestInteger(ax * t::kTwoByPi);
    k = static_cast<int>(kd);
    const double a = ax - kd * t::kPiBy2Parts[0];
    r = twoSum(a, 0.0 - kd * t::kPiBy2Parts[1]);
    const DD p3 = twoProd(kd, t::kPiBy2Parts[2]);
    r = add(r, DD{0.0 - p3.hi, (0.0 - p3.lo) - kd * t::kPiBy2Parts[3]});
    reductionError = 0x1p-140;
  } else {
    // Payne and Hanek's reduction at 128 fraction bits: g within 2^-127, to a double-double
    // (3u^2) and times pi/2 (8u^2): r within 2^-126 + 2^-102 |r|.
    mp::Num g;
    k = reduceByTwoOverPi(decompose(ax), g, 5);
    mp::Num m;
    mp::magnitude(m, g, 5);
    DD gd =
        add(twoSum(static_cast<double>(m.w[3]) * 0x1p-32, static_cast<double>(m.w[2]) * 0x1p-64),
            twoSum(static_cast<double>(m.w[1]) * 0x1p-96, static_cast<double>(m.w[0]) * 0x1p-128));
    if (mp::isNegative(g, 5)) gd = neg(gd);
    r = mul(gd, fromPair(t::kPiBy2));
    reductionError = 0x1p-120;
  }
  const bool negativeR = r.hi < 0.0;
  const DD ar = negativeR ? neg(r) : r;
  const int i = static_cast<int>(ar.hi * 128.0 + 0.5);
  const DD sd = twoSum(ar.hi - static_cast<double>(i) * 0x1p-7, ar.lo);
  const double sh = sd.hi, sl = sd.lo, s2 = sh * sh;
  // sin s
  const double sp = sh * s2 * (-1.0 / 6 + s2 * (1.0 / 120 + s2 * (-1.0 / 5040)));
  DD sn = fastTwoSum(sh, sp);
  sn.lo += sl - sl * s2 * 0.5;
  sn = fastTwoSum(sn.hi, sn.lo);
  // cos s
  DD q = twoProd(sh, sh);
  q.lo += 2.0 * sh * sl;
  const double cp = s2 * s2 * (1.0 / 24 + s2 * (-1.0 / 720 + s2 * (1.0 / 40320)));
  DD cs = fastTwoSum(1.0, -0.5 * q.hi);
  cs.lo += -0.5 * q.lo + cp;
  cs = fastTwoSum(cs.hi, cs.lo);
  // sin(x) by the quadrant k of |x|: sin r, cos r, -sin r, -cos r (and the sign of x); cos(x):
  // cos r, -sin r, -cos r, sin r. Only the values needed are formed.
  const bool odd = (k & 1) != 0;
  const bool needSinR = ((which & 1) != 0 && !odd) || ((which & 2) != 0 && odd);
  const bool needCosR = ((which & 1) != 0 && odd) || ((which & 2) != 0 && !odd);
  DD sinR = sn, cosR = cs;
  if (i != 0) {
    const DD sa = fromPair(t::kSin[i]), ca = fromPair(t::kCos[i]);
    if (needSinR) sinR = add(mul(sa, cs), mul(ca, sn));
    if (needCosR) cosR = add(mul(ca, cs), neg(mul(sa, sn)));
  }
  if (negativeR) sinR = neg(sinR);
  int decided = 0;
  if ((which & 1) != 0) {
    DD v = odd ? cosR : sinR;
    if ((k & 2) != 0) v = neg(v);
    if (x < 0.0) v = neg(v);
    if (decide(v, absD(v.hi) * kRoundingMargin + reductionError, sinOut)) decided |= 1;
  }
  if ((which & 2) != 0) {
    DD v = odd ? sinR : cosR;
    if (((k + 1) & 2) != 0) v = neg(v);
    if (decide(v, absD(v.hi) * kRoundingMargin + reductionError, cosOut)) decided |= 2;
  }
  return decided;
}

// The exact path: y = |x| 2/pi mod 4 = q + g by reduceByTwoOverPi (within 2 units),
// theta = g pi/2 (|theta| <= pi/4, error < 5 units), and the Taylor series of sin and cos of
// theta (< 260 terms at 2080 bits, < 2 units each): error < 2^10 units, decided with 2^16. Then by
// quadrant.
double sinCosExact(double x, bool cosine) {
  const Decomposed d = decompose(x);
  for (const int n : mp::kPrecisions) {
    mp::Num y;
    const int quadrant = reduceByTwoOverPi(d, y, n);
    mp::Num hp, th, th2, term, sn, cs;
    mp::piBy2(hp, n);
    mp::mul(th, y, hp, n);
    mp::mul(th2, th, th, n);
    sn = th;
    term = th;
    for (std::uint32_t i = 1; !mp::isZero(term, n); ++i) {
      mp::mul(term, term, th2, n);
      mp::divSmall(term, term, (2 * i) * (2 * i + 1), n);
      if ((i & 1U) != 0)
        mp::sub(sn, sn, term, n);
      else
        mp::add(sn, sn, term, n);
    }
    mp::setInt(cs, n, 1);
    mp::setInt(term, n, 1);
    for (std::uint32_t i = 1; !mp::isZero(term, n); ++i) {
      mp::mul(term, term, th2, n);
      mp::divSmall(term, term, (2 * i - 1) * (2 * i), n);
      if ((i & 1U) != 0)
        mp::sub(cs, cs, term, n);
      else
        mp::add(cs, cs, term, n);
    }
    const int qd = (quadrant + (cosine ? 1 : 0)) & 3;
    mp::Num v = (qd & 1) != 0 ? cs : sn;
    if (qd >= 2) mp::negate(v, v, n);
    if (!cosine && x < 0.0) mp::negate(v, v, n);
    double out;
    if (mp::decide(v, n, 0, 16, out)) return out;
  }
  return 0.0;
}

}  // namespace

namespace exact {
double sin(double x) noexcept { return sinCosExact(x, false); }
double cos(double x) noexcept { return sinCosExact(x, true); }
}  // namespace exact

double sin(double x) noexcept {
  if (isNaN(x) || isInf(x)) return x - x;  // NaN (invalid for infinities)
  // |x| < 2^-26: x - x^3/6 lies within x^3/6 < 2^-54.5 |x| below x, closer than the midpoint.
  if (absD(x) < 0x1p-26) return x;
  double s, c;
  if (sinCosFast(x, 1, s, c) != 0) return s;
  return sinCosExact(x, false);
}

double cos(double x) noexcept {
  if (isNaN(x) || isInf(x)) return x - x;
  if (absD(x) < 0x1p-27) return 1.0;  // 1 - x^2/2 within 2^-55 of 1, above 1 - 2^-54
  double s, c;
  if (sinCosFast(x, 2, s, c) != 0) return c;
  return sinCosExact(x, true);
}

// Both from one reduction and one evaluation: the bits of sin(x) and cos(x).
SinCos sinCos(double x) noexcept {
  if (isNaN(x) || isInf(x)) return {x - x, x - x};
  const double ax = absD(x);
  if (ax < 0x1p-27) return {x, 1.0};
  if (ax < 0x1p-26) return {x, cos(x)};
  SinCos r{0.0, 0.0};
  const int decided = sinCosFast(x, 3, r.sin, r.cos);
  if ((decided & 1) == 0) r.sin = sinCosExact(x, false);
  if ((decided & 2) == 0) r.cos = sinCosExact(x, true);
  return r;
}

// ---------------------------------------------------------------------------------------------
// atan, atan2, asin

namespace {

// atan z for a double-double z in [0, 1] (z.lo within u |z.hi|): with c = i/128,
// i = round(128 z.hi), atan z = atan c + atan s, s = (z - c) / (1 + z c): z.hi - c exact
// (both multiples of 2^-60 or c = 0, the difference below 2^-8), the denominator to 3u^2, the
// division 15u^2, |s| <= 2^-8 (1 + 2^-50). atan s = sh + sh^3 A(sh^2) + sl / (1 + sh^2) with A to
// sh^11/11: truncation < 2^-104, the double part's error < 2^-51 |sh^3/3| < 2^-69.6 |s|, the
// last term's to 2^-106 |s|. atan c from the table (u^2) and the sum (3u^2): with i >= 1,
// atan z >= 2^-8.1 > |s| / 2, so the relative error of atan z is below 2^-68.6.
DD atanUnit(DD z) {
  const int i = static_cast<int>(z.hi * 128.0 + 0.5);
  DD s = z;
  if (i != 0) {
    const double c = static_cast<double>(i) * 0x1p-7;
    const DD num = twoSum(z.hi - c, z.lo);
    const DD pc = twoProd(z.hi, c);
    DD den = twoSum(1.0, pc.hi);
    den.lo += pc.lo + z.lo * c;
    den = fastTwoSum(den.hi, den.lo);
    s = div(num, den);
  }
  const double sh = s.hi, s2 = sh * sh;
  const double ap =
      sh * s2 * (-1.0 / 3 + s2 * (1.0 / 5 + s2 * (-1.0 / 7 + s2 * (1.0 / 9 + s2 * (-1.0 / 11)))));
  DD a = fastTwoSum(sh, ap);
  a.lo += s.lo / (1.0 + s2);
  a = fastTwoSum(a.hi, a.lo);
  if (i != 0) a = add(fromPair(t::kAtan[i]), a);
  return a;
}

// |x| = m 2^e, m in [1, 2).
struct Unit {
  double m;
  int e;
};
inline Unit unitOf(double x) {
  const Decomposed d = decompose(x);
  return {std::bit_cast<double>((d.mantissa & 0xfffffffffffffULL) | 0x3ff0000000000000ULL),
          d.exponent + 52};
}

// The quotient y / x (positive finite doubles, the quotient below 2^-60) rounded to nearest
// with ties toward zero: for such q, atan q = q (1 - q^2/3 + ...) lies within 2^-121 q below q,
// while a quotient of two doubles other than a midpoint is at least 2^-107 q from every
// midpoint; so atan q rounds as q does, except that a midpoint goes down. By long division of
// the 53-bit significands.
double quotientTiesDown(double y, double x) {
  const Decomposed dy = decompose(y), dx = decompose(x);
  std::uint64_t rem = dy.mantissa;
  int e = dy.exponent - dx.exponent;  // q = (My / Mx) 2^e
  if (rem < dx.mantissa) {
    rem <<= 1;
    --e;
  }
  // rem / Mx in [1, 2): 64 quotient bits, quot = floor(2^63 rem / Mx).
  std::uint64_t quot = 0;
  for (int i = 0; i < 64; ++i) {
    quot <<= 1;
    if (rem >= dx.mantissa) {
      rem -= dx.mantissa;
      quot |= 1U;
    }
    rem <<= 1;
  }
  const bool sticky = rem != 0;
  // q in [2^e, 2^(e+1)); precision p bits (fewer in the subnormals).
  const int p = e >= -1022 ? 53 : e + 1075;
  if (p <= 0) {
    // q < 2^-1074: the nearest is 0 or 2^-1074; 2^-1075 itself (a midpoint) goes to 0.
    const bool above = p == 0 && (quot != (std::uint64_t{1} << 63) || sticky);
    return above ? 0x1p-1074 : 0.0;
  }
  const int drop = 64 - p;
  std::uint64_t kept = quot >> drop;
  const std::uint64_t rest = quot & ((std::uint64_t{1} << drop) - 1);
  const std::uint64_t half = std::uint64_t{1} << (drop - 1);
  if (rest > half || (rest == half && sticky)) ++kept;
  return scale2(static_cast<double>(kept), e - (p - 1));
}

}  // namespace

namespace {

// atan2 of finite nonzero y, x whose smaller-to-larger magnitude ratio is below 2^-61 (their
// exponents more than 62 apart): the ratio itself (x > 0, |y| < |x|, ties going down), or
// within 2^-61 of pi/2 or pi, each of whose double-doubles has its low part at least half a
// unit's 0.45 away from the midpoints; the sign of y. False for a larger ratio.
bool atan2OfTinyRatio(double y, double x, double& out) noexcept {
  const double ay = absD(y), ax = absD(x);
  const bool swap = ay > ax;
  const Unit us = unitOf(swap ? ax : ay), ul = unitOf(swap ? ay : ax);
  if (us.e - ul.e >= -62) return false;
  const double sign = std::bit_cast<std::uint64_t>(y) >> 63 != 0 ? -1.0 : 1.0;
  const bool negativeX = std::bit_cast<std::uint64_t>(x) >> 63 != 0;
  if (!swap && !negativeX) {
    out = sign * quotientTiesDown(ay, ax);
  } else {
    out = sign * (swap ? t::kPiBy2.hi : t::kPi.hi);
  }
  return true;
}

}  // namespace

namespace exact {

// atan x: |x| <= 1 by atanUnit; else pi/2 - atan(1/|x|) with 1/|x| = (1/m) 2^-e. Error < 2^9
// (atanUnit) + 1 (pi/2) + 2 (the quotient and the shift) < 2^10 units, decided with 2^16.
double atan(double x) noexcept {
  const double ax = absD(x);
  for (const int n : mp::kPrecisions) {
    mp::Num z, a;
    if (ax <= 1.0) {
      mp::fromDouble(z, n, ax);
      mp::atanUnit(a, z, n);
    } else {
      const Unit u = unitOf(ax);
      mp::Num one, mv, hp;
      mp::setInt(one, n, 1);
      mp::fromDouble(mv, n, u.m);
      mp::div(z, one, mv, n);
      mp::shiftRight(z, z, u.e < 32 * n ? u.e : 32 * n, n);
      mp::atanUnit(a, z, n);
      mp::piBy2(hp, n);
      mp::sub(a, hp, a, n);
    }
    if (x < 0.0) mp::negate(a, a, n);
    double out;
    if (mp::decide(a, n, 0, 16, out)) return out;
  }
  return 0.0;
}

// atan2 for finite nonzero y, x: of a smaller-to-larger magnitude ratio below 2^-62 as
// atan2OfTinyRatio gives it, else the ratio z <= 1 by division of the significands and a shift,
// atan z, then the quadrant's offset (0, pi/2 or pi). Error < 2^9 + 2 + 2 < 2^10 units.
double atan2(double y, double x) noexcept {
  if (double out; atan2OfTinyRatio(y, x, out)) return out;
  const double ay = absD(y), ax = absD(x);
  const bool swap = ay > ax;
  const Unit small = unitOf(swap ? ax : ay), large = unitOf(swap ? ay : ax);
  for (const int n : mp::kPrecisions) {
    mp::Num zs, zl, z, a, hp;
    mp::fromDouble(zs, n, small.m);
    mp::fromDouble(zl, n, large.m);
    mp::div(z, zs, zl, n);
    const int shift = large.e - small.e;
    mp::shiftRight(z, z, shift < 32 * n ? shift : 32 * n, n);
    mp::atanUnit(a, z, n);
    mp::piBy2(hp, n);
    if (x > 0.0) {
      if (swap) mp::sub(a, hp, a, n);
    } else if (swap) {
      mp::add(a, hp, a, n);
    } else {
      mp::add(hp, hp, hp, n);
      mp::sub(a, hp, a, n);
    }
    if (y < 0.0) mp::negate(a, a, n);
    double out;
    if (mp::decide(a, n, 0, 16, out)) return out;
  }
  return 0.0;
}

// asin x = atan(x / sqrt(1 - x^2)) for |x| <= sqrt(2)/2, else pi/2 - atan(sqrt((1-x)(1+x)) / x),
// (1 - x^2 and (1 - x)(1 + x) exact), the ratio at most 1. Error < 2^9 + 2^4 + 1 < 2^10 units.
double asin(double x) noexcept {
  const double ax = absD(x);
  for (const int n : mp::kPrecisions) {
    mp::Num xv, one, w, s, z, a;
    mp::fromDouble(xv, n, ax);
    mp::setInt(one, n, 1);
    if (ax <= 0x1.6a09e667f3bccp-1) {
      mp::mul(w, xv, xv, n);
      mp::sub(w, one, w, n);
      mp::sqrt(s, w, n);
      mp::div(z, xv, s, n);
      mp::atanUnit(a, z, n);
    } else {
      mp::Num u, v, hp;
      mp::sub(u, one, xv, n);
      mp::add(v, one, xv, n);
      mp::mul(w, u, v, n);
      mp::sqrt(s, w, n);
      mp::div(z, s, xv, n);
      mp::atanUnit(a, z, n);
      mp::piBy2(hp, n);
      mp::sub(a, hp, a, n);
    }
    if (x < 0.0) mp::negate(a, a, n);
    double out;
    if (mp::decide(a, n, 0, 16, out)) return out;
  }
  return 0.0;
}

}  // namespace exact

double atan(double x) noexcept {
  if (isNaN(x)) return x + x;
  const double ax = absD(x);
  const double sign = x < 0.0 ? -1.0 : 1.0;
  // |x| < 2^-27: x - x^3/3 lies within 2^-55.5 |x| below x: x. Above 2^54: pi/2 - 1/|x| lies
  // within 2^-54 below pi/2's double-double, whose low part is 0.56 units from the midpoints.
  if (ax < 0x1p-27) return x;
  if (ax > 0x1p54) return sign * t::kPiBy2.hi;
  DD a;
  if (ax <= 1.0) {
    a = atanUnit(DD{ax, 0.0});
  } else {
    // 1/|x| to 2u^2 (the remainder 1 - zh |x| exact), then pi/2 - atan (>= pi/4: relative
    // error < 2^-68.6 + 3u^2).
    const double zh = 1.0 / ax;
    const DD p = twoProd(zh, ax);
    const double zl = ((1.0 - p.hi) - p.lo) / ax;
    a = add(fromPair(t::kPiBy2), neg(atanUnit(fastTwoSum(zh, zl))));
  }
  double out;
  if (decide(a, a.hi * kRoundingMargin, out)) return sign * out;
  return exact::atan(x);
}

double atan2(double y, double x) noexcept {
  if (isNaN(x) || isNaN(y)) return x + y;
  const bool negativeY = std::bit_cast<std::uint64_t>(y) >> 63 != 0;
  const bool negativeX = std::bit_cast<std::uint64_t>(x) >> 63 != 0;
  const double sign = negativeY ? -1.0 : 1.0;
  const double ay = absD(y), ax = absD(x);
  if (y == 0.0) return negativeX ? sign * t::kPi.hi : sign * 0.0;  // atan2(+-0, -0) = +-pi
  if (x == 0.0) return sign * t::kPiBy2.hi;
  if (isInf(y)) {
    if (!isInf(x)) return sign * t::kPiBy2.hi;
    return sign * (negativeX ? t::k3PiBy4.hi : t::kPiBy4.hi);
  }
  if (isInf(x)) return negativeX ? sign * t::kPi.hi : sign * 0.0;
  const bool swap = ay > ax;
  const double small = swap ? ax : ay, large = swap ? ay : ax;
  const Unit ul = unitOf(large);
  if (double out; atan2OfTinyRatio(y, x, out)) return out;
  // The ratio z = small / large >= 2^-63 to 2u^2 (both scaled by a power of 2 into safe range,
  // the remainder exact); atan z, then the offset: the sums pi - atan z, pi/2 -+ atan z are at
  // least pi/4, so their relative error is below 2^-68.6 + 3u^2.
  const double sc = ul.e > 500 ? 0x1p-600 : (ul.e < -500 ? 0x1p600 : 1.0);
  const double ss = small * sc, ls = large * sc;
  const double zh = ss / ls;
  const DD p = twoProd(zh, ls);
  const double zl = ((ss - p.hi) - p.lo) / ls;
  DD a = atanUnit(fastTwoSum(zh, zl));
  if (!negativeX) {
    if (swap) a = add(fromPair(t::kPiBy2), neg(a));
  } else {
    a = swap ? add(fromPair(t::kPiBy2), a) : add(fromPair(t::kPi), neg(a));
  }
  double out;
  if (decide(a, a.hi * kRoundingMargin, out)) return sign * out;
  return exact::atan2(y, x);
}

double asin(double x) noexcept {
  if (isNaN(x)) return x + x;
  const double ax = absD(x);
  if (ax > 1.0) return (x - x) / (x - x);  // NaN
  const double sign = x < 0.0 ? -1.0 : 1.0;
  // |x| < 2^-26: x + x^3/6 lies within 2^-54.5 |x| above x: x.
  if (ax < 0x1p-26) return x;
  if (ax == 1.0) return sign * t::kPiBy2.hi;
  DD a;
  if (ax <= 0x1.6a09e667f3bccp-1) {
    // z = |x| / sqrt(1 - x^2) <= 1: 1 - x^2 as a double-double to 3u^2, the root 8u^2, the
    // quotient 15u^2, so z within 2^-100 relative, which atan passes on at most relatively.
    const DD p = twoProd(ax, ax);
    DD w = twoSum(1.0, 0.0 - p.hi);
    w.lo -= p.lo;
    w = fastTwoSum(w.hi, w.lo);
    a = atanUnit(div(DD{ax, 0.0}, sqrtDD(w)));
  } else {
    // z = sqrt((1 - |x|)(1 + |x|)) / |x| < 1, 1 - |x| exact (Sterbenz); pi/2 - atan z >= pi/4.
    const DD w = mulD(twoSum(1.0, ax), 1.0 - ax);
    const DD z = div(sqrtDD(w), DD{ax, 0.0});
    a = add(fromPair(t::kPiBy2), neg(atanUnit(z)));
  }
  double out;
  if (decide(a, a.hi * kRoundingMargin, out)) return sign * out;
  return exact::asin(x);
}

}  // namespace structnum::detail::cr
