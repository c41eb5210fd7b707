/*
 * structnum: engineering arithmetic for structural analysis.
 *
 * The C interface that a host program loads by name. Every routine is a subroutine: it returns
 * nothing and takes every argument, scalar or array, by address. Integers are signed 32-bit,
 * reals 64-bit IEEE doubles. Arrays are column-major with indices from 1: element A(i, j) of a
 * matrix with leading dimension ld lies at offset (i - 1) + (j - 1) * ld from its start, and ld may
 * exceed the rows in use. Positions in an array are counted from 1 throughout, as a Fortran host
 * counts them: entry k of an array is the C element a[k - 1]. Arguments that a routine only reads
 * are const and never written.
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
STRUCTNUM_API void STRUCTNUM_CALL INITRS(const int32_t* abscissaKind,
                                         const int32_t* xAxisKind,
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
STRUCTNUM_API void STRUCTNUM_CALL SPECFR(const double* record,
                                         const double* frequencies,
                                         const double* dampings,
                                         double* values,
                                         const int32_t* nSamples,
                                         const int32_t* ld,
                                         const int32_t* nFreq,
                                         const int32_t* curve,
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
                                         const double* secondFrequencies,
                                         const double* periods,
                                         double* frequencyList,
                                         const int32_t* nFirst,
                                         const int32_t* nSecond,
                                         const int32_t* nPeriods,
                                         int32_t* nList,
                                         const int32_t* useFirst,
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
 * Outside these limits the result is undefined, except that a time step that is NaN or infinite
 * writes no sample, and resampling stops where the running sum of the steps overflows. */
STRUCTNUM_API void STRUCTNUM_CALL EQUAL(const double* points,
                                        double* samples,
                                        const int32_t* resample,
                                        const int32_t* nSamples,
                                        const double* timeStep) STRUCTNUM_NOEXCEPT;

/* ---------------------------------------------------------------------------------------------
 * Spectrum post-processing and plot layout
 * ------------------------------------------------------------------------------------------- */

/* Spectrum tables as SPECFR fills them: `abscissae`, nRows frequencies in cycles per time unit,
 * ascending; `values`, an ld x nCurves column-major matrix of spectral ordinates, values(j, k) the
 * ordinate of curve k at abscissa j. The tolerance below is the one INITRS sets,
 * 9.999999747378752e-06 (1.0e-5 held in single precision), an absolute difference. */

/* PEAKS: flags the local peaks of one spectrum curve, for SPREAD to broaden.
 *  [in]  ordinates   nPoints ordinates of one curve, in the row order of its table
 *  [out] peakFlags   nPoints entries: 1 at an interior row whose ordinate is not below either
 *                    neighbour (so every interior row of a flat top), 0 elsewhere; the first and
 *                    the last row are never peaks. Nothing is written when nPoints < 1.
 *  [in]  nPoints     number of rows
 *  [out] nPeaks      number of rows flagged 1
 *  [in]  broadening  the broadening in percent that SPREAD will be given; when it is below the
 *                    tolerance (also when negative or NaN) no row is flagged and nPeaks is 0
 * A NaN ordinate is never a peak and makes neither neighbour one. peakFlags must not alias
 * ordinates. Outside these limits the result is undefined. */
STRUCTNUM_API void STRUCTNUM_CALL PEAKS(const double* ordinates,
                                        int32_t* peakFlags,
                                        const int32_t* nPoints,
                                        int32_t* nPeaks,
                                        const double* broadening) STRUCTNUM_NOEXCEPT;

