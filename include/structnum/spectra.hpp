// Response spectra of ground-acceleration records: resampling of a time function at a constant
// step, frequency lists, and the spectrum of a record for several dampings.
//
// Every function is stateless: settings are arguments, results are owned values, and each input
// is checked before any arithmetic. A failed check throws std::invalid_argument whose message
// names the argument and the offending value; positions in messages count from 1. With one
// sub-step per record step (SubSteps::one, which must be asked for: the spectra default to
// SubSteps::automatic) the numbers are bit for bit those of the C routines EQUAL, FRELST and
// SPECFR on the same inputs.
#ifndef STRUCTNUM_SPECTRA_HPP
#define STRUCTNUM_SPECTRA_HPP

#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace structnum {

class ThreadPool;  // structnum/parallel.hpp

// A time function given as (time, value) points, linear between them.
struct TimeFunction {
  std::vector<double> times;
  std::vector<double> values;
};

// Samples at t = 0, dt, dt + dt, ... (the time is a running sum of the step) of the piecewise-
// linear function through the points; samples before the first point are extrapolated along the
// first segment. At a jump (two points at one time) a sample at the jump takes the value before it.
// Throws: std::invalid_argument unless times and values have the same length of at least 2, all
// are finite, the times never decrease and are not all equal, timeStep is positive and finite,
// nSamples is at least 1, and the points reach the time of the last sample.
std::vector<double> resample(std::span<const double> times,
                             std::span<const double> values,
                             double timeStep,
                             std::size_t nSamples);

// The same, with as many samples as fit from t = 0 up to the last point's time.
// Throws: std::invalid_argument as above, and when the last time is negative.
std::vector<double> resample(std::span<const double> times,
                             std::span<const double> values,
                             double timeStep);

// Number of samples at the running times 0, dt, dt + dt, ... that do not pass `endTime`.
// Throws: std::invalid_argument unless timeStep is positive and finite and endTime is finite and
// not negative, or when the count would exceed the largest record the routines take.
std::size_t samplesUpTo(double endTime, double timeStep);

// Ascending frequencies (cycles per time unit) from frequencies and periods (1 / period each),
// every distinct value kept once: values within a relative 1e-8 of the lowest of their run (the
// same value given twice, a frequency and its period) are one, the highest of them kept; values
// further apart stay apart, however many lie close together. O(n log n).
// Throws: std::invalid_argument when a frequency or period is not positive and finite, or when
// both lists are empty.
std::vector<double> frequencyList(std::span<const double> frequencies,
                                  std::span<const double> periods = {});

// The 111 periods [s] from 0.01 s to 20 s at which ground-motion databases publish spectra.
extern const std::array<double, 111> kStandardPeriods;

// The spectral quantities, numbered as the C routines select them.
enum class Quantity {
  displacement = 1,        // Sd, relative displacement
  velocity = 2,            // Sv, relative velocity
  pseudoVelocity = 3,      // PSV = w Sd
  acceleration = 4,        // Sa, absolute acceleration
  pseudoAcceleration = 5,  // PSA = w^2 Sd
};
inline constexpr std::array<Quantity, 5> kQuantities = {
    Quantity::displacement, Quantity::velocity, Quantity::pseudoVelocity, Quantity::acceleration,
    Quantity::pseudoAcceleration};
// Short lower-case name: "sd", "sv", "psv", "sa", "psa".
std::string_view name(Quantity q) noexcept;

// How each record step is divided for the oscillator. `one` follows the record's own samples (as
// the C routine SPECFR does, and with it programs that step at the record's sample); `automatic`
// divides each step into m = ceil(10 dt / T) sub-steps at period T, so that short periods are
// followed at ten points per cycle or more and peaks between samples are not missed (the spectra
// of the NGA-West2 database are computed so). `automatic` is the default of spectrum() and
// spectra(), as of the command-line tool.
enum class SubSteps { one, automatic };

// Sub-steps per record step at this frequency under the rule.
// Throws: std::invalid_argument when the count exceeds 2^31 - 1 or the inputs are not finite.
int subStepsFor(SubSteps rule, double frequency, double timeStep);

// The periods the oscillator recurrence follows accurately, as multiples of the step it advances
// by (the record's time step, or the sub-step): T / h from 1e-6 to 1e5. Beyond 1e5 the terms of
// the particular solution (about a / w^2 and 2 xi a' / w^3) grow far beyond the response and
// cancel; below 1e-6 the phase w h of a step is lost to rounding. Measured against the same
// solution in 113-bit arithmetic (bench/recurrence_accuracy.cpp) on records of 10 to 20,000
// steps: at T / h = 1e5 the largest relative error of Sd, Sv and Sa is 4e-7 at 5 % damping and
// 2e-5 at any damping below 1 (below 1e-8 and 2e-8 at 1e4); at 1e6 it is 8e-5 to 3e-3 and grows
// about as (T / h)^2; at T / h = 1e-6 it is 1e-16 with damping and 1.4e-7 without.
inline constexpr double kMaxPeriodPerStep = 1e5;
inline constexpr double kMinPeriodPerStep = 1e-6;

