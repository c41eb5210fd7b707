// A kernel room (src/plotting): plain functions of typed arguments, including only the ground
// room (src/core) and their own. Spectrum post-processing and plot layout: peak flags, peak
// broadening, scaled copies of a spectrum table, and the layout of the two axes of a spectrum plot.
// Arrays are the caller's, 1-based in the descriptions below; nothing is checked (the exported
// routines document the limits).
#ifndef STRUCTNUM_PLOTTING_PLOT_KERNELS_HPP
#define STRUCTNUM_PLOTTING_PLOT_KERNELS_HPP

#include <cstdint>

#include "core/kinds.hpp"
#include "core/matrix_view.hpp"

namespace structnum::detail {

// Flags the interior rows of ordinates[1..nPoints] that are not lower than either neighbour
// (1 at a peak, 0 elsewhere) and returns their number. When broadening is below `tolerance` no
// broadening will follow and nothing is flagged.
std::int32_t markPeaks(double tolerance,
                       const double* ordinates,
                       std::int32_t* peakFlags,
                       std::int32_t nPoints,
                       double broadening) noexcept;

// Ascending selection sort of abscissae[1..n] that carries rows 1..n of `values` (nCurves
// columns) along; of equal minima the first met is taken, and a row is swapped with itself when
// it is already in place.
void sortRowsByAbscissa(MatrixView values,
                        double* abscissae,
                        std::int32_t n,
                        std::int32_t nCurves) noexcept;

// Peak broadening of a spectrum table of nPoints rows (values.ld == nTotal): two band-edge rows
// are appended per flagged row, every curve is raised to the peak's ordinate across each band of
// +-|broadening| percent of the peak frequency (clamped to the first and last abscissa), the
// nTotal rows are sorted by abscissa and abscissae within `tolerance` of their lower neighbour
// are pushed up by the factor 1 + tolerance. Nothing happens when broadening is below the
// tolerance.
void SPREAD(double tolerance,
            MatrixView values,
            double* abscissae,
            const std::int32_t* peakFlags,
            std::int32_t nPoints,
            std::int32_t nTotal,
            std::int32_t nCurves,
            double broadening) noexcept;

// Copies rows 1..nRows of a table, the abscissae unchanged and every ordinate times `scale`,
// row by row. Source and destination may be the very same arrays with the same leading
// dimension (scaling in place).
void SPACK(ConstMatrixView source,
           const double* sourceAbscissae,
           MatrixView packed,
           double* packedAbscissae,
           std::int32_t nRows,
           std::int32_t nCurves,
           double scale) noexcept;

// The layout of one plot axis, as the host reads it through GETAXS.
struct AxisScale {
  std::int32_t divisions = 0;    // 10 for a linear axis, 4 (one per decade) for a logarithmic one
  double divisionLength = 0.0;   // length of one division on the drawing, in plot units
  double start = 0.0;            // linear: data value at the start of the axis
  double step = 0.0;             // linear: data value per division; logarithmic: 0.0
  std::int32_t firstDecade = 0;  // logarithmic: the axis runs from 10^e to 10^(e + divisions)
};

// 10^k formed in single precision by square-and-multiply over the bits of |k| (base 10, or the
// single-precision tenth for negative k), every product rounded to single precision.
float singlePowerOfTen(std::int32_t k) noexcept;

struct LinearAxis {
  double start = 0.0;
  double step = 0.0;
};

// A linear axis of `divisions` divisions over data(i, j), i = 1..nRows, j = 1..nCols: a step
// t * 10^k with t from the eleven step mantissas 1, 1.2, 1.5, 2, 2.5, 3, 4, 5, 6, 8, 10 and 10^k
// in single precision, and a start that is a whole multiple of the step, so that start to
// start + divisions * step covers the values. NaN and infinite values are not scanned; with no
// finite value the axis is start 0.0, step 1.0. Needs divisions >= 1 (10 from plotAxes).
LinearAxis linearAxisOf(ConstMatrixView data,
                        std::int32_t nRows,
                        std::int32_t nCols,
                        std::int32_t divisions) noexcept;

// The lowest decade of a logarithmic axis of `divisions` decades whose top is derived from the
// greatest finite value of data(i, j), i = 1..nRows, j = 1..nCols. firstDecade is left as it was
// when no finite value is positive. Needs 0 <= divisions <= 1000000 (4 from plotAxes).
void logarithmicAxisStart(ConstMatrixView data,
                          std::int32_t nRows,
                          std::int32_t nCols,
                          std::int32_t& firstDecade,
                          std::int32_t divisions) noexcept;

// Lays out both plot axes: the x axis over abscissae[1..nRows], the y axis over rows 1..nRows and
// columns 1..nCurves of `values`, each linear or logarithmic as xKind and yKind say.
void plotAxes(AxisKind xKind,
              AxisKind yKind,
              ConstMatrixView values,
              const double* abscissae,
              std::int32_t nRows,
              std::int32_t nCurves,
              AxisScale& xAxis,
              AxisScale& yAxis) noexcept;

// Plot preparation: for a period abscissa the abscissae become periods (1 / f) and rows 1..nRows
// are reversed; then plotAxes lays out both axes.
void SPSCALE(Abscissa abscissa,
             AxisKind xKind,
             AxisKind yKind,
             double* abscissae,
             MatrixView values,
             std::int32_t nRows,
             std::int32_t nCurves,
             AxisScale& xAxis,
             AxisScale& yAxis) noexcept;

}  // namespace structnum::detail

#endif  // STRUCTNUM_PLOTTING_PLOT_KERNELS_HPP