/* SPREAD: broadens the peaks that PEAKS flagged into plateaus. The band of a flagged row i with
 * abscissa f runs from f - d to f + d, d = (|broadening| * f) * 0.01, clamped to the first and
 * the last abscissa on entry. For every flagged row, in ascending order, two rows are appended
 * (copies of row i at the two band edges); then, again peak by peak in ascending order, every
 * curve is raised across the band (edges included) to the peak's ordinate as it stands at that
 * moment, so a peak raised by an earlier band spreads the raised value; nothing is lowered.
 * Finally all nTotal rows are sorted by abscissa (selection sort, rows with equal abscissae in the
 * order it gives) and, from the second row up, an abscissa within the tolerance of the one below
 * it is set to (1 + tolerance) * that one (1.0000099999997474 times); its ordinates stay.
 *  [in,out] values      nTotal x nCurves, column-major, leading dimension nTotal; rows
 *                       1..nPoints in use on entry, all nTotal rows on return
 *  [in,out] abscissae   nTotal entries; rows 1..nPoints positive and ascending on entry,
 *                       ascending on return (cycles per time unit, unchanged in unit)
 *  [in]     peakFlags   nPoints entries, non-zero at the rows to broaden
 *  [in]     nPoints     rows in use on entry
 *  [in]     nTotal      nPoints + 2 x (number of non-zero peakFlags); also the leading dimension
 *                       of values. Rows beyond nPoints + 2 x (flags) would be sorted in with
 *                       whatever they hold.
 *  [in]     nCurves     number of curves (columns)
 *  [in]     broadening  half-width of the bands in percent of the peak's abscissa; below the
 *                       tolerance (also when NaN) nothing is changed, not even sorted
 * The arrays must not alias one another. Outside these limits the result is undefined. */
STRUCTNUM_API void STRUCTNUM_CALL SPREAD(double* values,
                                         double* abscissae,
                                         const int32_t* peakFlags,
                                         const int32_t* nPoints,
                                         const int32_t* nTotal,
                                         const int32_t* nCurves,
                                         const double* broadening) STRUCTNUM_NOEXCEPT;

/* SPACK: copies a spectrum table into another pair of arrays, every ordinate times `scale` and
 * the abscissae unchanged, row by row; also repacks a table between leading dimensions.
 *  [in]  sourceValues     sourceLd x nCurves, column-major
 *  [in]  sourceAbscissae  nRows abscissae
 *  [out] packedValues     packedLd x nCurves; rows 1..nRows of columns 1..nCurves are written,
 *                         all else is untouched
 *  [out] packedAbscissae  nRows entries
 *  [in]  sourceLd         leading dimension of sourceValues, >= nRows
 *  [in]  nRows            rows to copy; nothing happens when nRows < 1
 *  [in]  packedLd         leading dimension of packedValues, >= nRows
 *  [in]  nCurves          curves to copy; with nCurves < 1 only the abscissae are copied
 *  [in]  scale            factor applied to every ordinate (the result is in the ordinates' unit
 *                         times the unit of scale)
 * The source and destination arrays must not overlap, except that both pairs may be the very
 * same arrays with sourceLd = packedLd (scaling in place). Outside these limits the result is
 * undefined. */
STRUCTNUM_API void STRUCTNUM_CALL SPACK(const double* sourceValues,
                                        const double* sourceAbscissae,
                                        double* packedValues,
                                        double* packedAbscissae,
                                        const int32_t* sourceLd,
                                        const int32_t* nRows,
                                        const int32_t* packedLd,
                                        const int32_t* nCurves,
                                        const double* scale) STRUCTNUM_NOEXCEPT;

