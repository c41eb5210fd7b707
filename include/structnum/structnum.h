/*
 * structnum: engineering arithmetic for structural analysis.
 *
 * The C interface that a host program loads by name. Every routine is a subroutine: it returns
 * nothing and takes every argument, scalar or array, by address. Integers are signed 32-bit,
 * reals 64-bit IEEE doubles. Arrays are column-major with indices from 1: element A(i, j) of a
 * matrix with leading dimension ld lies at offset (i - 1) + (j - 1) * ld from its start, and ld may
 * exceed the rows in use. Arguments that a routine only reads are const and never written.
 *
 * No routine allocates, checks its arguments or reports an error: each states the caller's limits,
 * outside which its result is undefined. Domain errors of the elementary functions give their IEEE
 * results (NaN, Inf); nothing traps. The library keeps a little static state (the settings of
 * INITRS, the last plot axes, the last section record), so calls must not overlap: one caller at a
 * time, no concurrent calls from several threads.
 *
 * Units: none are converted. Lengths, times and accelerations come out in the units they went in;
 * frequencies are in cycles per unit of time.
 */
#ifndef STRUCTNUM_STRUCTNUM_H
#define STRUCTNUM_STRUCTNUM_H

#include <stdint.h>

#if defined(_WIN32) || defined(__CYGWIN__)
#if defined(STRUCTNUM_STATIC)
#define STRUCTNUM_API
#elif defined(STRUCTNUM_BUILDING)
#define STRUCTNUM_API __declspec(dllexport)
#else
#define STRUCTNUM_API __declspec(dllimport)
#endif
#if defined(STRUCTNUM_STDCALL)
#define STRUCTNUM_CALL __stdcall
#else
#define STRUCTNUM_CALL
#endif
#else
#define STRUCTNUM_API __attribute__((visibility("default")))
#define STRUCTNUM_CALL
#endif

