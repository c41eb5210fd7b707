// The exported routines: thin adapters that read the scalars once, wrap the caller's arrays in
// views and call one kernel with the library's static state. No logic and no checks live here.
// This file owns that static state: zero at load, and the only values kept between calls.
#include "combine/combine.hpp"
#include "frame/matrix_view.hpp"
#include "frame/settings.hpp"
#include "orient/orient.hpp"
#include "plotting/plotting.hpp"
#include "sections/sections.hpp"
#include "spectra/spectra.hpp"
#include "structnum/structnum.h"

namespace {

namespace sn = structnum::detail;

// Holds pi and the tolerance as well as the selectors, so all of them are zero until INITRS runs;
// the host calls it before SPECFR, FRELST, PEAKS, SPREAD or SPSCALE. There is no lock, so INITRS
// must not overlap a call that reads the settings.
sn::SharedSettings sharedSettings{};

// The layout of the last plot axes: written by SPSCALE, read by GETAXS.
sn::AxisScale xAxis{};
// Filled in the same SPSCALE call as xAxis, so the pair describes one layout; the next SPSCALE
// call works on the same two objects.
sn::AxisScale yAxis{};

// The record of the last section computed; codes that name no shape hand it back.
sn::SectionProperties lastSection{};

}  // namespace

extern "C" {

// ---- Settings ------------------------------------------------------------------------------

STRUCTNUM_API void STRUCTNUM_CALL INITRS(const int32_t* abscissaKind,
                                         const int32_t* xAxisKind,
                                         const int32_t* spectrumKind,
                                         const int32_t* yAxisKind) noexcept {
  // Assigns the whole record, so nothing of an earlier choice survives a second call. The four
  // selectors share one type and a swapped pair would still compile: keep the order abscissa, x
  // axis, spectrum, y axis. Values are stored as given, so a selector of 7 stays 7.
  sharedSettings = sn::INITRS(*abscissaKind, *xAxisKind, *spectrumKind, *yAxisKind);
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
  // Each scalar pointer is read before the kernel starts, so it must be valid even when a count is
  // zero. The three input arrays go in as bare pointers, and nSamples and nFreq are the only
  // counts passed with them.
  sn::SPECFR(sharedSettings, record, frequencies, dampings, sn::MatrixView{values, *ld}, *nSamples,
             *nFreq, *curve, *timeStep);
}

// The length of the merged list is the kernel's return value, stored in nList only after the list
// is done. No capacity is passed for frequencyList, so the caller must provide enough room before
// the count is known.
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
  *nList = sn::FRELST(sharedSettings, firstFrequencies, secondFrequencies, periods, frequencyList,
                      *nFirst, *nSecond, *nPeriods, *useFirst, *useSecond, *usePeriods);
}

// Unlike SPECFR and FRELST, this takes nothing from the shared settings, so its arguments do not
// depend on an earlier INITRS call.
STRUCTNUM_API void STRUCTNUM_CALL EQUAL(const double* points,
                                        double* samples,
                                        const int32_t* resample,
                                        const int32_t* nSamples,
                                        const double* timeStep) noexcept {
  // No separate count is passed for points; nSamples is the only length the kernel receives.
  sn::EQUAL(points, samples, *resample, *nSamples, *timeStep);
}

// ---- Spectrum post-processing and plot layout ---------------------------------------------

STRUCTNUM_API void STRUCTNUM_CALL PEAKS(const double* ordinates,
                                        int32_t* peakFlags,
                                        const int32_t* nPoints,
                                        int32_t* nPeaks,
                                        const double* broadening) noexcept {
  *nPeaks = sn::PEAKS(sharedSettings, ordinates, peakFlags, *nPoints, *broadening);
}

// The peakFlags that PEAKS fills are input here, so PEAKS comes first. The values and abscissae
// are passed as writable, so a caller who still needs the originals keeps a copy.
STRUCTNUM_API void STRUCTNUM_CALL SPREAD(double* values,
                                         double* abscissae,
                                         const int32_t* peakFlags,
                                         const int32_t* nPoints,
                                         const int32_t* nTotal,
                                         const int32_t* nCurves,
                                         const double* broadening) noexcept {
  // nTotal serves twice, as the leading dimension of the view and as a count. There is no separate
  // ld: an array dimensioned 500 but passed with nTotal 320 would be addressed with a spacing of
  // 320.
  sn::SPREAD(sharedSettings, sn::MatrixView{values, *nTotal}, abscissae, peakFlags, *nPoints,
             *nTotal, *nCurves, *broadening);
}

// Source and packed arrays are separate arguments and the source is const, so the unpacked curves
// remain available to the caller.
STRUCTNUM_API void STRUCTNUM_CALL SPACK(const double* sourceValues,
                                        const double* sourceAbscissae,
                                        double* packedValues,
                                        double* packedAbscissae,
                                        const int32_t* sourceLd,
                                        const int32_t* nRows,
                                        const int32_t* packedLd,
                                        const int32_t* nCurves,
                                        const double* scale) noexcept {
  // Each view has its own leading dimension, so a source dimensioned 500 can go into a packed
  // array dimensioned 120, while one nRows and one nCurves apply to both.
  sn::SPACK(sn::ConstMatrixView{sourceValues, *sourceLd}, sourceAbscissae,
            sn::MatrixView{packedValues, *packedLd}, packedAbscissae, *nRows, *nCurves, *scale);
}

// Both arrays are passed as writable, so the caller should not count on the unscaled data
// afterwards.
STRUCTNUM_API void STRUCTNUM_CALL SPSCALE(double* abscissae,
                                          double* values,
                                          const int32_t* ld,
                                          const int32_t* nRows,
                                          const int32_t* nCurves) noexcept {
  // The two axis records go in beside the data and keep the layout after the return, which lets
  // GETAXS report it in a later call.
  sn::SPSCALE(sharedSettings, abscissae, sn::MatrixView{values, *ld}, *nRows, *nCurves, xAxis,
              yAxis);
}

// Copies five values from each axis and computes nothing, so it reports the latest SPSCALE layout,
// or zeros before the first. INITRS does not touch the axes: after a change of settings the old
// layout is still returned until SPSCALE runs again. All ten pointers are written unconditionally,
// so none may be null.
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
  // Only modal is two-dimensional here and gets a view; its leading dimension is passed apart from
  // nItems, so the array may be dimensioned larger than the items in use.
  sn::CQC(results, sn::ConstMatrixView{modal, *ldModal}, *method, *factor, directions, coefficients,
          *nItems, *nModes);
}

// ---- Axis orientation ---------------------------------------------------------------------

STRUCTNUM_API void STRUCTNUM_CALL TANGTA(const double* cosines, double* angles) noexcept {
  // No lengths are passed, so both arrays must have the fixed sizes the kernel expects. No static
  // state is involved, and call order does not matter.
  sn::TANGTA(cosines, angles);
}

// ---- Section properties -------------------------------------------------------------------

STRUCTNUM_API void STRUCTNUM_CALL CPROPS(const double* dims,
                                         double* props,
                                         const int32_t* code) noexcept {
  // Passing lastSection makes the result depend on call order: a shape code followed by a code
  // that names no shape gives the first shape's record again. Calls must therefore not overlap or
  // be reordered.
  sn::CPROPS(dims, props, *code, lastSection);
}

}  // extern "C"