/* SPSCALE: prepares a spectrum table for a plot and lays out both plot axes for GETAXS. Unless
 * abscissaKind (INITRS) is 1, each abscissa f becomes the period 1.0 / f and rows 1..nRows of the
 * abscissae and of every curve are reversed (an odd middle row stays), so ascending frequencies
 * give ascending periods; with abscissaKind 1 neither array is touched. Then the x axis is laid
 * out over the nRows abscissae and the y axis over rows 1..nRows, columns 1..nCurves of values,
 * each logarithmic when its kind (xAxisKind, yAxisKind of INITRS) is 2 and linear otherwise (a
 * kind other than 1 or 2 takes the linear layout and the linear constants).
 *  [in,out] abscissae  nRows frequencies, ascending; periods, ascending, when abscissaKind != 1
 *  [in,out] values     ld x nCurves, column-major; rows reversed when abscissaKind != 1; rows
 *                      nRows+1..ld are neither touched nor scanned
 *  [in]     ld         leading dimension of values, >= nRows
 *  [in]     nRows      rows in use; with nRows < 1 (or nCurves < 1 for the y axis) the axis
 *                      scan is empty, see below
 *  [in]     nCurves    curves in use
 * Axis records (read with GETAXS; every field zero before the first SPSCALE):
 *  - both kinds set divisions (linear 10, logarithmic 4) and divisionLength (x: linear
 *    0.699999988079071, logarithmic 1.75; y: linear 0.6499999761581421, logarithmic 1.625, in
 *    plot units) and step (0.0 for a logarithmic axis); a linear axis sets start and keeps
 *    firstDecade, a logarithmic axis sets firstDecade and keeps start, both from earlier calls.
 *  - Linear: the axis start .. start + 10 * step covers the finite values scanned. lo is the
 *    lesser of 9.999999562023526e+24 (1.0e25 in single precision) and the least value, hi the
 *    greater of -9.999999562023526e+24 and the greatest value. The step is 1.0 when
 *    |hi - lo| < 9.999999747378752e-06; otherwise raw = ((hi - lo) + 9.999999747378752e-06) * 0.1
 *    and the step is the first t * 10^k >= raw, t through 1, 1.2000000476837158, 1.5, 2, 2.5, 3,
 *    4, 5, 6, 8, 10 (10 * 10^k when none reaches raw), with k = trunc(log10(raw)), less one for a
 *    negative logarithm, and 10^k formed in single precision (exact for k = 0..10; 0.1 is
 *    0.10000000149011612, so a step of 0.25 is 0.2500000037252903). start =
 *    floor(lo * (1 / step)) * step; while 10 * step + start < hi the layout is repeated from
 *    lo = start. Where these repetitions would never end (ranges from about 1e12 up, where a
 *    single-precision power of ten lies below the decimal one and no step of its decade reaches
 *    raw) or cannot be formed, the step is the first t * 10^k >= raw of that and the following
 *    decades whose axis from floor(lo * (1 / step)) * step (one step lower where that rounds
 *    above lo) covers lo..hi: data 0 .. 9999999900000 gives start 0.0 and step 999999995904.
 *    Wherever the repetitions end, their result is kept bit for bit, also where
 *    floor(lo * (1 / step)) * step rounds above lo: by a unit in the last place of lo (lo
 *    14.999999999999998 with step 5 gives start 15.0), or to -0.0 for a negative lo negligible
 *    beside the step (lo / step underflows). Values beyond +-1.0e25 are laid out the same way
 *    (with double-precision powers of ten for steps beyond 1e38); an axis whose top exceeds the
 *    largest double reads as start + 10 * step = Inf, and values near the largest double, for
 *    which no axis of whole steps exists, get start 0.0, step 1.0. NaN and infinite values are
 *    not scanned; with no finite value to scan the axis is start 0.0, step 1.0.
 *  - Logarithmic: the axis runs over the 4 decades 10^firstDecade .. 10^(firstDecade + 4). With
 *    hi the greatest finite value, L = log10(hi): firstDecade = trunc(L - 4) when L < 0, else
 *    trunc(L + 0.9994999766349792 - 4) (0.35 gives -4, 1.0 gives -3, 2.5 gives -2, 10010 gives 0,
 *    10020 gives 1). firstDecade keeps its earlier value when no finite value is positive (an
 *    empty scan included).
 * A zero abscissa with abscissaKind != 1 gives an infinite period, which is not scanned. The
 * arrays must not alias each other. Outside these limits the result is undefined. */
STRUCTNUM_API void STRUCTNUM_CALL SPSCALE(double* abscissae,
                                          double* values,
                                          const int32_t* ld,
                                          const int32_t* nRows,
                                          const int32_t* nCurves) STRUCTNUM_NOEXCEPT;

