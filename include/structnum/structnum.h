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

/* CQC: the design value of each response item of a response-spectrum analysis. For each direction
 * of excitation d that takes part, the modal responses R_m = modal(i, m) of item i are combined
 * with the mode-pair coefficients C(k, m, d) = coefficients(k, m, d) by `method`:
 *   0, 3  complete quadratic combination: S_d = |sum over m of (s_m + s_m + R_m C(m,m,d)) R_m|
 *         with s_m = sum over k > m of R_k C(k,m,d), all sums in ascending order. For symmetric
 *         C this is the full double sum of R_m C(m,k,d) R_k over all mode pairs, formed from the
 *         diagonal and the lower triangle alone; the magnitude is taken, so a form that comes
 *         out negative (coefficients not positive definite) still has a square root
 *   1     square root of the sum of squares: S_d = |sum of R_m R_m C(m,m,d)|
 *   2     absolute sum: S_d = |sum of |R_m| C(m,m,d)|
 * Modes with R_m = 0 are skipped. The directions are then combined, direction by direction
 * from d = 1 to 3, into three accumulators that start at zero:
 *   factor > 0   percentage rule: with r_d = sqrt(S_d) (codes 0, 1, 3) or S_d (code 2), each
 *                direction d that takes part adds r_d to D_d and factor * r_d to each of the other
 *                two, so every accumulator gets a share; results(i) = the largest of D_1, D_2,
 *                D_3 (D_3 against D_1, then D_2 against the larger; the 100-30 rule for 0.3)
 *   factor <= 0  square root of the sum of squares: D_d = S_d (codes 0, 1, 3) or S_d * S_d
 *                (code 2) for each direction that takes part, else 0;
 *                results(i) = sqrt(D_2 + D_1 + D_3), added in that order
 * An item whose modal responses are all zero, or nModes < 1, gives 0.0.
 *  [out] results       nItems combined values, in the unit of the modal responses; nothing is
 *                      written when nItems < 1
 *  [in]  modal         ldModal x nModes, column-major: modal(i, m) the response of item i in
 *                      mode m; rows nItems+1..ldModal are not read
 *  [in]  method        modal combination code, 0 to 3 (above). Any other code writes a quiet
 *                      NaN into results for every item: no valid combination exists, and a zero
 *                      would pass for a valid design value.
 *  [in]  factor        directional factor (dimensionless): > 0 the percentage rule with this
 *                      factor, <= 0 the square root of the sum of squares
 *  [in]  directions    3 entries: direction d takes part when directions[d-1] != 0 (either zero
 *                      is off); the values are not used otherwise. The coefficients of a
 *                      direction that does not take part are not read.
 *  [in]  coefficients  nModes x nModes x 3 (first index fastest, then the mode, then the
 *                      direction), dimensionless: C(k, m, d) of mode pair (k, m) for direction d.
 *                      Only the diagonal and the lower triangle (k >= m) are read, the entries
 *                      above the diagonal never; codes 1 and 2 read the diagonal only.
 *  [in]  nItems        number of response items
 *  [in]  ldModal       leading dimension of modal, ldModal >= nItems
 *  [in]  nModes        number of modes
 * Outside these limits the result is undefined (nothing is checked). */
STRUCTNUM_API void STRUCTNUM_CALL CQC(double* results, const double* modal, const int32_t* method,
                                      const double* factor, const double* directions,
                                      const double* coefficients, const int32_t* nItems,
                                      const int32_t* ldModal,
                                      const int32_t* nModes) STRUCTNUM_NOEXCEPT;

/* ---------------------------------------------------------------------------------------------
 * Axis orientation
 * ------------------------------------------------------------------------------------------- */

/* TANGTA: the three rotation angles, in degrees, of a local axis system given by its direction
 * cosines: rotating the global axes about Z by alpha, then about the once-rotated Y by beta, then
 * about the twice-rotated X (local axis 1) by gamma brings them onto the local axes, so that
 * C = Rz(alpha) Ry(beta) Rx(gamma) for a proper rotation (Rz carries X towards Y, Ry carries Z
 * towards X, Rx carries Y towards Z). Local axis 1 pointing downward gives a positive beta.
 *  [in]  cosines  9 entries, the 3 x 3 matrix C column by column: C(i, j) = cosines[(i-1) +
 *                 3 (j-1)] is the global X, Y, Z (i = 1, 2, 3) component of the unit vector of
 *                 local axis j. cosines[6] and cosines[7] are never read.
 *  [out] angles   3 entries, degrees: alpha about global Z, -180 < alpha <= 180; beta about the
 *                 once-rotated Y, -90 <= beta <= 90; gamma about local axis 1,
 *                 -180 < gamma <= 180. Must not overlap cosines (angles[1] is written first).
 * beta = asin(-C(3,1)), the sine clamped to [-1, 1] so that rounding in the cosines cannot leave
 * the domain. When the sine is +1 or -1 (local axis 1 vertical, where the turns about Z and about
 * axis 1 cannot be told apart), alpha comes from local axis 2 (C(2,2), -C(1,2)) and gamma = 0; then
 * only cosines[2], [3] and [4] are read. Otherwise alpha is the heading of local axis 1
 * (C(1,1), C(2,1)) and gamma the angle of (C(3,3), C(3,2)). A zero component of either sign
 * counts as +0: local axis 1 along -X gives alpha = +180. A direction of zero length gives 0, so
 * a matrix of zeros gives three zero angles. The matrix need not be exactly orthonormal; the
 * angles are those of its entries as read. Any finite input gives defined angles. */
