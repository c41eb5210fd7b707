// The reference sums the Fourier kernels are checked and timed against: the discrete Fourier
// transform by its defining sum and the Konno-Ohmachi smoothing over every frequency, each O(n)
// per output value, with the kernels' own twiddles and elementary functions.
#ifndef STRUCTNUM_TESTS_FOURIER_ORACLES_HPP
#define STRUCTNUM_TESTS_FOURIER_ORACLES_HPP

#include <cstddef>
#include <vector>

#include "core/elementary.hpp"
#include "measures/fourier_kernels.hpp"

namespace structnum::testing {

// X_k = sum_j a_j exp(-2 pi i j k / n) for k = 0..n/2 by the defining sum, O(n^2), with the
// twiddles of unitCircle(n) at the exact index j k mod n.
inline void realDftDirect(const double* a,
                          std::size_t n,
                          std::vector<double>& re,
                          std::vector<double>& im) {
  std::vector<double> c, s;
  detail::unitCircle(n, c, s);
  re.assign(n / 2 + 1, 0.0);
  im.assign(n / 2 + 1, 0.0);
  for (std::size_t k = 0; k <= n / 2; ++k) {
    double sr = 0.0, si = 0.0;
    std::size_t index = 0;  // j k mod n
    for (std::size_t j = 0; j < n; ++j) {
      sr += a[j] * c[index];
      si -= a[j] * s[index];
      index += k;
      if (index >= n) index -= n;
    }
    re[k] = sr;
    im[k] = si;
  }
}

// The Konno-Ohmachi smoothing at fc (see detail::KonnoOhmachi) summed over every frequency above
// zero, x_j = b log10(freq[j] / fc) for each pair, W_j = (sin x_j / x_j)^4 (1 at x = 0).
inline double konnoOhmachiDirect(
    const double* freq, const double* amp, std::size_t count, double fc, double bandwidth) {
  double weighted = 0.0, weights = 0.0;
  for (std::size_t j = 0; j < count; ++j) {
    if (!(freq[j] > 0.0)) continue;
    const double x = bandwidth * detail::cr::log10(freq[j] / fc);
    double w = 1.0;
    if (x != 0.0) {
      const double r = detail::cr::sin(x) / x, r2 = r * r;
      w = r2 * r2;
    }
    weighted += w * amp[j];
    weights += w;
  }
  return weighted / weights;
}

}  // namespace structnum::testing

#endif  // STRUCTNUM_TESTS_FOURIER_ORACLES_HPP