/* GETAXS: the two axis layouts of the last SPSCALE (all zero before the first one), field by
 * field; reads nothing from the caller, changes nothing, may be called any number of times.
 *  [out] xDivisions, yDivisions            number of divisions: 10 linear, 4 logarithmic
 *  [out] xDivisionLength, yDivisionLength  length of one division on the drawing, plot units
 *  [out] xStart, yStart                    linear: data value at the start of the axis, a whole
 *                                          multiple of the step (kept by a logarithmic layout)
 *  [out] xStep, yStep                      linear: data value per division; logarithmic: 0.0
 *  [out] xFirstDecade, yFirstDecade        logarithmic: the axis runs from 10^e to
 *                                          10^(e + divisions) (kept by a linear layout)
 * The x axis is in the unit of the abscissae (frequency or period), the y axis in that of the
 * ordinates. */
STRUCTNUM_API void STRUCTNUM_CALL GETAXS(int32_t* xDivisions,
                                         int32_t* yDivisions,
                                         double* xDivisionLength,
                                         double* yDivisionLength,
                                         double* xStart,
                                         double* yStart,
                                         double* xStep,
                                         double* yStep,
                                         int32_t* xFirstDecade,
                                         int32_t* yFirstDecade) STRUCTNUM_NOEXCEPT;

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
 *  [in]  directions    3 doubles (not integer flags): direction d takes part when entry d is
 *                      not zero (either zero is off); the values are not used otherwise. The
 *                      coefficients of a direction that does not take part are not read.
 *  [in]  coefficients  nModes x nModes x 3 (first index fastest, then the mode, then the
 *                      direction), dimensionless: C(k, m, d) of mode pair (k, m) for direction d.
 *                      Only the diagonal and the lower triangle (k >= m) are read, the entries
 *                      above the diagonal never; codes 1 and 2 read the diagonal only.
 *  [in]  nItems        number of response items
 *  [in]  ldModal       leading dimension of modal, ldModal >= nItems
 *  [in]  nModes        number of modes
 * Outside these limits the result is undefined (nothing is checked). */
STRUCTNUM_API void STRUCTNUM_CALL CQC(double* results,
                                      const double* modal,
                                      const int32_t* method,
                                      const double* factor,
                                      const double* directions,
                                      const double* coefficients,
                                      const int32_t* nItems,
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
 *  [in]  cosines  9 entries, the 3 x 3 matrix C column by column: entry i + 3 (j - 1) is
 *                 C(i, j), the global X, Y, Z (i = 1, 2, 3) component of the unit vector of
 *                 local axis j. Entries 7 and 8 (C(1,3) and C(2,3)) are never read.
 *  [out] angles   3 entries, degrees: alpha about global Z, -180 < alpha <= 180; beta about the
 *                 once-rotated Y, -90 <= beta <= 90; gamma about local axis 1,
 *                 -180 < gamma <= 180. Must not overlap cosines (entry 2, beta, is written
 *                 first).
 * beta = asin(-C(3,1)), the sine clamped to [-1, 1] so that rounding in the cosines cannot leave
 * the domain. When the sine is +1 or -1 (local axis 1 vertical, where the turns about Z and about
 * axis 1 cannot be told apart), alpha comes from local axis 2 (C(2,2), -C(1,2)) and gamma = 0; then
 * only entries 3, 4 and 5 of cosines (C(3,1), C(1,2), C(2,2)) are read. Otherwise alpha is the
 * heading of local axis 1 (C(1,1), C(2,1)) and gamma the angle of (C(3,3), C(3,2)). A zero
 * component of either sign counts as +0: local axis 1 along -X gives alpha = +180. A direction of
 * zero length gives 0, so a matrix of zeros gives three zero angles. The matrix need not be
 * exactly orthonormal; the angles are those of its entries as read. Any finite input gives
 * defined angles. */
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
STRUCTNUM_API void STRUCTNUM_CALL CPROPS(const double* dims,
                                         double* props,
                                         const int32_t* code) STRUCTNUM_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* STRUCTNUM_STRUCTNUM_H */
