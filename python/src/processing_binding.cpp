// Record processing: the steps from the package's keyword arguments, process() and filterGain()
// run without the lock.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "bindings.hpp"
#include "convert.hpp"
#include "structnum/processing.hpp"
#include "structnum/records.hpp"

namespace structnum::python {

namespace {

// The steps from the keyword arguments as structnum.process takes them: filter "acausal",
// "causal" or "frequency"; pad "auto", "pow2", "none" or seconds; baseline "none", "poly:N" or
// "nga".
// Throws: py::value_error naming the argument for a text it does not read.
ProcessingSteps stepsArg(std::optional<double> highpass,
                         std::optional<double> lowpass,
                         int order,
                         const std::string& filter,
                         double taper,
                         const py::object& pad,
                         const std::string& baseline,
                         bool demean,
                         std::optional<double> preEvent,
                         bool stripPads) {
  ProcessingSteps s;
  s.highpass = highpass;
  s.lowpass = lowpass;
  s.order = order;
  const auto convention = parseFilterConvention(filter);
  if (!convention) {
    throw py::value_error("filter: '" + filter + "' is not acausal, causal or frequency");
  }
  s.convention = *convention;
  s.taperFraction = taper;
  if (py::isinstance<py::str>(pad)) {
    const auto text = pad.cast<std::string>();
    if (text == "auto") {
      s.pad = PadRule::filterLength;
    } else if (text == "pow2") {
      s.pad = PadRule::powerOfTwo;
    } else if (text == "none") {
      s.pad = PadRule::none;
    } else {
      throw py::value_error("pad: '" + text + "' is not auto, pow2, none or a time in seconds");
    }
  } else {
    s.pad = PadRule::seconds;
    s.padSeconds = pad.cast<double>();
  }
  if (baseline == "nga") {
    s.baseline = Baseline::nga;
  } else if (baseline.rfind("poly:", 0) == 0) {
    std::size_t used = 0;
    int degree = 0;
    try {
      degree = std::stoi(baseline.substr(5), &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used == 0 || used != baseline.size() - 5) {
      throw py::value_error("baseline: '" + baseline + "' is not poly:N with N a whole number");
    }
    s.detrendDegree = degree;
  } else if (baseline != "none") {
    throw py::value_error("baseline: '" + baseline + "' is not none, poly:N or nga");
  }
  if (preEvent) {
    s.mean = MeanRemoval::preEvent;
    s.preEventSeconds = *preEvent;
  } else if (demean) {
    s.mean = MeanRemoval::whole;
  }
  s.stripPads = stripPads;
  return s;
}

}  // namespace

void bindProcessing(py::module_& m) {
  m.def(
      "process",
      [](py::handle samples, double dt, const std::string& unit, double startTime,
         std::optional<double> highpass, std::optional<double> lowpass, int order,
         const std::string& filter, double taper, const py::object& pad,
         const std::string& baseline, bool demean, std::optional<double> preEvent, bool stripPads,
         const std::string& corners, double snrThreshold, bool raiseHighpass,
         std::optional<std::string> formatIn, bool preEventFromFile) {
        ProcessingSteps steps = stepsArg(highpass, lowpass, order, filter, taper, pad, baseline,
                                         demean, preEvent, stripPads);
        if (preEventFromFile) {
          // The window is the time before the trigger the record's file states, found by process().
          steps.mean = MeanRemoval::preEvent;
          steps.preEventFromFile = true;
        }
        if (corners == "auto") {
          steps.autoCorners = true;
        } else if (corners != "given") {
          throw py::value_error("corners: '" + corners + "' is not 'auto' or None");
        }
        steps.snrThreshold = snrThreshold;
        steps.raiseHighpass = raiseHighpass;
        const DoubleArray a = vectorArg(samples, "samples");
        Record record;
        record.samples.assign(a.data(), a.data() + a.size());
        record.timeStep = dt;
        record.startTime = startTime;
        record.unit = unitArg(unit);
        if (formatIn) {
          const auto format = parseRecordFormat(*formatIn);
          if (!format) throw py::value_error("format_in: '" + *formatIn + "' is not a format");
          record.format = *format;
        }
        ProcessedRecord p;
        {
          py::gil_scoped_release release;
          p = process(record, steps);
        }
        py::dict out;
        out["acceleration"] = toArray(std::move(p.acceleration));
        out["velocity"] = toArray(std::move(p.velocity));
        out["displacement"] = toArray(std::move(p.displacement));
        out["unit"] = std::string(name(p.unit));
        out["dt"] = p.timeStep;
        out["start_time"] = p.startTime;
        out["pad_before"] = p.padBefore;
        out["pad_after"] = p.padAfter;
        out["pads_kept"] = p.padsKept;
        out["highpass"] = p.highpass;
        out["lowpass"] = p.lowpass;
        out["shortest_usable_period"] = p.shortestUsablePeriod;
        out["longest_usable_period"] = p.longestUsablePeriod;
        out["steps"] = p.steps;
        out["notes"] = notesList(p.notes, false);
        return out;
      },
      py::arg("samples"), py::arg("dt"), py::arg("unit"), py::arg("start_time"),
      py::arg("highpass"), py::arg("lowpass"), py::arg("order"), py::arg("filter"),
      py::arg("taper"), py::arg("pad"), py::arg("baseline"), py::arg("demean"),
      py::arg("pre_event"), py::arg("strip_pads"), py::arg("corners") = "given",
      py::arg("snr_threshold") = kSnrThreshold, py::arg("raise_highpass") = false,
      py::arg("format_in") = py::none(), py::arg("pre_event_from_file") = false);
  m.def(
      "filter_gain",
      [](py::handle frequencies, double dt, std::optional<double> highpass,
         std::optional<double> lowpass, int order, const std::string& filter) {
        const ProcessingSteps steps = stepsArg(highpass, lowpass, order, filter, 0.0,
                                               py::str("none"), "none", false, std::nullopt, false);
        const DoubleArray f = vectorArg(frequencies, "frequencies");
        std::vector<double> gain;
        {
          py::gil_scoped_release release;
          gain = filterGain(steps, dt, span(f));
        }
        return toArray(std::move(gain));
      },
      py::arg("frequencies"), py::arg("dt"), py::arg("highpass"), py::arg("lowpass"),
      py::arg("order"), py::arg("filter"));
  m.attr("MAX_FILTER_ORDER") = kMaxFilterOrder;
  m.attr("MAX_DETREND_DEGREE") = kMaxDetrendDegree;
  m.attr("USABLE_PERIOD_FACTOR") = kUsablePeriodFactor;
  m.attr("SNR_THRESHOLD") = kSnrThreshold;
  m.attr("SNR_BAND") = py::make_tuple(kSnrBandLow, kSnrBandHigh);
  m.attr("DRIFT_FRACTION") = kDriftFraction;
  m.attr("HIGHPASS_RAISE_FACTOR") = kHighpassRaiseFactor;
  m.attr("MAX_HIGHPASS_RAISES") = kMaxHighpassRaises;
}

}  // namespace structnum::python