STRUCTNUM_API void STRUCTNUM_CALL TANGTA(const double* cosines, double* angles) STRUCTNUM_NOEXCEPT;

/* ---------------------------------------------------------------------------------------------
 * Section properties
 * ------------------------------------------------------------------------------------------- */

/* CPROPS: the twelve properties of a frame cross-section from its shape code and dimensions.
 * Every section but the circular one is an assembly of rectangular plates with sharp corners
 * (no fillets). Both axes pass through the centroid: x is parallel to the width, y to the depth,
 * so for an upright I-shape x is the strong axis. No unit is converted: with dimensions in a
 * length unit L, areas come out in L^2, second moments and torsion constants in L^4, moduli in L^3.
 *  [in]  dims   dimensions in L, read by position (1-based below); only the positions the shape
 *               uses are read, so the array need be no longer than that:
 *                 code 1  I-shape, flanges may differ: 1 depth, 2 top flange width,
 *                         3 top flange thickness, 4 web thickness, 5 bottom flange width,
 *                         6 bottom flange thickness
 *                 code 2  channel: 1 depth, 2 flange width (back of the web to the tip),
 *                         3 flange thickness, 4 web thickness
 *                 code 3  tee: 1 depth (flange face to stem edge), 2 flange width,
 *                         3 flange thickness, 4 stem thickness
 *                 code 4  angle: 1 depth (vertical leg), 2 width (horizontal leg),
 *                         3 horizontal leg thickness, 4 vertical leg thickness; properties about
 *                         the axes parallel to the legs (no principal axes)
 *                 code 5  two angles back to back, vertical legs facing: 1 depth, 2 overall
 *                         width of the pair, 3 horizontal leg thickness, 4 vertical leg thickness,
 *                         5 clear gap between the backs of the vertical legs (0 when touching)
 *                 code 6  box (rectangular tube): 1 outer depth, 2 outer width, 3 thickness of
 *                         the two walls parallel to the width, 4 of the two parallel to the depth
 *                 code 7  circular tube: 1 outer diameter, 4 wall thickness; a wall of zero
 *                         (either sign) makes it a solid circle; 2 and 3 are not read
 *                 code 8  solid rectangle: 1 depth, 2 width
 *                 code 9  the same as code 7, with identical results
 *                 code 11 two channels back to back, webs facing: 1 depth, 2 overall width of
 *                         the pair (tip to tip), 3 flange thickness, 4 web thickness, 5 clear
 *                         gap between the backs of the webs (0 when touching)
 *  [out] props  12 doubles, in this order:
 *                  1 area (L^2)                    2 torsion constant (L^4)
 *                  3 second moment about x (L^4)   4 second moment about y (L^4)
 *                  5 shear area for shear parallel to the depth (L^2)
 *                  6 shear area for shear parallel to the width (L^2)
 *                  7 elastic modulus about x (L^3) 8 elastic modulus about y (L^3)
 *                  9 plastic modulus about x (L^3) 10 plastic modulus about y (L^3)
 *                 11 radius of gyration about x (L) 12 radius of gyration about y (L)
 *               Elastic moduli are taken at the extreme fibre (for the angle and the tee at the
 *               free ends of the legs and the stem), plastic moduli about the equal-area axis.
 *  [in]  code   the shape code above. Code 10 computes nothing and returns nothing: props and
 *               the library's last section record are left as they are. Any other code that
 *               names no shape copies the last section record unchanged into props: the result
 *               of the most recent call with a shape code, or twelve zeros if there was none
 *               since the library was loaded.
 * Limits: positive dimensions describing a real section of the shape: each thickness smaller than
 * the plate it belongs to (for code 1 the two flange thicknesses together less than the depth,
 * for codes 2 and 11 two flange thicknesses less than the depth and the web thinner than the
 * flange width, for codes 5 and 11 a gap smaller than the overall width, for code 6 walls thinner
 * than half the outer size, for codes 7 and 9 a wall of at most half the diameter). Nothing is
 * checked: outside these limits the results follow the formulas in IEEE arithmetic (possibly NaN
 * or Inf) and are undefined as section properties. */
STRUCTNUM_API void STRUCTNUM_CALL CPROPS(const double* dims, double* props,
                                         const int32_t* code) STRUCTNUM_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* STRUCTNUM_STRUCTNUM_H */
