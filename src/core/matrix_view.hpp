// The ground room (src/core): what every room shares, including nothing of ours. This file:
// views of the caller's column-major arrays with 1-based indices, the layout of the exported
// routines: A(i, j) lies at offset (i - 1) + (j - 1) * ld. The offset is formed in ptrdiff_t
// so that large tables do not overflow 32-bit arithmetic.
#ifndef STRUCTNUM_CORE_MATRIX_VIEW_HPP
#define STRUCTNUM_CORE_MATRIX_VIEW_HPP

#include <cstddef>
#include <cstdint>

namespace structnum::detail {

template <typename T>
struct BasicMatrixView {
  T* data;
  std::int32_t ld;

  T& operator()(std::int32_t i, std::int32_t j) const noexcept {
    return data[(static_cast<std::ptrdiff_t>(i) - 1) +
                (static_cast<std::ptrdiff_t>(j) - 1) * static_cast<std::ptrdiff_t>(ld)];
  }
  // Start of column j: column(j)[i - 1] is A(i, j).
  T* column(std::int32_t j) const noexcept {
    return data + (static_cast<std::ptrdiff_t>(j) - 1) * static_cast<std::ptrdiff_t>(ld);
  }
};

using MatrixView = BasicMatrixView<double>;
using ConstMatrixView = BasicMatrixView<const double>;

}  // namespace structnum::detail

#endif  // STRUCTNUM_CORE_MATRIX_VIEW_HPP
