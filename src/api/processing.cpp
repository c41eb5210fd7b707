// The checked record processing: the steps checked against the record, then the kernels of
// src/processing applied in the order of include/structnum/processing.hpp.
#include "structnum/processing.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/check.hpp"
#include "measures/motion_kernels.hpp"
#include "processing/processing_kernels.hpp"

namespace structnum {

using internal::fail;
using internal::show;

// The return after the switch answers for a value that matches no enumerator.
// parseFilterConvention compares against these strings, so a change here also changes what it
// accepts.
std::string_view name(FilterConvention convention) noexcept {
  switch (convention) {
    case FilterConvention::acausal:
      return "acausal";
    case FilterConvention::causal:
      return "causal";
    case FilterConvention::frequency:
      return "frequency";
  }
  return "acausal";
}

// The match is exact, including case: "causal" is found, "Causal" gives nullopt.
std::optional<FilterConvention> parseFilterConvention(std::string_view text) noexcept {
  for (const auto c :
       {FilterConvention::acausal, FilterConvention::causal, FilterConvention::frequency}) {
    if (text == name(c)) return c;
  }
  return std::nullopt;
}

namespace {

// The checks of the corners, the order and the step, shared by process() and filterGain().
void checkFilter(const char* who, const ProcessingSteps& s, double timeStep) {
  // The step comes first because the Nyquist frequency is divided from it. The comparison is
  // negated so that a NaN fails it as well.
  if (!(timeStep > 0.0) || !std::isfinite(timeStep)) {
    fail(std::string(who) + ": the time step " + show(timeStep) + " must be positive and finite");
  }
  if (s.order < 1 || s.order > kMaxFilterOrder) {
    fail(std::string(who) + ": the filter order " + std::to_string(s.order) + " is outside 1.." +
         std::to_string(kMaxFilterOrder));
  }
  // The highest frequency the step can carry: 0.01 s gives 50 Hz. Both corners must lie strictly
  // below it.
  const double nyquist = 1.0 / (2.0 * timeStep);
  for (const auto& [corner, label] :
       {std::pair{s.highpass, "high-pass"}, {s.lowpass, "low-pass"}}) {
    if (!corner) continue;
    if (!(*corner > 0.0) || !std::isfinite(*corner)) {
      fail(std::string(who) + ": the " + label + " corner " + show(*corner) +
           " Hz must be positive and finite");
    }
    if (*corner >= nyquist) {
      fail(std::string(who) + ": the " + label + " corner " + show(*corner) +
           " Hz is at or above the Nyquist frequency " + show(nyquist) + " Hz of the step " +
           show(timeStep) + " s");
    }
  }
  // Equal corners are refused too, as they would leave no band between them.
  if (s.highpass && s.lowpass && !(*s.highpass < *s.lowpass)) {
    fail(std::string(who) + ": the high-pass corner " + show(*s.highpass) +
         " Hz is at or above the low-pass corner " + show(*s.lowpass) + " Hz");
  }
}

std::vector<detail::Biquad> sectionsOf(detail::PassBand band,
                                       int order,
                                       double corner,
                                       double timeStep) {
  // Room for one second-order section per pair of poles and one for an odd pole: order 4 takes 2,
  // order 5 takes 3. The vector is then cut to the count that butterworthSections returns.
  std::vector<detail::Biquad> out(static_cast<std::size_t>((order + 1) / 2));
  out.resize(detail::butterworthSections(band, order, corner, timeStep, out.data()));
  return out;
}

// The gain of the filter at f as the convention applies it.
double gainAt(const ProcessingSteps& s, double timeStep, double f) {
  // Starting from 1 and multiplying makes the two filters a cascade, and leaves the gain at 1 when
  // no corner is given.
  double gain = 1.0;
  for (const auto& [corner, band] : {std::pair{s.highpass, detail::PassBand::highPass},
                                     {s.lowpass, detail::PassBand::lowPass}}) {
    if (!corner) continue;
    if (s.convention == FilterConvention::frequency) {
      gain = gain * detail::butterworthGain(band, s.order, *corner, f);
      continue;
    }
    const auto sections = sectionsOf(band, s.order, *corner, timeStep);
    const double g = detail::sectionsGain(sections.data(), sections.size(), f, timeStep);
    // The acausal filter runs over the record twice, so its gain counts squared: 0.7071 at the
    // corner becomes 0.5, the -6 dB that describeFilter states.
    gain = gain * (s.convention == FilterConvention::acausal ? g * g : g);
  }
  return gain;
}

// At least one corner must be set, because the last branch reads the low-pass corner without a
// test. processOnce calls this only under that condition.
std::string describeFilter(const ProcessingSteps& s) {
  std::string band;
  if (s.highpass && s.lowpass) {
    band = "band-pass " + show(*s.highpass) + "-" + show(*s.lowpass) +
           " Hz (high-pass and low-pass in cascade)";
  } else if (s.highpass) {
    band = "high-pass " + show(*s.highpass) + " Hz";
  } else {
    band = "low-pass " + show(*s.lowpass) + " Hz";
  }
  std::string how;
  switch (s.convention) {
    case FilterConvention::acausal:
      how = "acausal: forward and backward, zero phase, -6 dB at the corner";
      break;
    case FilterConvention::causal:
      how = "causal: one forward pass, -3 dB at the corner";
      break;
    case FilterConvention::frequency:
      how = "frequency: zero-phase gain 1/sqrt(1+(fc/f)^2n) on the transform, -3 dB at the corner";
      break;
  }
  return "Butterworth " + band + ", order " + std::to_string(s.order) + ", " + how;
}

// The zeros added in all by the steps' rule to a record of n samples.
std::size_t padCount(const ProcessingSteps& s, std::size_t n, double timeStep) {
  switch (s.pad) {
    case PadRule::filterLength:
      // Without a high-pass corner this rule adds nothing, even if there is a low-pass one. Order
      // 4 at 0.5 Hz with a step of 0.25 s gives 1.5 * 4 / 0.5 = 12 s, or 48 zeros.
      return s.highpass ? static_cast<std::size_t>(std::ceil(1.5 * static_cast<double>(s.order) /
                                                             *s.highpass / timeStep))
                        : 0;
    case PadRule::powerOfTwo: {
      // The smallest power of two not below n: 1000 samples get 24 zeros, 1024 get none.
      std::size_t p = 1;
      while (p < n) p *= 2;
      return p - n;
    }
    case PadRule::seconds:
      return static_cast<std::size_t>(std::ceil(s.padSeconds / timeStep));
    case PadRule::none:
      return 0;
  }
  return 0;
}

void checkSteps(const Record& record, const ProcessingSteps& s) {
  const std::size_t n = record.samples.size();
  // Two samples are the least for which the divisions by n - 1 further on are defined.
  if (n < 2) fail("process: " + std::to_string(n) + " samples; at least 2 are needed");
  checkFilter("process", s, record.timeStep);
  for (std::size_t j = 0; j < n; ++j) {
    if (!std::isfinite(record.samples[j])) {
      fail("process: sample " + std::to_string(j + 1) + " is " + show(record.samples[j]));
    }
  }
  // Counted in intervals, not samples: 101 samples at 0.01 s last 1 s.
  const double duration = static_cast<double>(n - 1) * record.timeStep;
  // The window may not outlast the record, which keeps the sample count that
  // removeMeanTrendAndTaper derives from it within the array. The negated comparisons also catch a
  // NaN.
  if (s.mean == MeanRemoval::preEvent &&
      (!(s.preEventSeconds > 0.0) || !(s.preEventSeconds <= duration))) {
    fail("process: the pre-event window " + show(s.preEventSeconds) + " s is outside (0, " +
         show(duration) + "], the record's duration");
  }
  if (s.detrendDegree) {
    const int d = *s.detrendDegree;
    if (d < 1 || d > kMaxDetrendDegree) {
      fail("process: the detrend degree " + std::to_string(d) + " is outside 1.." +
           std::to_string(kMaxDetrendDegree));
    }
    // A polynomial of degree d has d + 1 coefficients, so fewer samples than that would not
    // determine it.
    if (n <= static_cast<std::size_t>(d)) {
      fail("process: the detrend degree " + std::to_string(d) + " needs more than " +
           std::to_string(d) + " samples; the record has " + std::to_string(n));
    }
  }
  // Half the record is the most each end can have before the two tapers would overlap.
  if (!(s.taperFraction >= 0.0 && s.taperFraction <= 0.5)) {
    fail("process: the taper fraction " + show(s.taperFraction) + " is outside [0, 0.5]");
  }
  // This has to come before padCount is called below: the quotient is bounded here before it is
  // converted to an integer there.
  if (s.pad == PadRule::seconds &&
      (!(s.padSeconds >= 0.0) || !std::isfinite(s.padSeconds) ||
       s.padSeconds / record.timeStep > static_cast<double>(kMaxRecordSamples))) {
    fail("process: the pad " + show(s.padSeconds) +
         " s must be finite, not negative, and at "
         "most " +
         std::to_string(kMaxRecordSamples) + " steps");
  }
  // The zeros count as samples, since the baseline is fitted to the displacement of the padded
  // record.
  if (s.baseline == Baseline::nga && n + padCount(s, n, record.timeStep) < 5) {
    fail(
        "process: the NGA-West2 baseline fits a polynomial of 5 terms and needs at least 5 "
        "samples with the pads; the record has " +
        std::to_string(n + padCount(s, n, record.timeStep)));
  }
  // A corner of 0.1 Hz, for example, needs a record of at least 10 s.
  if (s.highpass && duration < 1.0 / *s.highpass) {
    fail("process: the record's duration " + show(duration) +
         " s is shorter than one period of the high-pass corner " + show(*s.highpass) + " Hz (" +
         show(1.0 / *s.highpass) + " s)");
  }
}

// The NGA-West2 baseline: the polynomial c2 u^2 + ... + c6 u^6, u = t / T, fitted to the
// displacement; its second derivative (cm/s2) divided by `factor` subtracted from x.
void ngaBaseline(std::vector<double>& x,
                 const std::vector<double>& displacement,
                 double timeStep,
                 double factor) {
  // The displacement must have as many values as x and be in centimetres, which is how integrate
  // delivers it.
  const std::size_t n = x.size();
  const double span = static_cast<double>(n - 1) * timeStep;
  std::vector<double> u(n);
  for (std::size_t i = 0; i < n; ++i) u[i] = static_cast<double>(i) / static_cast<double>(n - 1);
  // The powers start at 2, so the fitted polynomial and its slope are both zero at u = 0, in
  // keeping with an integration from rest. The result is indexed by power: c[k] belongs to u^k.
  const std::vector<double> c =
      detail::leastSquaresPolynomial(u.data(), displacement.data(), n, 2, 6);
  std::vector<double> second(5);
  // Differentiating c[k] u^k twice leaves k (k - 1) c[k] u^(k-2), so the factors run from 2 for k
  // = 2 to 30 for k = 6, stored two places lower.
  for (std::size_t k = 2; k <= 6; ++k) second[k - 2] = static_cast<double>(k * (k - 1)) * c[k];
  // The derivative was taken in u = t / T; going back to time divides it by T squared.
  const double scale = span * span;
  for (std::size_t i = 0; i < n; ++i) {
    // Dividing by factor brings the correction from cm/s2 to the unit of x.
    x[i] = x[i] - detail::polynomialValue(second, u[i]) / scale / factor;
  }
}

}  // namespace

namespace {

// Steps 1 to 3: the mean, the polynomial trend and the taper, in place; each step said.
void removeMeanTrendAndTaper(std::span<double> x,
                             const ProcessingSteps& s,
                             double dt,
                             const std::string& unitName,
                             std::vector<std::string>& steps) {
  // The span covers the record's samples alone, so n excludes the pads, and the zeros around them
  // neither enter the mean or the fit nor get shifted.
  const std::size_t n = x.size();
  if (s.mean != MeanRemoval::none) {
    // The sample at time zero belongs to the window, hence the added 1: 1 s at a step of 0.25 s
    // takes 5 samples.
    const std::size_t count =
        s.mean == MeanRemoval::whole
            ? n
            : static_cast<std::size_t>(std::floor(s.preEventSeconds / dt)) + 1;
    const double m = detail::meanOf(x.data(), count);
    // The mean may come from the pre-event window only, but it is taken off every sample.
    for (double& v : x) v = v - m;
    steps.push_back((s.mean == MeanRemoval::whole
                         ? std::string("the mean of the whole record, ")
                         : "the mean of the first " + show(s.preEventSeconds) + " s (" +
                               std::to_string(count) + " samples), ") +
                    show(m) + " " + unitName + ", removed");
  }
  if (s.detrendDegree) {
    // The abscissa scaled to [-1, 1], so that the columns of powers are far from dependent.
    std::vector<double> u(n);
    for (std::size_t i = 0; i < n; ++i) {
      // The first sample maps to -1 and the last to 1. checkSteps has ruled out n = 1, which would
      // divide by zero.
      u[i] = 2.0 * static_cast<double>(i) / static_cast<double>(n - 1) - 1.0;
    }
    const std::vector<double> c =
        detail::leastSquaresPolynomial(u.data(), x.data(), n, 0, *s.detrendDegree);
    for (std::size_t i = 0; i < n; ++i) x[i] = x[i] - detail::polynomialValue(c, u[i]);
    steps.push_back(*s.detrendDegree == 1 ? std::string("the least-squares line removed")
                                          : "the least-squares polynomial of degree " +
                                                std::to_string(*s.detrendDegree) + " removed");
  }
  // The taper comes after the mean and the trend, because removing an offset afterwards would lift
  // the tapered ends off zero again.
  if (s.taperFraction > 0.0) {
    // Rounded down: a fraction of 0.05 of 1010 samples tapers 50 at each end.
    const auto count =
        static_cast<std::size_t>(std::floor(s.taperFraction * static_cast<double>(n)));
    detail::hannTaper(x.data(), n, count);
    steps.push_back("a cosine (Hann) taper over " + show(s.taperFraction) + " of the record (" +
                    std::to_string(count) + " samples) at each end");
  }
}

// Step 5: the filter over the padded record, in place, as its convention applies it.
void applyFilter(std::vector<double>& x, const ProcessingSteps& s, double dt) {
  const std::size_t total = x.size();
  if (s.convention == FilterConvention::frequency) {
    // One gain for each frequency from zero to Nyquist; the spacing is 1 / (total * dt). With 8
    // samples at 0.125 s there are 5 gains, at 0, 1, 2, 3 and 4 Hz.
    std::vector<double> gain(total / 2 + 1);
    for (std::size_t k = 0; k < gain.size(); ++k) {
      gain[k] = gainAt(s, dt, static_cast<double>(k) / (static_cast<double>(total) * dt));
    }
    detail::applyZeroPhaseGain(x.data(), total, gain);
    return;
  }
  // Both filters are joined into one list of sections, so a band-pass needs one run in each
  // direction, not one per filter.
  std::vector<detail::Biquad> sections;
  if (s.highpass) sections = sectionsOf(detail::PassBand::highPass, s.order, *s.highpass, dt);
  if (s.lowpass) {
    const auto low = sectionsOf(detail::PassBand::lowPass, s.order, *s.lowpass, dt);
    sections.insert(sections.end(), low.begin(), low.end());
  }
  detail::filterForward(sections.data(), sections.size(), x.data(), total);
  // The backward run over the already filtered samples cancels the phase shift of the forward one
  // and applies the gain a second time.
  if (s.convention == FilterConvention::acausal) {
    detail::filterBackward(sections.data(), sections.size(), x.data(), total);
  }
}

// Step 6: velocity and displacement of x (in the unit `factor` turns into cm/s2), from rest.
// The acceleration in cm/s2 is held in the displacement's array until the displacement replaces
// it, so that a record's processing allocates no array beyond its results.
void integrate(const std::vector<double>& x, double dt, double factor, ProcessedRecord& out) {
  const std::size_t n = x.size();
  out.velocity.resize(n);
  out.displacement.resize(n);
  // This pointer aliases the displacement's array. The velocity must be complete before the second
  // integration overwrites the acceleration held there. A repeated call after the baseline finds
  // both arrays at the right size.
  double* a = out.displacement.data();
  for (std::size_t i = 0; i < n; ++i) a[i] = x[i] * factor;
  detail::integrateFromRest(a, n, dt, out.velocity.data());
  detail::integrateFromRest(out.velocity.data(), n, dt, out.displacement.data());
}

// Step 8 and what is told of the result: the pads stripped or kept, the start time, the usable
// period band, the notes and warnings.
void finish(ProcessedRecord& out, const Record& record, const ProcessingSteps& s) {
  const double dt = record.timeStep;
  const std::size_t pads = out.padBefore + out.padAfter;
  // This is also true when there were no pads at all, so padBefore and padAfter tell whether zeros
  // are really present.
  out.padsKept = !s.stripPads || pads == 0;
  if (s.stripPads && pads > 0) {
    // The three arrays lose the same samples and so stay aligned. The rear goes first, which
    // spares moving those zeros when the front is erased.
    for (auto* v : {&out.acceleration, &out.velocity, &out.displacement}) {
      v->erase(v->end() - static_cast<std::ptrdiff_t>(out.padAfter), v->end());
      v->erase(v->begin(), v->begin() + static_cast<std::ptrdiff_t>(out.padBefore));
    }
    out.steps.push_back("the zero pads stripped");
    out.startTime = record.startTime;
  } else {
    // The first kept zero lies before the record's first sample: 100 zeros at 0.01 s move the
    // start back by 1 s. Without pads the start time is unchanged.
    out.startTime = record.startTime - static_cast<double>(out.padBefore) * dt;
    if (pads > 0) {
      out.notes.push_back({NoteLevel::note, NoteKind::padsKept,
                           "the zero pads (" + std::to_string(out.padBefore) + " samples before, " +
                               std::to_string(out.padAfter) +
                               " after) are kept in the processed record"});
    }
  }
  // Taken from the input record, so kept pads do not lengthen the usable period band.
  const double duration = static_cast<double>(record.samples.size() - 1) * dt;
  out.longestUsablePeriod = s.highpass ? 1.0 / (kUsablePeriodFactor * *s.highpass) : duration;
  // Without a low-pass filter the limit is the Nyquist period: 0.02 s for a step of 0.01 s.
  out.shortestUsablePeriod = s.lowpass ? 1.0 / *s.lowpass : 2.0 * dt;
  if (!s.highpass) {
    out.notes.push_back({NoteLevel::warning, NoteKind::noHighPass,
                         "no high-pass filter: the velocity and displacement keep the record's "
                         "drift"});
  }
  // Measured after any stripping, so the last value is that of the final sample the caller gets. A
  // record at rest has a zero peak and draws no warning.
  const double peak = detail::peakMagnitude(out.displacement.data(), out.displacement.size());
  const double last = out.displacement.empty() ? 0.0 : out.displacement.back();
  if (peak > 0.0 && std::fabs(last) > 0.1 * peak) {
    out.notes.push_back({NoteLevel::warning, NoteKind::residualDrift,
                         "the final displacement " + show(last) +
                             " cm is more than a tenth of its peak " + show(peak) + " cm"});
  }
}

}  // namespace

namespace {

// The record processed once by the steps as they stand (corners given).
ProcessedRecord processOnce(const Record& record, const ProcessingSteps& s) {
  const AccelerationUnit unit = statedUnit(record);
  // Runs before anything is sized or converted, since the pad count, the sections and the sample
  // windows below rely on the ranges it checks.
  checkSteps(record, s);
  const double dt = record.timeStep;
  ProcessedRecord out;
  out.unit = unit;
  out.timeStep = dt;
  out.highpass = s.highpass;
  out.lowpass = s.lowpass;
  const std::size_t n = record.samples.size();
  const std::size_t pads = padCount(s, n, dt);
  // An odd number of zeros puts the extra one at the end: 25 become 12 before and 13 after.
  out.padBefore = pads / 2;
  out.padAfter = pads - out.padBefore;
  // The padded record in one array from the start: the record's samples between the zeros.
  std::vector<double> padded(n + pads, 0.0);
  std::copy(record.samples.begin(), record.samples.end(),
            padded.begin() + static_cast<std::ptrdiff_t>(out.padBefore));
  removeMeanTrendAndTaper(std::span<double>(padded.data() + out.padBefore, n), s, dt,
                          std::string(name(unit)), out.steps);
  std::vector<double>& x = padded;
  if (pads > 0) {
    out.steps.push_back("zero pads of " + std::to_string(out.padBefore) + " samples before and " +
                        std::to_string(out.padAfter) + " after (" +
                        show(dt * static_cast<double>(pads)) + " s in all" +
                        (s.pad == PadRule::filterLength ? ", 1.5 n / fc" : "") + ")");
  }
  if (s.highpass || s.lowpass) {
    applyFilter(x, s, dt);
    out.steps.push_back(describeFilter(s));
  }
  // Turns the record's unit into cm/s2 for the integration, while x and the returned acceleration
  // stay in the record's own unit.
  const double factor = accelerationFactor(unit, AccelerationUnit::centimetresPerSecondSquared);
  integrate(x, dt, factor, out);
  out.steps.push_back("velocity and displacement integrated from rest by the trapezoid rule");
  if (s.baseline == Baseline::nga) {
    // The fit needs the displacement of the first integration. Correcting x makes both integrals
    // stale, so they are computed again from the corrected acceleration.
    ngaBaseline(x, out.displacement, dt, factor);
    integrate(x, dt, factor, out);
    out.steps.push_back(
        "the NGA-West2 baseline: the second derivative of the polynomial of degree 6 without "
        "constant and linear terms fitted to the displacement removed, and integrated again");
  }
  // The padded array is handed over without a copy, and x must not be read after this. finish then
  // trims it together with the two integrals.
  out.acceleration = std::move(x);
  finish(out, record, s);
  return out;
}

// A value of a report in four significant digits ("0.01375", "6.899").
std::string brief(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", v);
  return text;
}

// The corners from the signal-to-noise ratio put into the steps, and said.
void chooseCorners(const Record& record,
                   ProcessingSteps& s,
                   std::vector<std::string>& steps,
                   std::vector<Note>& notes) {
  // Corners already given would be overwritten below, so the combination is refused.
  if (s.highpass || s.lowpass) {
    fail("process: corners chosen from the signal-to-noise ratio, and a " +
         std::string(s.highpass ? "high-pass corner " + show(*s.highpass)
                                : "low-pass corner " + show(*s.lowpass)) +
         " Hz given: give one or the other");
  }
  // Called for its check alone and outside the try block, so an error it raises is not reworded as
  // one about the corners.
  statedUnit(record);
  SnrCorners c;
  try {
    c = snrCorners(record, s);
  } catch (const std::invalid_argument& e) {
    // The same fault, named as process() meets it.
    const std::string what = e.what();
    const std::string prefix = "snrCorners: ";
    // The prefix is dropped only when it opens the message, so that the text does not name two
    // functions in a row. Other messages are kept whole.
    fail("process: corners from the signal-to-noise ratio: " +
         (what.rfind(prefix, 0) == 0 ? what.substr(prefix.size()) : what));
  }
  // Written into the steps themselves, so processOnce sees the corners as if the caller had given
  // them.
  s.highpass = c.highpass;
  s.lowpass = c.lowpass;
  const std::string what =
      "corners " + brief(c.highpass) + "-" + brief(c.lowpass) +
      " Hz chosen from the signal-to-noise ratio: the longest run of frequencies with SNR >= " +
      brief(c.threshold) + " within " + brief(c.bandLow) + "-" + brief(c.bandHigh) +
      " Hz; noise the first " + brief(c.noiseSeconds) + " s (" + std::to_string(c.noiseSamples) +
      " samples), signal the rest, each Konno-Ohmachi (b = 40) smoothed amplitude spectrum "
      "divided by the square root of its window's duration";
  steps.push_back(what);
  notes.push_back({NoteLevel::note, NoteKind::cornersChosen, what});
}

// The final displacement's share of the peak displacement (0 for a record at rest).
double driftShare(const ProcessedRecord& p) {
  // The last value is read only when the peak is positive, which also keeps an empty array from
  // being read.
  const double peak = detail::peakMagnitude(p.displacement.data(), p.displacement.size());
  return peak > 0.0 ? std::fabs(p.displacement.back()) / peak : 0.0;
}

// The record processed again with the high-pass corner raised while its drift is large.
ProcessedRecord raiseHighpass(const Record& record,
                              ProcessingSteps& s,
                              ProcessedRecord out,
                              std::vector<std::string>& steps,
                              std::vector<Note>& notes) {
  const double nyquist = 1.0 / (2.0 * record.timeStep);
  // The share is measured anew after each pass, so the loop ends as soon as the drift is small
  // enough; a record that starts within the limit is returned untouched. The high-pass corner must
  // be set, which process() checks first.
  for (int raise = 1; driftShare(out) > kDriftFraction; ++raise) {
    const double from = *s.highpass;
    const double to = from * kHighpassRaiseFactor;
    const std::string drift = "the final displacement " + brief(out.displacement.back()) +
                              " cm is " + brief(100.0 * driftShare(out)) +
                              " % of its peak (more than " + brief(100.0 * kDriftFraction) + " %)";
    std::string stop;
    // The count is tested before the frequencies. The raise numbered kMaxHighpassRaises is still
    // made, and only the one after it is refused.
    if (raise > kMaxHighpassRaises) {
      stop = "after " + std::to_string(kMaxHighpassRaises) + " raises";
    } else if (s.lowpass && !(to < *s.lowpass)) {
      stop =
          "since " + brief(to) + " Hz would reach the low-pass corner " + brief(*s.lowpass) + " Hz";
    } else if (!(to < nyquist)) {
      stop = "since " + brief(to) + " Hz would reach the Nyquist frequency";
    }
    // When no raise is possible, the last processed record and its corner stand, and a warning
    // tells why the drift remains.
    if (!stop.empty()) {
      notes.push_back(
          {NoteLevel::warning, NoteKind::highpassRaised,
           drift + " with the high-pass corner " + brief(from) + " Hz; no further raise " + stop});
      break;
    }
    // The steps are held by reference, so process() can name the final corner in its closing note.
    s.highpass = to;
    const std::string what = "the high-pass corner raised from " + brief(from) + " to " +
                             brief(to) + " Hz (x " + brief(kHighpassRaiseFactor) + "): " + drift;
    steps.push_back(what);
    notes.push_back({NoteLevel::note, NoteKind::highpassRaised, what});
    // Starts again from the input record, so filters do not pile up from one raise to the next,
    // and a pad that depends on the corner is counted afresh. The new result replaces the old one
    // with its steps and notes, which is why the raises are logged in separate lists.
    out = processOnce(record, s);
  }
  return out;
}

}  // namespace

// Only these two formats carry a stated time before the trigger. For others the answer is nullopt,
// which process() turns into an error if the window was to come from the file.
std::optional<double> statedPreEventSeconds(const Record& record) noexcept {
  if (record.format == RecordFormat::knet || record.format == RecordFormat::kiknet) {
    return kKnetPreTriggerSeconds;
  }
  return std::nullopt;
}

ProcessedRecord process(const Record& record, const ProcessingSteps& steps) {
  // A copy, because the window, the corners and their raises are written into it while the
  // caller's steps stay as given.
  ProcessingSteps s = steps;
  if (s.preEventFromFile) {
    const std::optional<double> stated = statedPreEventSeconds(record);
    if (!stated) {
      fail("process: the pre-event window from the file: a record read as " +
           std::string(name(record.format)) +
           " states no time before its trigger (K-NET and KiK-net state 15 s); give the window "
           "in seconds");
    }
    // Overrides whatever mean removal and window length the caller had set.
    s.mean = MeanRemoval::preEvent;
    s.preEventSeconds = *stated;
  }
  std::vector<std::string> chosen;
  std::vector<Note> notes;
  // Must come before the test below, since the corner to be raised may be the one chosen here.
  if (s.autoCorners) chooseCorners(record, s, chosen, notes);
  if (s.raiseHighpass && !s.highpass) {
    fail(
        "process: raising the high-pass corner for the drift needs a high-pass corner (none "
        "given or chosen)");
  }
  ProcessedRecord out = processOnce(record, s);
  if (s.raiseHighpass) {
    out = raiseHighpass(record, s, std::move(out), chosen, notes);
    // Tested again because raiseHighpass may also have stopped with the drift still too large. The
    // note is added even if no raise was needed.
    if (driftShare(out) <= kDriftFraction) {
      const std::string what = "the final displacement within " + brief(100.0 * kDriftFraction) +
                               " % of its peak with the high-pass corner " + brief(*s.highpass) +
                               " Hz";
      chosen.push_back(what);
      notes.push_back({NoteLevel::note, NoteKind::highpassRaised, what});
    }
  }
  // Put in front, so the report tells how the corners came about before the steps that used them.
  out.steps.insert(out.steps.begin(), chosen.begin(), chosen.end());
  out.notes.insert(out.notes.begin(), notes.begin(), notes.end());
  return out;
}

std::vector<double> filterGain(const ProcessingSteps& steps,
                               double timeStep,
                               std::span<const double> frequencies) {
  // The same limits as in process(), but without a record, so neither its samples nor its duration
  // are checked.
  checkFilter("filterGain", steps, timeStep);
  const double nyquist = 1.0 / (2.0 * timeStep);
  std::vector<double> out(frequencies.size());
  for (std::size_t i = 0; i < frequencies.size(); ++i) {
    const double f = frequencies[i];
    // Zero and the Nyquist frequency itself are both allowed. The negated form refuses a NaN too.
    if (!(f >= 0.0 && f <= nyquist)) {
      fail("filterGain: frequency " + show(f) + " Hz at position " + std::to_string(i + 1) +
           " is outside [0, " + show(nyquist) + "]");
    }
    // For the recursive conventions this is the gain of the digital sections, which depends on the
    // step; for the frequency convention it is the gain applied to the transform.
    out[i] = gainAt(steps, timeStep, f);
  }
  return out;
}

}  // namespace structnum
