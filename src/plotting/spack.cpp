#include "plotting/plot_kernels.hpp"

namespace structnum::detail {

void SPACK(ConstMatrixView source,
           const double* sourceAbscissae,
           MatrixView packed,
           double* packedAbscissae,
           std::int32_t nRows,
           std::int32_t nCurves,
           double scale) noexcept {
  // Row by row, so that a table scaled in place reads every entry before writing it.
  for (std::int32_t i = 1; i <= nRows; ++i) {
    packedAbscissae[i - 1] = sourceAbscissae[i - 1];
    for (std::int32_t c = 1; c <= nCurves; ++c) packed(i, c) = source(i, c) * scale;
  }
}

}  // namespace structnum::detail
