// Record processing: a ground-acceleration record's mean and trend removed, tapered, padded with
// zeros, filtered by a Butterworth filter and integrated to velocity and displacement.
//
// The steps are applied in this order, each only where asked:
//   1. mean removal: the mean of the whole record, or of its first preEventSeconds, subtracted;
//   2. detrend: the least-squares polynomial of detrendDegree (1 linear, up to 6) in time,
//      fitted to the acceleration, subtracted;
//   3. taper: a cosine (Hann) taper over taperFraction of the record at each end;
//   4. pads: zeros before and after the record (half of them at each end);
//   5. filter: Butterworth high-pass, low-pass or band-pass (the high-pass and low-pass in
//      cascade, each of `order`), in one of three conventions (FilterConvention);
//   6. integration: velocity and displacement by the trapezoid rule from rest (the rule of the
//      record measures), over the padded record;
//   7. baseline: the NGA-West2 correction where asked (Baseline::nga): the polynomial of degree 6
//      without constant and linear terms fitted to the displacement, its second derivative
//      subtracted from the acceleration, and velocity and displacement integrated again;
//   8. the pads stripped where asked (stripPads); otherwise kept, the time of the first value
//      then before the record's start.
// Velocity and displacement are in cm/s and cm whatever the record's unit; the acceleration stays
// in the record's unit.
//
// Two choices may be left to the record (both recorded in the result's steps and notes):
//   - the corners, from the signal-to-noise ratio where the record has a noise window
//     (ProcessingSteps::autoCorners, snrCorners below);
//   - the high-pass corner raised by kHighpassRaiseFactor at a time, at most kMaxHighpassRaises
//     times and never to the low-pass corner or the Nyquist frequency, while the final
//     displacement exceeds kDriftFraction of the peak displacement (ProcessingSteps::
//     raiseHighpass); the record is processed again at each raise.
#ifndef STRUCTNUM_PROCESSING_HPP
#define STRUCTNUM_PROCESSING_HPP

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "structnum/notes.hpp"
#include "structnum/records.hpp"
#include "structnum/units.hpp"

