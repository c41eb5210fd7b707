// A kernel room (src/processing): record processing, plain functions of typed arguments over the
// caller's arrays, including the ground room (src/core), the measures room's transform and
// trapezoid rule (src/measures) and their own. Nothing is checked here: the C++ API
// (src/api/processing.cpp) checks every argument before it calls these. Every sum is taken in the
// order written, in plain double operations.
#ifndef STRUCTNUM_PROCESSING_PROCESSING_KERNELS_HPP
#define STRUCTNUM_PROCESSING_PROCESSING_KERNELS_HPP

#include <cstddef>
#include <vector>

namespace structnum::detail {

// One second-order section y = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2) x; a
// first-order one has b2 = a2 = 0.
struct Biquad {
  double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

enum class PassBand { lowPass, highPass };

// The digital Butterworth filter of `order` (1 to 12) at the corner `corner` (Hz) for the step
// `timeStep` (s), 0 < corner timeStep < 1/2: the analog prototype's poles
// s_k = exp(i pi (2k + n - 1) / (2n)) in conjugate pairs, each pair a section
// s^2 + q_k s + 1 with q_k = 2 sin((2k - 1) pi / (2n)), k = 1..floor(n/2), and for odd n the
// first-order section s + 1 last, turned digital by the bilinear transform pre-warped at the
// corner: s = (1/K) (z - 1) / (z + 1) for a low pass and s = K (z + 1) / (z - 1) for a high pass,
// K = tan(pi corner timeStep) = sin / cos from the library's correctly rounded sine and cosine.
// |H| = 1 / sqrt(2) at the corner in exact arithmetic. Writes (order + 1) / 2 sections to `out`
// and returns their count.
std::size_t butterworthSections(
    PassBand band, int order, double corner, double timeStep, Biquad* out) noexcept;

// x[0..n-1] through the sections in turn, in place, from rest, each in the transposed direct
// form II: y = b0 x + z1, z1 = b1 x - a1 y + z2, z2 = b2 x - a2 y (scipy.signal.sosfilt's form),
// each sample through every section before the next (the same values as a pass of each section
// over the whole record in turn).
void filterForward(const Biquad* sections, std::size_t count, double* x, std::size_t n) noexcept;

// The backward pass: filterForward from x[n-1] to x[0] (as x reversed, filtered forward and
// reversed again).
void filterBackward(const Biquad* sections, std::size_t count, double* x, std::size_t n) noexcept;

// |H(e^{i 2 pi f timeStep})| of the sections at the frequency f (Hz), in plain double operations
// with the unit circle's point from the correctly rounded sine and cosine.
double sectionsGain(const Biquad* sections, std::size_t count, double f, double timeStep) noexcept;

// The zero-phase gain the frequency-domain convention applies at f >= 0:
// high pass 1 / sqrt(1 + (fc / f)^(2n)) (0 at f = 0), low pass 1 / sqrt(1 + (f / fc)^(2n)), the
// powers by repeated multiplication.
double butterworthGain(PassBand band, int order, double corner, double f) noexcept;

// x[0..n-1] multiplied in the frequency domain by the real gains gain[k] at f_k = k / (n dt),
// k = 0..n/2 (and their mirror images above), and transformed back: the measures room's real
// transform of x, then the inverse as (Re F(A) + Im F(B)) / n with A, B the real and imaginary
// parts of the product over all n frequencies, two real transforms.
void applyZeroPhaseGain(double* x, std::size_t n, const std::vector<double>& gain);

// The mean of x[0..count-1] (count >= 1), summed in order.
double meanOf(const double* x, std::size_t count) noexcept;

// The coefficients c[0..degree] of the least-squares polynomial sum_k c_k u^k over the points
// (u_i, y_i), i = 0..n-1, for the powers u^k with k from `lowest` to `degree` only
// (c_k = 0 below `lowest`), by Householder QR of the columns u_i^k (n > degree - lowest). The
// caller scales u to about [-1, 1] so that the columns are far from dependent.
std::vector<double> leastSquaresPolynomial(
    const double* u, const double* y, std::size_t n, int lowest, int degree);

// sum_k c[k] u^k by Horner's rule.
double polynomialValue(const std::vector<double>& c, double u) noexcept;

// x multiplied by the cosine (Hann) taper over `count` samples at each end:
// w_i = (1 - cos(pi i / count)) / 2 for the i-th sample from either end (i < count), 0 at the
// ends themselves.
void hannTaper(double* x, std::size_t n, std::size_t count) noexcept;

}  // namespace structnum::detail

#endif  // STRUCTNUM_PROCESSING_PROCESSING_KERNELS_HPP
