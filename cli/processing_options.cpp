// The processing options of the commands that read records.
#include "processing_options.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "common.hpp"
#include "text.hpp"

namespace structnum::cli {

namespace {

double numberOption(const std::string& text, const char* option, const char* what) {
  const std::optional<double> v = parseNumber(text);
  if (!v) throw InputError(std::string(option) + ": '" + text + "' is not " + what);
  return *v;
}

int wholeOption(const std::string& text, const char* option) {
  int v = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (text.empty() || ec != std::errc() || ptr != end) {
    throw InputError(std::string(option) + ": '" + text + "' is not a whole number");
  }
  return v;
}

}  // namespace

void addProcessingOptions(CLI::App& cmd, ProcessingChoices& c) {
  const std::string group = "Processing";
  cmd.add_option("--highpass", c.highpass,
                 "High-pass Butterworth corner (Hz), below the Nyquist frequency")
      ->group(group);
  cmd.add_option("--lowpass", c.lowpass,
                 "Low-pass Butterworth corner (Hz); with --highpass a band-pass (both in cascade)")
      ->group(group);
  cmd.add_option("--order", c.order, "Butterworth order, 1 to 12 (default 4)")->group(group);
  cmd.add_option("--filter", c.filter,
                 "Filter convention: acausal (forward and backward, zero phase, -6 dB at the "
                 "corner; the default), causal (one pass, -3 dB) or frequency (zero-phase "
                 "1/sqrt(1+(fc/f)^2n) on the transform, -3 dB)")
      ->group(group);
  cmd.add_option("--taper", c.taper,
                 "Fraction of the record, at most 0.5, under a cosine (Hann) taper at each end")
      ->group(group);
  cmd.add_option("--pad", c.pad,
                 "Zero pads, half at each end: auto (1.5 order / highpass in all, Converse and "
                 "Brady; the default), pow2 (to a power of two samples), SECONDS in all, or none")
      ->group(group);
  cmd.add_option("--baseline", c.baseline,
                 "none, poly:N (the least-squares polynomial of degree N, 1 to 6, removed from the "
                 "acceleration before the filter) or nga (NGA-West2: the polynomial of degree 6 "
                 "without constant and linear terms fitted to the displacement, its second "
                 "derivative removed from the acceleration)")
      ->group(group);
  cmd.add_flag("--demean", c.demean, "Remove the record's mean first")->group(group);
  cmd.add_option("--pre-event", c.preEvent,
                 "Remove the mean of the first SECONDS of the record first (instead of --demean); "
                 "'file': the time before the trigger the file states (K-NET and KiK-net: 15 s; "
                 "refused for a file that states none); the noise window of --corners auto")
      ->group(group);
  cmd.add_option("--corners", c.corners,
                 "auto: the high-pass and low-pass corners chosen from the signal-to-noise ratio "
                 "(instead of --highpass and --lowpass), the noise being the --pre-event window "
                 "or a K-NET or KiK-net record's 15 s before its trigger: the longest run of "
                 "frequencies of 0.1-20 Hz (at most 0.8 Nyquist) with the Konno-Ohmachi "
                 "smoothed spectra's ratio at or above --snr-threshold, each spectrum divided by "
                 "the square root of its window's duration")
      ->group(group);
  cmd.add_option("--snr-threshold", c.snrThreshold,
                 "The signal-to-noise ratio --corners auto asks for (default 3)")
      ->group(group);
  cmd.add_flag("--raise-highpass", c.raiseHighpass,
               "Raise the high-pass corner by a factor 1.25 at a time (at most 10 times, below "
               "the low-pass corner) while the final displacement exceeds 5 % of its peak, each "
               "raise reported")
      ->group(group);
}

bool anyProcessing(const ProcessingChoices& c) {
  return c.demean || !c.highpass.empty() || !c.lowpass.empty() || !c.order.empty() ||
         !c.filter.empty() || !c.taper.empty() || !c.pad.empty() || !c.baseline.empty() ||
         !c.preEvent.empty() || !c.corners.empty() || !c.snrThreshold.empty() || c.raiseHighpass;
}

ProcessingSteps processingSteps(const ProcessingChoices& c) {
  ProcessingSteps s;
  if (!c.highpass.empty()) s.highpass = numberOption(c.highpass, "--highpass", "a frequency");
  if (!c.lowpass.empty()) s.lowpass = numberOption(c.lowpass, "--lowpass", "a frequency");
  if (!c.order.empty()) s.order = wholeOption(c.order, "--order");
  if (!c.filter.empty()) {
    const auto convention = parseFilterConvention(c.filter);
    if (!convention) {
      throw InputError("--filter: '" + c.filter + "' is not acausal, causal or frequency");
    }
    s.convention = *convention;
  }
  if (!c.taper.empty()) s.taperFraction = numberOption(c.taper, "--taper", "a fraction");
  if (c.pad == "auto" || c.pad.empty()) {
    s.pad = PadRule::filterLength;
  } else if (c.pad == "pow2") {
    s.pad = PadRule::powerOfTwo;
  } else if (c.pad == "none") {
    s.pad = PadRule::none;
  } else {
    s.pad = PadRule::seconds;
    s.padSeconds = numberOption(c.pad, "--pad", "auto, pow2, none or a time in seconds");
  }
  if (c.baseline == "nga") {
    s.baseline = Baseline::nga;
  } else if (c.baseline.rfind("poly:", 0) == 0) {
    s.detrendDegree = wholeOption(c.baseline.substr(5), "--baseline poly:N");
  } else if (!c.baseline.empty() && c.baseline != "none") {
    throw InputError("--baseline: '" + c.baseline + "' is not none, poly:N or nga");
  }
  if (!c.preEvent.empty()) {
    if (c.demean) throw InputError("--pre-event: give it or --demean, not both");
    s.mean = MeanRemoval::preEvent;
    if (c.preEvent == "file") {
      s.preEventFromFile = true;
    } else {
      s.preEventSeconds = numberOption(c.preEvent, "--pre-event", "a time in seconds or 'file'");
    }
  } else if (c.demean) {
    s.mean = MeanRemoval::whole;
  }
  if (c.corners == "auto") {
    if (!c.highpass.empty() || !c.lowpass.empty()) {
      throw InputError("--corners auto: give it or --highpass and --lowpass, not both");
    }
    s.autoCorners = true;
  } else if (!c.corners.empty()) {
    throw InputError("--corners: '" + c.corners + "' is not auto");
  }
  if (!c.snrThreshold.empty()) {
    if (!s.autoCorners) throw InputError("--snr-threshold: it goes with --corners auto");
    s.snrThreshold = numberOption(c.snrThreshold, "--snr-threshold", "a ratio");
  }
  s.raiseHighpass = c.raiseHighpass;
  return s;
}

Record processedRecord(const Record& record,
                       const ProcessingSteps& steps,
                       const std::string& where,
                       std::vector<Note>& notes,
                       std::optional<double>* highpass) {
  ProcessedRecord p;
  try {
    p = process(record, steps);
  } catch (const std::invalid_argument& e) {
    throw InputError(where + ": " + e.what());
  }
  if (highpass) *highpass = p.highpass;
  Record out = record;
  out.samples = std::move(p.acceleration);
  out.startTime = p.startTime;
  for (const std::string& step : p.steps) out.notes.push_back("processed: " + step);
  notes.insert(notes.end(), p.notes.begin(), p.notes.end());
  return out;
}

std::string processingNoteLines(const std::vector<Note>& notes, const std::string& where) {
  std::string lines;
  for (const Note& note : notes) {
    lines +=
        "structnum: " + std::string(name(note.level)) + ": " + where + ": " + note.message + "\n";
  }
  return lines;
}

std::vector<std::string> processingApplied(const Record& record) {
  static const std::string kPrefix = "processed: ";
  std::vector<std::string> steps;
  for (const std::string& note : record.notes) {
    if (note.rfind(kPrefix, 0) == 0) steps.push_back(note.substr(kPrefix.size()));
  }
  return steps;
}

std::optional<Note> usableBandNote(const ProcessingSteps& steps,
                                   const std::vector<double>& frequencies,
                                   std::optional<double> used) {
  const std::optional<double> corner = used ? used : steps.highpass;
  if (!corner) return std::nullopt;
  const double longest = longestUsablePeriod(*corner);
  std::size_t count = 0;
  double low = 0.0, high = 0.0;
  for (const double f : frequencies) {
    const double period = 1.0 / f;
    if (!(period > longest)) continue;
    low = count == 0 ? period : std::min(low, period);
    high = count == 0 ? period : std::max(high, period);
    ++count;
  }
  if (count == 0) return std::nullopt;
  return Note{NoteLevel::warning, NoteKind::periodsBeyondUsableBand,
              std::to_string(count) + (count == 1 ? " period (" : " periods (") + readable(low) +
                  (count == 1 ? "" : " to " + readable(high)) +
                  " s) beyond the longest usable period " + readable(longest) +
                  " s of the high-pass corner " + shortest(*corner) + " Hz (1 / (1.25 fc))"};
}

void addDropUnusableOption(CLI::App& cmd, bool& drop) {
  cmd.add_flag("--drop-unusable", drop,
               "Leave out the periods longer than the longest usable one, 1 / (1.25 highpass), of "
               "the high-pass corner processing used (listed in the JSON's beyond_usable_band "
               "either way); goes with the processing options")
      ->group("Processing");
}

double longestUsablePeriod(double highpass) { return 1.0 / (kUsablePeriodFactor * highpass); }

std::vector<double> periodsBeyond(const std::vector<double>& frequencies, double longest) {
  std::vector<double> periods;
  for (const double f : frequencies) {
    const double period = 1.0 / f;
    if (period > longest) periods.push_back(period);
  }
  std::sort(periods.begin(), periods.end());
  return periods;
}

std::vector<double> usableFrequencies(const std::vector<double>& frequencies, double longest) {
  std::vector<double> kept;
  for (const double f : frequencies) {
    if (!(1.0 / f > longest)) kept.push_back(f);
  }
  return kept;
}

void dropPeriodsBeyond(Spectrum& spectrum, double longest) {
  std::vector<bool> keep;
  for (const double f : spectrum.frequencies) keep.push_back(!(1.0 / f > longest));
  const auto kept = [&](std::vector<double>& values) {
    std::size_t n = 0;
    for (std::size_t k = 0; k < values.size(); ++k) {
      if (keep[k]) values[n++] = values[k];
    }
    values.resize(n);
  };
  kept(spectrum.frequencies);
  for (SpectrumCurve& c : spectrum.curves) {
    for (std::vector<double>* v : {&c.sd, &c.sv, &c.psv, &c.sa, &c.psa}) kept(*v);
  }
}

std::string processingHelp() {
  return "Processing, in this order, each where asked: the corners chosen from the "
         "signal-to-noise ratio (--corners auto), the mean removed (--demean, --pre-event), "
         "the polynomial baseline (--baseline poly:N), the taper, the zero pads, the Butterworth "
         "filter (processed again with the high-pass corner raised, --raise-highpass), the "
         "trapezoid integration to velocity (cm/s) and displacement (cm), the "
         "NGA-West2 "
         "baseline (--baseline nga). The longest usable period is 1 / (1.25 highpass) "
         "(NGA-West2), the shortest 1 / lowpass.";
}

}  // namespace structnum::cli
