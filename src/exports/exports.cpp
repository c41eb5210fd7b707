// The exports room: the extern "C" routines the host loads, on top of every other room. Each is a
// thin adapter that reads the scalars once, wraps the caller's arrays in views, turns the
// integer selector codes of INITRS into the kernels' typed arguments and calls one kernel. No
// arithmetic and no checks live here. This file owns the library's only lasting state, the
// legacy record below: zero at load, and the only values kept between calls.
#include <cmath>
#include <cstdint>
#include <limits>

#include "combine/combine_kernels.hpp"
#include "core/constants.hpp"
#include "core/kinds.hpp"
#include "core/matrix_view.hpp"
#include "orient/orient_kernels.hpp"
#include "plotting/plot_kernels.hpp"
#include "sections/section_kernels.hpp"
#include "spectra/spectrum_kernels.hpp"
#include "structnum/structnum.h"

namespace {

namespace sn = structnum::detail;

// Everything the routines keep between calls, in one record.
struct LegacyState {
  // What INITRS stores: the host's four selectors unchanged, and the two constants (pi and the
  // near-duplicate tolerance, both zero until INITRS runs).
  double pi;
  double tolerance;
  std::int32_t abscissaKind;  // 1: frequencies stay; any other value: periods
  std::int32_t xAxisKind;     // 2: logarithmic; any other value: linear
  std::int32_t spectrumKind;  // 1 Sd, 2 Sv, 3 w Sd, 4 Sa, 5 Sd w^2; any other value: NaN
  std::int32_t yAxisKind;     // 2: logarithmic; any other value: linear
  // The layout of the last plot axes: written by SPSCALE, read by GETAXS.
  sn::AxisScale xAxis;
  sn::AxisScale yAxis;
  // The record of the last section computed; codes that name no shape hand it back.
  sn::SectionProperties lastSection;
};

LegacyState state{};

sn::AxisKind axisKind(std::int32_t code) noexcept {
  return code == 2 ? sn::AxisKind::logarithmic : sn::AxisKind::linear;
}

sn::Abscissa abscissa(std::int32_t code) noexcept {
  return code == 1 ? sn::Abscissa::frequency : sn::Abscissa::period;
}

// The quantity a spectrumKind code selects; false for a code that names none.
bool spectralQuantity(std::int32_t code, sn::SpectralQuantity& quantity) noexcept {
  switch (code) {
    case 1:
      quantity = sn::SpectralQuantity::displacement;
      return true;
    case 2:
      quantity = sn::SpectralQuantity::velocity;
      return true;
    case 3:
      quantity = sn::SpectralQuantity::pseudoVelocity;
      return true;
    case 4:
      quantity = sn::SpectralQuantity::acceleration;
      return true;
    case 5:
      quantity = sn::SpectralQuantity::pseudoAcceleration;
      return true;
    default:
      return false;
  }
}

}  // namespace