// One spectrum curve: all five quantities at every frequency of the spectrum, for one damping.
struct SpectrumCurve {
  double damping = 0.0;
  std::vector<double> sd, sv, psv, sa, psa;
  const std::vector<double>& operator[](Quantity q) const noexcept;
};

// Spectra of one record: the frequencies as given, and one curve per damping in the given order.
// Units follow the record: with accelerations in A and times in s, Sd is in A s^2, Sv and PSV in
// A s, Sa and PSA in A.
struct Spectrum {
  std::vector<double> frequencies;
  std::vector<SpectrumCurve> curves;
};

// Response spectra of `record` (ground acceleration at the constant step timeStep) at the given
// frequencies for each damping ratio, with one oscillator pass per frequency and damping, on the
// calling thread. The oscillators of all frequencies and dampings advance together in the
// processor's vector lanes, those with the same sub-step count sharing lanes; each gives the
// numbers of the one-oscillator-at-a-time computation bit for bit.
// Throws: std::invalid_argument when the record has fewer than 2 samples or a non-finite one,
// the step is not positive and finite, a frequency is not positive and finite, a damping is
// outside [0, 1), either list is empty, the sub-step count overflows, a period is outside
// kMinPeriodPerStep..kMaxPeriodPerStep steps (or sub-steps), the oscillator's coefficients scaled
// by the record's values come near the range of doubles, or a result overflows (no result is ever
// Inf or NaN). A period longer than the record itself is accepted: its oscillator has not gone
// through a cycle, and its peaks follow the ground's own displacement.
Spectrum spectrum(std::span<const double> record,
                  double timeStep,
                  std::span<const double> frequencies,
                  std::span<const double> dampings,
                  SubSteps rule = SubSteps::automatic);

// One record of a batch: ground acceleration samples at the constant step timeStep. The samples
// stay the caller's and must outlive the call.
struct RecordView {
  std::span<const double> samples;
  double timeStep = 0.0;
};

// Threads a batch uses unless told otherwise: the processors this process may run on (its CPU
// affinity; on Linux also a cgroup's CPU quota, rounded up), at least 1. Found once, on the first
// call.
unsigned defaultJobs() noexcept;

// Told after each record of a batch is complete: how many records are complete so far, and how
// many the batch has. Called from the batch's threads, one call at a time.
using BatchProgress = std::function<void(std::size_t done, std::size_t total)>;

// What a batch throws when one of its records fails a check: index() is the record's position
// in the batch (from 0), reason() the check's message, what() "record <index + 1>: <reason>".
class BatchError : public std::invalid_argument {
 public:
  BatchError(std::size_t index, const std::string& reason);
  std::size_t index() const noexcept { return index_; }
  const std::string& reason() const noexcept { return reason_; }

 private:
  std::size_t index_;
  std::string reason_;
};

// The spectra of many records at the same frequencies and dampings, result k belonging to
// records[k], each exactly spectrum(records[k].samples, records[k].timeStep, frequencies,
// dampings, rule). The work, by record and, when that gives the threads too few pieces, by runs
// of a record's oscillators, is spread over `jobs` threads (the calling thread among them) that
// take the pieces as they come free; the numbers do not depend on `jobs`, bit for bit. The threads
// first check every record, and only when all have passed does any oscillator start, so a bad
// record costs no arithmetic and the batch gives all its results or none. An exception from
// `progress` stops the batch and is passed on once the threads have finished.
// Throws: std::invalid_argument when jobs is 0, or a frequency or damping fails spectrum's checks;
// BatchError (a std::invalid_argument) for the first record, in batch order, that fails them,
// and for a record whose result overflows (found once its oscillators have run).
std::vector<Spectrum> spectra(std::span<const RecordView> records,
                              std::span<const double> frequencies,
                              std::span<const double> dampings,
                              SubSteps rule = SubSteps::automatic,
                              unsigned jobs = defaultJobs(),
                              const BatchProgress& progress = {});

// As spectra above, on up to `jobs` threads of the caller's pool (at most pool.threads()) rather
// than of the process's own.
std::vector<Spectrum> spectra(ThreadPool& pool,
                              std::span<const RecordView> records,
                              std::span<const double> frequencies,
                              std::span<const double> dampings,
                              SubSteps rule,
                              unsigned jobs,
                              const BatchProgress& progress = {});

// A built-in synthetic ground-acceleration record for demonstrations and tests, deterministic on
// every platform with the same elementary functions: 20 s of 24 harmonics from 0.25 Hz to 12 Hz
// under a rise-and-decay envelope, about 0.3 g at its peak, as points every 0.02 s up to 20.2 s.
TimeFunction syntheticAcceleration();

}  // namespace structnum

#endif  // STRUCTNUM_SPECTRA_HPP
