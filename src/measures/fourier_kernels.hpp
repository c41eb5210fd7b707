// A kernel room (src/measures): plain functions of typed arguments, including only the ground
// room (src/core) and their own. This file: the discrete Fourier transform of a record and the
// Konno-Ohmachi smoothing of its amplitude spectrum. Nothing is checked here (the C++ API checks
// its arguments before it calls these).
#ifndef STRUCTNUM_MEASURES_FOURIER_KERNELS_HPP
#define STRUCTNUM_MEASURES_FOURIER_KERNELS_HPP

#include <cstddef>
#include <memory>
#include <vector>

namespace structnum::detail {

// cos(2 pi m / n) and sin(2 pi m / n) for m = 0..n-1 (n >= 1). The angle is folded into the
// first octant in integers and the sine and cosine there are summed from their Taylor series in
// a fixed order, so the table has the same bits on every platform with IEEE doubles (the C
// library's sin and cos may differ in the last bit between platforms), and its symmetries hold
// exactly: cos(pi) = -1, sin(pi) = 0, cos(pi/2) = 0, sin(pi/4) = cos(pi/4).
void unitCircle(std::size_t n, std::vector<double>& cosines, std::vector<double>& sines);

// The discrete Fourier transform X_k = sum_{j=0}^{n-1} a_j exp(-2 pi i j k / n) of n >= 1 real
// samples, for k = 0..n/2 (the rest are the conjugates): re and im receive n/2 + 1 values. A
// mixed-radix Cooley-Tukey transform over the prime factors of n with twiddles from unitCircle(n)
// (each twiddle an exact table entry: no recurrence), or, where n has a prime factor above 64,
// Bluestein's chirp transform over a power-of-two length, so that any n costs O(n log n). The plan
// of each length is made once and kept, and run on the widest lanes of the processor with the
// recursive form's bits (transform.cpp, transform_lanes.cpp).
void realDft(const double* a, std::size_t n, std::vector<double>& re, std::vector<double>& im);

// frequencies[k] = k / duration and amplitudes[k] = sqrt(re_k^2 + im_k^2) timeStep for
// k = 0..count-1, on the lanes (division and square root correctly rounded in each).
void amplitudeSpectrum(const double* re,
                       const double* im,
                       std::size_t count,
                       double duration,
                       double timeStep,
                       double* frequencies,
                       double* amplitudes) noexcept;

// The Konno-Ohmachi (1998) smoothing of an amplitude spectrum amp[j] at ascending frequencies
// freq[j] >= 0 (j = 0..count-1) at the output frequency fc > 0:
//   S(fc) = sum_j W_j amp[j] / sum_j W_j,  W_j = (sin x_j / x_j)^4,
//   x_j = b (log10 freq[j] - log10 fc),
// W = 1 at x = 0 and 0 at freq = 0 (a zero frequency lies infinitely many decades away).
// Every frequency at or below zero takes no part.
//
// KonnoOhmachi, built once per spectrum, smooths at any number of frequencies fast (the tests
// hold it against the sum over every frequency, x_j from log10(freq[j] / fc) for each pair):
//  - log10 of each frequency is taken once (the table kept for later spectra of the same
//    frequencies and bandwidth), and sin x_j by the angle difference
//    sin(b L_j) cos(b Lc) - cos(b L_j) sin(b Lc) from values kept per frequency (no
//    transcendental function per pair); for |x_j| < 1 the sine is taken directly, where the
//    difference would lose relative accuracy; the weights of a stretch of frequencies on the
//    lanes, then summed in the order of j;
//  - only the frequencies with |x| <= X are summed. Every frequency left out has W <= 1 / X^4,
//    and with N_k, D_k the weighted sum and the sum of the weights kept, S_t = N_k / D_k, the
//    exact S differs from S_t by (N_o - S_t D_o) / (D_k + D_o), the sums over those left out, so
//      |S - S_t| <= sum_out W_j max(amp_j, S_t) / D_k
//              <= sum_bands n_band X_band^-4 max(M_side, S_t) / D_k,
//    the frequencies left out counted in bands X 2^i <= |x| < X 2^(i+1) on each side and M_side
//    the largest amplitude on that side. X starts at 4 and doubles, the window widening by the
//    frequencies newly inside it only, until that bound is at most tolerance * S_t or nothing is
//    left out. The bound (for exact arithmetic) is returned beside the value; rounding adds a few
//    units in the last place of each sum to the difference from the direct sum.
// w_j = W(x_j) and w_j amp_j for j = 0..count-1 from log10 f_j, sin(b log10 f_j) and
// cos(b log10 f_j), the sine of x_j by the angle difference with sc = sin(b lc), cc = cos(b lc)
// (KonnoOhmachi below), on the widest lane path, the scalar form's bits.
void smoothingWeights(const double* log10f,
                      const double* sinB,
                      const double* cosB,
                      const double* amp,
                      std::size_t count,
                      double lc,
                      double b,
                      double sc,
                      double cc,
                      double* w,
                      double* wa) noexcept;

// Per frequency above zero: L_j = log10 f_j, sin(b L_j), cos(b L_j).
struct SmoothingTable {
  double bandwidth = 0.0;
  std::vector<double> frequencies, log10f, sinB, cosB;
};

class KonnoOhmachi {
 public:
  // freq ascending. The arrays must outlive the object.
  KonnoOhmachi(const double* freq, const double* amp, std::size_t count, double bandwidth);

  struct Result {
    double value = 0.0;
    double bound = 0.0;      // |value - S(fc)| <= bound in exact arithmetic
    std::size_t summed = 0;  // frequencies summed
  };
  Result operator()(double fc, double tolerance) const noexcept;

  // The truncated window of other programs: sum W A / sum W over the frequencies with
  // |x| <= window only (window > 0), the sine by the angle difference except for |x| < 1/64. NaN
  // where the window holds no frequency.
  double windowed(double fc, double window) const noexcept;

 private:
  const double* amp_;
  double bandwidth_;
  std::size_t first_ = 0;                        // the first positive frequency
  std::shared_ptr<const SmoothingTable> table_;  // from first_
  std::vector<double> maxBelow_, maxAbove_;      // the largest amplitude at or below, at or above j
};

}  // namespace structnum::detail

#endif  // STRUCTNUM_MEASURES_FOURIER_KERNELS_HPP