extern "C" {

// ---- Settings ------------------------------------------------------------------------------

STRUCTNUM_API void STRUCTNUM_CALL INITRS(const int32_t* abscissaKind,
                                         const int32_t* xAxisKind,
                                         const int32_t* spectrumKind,
                                         const int32_t* yAxisKind) noexcept {
  state.abscissaKind = *abscissaKind;
  state.xAxisKind = *xAxisKind;
  state.spectrumKind = *spectrumKind;
  state.yAxisKind = *yAxisKind;
  state.pi = sn::pi();
  state.tolerance = sn::kTolerance;
}

// ---- Response spectra ----------------------------------------------------------------------

STRUCTNUM_API void STRUCTNUM_CALL SPECFR(const double* record,
                                         const double* frequencies,
                                         const double* dampings,
                                         double* values,
                                         const int32_t* nSamples,
                                         const int32_t* ld,
                                         const int32_t* nFreq,
                                         const int32_t* curve,
                                         const double* timeStep) noexcept {
  const sn::MatrixView table{values, *ld};
  sn::SpectralQuantity quantity{};
  if (spectralQuantity(state.spectrumKind, quantity)) {
    sn::SPECFR(quantity, record, frequencies, dampings, table, *nSamples, *nFreq, *curve,
               *timeStep);
    return;
  }
  // A code that names no quantity: a zero would pass for a valid spectral ordinate.
  double* column = table.column(*curve);
  for (std::int32_t j = 0; j < *ld; ++j) {
    column[j] = j < *nFreq ? std::numeric_limits<double>::quiet_NaN() : 0.0;
  }
}

STRUCTNUM_API void STRUCTNUM_CALL FRELST(const double* firstFrequencies,
                                         const double* secondFrequencies,
                                         const double* periods,
                                         double* frequencyList,
                                         const int32_t* nFirst,
                                         const int32_t* nSecond,
                                         const int32_t* nPeriods,
                                         int32_t* nList,
                                         const int32_t* useFirst,
                                         const int32_t* useSecond,
                                         const int32_t* usePeriods) noexcept {
  *nList = sn::FRELST(state.tolerance, firstFrequencies, secondFrequencies, periods, frequencyList,
                      *nFirst, *nSecond, *nPeriods, *useFirst, *useSecond, *usePeriods);
}

STRUCTNUM_API void STRUCTNUM_CALL EQUAL(const double* points,
                                        double* samples,
                                        const int32_t* resample,
                                        const int32_t* nSamples,
                                        const double* timeStep) noexcept {
  sn::EQUAL(points, samples, *resample, *nSamples, *timeStep);
}

// ---- Spectrum post-processing and plot layout ---------------------------------------------

STRUCTNUM_API void STRUCTNUM_CALL PEAKS(const double* ordinates,
                                        int32_t* peakFlags,
                                        const int32_t* nPoints,
                                        int32_t* nPeaks,
                                        const double* broadening) noexcept {
  *nPeaks = sn::markPeaks(state.tolerance, ordinates, peakFlags, *nPoints, *broadening);
}

STRUCTNUM_API void STRUCTNUM_CALL SPREAD(double* values,
                                         double* abscissae,
                                         const int32_t* peakFlags,
                                         const int32_t* nPoints,
                                         const int32_t* nTotal,
                                         const int32_t* nCurves,
                                         const double* broadening) noexcept {
  sn::SPREAD(state.tolerance, sn::MatrixView{values, *nTotal}, abscissae, peakFlags, *nPoints,
             *nTotal, *nCurves, *broadening);
}

STRUCTNUM_API void STRUCTNUM_CALL SPACK(const double* sourceValues,
                                        const double* sourceAbscissae,
                                        double* packedValues,
                                        double* packedAbscissae,
                                        const int32_t* sourceLd,
                                        const int32_t* nRows,
                                        const int32_t* packedLd,
                                        const int32_t* nCurves,
                                        const double* scale) noexcept {
  sn::SPACK(sn::ConstMatrixView{sourceValues, *sourceLd}, sourceAbscissae,
            sn::MatrixView{packedValues, *packedLd}, packedAbscissae, *nRows, *nCurves, *scale);
}

STRUCTNUM_API void STRUCTNUM_CALL SPSCALE(double* abscissae,
                                          double* values,
                                          const int32_t* ld,
                                          const int32_t* nRows,
                                          const int32_t* nCurves) noexcept {
  sn::SPSCALE(abscissa(state.abscissaKind), axisKind(state.xAxisKind), axisKind(state.yAxisKind),
              abscissae, sn::MatrixView{values, *ld}, *nRows, *nCurves, state.xAxis, state.yAxis);
}

STRUCTNUM_API void STRUCTNUM_CALL GETAXS(int32_t* xDivisions,
                                         int32_t* yDivisions,
                                         double* xDivisionLength,
                                         double* yDivisionLength,
                                         double* xStart,
                                         double* yStart,
                                         double* xStep,
                                         double* yStep,
                                         int32_t* xFirstDecade,
                                         int32_t* yFirstDecade) noexcept {
  const sn::AxisScale& xAxis = state.xAxis;
  const sn::AxisScale& yAxis = state.yAxis;
  *xDivisions = xAxis.divisions;
  *yDivisions = yAxis.divisions;
  *xDivisionLength = xAxis.divisionLength;
  *yDivisionLength = yAxis.divisionLength;
  *xStart = xAxis.start;
  *yStart = yAxis.start;
  *xStep = xAxis.step;
  *yStep = yAxis.step;
  *xFirstDecade = xAxis.firstDecade;
  *yFirstDecade = yAxis.firstDecade;
}

// ---- Response combination -----------------------------------------------------------------

STRUCTNUM_API void STRUCTNUM_CALL CQC(double* results,
                                      const double* modal,
                                      const int32_t* method,
                                      const double* factor,
                                      const double* directions,
                                      const double* coefficients,
                                      const int32_t* nItems,
                                      const int32_t* ldModal,
                                      const int32_t* nModes) noexcept {
  sn::CQC(results, sn::ConstMatrixView{modal, *ldModal}, *method, *factor, directions, coefficients,
          *nItems, *nModes);
}

// ---- Axis orientation ---------------------------------------------------------------------

STRUCTNUM_API void STRUCTNUM_CALL TANGTA(const double* cosines, double* angles) noexcept {
  sn::TANGTA(cosines, angles);
}

// ---- Section properties -------------------------------------------------------------------

STRUCTNUM_API void STRUCTNUM_CALL CPROPS(const double* dims,
                                         double* props,
                                         const int32_t* code) noexcept {
  sn::CPROPS(dims, props, *code, state.lastSection);
}

}  // extern "C"
