// Zero-phase filtering in the frequency domain over the measures room's real transform.
#include <cstddef>
#include <vector>

#include "measures/fourier_kernels.hpp"
#include "processing/processing_kernels.hpp"

namespace structnum::detail {

void applyZeroPhaseGain(double* x, std::size_t n, const std::vector<double>& gain) {
  std::vector<double> re, im;
  realDft(x, n, re, im);
  // Y_k = gain_k X_k over all n frequencies, X_{n-k} the conjugate of X_k; A = Re Y is even in
  // k, B = Im Y odd. x_j = (1/n) sum_k Y_k e^{+i 2 pi j k / n} = (1/n) (sum A_k cos - sum B_k sin),
  // and for real sequences F(A)_j = sum A_k cos - i sum A_k sin, so the sum is Re F(A)_j + Im
  // F(B)_j.
  std::vector<double> a(n), b(n);
  const std::size_t half = n / 2;
  for (std::size_t k = 0; k <= half; ++k) {
    a[k] = gain[k] * re[k];
    b[k] = gain[k] * im[k];
    if (k > 0 && n - k != k) {
      a[n - k] = a[k];
      b[n - k] = -b[k];
    }
  }
  std::vector<double> ar, ai, br, bi;
  realDft(a.data(), n, ar, ai);
  realDft(b.data(), n, br, bi);
  const double scale = static_cast<double>(n);
  for (std::size_t j = 0; j <= half; ++j) x[j] = (ar[j] + bi[j]) / scale;
  // F(A) is real-symmetric (A even) and Im F(B) odd: x_{n-j} = (Re F(A)_j - Im F(B)_j) / n.
  for (std::size_t j = 1; j <= half; ++j) {
    if (n - j != j) x[n - j] = (ar[j] - bi[j]) / scale;
  }
}

}  // namespace structnum::detail