#ifdef __cplusplus
#define STRUCTNUM_NOEXCEPT noexcept
extern "C" {
#else
#define STRUCTNUM_NOEXCEPT
#endif

/* ---------------------------------------------------------------------------------------------
 * Settings
 * ------------------------------------------------------------------------------------------- */

/* INITRS: set the four selectors that the spectrum and plotting routines read. Call it once
 * before any other routine; a later call changes the selectors for all later calls.
 *  [in] abscissaKind  1: spectrum abscissae stay frequencies in plots; any other value: they are
 *                     turned into periods (read by SPSCALE)
 *  [in] xAxisKind     1: linear x axis, 2: logarithmic x axis (read by SPSCALE)
 *  [in] spectrumKind  the quantity that SPECFR stores: 1 relative displacement Sd, 2 relative
 *                     velocity Sv, 3 pseudo-velocity w*Sd, 4 absolute acceleration Sa,
 *                     5 pseudo-acceleration Sd*w^2 (w the circular frequency)
 *  [in] yAxisKind     1: linear y axis, 2: logarithmic y axis (read by SPSCALE)
 * It also sets the constants pi = atan(1) * 4 and the near-equality tolerance 1.0e-5 (the
 * single-precision value, 9.999999747378752e-06) used by FRELST, PEAKS and SPREAD. Nothing is
 * checked; a value outside its range is outside the contract of the routine that reads it. */
STRUCTNUM_API void STRUCTNUM_CALL INITRS(const int32_t* abscissaKind, const int32_t* xAxisKind,
                                         const int32_t* spectrumKind,
                                         const int32_t* yAxisKind) STRUCTNUM_NOEXCEPT;

/* ---------------------------------------------------------------------------------------------
 * Response spectra
 * ------------------------------------------------------------------------------------------- */

/* SPECFR: one curve of a response spectrum. For every frequency, the peak response of a damped
 * single-degree-of-freedom oscillator at rest to the ground acceleration `record` (taken as linear
 * between samples, solved exactly step by step) is computed, and the quantity that spectrumKind of
 * INITRS selects is stored in column `curve` of `values`.
 *  [in]     record       nSamples ground accelerations at the constant step timeStep, any unit
 *  [in]     frequencies  nFreq frequencies in cycles per time unit, each > 0
 *  [in]     dampings     damping ratios, at least `curve` entries; entry `curve` is used,
 *                        0 <= damping < 1
 *  [in,out] values       ld x (at least curve) column-major; column `curve` is overwritten:
 *                        rows 1..nFreq get the spectral ordinates (Sd in the record's length
 *                        unit, Sv and w*Sd in length per time, Sa and Sd*w^2 in the record's
 *                        unit), rows nFreq+1..ld get 0.0; other columns are untouched
 *  [in]     nSamples     number of samples; fewer than 2 gives a column of zeros
 *  [in]     ld           leading dimension of values, ld >= nFreq; nothing is cleared if ld <= 0
 *  [in]     nFreq        number of frequencies, 0 <= nFreq <= ld
 *  [in]     curve        column to fill and index of its damping ratio, 1 <= curve
 *  [in]     timeStep     time between samples, > 0
 * A spectrumKind outside 1..5 stores a quiet NaN in rows 1..nFreq. Outside these limits the
 * result is undefined. */
STRUCTNUM_API void STRUCTNUM_CALL SPECFR(const double* record, const double* frequencies,
                                         const double* dampings, double* values,
                                         const int32_t* nSamples, const int32_t* ld,
                                         const int32_t* nFreq, const int32_t* curve,
                                         const double* timeStep) STRUCTNUM_NOEXCEPT;

/* FRELST: the ascending frequency list of a spectrum, from up to two frequency lists and one
 * period list. The lists switched on are joined (each period p contributes 1.0 / p), sorted, and
 * of every run of values each within the tolerance (9.999999747378752e-06, absolute) of the next
 * only the largest is kept: 1.0, 1.000008 and 1.000016 collapse to 1.000016.
 *  [in]  firstFrequencies   nFirst frequencies, each > 0
 *  [in]  secondFrequencies  nSecond frequencies, each > 0
 *  [in]  periods            nPeriods periods, each > 0
 *  [out] frequencyList      room for the sum of the counts of the lists switched on; entries
 *                           1..nList are the result, ascending; the entries behind them hold the
 *                           dropped values. Untouched when the lists switched on are empty.
 *  [in]  nFirst, nSecond, nPeriods   counts, each >= 0
 *  [out] nList              number of frequencies in the result
 *  [in]  useFirst, useSecond, usePeriods   a list is used when its flag is non-zero
 * The lists must not alias frequencyList. Outside these limits the result is undefined. */
STRUCTNUM_API void STRUCTNUM_CALL FRELST(const double* firstFrequencies,
                                         const double* secondFrequencies, const double* periods,
                                         double* frequencyList, const int32_t* nFirst,
                                         const int32_t* nSecond, const int32_t* nPeriods,
                                         int32_t* nList, const int32_t* useFirst,
                                         const int32_t* useSecond,
                                         const int32_t* usePeriods) STRUCTNUM_NOEXCEPT;

/* EQUAL: resample a time function, piecewise linear between (time, value) points, at a constant
 * step. Samples are taken at t = 0, then t = t + timeStep after each sample (a running sum). A
 * sample whose time equals a point's time comes from the segment that ends there (at a jump, the
 * value before it); segments of zero or negative length are skipped, and segments are visited
 * only forwards. Samples before the first point are extrapolated along the first segment.
 *  [in]  points    2 x (number of points), column-major: time, value, time, value, ...
 *  [in]  resample  0: fill samples with zeros (points are not read); otherwise resample
 *  [out] samples   nSamples values; nothing is written when nSamples < 1
 *  [in]  nSamples  number of samples to produce
 *  [in]  timeStep  the step, > 0, in the unit of the point times
 * When resampling, some segment of positive length must end at or after the time of the last
 * sample: the number of points is not passed, and the routine reads on until it is reached.
 * Outside these limits the result is undefined. */
STRUCTNUM_API void STRUCTNUM_CALL EQUAL(const double* points, double* samples,
                                        const int32_t* resample, const int32_t* nSamples,
                                        const double* timeStep) STRUCTNUM_NOEXCEPT;

/* ---------------------------------------------------------------------------------------------
 * Spectrum post-processing and plot layout
 * ------------------------------------------------------------------------------------------- */

/* ---------------------------------------------------------------------------------------------
 * Response combination
 * ------------------------------------------------------------------------------------------- */

/* ---------------------------------------------------------------------------------------------
 * Axis orientation
 * ------------------------------------------------------------------------------------------- */

/* ---------------------------------------------------------------------------------------------
 * Section properties
 * ------------------------------------------------------------------------------------------- */

#ifdef __cplusplus
}
#endif

#endif /* STRUCTNUM_STRUCTNUM_H */