namespace structnum {

// How the Butterworth filter is applied:
//  - acausal: forward and backward through the sections (zero phase), |H|^2 of the digital
//    filter: -6 dB at the corner, the effective order doubled;
//  - causal: one forward pass, |H| (-3 dB at the corner), with the filter's phase;
//  - frequency: the zero-phase gain |H| = 1 / sqrt(1 + (fc / f)^(2n)) (high pass;
//    1 / sqrt(1 + (f / fc)^(2n)) low pass) applied to the discrete Fourier transform of the
//    padded record: -3 dB at the corner, the transform's circular wrap kept small by the pads.
enum class FilterConvention { acausal, causal, frequency };

// The zero pads: filterLength (Converse and Brady: 1.5 n / fc of the high-pass corner in all,
// none without a high-pass corner), powerOfTwo (to the next power of two samples), seconds (the
// time padSeconds in all), none.
enum class PadRule { filterLength, powerOfTwo, seconds, none };

enum class MeanRemoval { none, whole, preEvent };

enum class Baseline { none, nga };

// The largest detrend degree and filter order taken.
inline constexpr int kMaxDetrendDegree = 6;
inline constexpr int kMaxFilterOrder = 12;

// The corners from the signal-to-noise ratio: the defaults of the threshold and the band.
inline constexpr double kSnrThreshold = 3.0;
inline constexpr double kSnrBandLow = 0.1;    // Hz
inline constexpr double kSnrBandHigh = 20.0;  // Hz, and at most kSnrNyquistFraction of Nyquist
inline constexpr double kSnrNyquistFraction = 0.8;
inline constexpr int kSnrFrequenciesPerDecade = 50;
// The noise window of a K-NET or KiK-net record: its logger keeps 15 s before the trigger.
inline constexpr double kKnetPreTriggerSeconds = 15.0;

// The high-pass corner's raise: while |final displacement| > kDriftFraction * peak displacement.
inline constexpr double kDriftFraction = 0.05;
inline constexpr double kHighpassRaiseFactor = 1.25;
inline constexpr int kMaxHighpassRaises = 10;

// The time before the trigger that a record's file states, s: kKnetPreTriggerSeconds for a K-NET
// or KiK-net record (its logger keeps 15 s before the trigger); none for the other formats.
std::optional<double> statedPreEventSeconds(const Record& record) noexcept;

struct ProcessingSteps {
  MeanRemoval mean = MeanRemoval::none;
  double preEventSeconds = 0.0;  // the window of MeanRemoval::preEvent, from the start
  // MeanRemoval::preEvent over the time before the trigger that the record's file states
  // (statedPreEventSeconds), in place of preEventSeconds; refused for a file that states none.
  bool preEventFromFile = false;
  std::optional<int> detrendDegree;  // 1 to kMaxDetrendDegree
  double taperFraction = 0.0;        // [0, 0.5] of the record at each end
  PadRule pad = PadRule::filterLength;
  double padSeconds = 0.0;         // PadRule::seconds
  std::optional<double> highpass;  // Hz
  std::optional<double> lowpass;   // Hz
  int order = 4;                   // 1 to kMaxFilterOrder
  FilterConvention convention = FilterConvention::acausal;
  Baseline baseline = Baseline::none;
  bool stripPads = false;
  // The corners chosen from the signal-to-noise ratio (snrCorners), in place of highpass and
  // lowpass (which must then be unset).
  bool autoCorners = false;
  double snrThreshold = kSnrThreshold;
  double snrBandLow = kSnrBandLow, snrBandHigh = kSnrBandHigh;  // Hz
  // The noise window from the record's start, s: by default preEventSeconds under
  // MeanRemoval::preEvent, else kKnetPreTriggerSeconds for a K-NET or KiK-net record, else none.
  std::optional<double> noiseSeconds;
  // The high-pass corner raised until the drift is small (see the steps above).
  bool raiseHighpass = false;
};

// The corners chosen from the signal-to-noise ratio of a record, and what they were chosen from.
// The noise window is the record's first floor(noiseSeconds / timeStep) samples, the signal the
// rest; each has its own mean removed and is padded with zeros to the record's length, so that
// both transforms share the frequencies k / (n timeStep). Each amplitude spectrum (|X| dt) is
// divided by the square root of its window's duration (samples times timeStep), so that white
// noise of one variance gives the same level in both, and smoothed by Konno-Ohmachi (b = 40) at
// kSnrFrequenciesPerDecade frequencies a decade from snrBandLow to the band's top
// (snrBandHigh, at most kSnrNyquistFraction of the Nyquist frequency). SNR = signal / noise at
// each. The corners bound the longest run of consecutive frequencies whose SNR is at or above
// the threshold (the lowest such run where two are as long): the high-pass corner its lowest
// frequency, the low-pass corner its highest.
struct SnrCorners {
  double highpass = 0.0, lowpass = 0.0;  // Hz
  double threshold = 0.0;
  double bandLow = 0.0, bandHigh = 0.0;  // Hz, the band searched (bandHigh after its cap)
  double noiseSeconds = 0.0;             // s, the noise window's duration
  std::size_t noiseSamples = 0;
  std::vector<double> frequencies;  // Hz, the common grid
  std::vector<double> snr;          // at each
};

// Throws: std::invalid_argument naming the value: a record without a noise window (neither
// noiseSeconds, a pre-event window nor a K-NET or KiK-net record), a noise window of fewer than 2
// samples or leaving fewer than 2, a threshold not positive and finite, a band not within
// (0, Nyquist) or empty, no run of two frequencies with the SNR at or above the threshold; the
// record's own faults as process().
SnrCorners snrCorners(const Record& record, const ProcessingSteps& steps);

// "acausal", "causal", "frequency", and back.
std::string_view name(FilterConvention convention) noexcept;
std::optional<FilterConvention> parseFilterConvention(std::string_view text) noexcept;

// The NGA-West2 rule for the longest usable period: 1 / (1.25 fc) of the high-pass corner fc.
inline constexpr double kUsablePeriodFactor = 1.25;

struct ProcessedRecord {
  std::vector<double> acceleration;  // in `unit`
  std::vector<double> velocity;      // cm/s
  std::vector<double> displacement;  // cm
  AccelerationUnit unit = AccelerationUnit::g;
  double timeStep = 0.0;   // s, the record's
  double startTime = 0.0;  // s, the time of the first value (before the record's with pads kept)
  std::size_t padBefore = 0, padAfter = 0;  // zeros added at each end (still in the arrays
                                            // unless stripped: padsKept)
  bool padsKept = true;
  std::optional<double> highpass, lowpass;  // the corners used, Hz
  // The usable period band: longest 1 / (kUsablePeriodFactor highpass) (the record's duration
  // without a high-pass corner), shortest 1 / lowpass (twice the step, the Nyquist period,
  // without a low-pass corner).
  double shortestUsablePeriod = 0.0, longestUsablePeriod = 0.0;
  std::vector<std::string> steps;  // every step applied, in order, as a sentence
  // NoteKind::padsKept (a note) where pads are kept; warnings: NoteKind::noHighPass without a
  // high-pass corner, NoteKind::residualDrift where the last displacement is more than a tenth
  // of its peak (as at the end of a record whose pads were stripped: the acausal filter's
  // response extends into the pads, which is why they are kept by default).
  std::vector<Note> notes;
};

// The record processed by the steps.
// Throws: std::invalid_argument naming the value at fault: a record without a stated unit, fewer
// than 2 samples, or a sample that is not finite; a corner not positive or at or above the
// Nyquist frequency 1 / (2 timeStep); a high-pass corner at or above the low-pass one; an order
// outside 1..kMaxFilterOrder; a detrend degree outside 1..kMaxDetrendDegree or one needing more
// samples than the record has; a taper fraction outside [0, 0.5]; a pre-event window not
// positive or longer than the record; pad seconds negative or not finite; a record shorter
// than one period of the high-pass corner; autoCorners with a corner given, or as snrCorners;
// raiseHighpass without a high-pass corner.
ProcessedRecord process(const Record& record, const ProcessingSteps& steps);

// |H(f)| of the filter the steps describe at the time step, at each frequency (Hz, from 0 to
// the Nyquist frequency): the acausal convention's square of the digital filter's gain, the
// causal convention's gain, the frequency convention's zero-phase gain; 1 without corners.
// Throws: std::invalid_argument as process() for the corners, order and step, and for a
// frequency outside [0, 1 / (2 timeStep)].
std::vector<double> filterGain(const ProcessingSteps& steps,
                               double timeStep,
                               std::span<const double> frequencies);

}  // namespace structnum

#endif  // STRUCTNUM_PROCESSING_HPP
