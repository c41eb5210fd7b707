// The mean, least-squares polynomials by Householder QR, and the cosine taper.
#include <cmath>
#include <cstddef>
#include <vector>

#include "core/constants.hpp"
#include "core/elementary.hpp"
#include "processing/processing_kernels.hpp"

namespace structnum::detail {

double meanOf(const double* x, std::size_t count) noexcept {
  double sum = 0.0;
  for (std::size_t i = 0; i < count; ++i) sum = sum + x[i];
  return sum / static_cast<double>(count);
}

std::vector<double> leastSquaresPolynomial(
    const double* u, const double* y, std::size_t n, int lowest, int degree) {
  const auto m = static_cast<std::size_t>(degree - lowest + 1);
  // Column j (power lowest + j) of the n x m matrix, column after column, and the right side.
  std::vector<double> a(n * m);
  for (std::size_t i = 0; i < n; ++i) {
    double p = 1.0;
    for (int k = 0; k < lowest; ++k) p = p * u[i];
    for (std::size_t j = 0; j < m; ++j) {
      a[j * n + i] = p;
      p = p * u[i];
    }
  }
  std::vector<double> b(y, y + n);
  // Householder reflections I - 2 v v^T / (v^T v), one a column, applied to the columns on its
  // right and to b as they are made.
  std::vector<double> diagonal(m);
  for (std::size_t j = 0; j < m; ++j) {
    double* col = &a[j * n];
    double norm = 0.0;
    for (std::size_t i = j; i < n; ++i) norm = norm + col[i] * col[i];
    norm = std::sqrt(norm);
    const double alpha = col[j] > 0.0 ? -norm : norm;
    col[j] = col[j] - alpha;  // v = column - alpha e_j, kept in place of the column
    double vv = 0.0;
    for (std::size_t i = j; i < n; ++i) vv = vv + col[i] * col[i];
    diagonal[j] = alpha;
    if (vv == 0.0) continue;
    for (std::size_t r = j + 1; r < m; ++r) {
      double* other = &a[r * n];
      double dot = 0.0;
      for (std::size_t i = j; i < n; ++i) dot = dot + col[i] * other[i];
      const double scale = 2.0 * dot / vv;
      for (std::size_t i = j; i < n; ++i) other[i] = other[i] - scale * col[i];
    }
    double dot = 0.0;
    for (std::size_t i = j; i < n; ++i) dot = dot + col[i] * b[i];
    const double scale = 2.0 * dot / vv;
    for (std::size_t i = j; i < n; ++i) b[i] = b[i] - scale * col[i];
  }
  // R c = Q^T b by back substitution: R's diagonal is alpha, above it the reflected columns.
  std::vector<double> c(static_cast<std::size_t>(degree + 1), 0.0);
  const auto first = static_cast<std::size_t>(lowest);
  for (std::size_t jj = m; jj-- > 0;) {
    double sum = b[jj];
    for (std::size_t r = jj + 1; r < m; ++r) sum = sum - a[r * n + jj] * c[first + r];
    c[first + jj] = diagonal[jj] == 0.0 ? 0.0 : sum / diagonal[jj];
  }
  return c;
}

double polynomialValue(const std::vector<double>& c, double u) noexcept {
  double v = 0.0;
  for (std::size_t k = c.size(); k-- > 0;) v = v * u + c[k];
  return v;
}

void hannTaper(double* x, std::size_t n, std::size_t count) noexcept {
  const double step = pi() / static_cast<double>(count);
  for (std::size_t i = 0; i < count && i < n; ++i) {
    const double w = 0.5 * (1.0 - cr::cos(step * static_cast<double>(i)));
    x[i] = x[i] * w;
    x[n - 1 - i] = x[n - 1 - i] * w;
  }
}

}  // namespace structnum::detail
