// The transform as it was first written, kept as the scalar reference the plan-based transform is
// held to bit for bit: a recursive mixed-radix decimation in time over the smallest prime factor,
// each combination the defining sum of length p over complex values {re, im}, and Bluestein's
// chirp transform over a power-of-two length for a prime factor above 64.
#ifndef STRUCTNUM_TESTS_FOURIER_REFERENCE_HPP
#define STRUCTNUM_TESTS_FOURIER_REFERENCE_HPP

#include <cstddef>
#include <cstdint>
#include <vector>

#include "measures/fourier_kernels.hpp"

namespace structnum::testing {

namespace reference {

struct Complex {
  double re = 0.0, im = 0.0;
};

inline Complex timesConjugate(Complex z, double c, double s) {
  return {z.re * c + z.im * s, z.im * c - z.re * s};
}

inline Complex times(Complex a, Complex b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

inline std::size_t smallestFactor(std::size_t n) {
  if (n % 2 == 0) return 2;
  for (std::size_t p = 3; p <= n / p; p += 2) {
    if (n % p == 0) return p;
  }
  return n;
}

inline std::size_t largestFactor(std::size_t n) {
  std::size_t largest = 1;
  while (n > 1) {
    const std::size_t p = smallestFactor(n);
    largest = p;
    while (n % p == 0) n /= p;
  }
  return largest;
}

struct Table {
  std::vector<double> c, s;
  std::vector<Complex> scratch;
};

inline void mixedRadix(const Complex* in,
                       std::size_t stride,
                       std::size_t n,
                       Complex* out,
                       std::size_t step,
                       Table& t) {
  if (n == 1) {
    out[0] = in[0];
    return;
  }
  const std::size_t p = smallestFactor(n), m = n / p;
  for (std::size_t r = 0; r < p; ++r)
    mixedRadix(in + r * stride, stride * p, m, out + r * m, step * p, t);
  Complex* twiddled = t.scratch.data();
  Complex* sums = twiddled + p;
  const std::size_t rootStep = step * m;
  for (std::size_t k = 0; k < m; ++k) {
    twiddled[0] = out[k];
    for (std::size_t r = 1; r < p; ++r) {
      const std::size_t index = r * k * step;
      twiddled[r] = timesConjugate(out[r * m + k], t.c[index], t.s[index]);
    }
    for (std::size_t q = 0; q < p; ++q) {
      Complex acc = twiddled[0];
      std::size_t rq = 0;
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

inline std::vector<Complex> mixedRadixTransform(const std::vector<Complex>& in) {
  Table t;
  detail::unitCircle(in.size(), t.c, t.s);
  t.scratch.resize(2 * largestFactor(in.size()) + 2);
  std::vector<Complex> out(in.size());
  mixedRadix(in.data(), 1, in.size(), out.data(), 1, t);
  return out;
}

inline std::vector<Complex> bluestein(const std::vector<Complex>& in) {
  const std::size_t n = in.size();
  std::size_t length = 1;
  while (length < 2 * n - 1) length *= 2;
  std::vector<double> c, s;
  detail::unitCircle(2 * n, c, s);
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
  std::vector<Complex> product(length);
  for (std::size_t k = 0; k < length; ++k) {
    const Complex z = times(uf[k], vf[k]);
    product[k] = {z.re, -z.im};
  }
  const std::vector<Complex> convolved = mixedRadixTransform(product);
  const double scale = 1.0 / static_cast<double>(length);
  std::vector<Complex> out(n);
  for (std::size_t k = 0; k < n; ++k) {
    out[k] = times({convolved[k].re * scale, -convolved[k].im * scale}, chirp[k]);
  }
  return out;
}

}  // namespace reference

// X_k for k = 0..n/2 of n real samples by the reference transform.
inline void realDftReference(const double* a,
                             std::size_t n,
                             std::vector<double>& re,
                             std::vector<double>& im) {
  std::vector<reference::Complex> in(n);
  for (std::size_t j = 0; j < n; ++j) in[j] = {a[j], 0.0};
  const std::vector<reference::Complex> out = reference::largestFactor(n) <= 64
                                                  ? reference::mixedRadixTransform(in)
                                                  : reference::bluestein(in);
  re.resize(n / 2 + 1);
  im.resize(n / 2 + 1);
  for (std::size_t k = 0; k <= n / 2; ++k) {
    re[k] = out[k].re;
    im[k] = out[k].im;
  }
}

}  // namespace structnum::testing

#endif  // STRUCTNUM_TESTS_FOURIER_REFERENCE_HPP
