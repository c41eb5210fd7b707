#include "plotting/plot_kernels.hpp"

namespace structnum::detail {

namespace {

// The two axis kinds, linear and logarithmic (one division per decade).
constexpr std::int32_t kDivisions[2] = {10, 4};
constexpr double kXDivisionLength[2] = {static_cast<double>(0.7f), 1.75};
constexpr double kYDivisionLength[2] = {static_cast<double>(0.65f), 1.625};
static_assert(kXDivisionLength[0] == 0.699999988079071);
static_assert(kYDivisionLength[0] == 0.6499999761581421);

constexpr int kindIndex(AxisKind kind) noexcept { return kind == AxisKind::logarithmic ? 1 : 0; }

// Lays out one axis over data(1..nRows, 1..nCols); `start` or `firstDecade` is the field the
// other kind leaves alone.
void scaleAxis(AxisKind kind,
               ConstMatrixView data,
               std::int32_t nRows,
               std::int32_t nCols,
               AxisScale& axis) noexcept {
  if (kind == AxisKind::logarithmic) {
    logarithmicAxisStart(data, nRows, nCols, axis.firstDecade, axis.divisions);
  } else {
    const LinearAxis a = linearAxisOf(data, nRows, nCols, axis.divisions);
    axis.start = a.start;
    axis.step = a.step;
  }
}

}  // namespace

void plotAxes(AxisKind xKind,
              AxisKind yKind,
              ConstMatrixView values,
              const double* abscissae,
              std::int32_t nRows,
              std::int32_t nCurves,
              AxisScale& xAxis,
              AxisScale& yAxis) noexcept {
  const int x = kindIndex(xKind), y = kindIndex(yKind);
  xAxis.divisions = kDivisions[x];
  xAxis.divisionLength = kXDivisionLength[x];
  yAxis.divisions = kDivisions[y];
  yAxis.divisionLength = kYDivisionLength[y];
  xAxis.step = 0.0;
  yAxis.step = 0.0;
  // The x axis first, over the abscissae as a one-column matrix.
  scaleAxis(xKind, ConstMatrixView{abscissae, values.ld}, nRows, 1, xAxis);
  scaleAxis(yKind, values, nRows, nCurves, yAxis);
}

void SPSCALE(Abscissa abscissa,
             AxisKind xKind,
             AxisKind yKind,
             double* abscissae,
             MatrixView values,
             std::int32_t nRows,
             std::int32_t nCurves,
             AxisScale& xAxis,
             AxisScale& yAxis) noexcept {
  if (abscissa == Abscissa::period) {
    // Frequencies become periods, and reversing the rows makes ascending frequencies ascending
    // periods; an odd middle row stays in place.
    for (std::int32_t i = 0; i < nRows; ++i) abscissae[i] = 1.0 / abscissae[i];
    for (std::int32_t j = 1; j <= nRows / 2; ++j) {
      const std::int32_t mirror = nRows + 1 - j;
      const double f = abscissae[j - 1];
      abscissae[j - 1] = abscissae[mirror - 1];
      abscissae[mirror - 1] = f;
      for (std::int32_t k = 1; k <= nCurves; ++k) {
        const double v = values(j, k);
        values(j, k) = values(mirror, k);
        values(mirror, k) = v;
      }
    }
  }
  plotAxes(xKind, yKind, ConstMatrixView{values.data, values.ld}, abscissae, nRows, nCurves, xAxis,
           yAxis);
}

}  // namespace structnum::detail
