// Spectral matching in the time domain: the wavelets that adjust a record (the improved tapered
// cosine of Al Atik and Abrahamson, 2010, Earthquake Spectra 26(3), 601-617), the peak response
// of an oscillator with its time and sign, the responses of the oscillators to the wavelets at
// those times (the matrix of the linear system whose solution gives the wavelets' amplitudes), its
// solution, and the misfit of a spectrum against its target. Plain arrays, 0-based; nothing is
// checked (the C++ API checks), nothing is allocated (the caller gives the working memory).
#ifndef STRUCTNUM_MATCHING_MATCHING_KERNELS_HPP
#define STRUCTNUM_MATCHING_MATCHING_KERNELS_HPP

#include <cstdint>

#include "spectra/spectrum_kernels.hpp"

namespace structnum::detail {

// The improved tapered cosine wavelet of the oscillator at `frequency` [Hz] and damping beta:
//   f(t) = cos(w' (t - tPeak + shift)) exp(-((t - tPeak + shift) / gamma)^2),
// w' = 2 pi f sqrt(1 - beta^2), gamma = 1.178 f^-0.93 [s] and shift = atan(sqrt(1 - beta^2) /
// beta) / w' (pi / 2 / w' without damping), which puts the peak of the oscillator's response
// to the wavelet at tPeak. `reach` is the half width beyond which the taper is below 1e-7 of its
// peak (4 gamma), where the sampled wavelet stops.
struct Wavelet {
  double omegaPrime;
  double gamma;
  double shift;
  double reach;
};

inline constexpr double kWaveletTaperCoefficient = 1.178;
inline constexpr double kWaveletTaperExponent = -0.93;
inline constexpr double kWaveletReach = 4.0;  // half widths gamma

Wavelet waveletAt(double frequency, double damping) noexcept;

// The samples [first, last] (inclusive, within 0..nSamples-1) over which the wavelet centred so
// that the response peaks at tPeak is sampled.
struct SampleRange {
  std::int32_t first;
  std::int32_t last;
};
SampleRange waveletRange(const Wavelet& w,
                         double tPeak,
                         double timeStep,
                         std::int32_t nSamples) noexcept;

// values[0 .. last - first] = the wavelet at samples first..last of a record of nSamples samples
// at timeStep (sample k at k timeStep), with two terms of its own taper added, c1 e(t) + c2 e(t)
// (t - tPeak + shift) / gamma, so that the record's velocity and displacement integrated from rest
// by the trapezoidal rule (as the record measures integrate) end at zero to rounding: the
// tapered cosine's integrals are small but not zero (and less so where the record cuts the
// wavelet off), and the terms remove them. The first and last values are zero where they are not
// the record's ends (the taper there is below 1e-7), so that an oscillator at rest at sample
// `first` follows the record as a whole would. `work` holds 2 (last - first + 1) doubles.
void sampleWavelet(const Wavelet& w,
                   double tPeak,
                   double timeStep,
                   std::int32_t nSamples,
                   SampleRange range,
                   double* values,
                   double* work) noexcept;

// The trapezoidal velocity and displacement from rest at the last of nSamples samples at
// timeStep of a record that is values[0 .. last - first] over samples first..last and zero
// elsewhere.
struct EndMotion {
  double velocity;
  double displacement;
};
EndMotion endMotion(const double* values,
                    SampleRange range,
                    double timeStep,
                    std::int32_t nSamples) noexcept;

// The peak of the relative displacement of oscillator o under record[0..nIntervals] with
// subSteps sub-steps per record step, as scalarPeaks finds it (bit for bit its maxDisplacement):
// its magnitude, the first sub-step point that reaches it (point p at time p timeStep / subSteps)
// and the sign of the displacement there. `history` holds nIntervals subSteps + 1 doubles.
struct PeakResponse {
  double displacement;  // |x| at the peak
  std::int32_t point;
  double sign;  // +1 or -1
};
PeakResponse peakResponse(const double* record,
                          std::int32_t nIntervals,
                          double timeStep,
                          std::int32_t subSteps,
                          const Oscillator& o,
                          double* history) noexcept;

// The relative displacement of oscillator o (subSteps sub-steps per record step) at sub-step
// point `point` of a record that is values[0 .. last - first] over samples first..last and zero
// elsewhere, starting at rest at sample `first`: the oscillator stepped over the values up to
// the point, or up to sample `last` and then in free vibration to the point. Zero at a point not
// after sample first. `history` holds 2 ((last - first) subSteps + 1) doubles.
double responseAt(const double* values,
                  SampleRange range,
                  double timeStep,
                  std::int32_t subSteps,
                  const Oscillator& o,
                  std::int32_t point,
                  double* history) noexcept;

// The responses of oscillator o (subSteps sub-steps per record step) to a unit sample of a
// record of nSamples samples at timeStep, the record being linear between its samples: `hat`
// gets the displacement at every sub-step point of the record [0, 1, 0, ..., 0] (a unit sample
// at sample 1), `start` that of [1, 0, ..., 0] (at sample 0); (nSamples - 1) subSteps + 1 points
// each. The oscillator is linear and its step the same at every record step, so the response to
// any record at point p is the sum over its samples k of a_k hat[p - (k - 1) subSteps] (start[p]
// for k = 0, and nothing from a sample k with (k - 1) subSteps >= p): responseByHats. `work`
// holds nSamples doubles.
void hatResponses(std::int32_t nSamples,
                  double timeStep,
                  std::int32_t subSteps,
                  const Oscillator& o,
                  double* hat,
                  double* start,
                  double* work) noexcept;

// The displacement at sub-step point `point` under a record that is values[0 .. last - first]
// over samples first..last and zero elsewhere, from the hat responses: responseAt's value to
// rounding, at the cost of a dot product over the samples.
double responseByHats(const double* values,
                      SampleRange range,
                      std::int32_t subSteps,
                      std::int32_t point,
                      const double* hat,
                      const double* start) noexcept;

// Solves a x = b in place by Gaussian elimination with partial pivoting: a is n x n,
// column-major (a[i + j n] the row i, column j), overwritten by its factors; b becomes x. Returns
// false (b then unspecified) when a pivot is zero or not finite.
bool solveLinear(double* a, double* b, std::int32_t n) noexcept;

// The least-squares solution of a x = b damped towards zero (Levenberg 1944, Marquardt 1963):
// (a^T a + mu diag(a^T a)) x = a^T b, by solveLinear; with mu = 0 the solution of a x = b where a
// is regular. a is n x n column-major and kept; b becomes x; normal holds n x n doubles, work n.
bool solveDamped(
    const double* a, double* b, std::int32_t n, double mu, double* normal, double* work) noexcept;

// solveDamped with rows held: (a^T a + mu diag(a^T a) + h sum_r c_r c_r^T) x = a^T b, where
// h = holdWeight times the mean of diag(a^T a) and c_r is row r of the nHeld x n matrix `held`
// (row-major, held[r n + j]): each c_r x is drawn towards zero, a change of the solution's
// combination at a point that the least squares weighs beside the misfit. With nHeld = 0 the
// bits of solveDamped.
bool solveDampedHeld(const double* a,
                     double* b,
                     std::int32_t n,
                     double mu,
                     const double* held,
                     std::int32_t nHeld,
                     double holdWeight,
                     double* normal,
                     double* work) noexcept;

// The misfit of a spectrum against its target over n periods: the largest and the mean of
// |spectrum / target - 1|.
struct Misfit {
  double largest;
  double mean;
};
Misfit misfitOf(const double* spectrum, const double* target, std::int32_t n) noexcept;

}  // namespace structnum::detail

#endif  // STRUCTNUM_MATCHING_MATCHING_KERNELS_HPP
