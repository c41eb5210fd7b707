// A kernel room (src/measures): plain functions of typed arguments over the caller's arrays,
// including only the ground room (src/core) and their own. Scalar measures of a
// ground-acceleration record taken as the piecewise-linear function through its samples at the
// constant step h: integrals from rest, the integral of a^2 and its crossings, the integral of
// |a|, and peaks of rotated pairs. Every integral is exact for the piecewise-linear record up to
// the rounding of its terms, summed step by step in time order.
#ifndef STRUCTNUM_MEASURES_MOTION_KERNELS_HPP
#define STRUCTNUM_MEASURES_MOTION_KERNELS_HPP

#include <cstddef>

namespace structnum::detail {

// out[0] = 0 and out[i + 1] = out[i] + 0.5 * h * (in[i] + in[i + 1]): the trapezoidal integral
// from rest of in[0..n-1] (n >= 1). `out` holds n values and must not overlap `in`.
void integrateFromRest(const double* in, std::size_t n, double h, double* out) noexcept;

// The largest |x[i]| of x[0..n-1]; 0 for n = 0.
double peakMagnitude(const double* x, std::size_t n) noexcept;

// The integral of a(t)^2 over the step of length h from a0 to a1 along a straight line:
// h * (a0 * a0 + a0 * a1 + a1 * a1) / 3.
double squareIntegralOfStep(double a0, double a1, double h) noexcept;

// husid[0] = 0 and husid[i + 1] = husid[i] + squareIntegralOfStep(a[i], a[i + 1], h): the running
// integral of a^2 at every sample of a[0..n-1] (n >= 1).
void squareIntegralCurve(const double* a, std::size_t n, double h, double* husid) noexcept;

// The fraction s in [0, 1] of the step from a0 to a1 at which the integral of a^2 from the step's
// start reaches `level` (0 <= level <= squareIntegralOfStep(a0, a1, h)): the least root of the
// cubic h * (a0^2 s + a0 d s^2 + d^2 s^3 / 3) = level, d = a1 - a0. The cubic never decreases in
// s, so the root is bracketed from the start and found by bisection down to adjacent doubles
// (at most about 1100 halvings, in practice 54): the smallest s whose cubic reaches the level.
double squareIntegralRoot(double a0, double a1, double h, double level) noexcept;

// The integral of |a(t)| over the step of length h from a0 to a1 along a straight line: the
// trapezoid h * (|a0| + |a1|) / 2 when they do not differ in sign, otherwise the two triangles on
// either side of the zero, h * (a0^2 + a1^2) / (2 (|a0| + |a1|)).
double absoluteIntegralOfStep(double a0, double a1, double h) noexcept;

// The integral of |a| over a[0..n-1] at step h, step by step.
double absoluteIntegral(const double* a, std::size_t n, double h) noexcept;

// The integral of |a(t)| over the parts of the step of length h from a0 to a1 (a straight line)
// where |a(t)| >= threshold (> 0): the step split at its crossings of +threshold and -threshold,
// each part above the threshold the trapezoid of its ends (the crossing's end exactly
// +-threshold).
double thresholdedAbsoluteIntegralOfStep(double a0, double a1, double h, double threshold) noexcept;

// The integral of |a(t)| where |a(t)| >= threshold over a[0..n-1] at step h, step by step.
double thresholdedAbsoluteIntegral(const double* a,
                                   std::size_t n,
                                   double h,
                                   double threshold) noexcept;

// The integral of |a| over the windows [k w, (k + 1) w) of time from the first sample (w the
// window's length) whose largest |a(t)| (at a sample within it or at its edges, a(t) linear
// between samples) reaches `threshold`; a step across a window's edge is split there, its value
// at the edge taken on the line between the samples. The last window ends with the record.
double windowedAbsoluteIntegral(
    const double* a, std::size_t n, double h, double window, double threshold) noexcept;

// The percentile p (0 to 100) of the ascending values sorted[0..n-1] (n >= 1): at position
// x = p / 100 * (n - 1), sorted[j] + (x - j) * (sorted[j + 1] - sorted[j]) with j = floor(x),
// and sorted[n - 1] at x = n - 1.
double percentileOfSorted(const double* sorted, std::size_t n, double p) noexcept;

}  // namespace structnum::detail

#endif  // STRUCTNUM_MEASURES_MOTION_KERNELS_HPP
