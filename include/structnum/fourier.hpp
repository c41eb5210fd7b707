// The Fourier amplitude spectrum of a ground-acceleration record and its Konno-Ohmachi smoothing.
#ifndef STRUCTNUM_FOURIER_HPP
#define STRUCTNUM_FOURIER_HPP

#include <cstddef>
#include <span>
#include <vector>

namespace structnum {

// The amplitude spectrum |X_k| dt at the frequencies f_k = k / (n dt), k = 0..n/2, of the discrete
// Fourier transform X_k = sum_j a_j exp(-2 pi i j k / n) of the n samples as given (no padding,
// taper, baseline correction or filter). Amplitudes are in the record's unit times seconds
// (cm/s for a record in cm/s2). With this scaling Parseval's identity reads
// dt sum_j a_j^2 = (1 / (n dt)) sum_{k=0}^{n-1} (|X_k| dt)^2.
struct FourierSpectrum {
  std::vector<double> frequencies;  // Hz, ascending from 0
  std::vector<double> amplitudes;
  double timeStep = 0.0;
  std::size_t samples = 0;
};

// The transform is the library's own (mixed radix over the prime factors of n, Bluestein's chirp
// transform for a prime factor above 64), with the same bits on every platform and on every
// processor's lanes; the plan of each length (its twiddles, tabulated once) is kept for the
// records of that length that follow.
// Throws: std::invalid_argument for fewer than 2 samples, a sample that is not finite, or a time
// step that is not positive and finite.
FourierSpectrum fourierSpectrum(std::span<const double> samples, double timeStep);

// The Konno-Ohmachi bandwidth b most often used, and the default.
inline constexpr double kKonnoOhmachiBandwidth = 40.0;
// The relative error the fast smoothing guarantees by default (see konnoOhmachi).
inline constexpr double kSmoothingTolerance = 1e-9;

struct SmoothingOptions {
  double bandwidth = kKonnoOhmachiBandwidth;  // b
  // The largest relative difference from the sum over every frequency that the smoothing may
  // leave (in exact arithmetic); 0 sums every frequency.
  double tolerance = kSmoothingTolerance;
  // 0 (the default): the sum is cut by the bound above. Above 0: the truncated window of other
  // programs, for comparing with them: only the frequencies with |x| <= window are summed,
  // whatever is left out, and the tolerance is not used. kTruncatedWindow (|x| <= 3, the band
  // fc 10^(-3/b) .. fc 10^(3/b)) is the window of pykooh's simplified mode. What it leaves out
  // is the side lobes' weight: at b = 40, on the spectrum of a 20,000-sample record at 0.01 s
  // with two strong lines, values on the default grid lie 2e-5 to 2e-3 from the sum over every
  // frequency away from the lines and up to 1.5e-2 in the troughs beside them.
  double window = 0.0;
};

// The half-width in x = b log10(f / fc) of the truncated window of pykooh's simplified mode.
inline constexpr double kTruncatedWindow = 3.0;

// The spectrum smoothed by the Konno-Ohmachi window (Konno and Ohmachi, 1998) at each frequency
// fc: sum W A / sum W over the spectrum's frequencies above zero, with
// W = (sin x / x)^4, x = b log10(f / fc). Only the frequencies near fc in log10 f are summed, as
// many as it takes for a bound on the weight of those left out to guarantee
// |value - full sum| <= tolerance * value.
// With options.window > 0, the truncated window instead (see SmoothingOptions): a frequency whose
// window holds none of the spectrum's frequencies gives NaN.
// Throws: std::invalid_argument for a bandwidth that is not positive and finite, a tolerance
// outside [0, 1), a window that is negative or not finite, an empty spectrum, or a frequency that
// is not positive, finite and at most the spectrum's highest frequency.
std::vector<double> konnoOhmachi(const FourierSpectrum& spectrum,
                                 std::span<const double> frequencies,
                                 const SmoothingOptions& options = {});

// The Konno-Ohmachi window's main lobe about fc is the open band fc 10^(-pi/b) < f < fc 10^(pi/b)
// between its first zeros (x = -pi and pi). Where it holds fewer than
// kSmoothingLobeFrequencies of the spectrum's frequencies above zero, the smoothed value is not an
// average of the spectrum near fc but of the side lobes' far frequencies (a record of 54 s
// smoothed at b = 40 near 0.02 Hz gives 100 times the raw amplitudes there): such a value is not
// to be trusted, and the default grid leaves it out.
inline constexpr std::size_t kSmoothingLobeFrequencies = 3;

// The number of the spectrum's frequencies above zero within the main lobe of the window of
// bandwidth b about `frequency`.
// Throws: std::invalid_argument for a bandwidth that is not positive and finite, or a frequency
// that is not positive and finite.
std::size_t mainLobeFrequencies(const FourierSpectrum& spectrum,
                                double frequency,
                                double bandwidth = kKonnoOhmachiBandwidth);

// The default frequencies of the smoothed spectrum: 10^(i/20) Hz (20 a decade, 0.1, 0.1122, ...,
// 1, 1.122, ...) for every i with the frequency from the spectrum's lowest frequency above zero to
// its highest whose main lobe at bandwidth b holds at least kSmoothingLobeFrequencies of the
// spectrum's frequencies (mainLobeFrequencies): for a record of duration T = n dt, at b = 40 (a
// lobe 0.363 fc wide) from between 5.5 / T and 8.3 / T Hz.
// Throws: std::invalid_argument for a bandwidth that is not positive and finite.
std::vector<double> smoothingFrequencies(const FourierSpectrum& spectrum,
                                         double bandwidth = kKonnoOhmachiBandwidth);

}  // namespace structnum

#endif  // STRUCTNUM_FOURIER_HPP
