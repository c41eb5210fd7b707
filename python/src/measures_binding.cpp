// Record measures (peak motions, rotated peaks, Arias intensity and the Husid curve, significant
// durations, CAV, CAV5, CAVSTD, spectrum intensity) and the Fourier amplitude spectrum with its
// Konno-Ohmachi smoothing.
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bindings.hpp"
#include "convert.hpp"
#include "structnum/fourier.hpp"
#include "structnum/measures.hpp"
#include "structnum/pairs.hpp"

namespace structnum::python {

namespace {

py::dict peaksDict(const PeakMotions& p) {
  py::dict out;
  out["pga"] = p.pga;
  out["pgv"] = p.pgv;
  out["pgd"] = p.pgd;
  return out;
}

template <std::size_t N>
py::array_t<double> arrayOf(const std::array<double, N>& values) {
  return toArray(std::vector<double>(values.begin(), values.end()));
}

py::dict rotatedDict(const RotatedPeakMotions& r) {
  py::dict out;
  out["pga"] = arrayOf(r.pga);
  out["pgv"] = arrayOf(r.pgv);
  out["pgd"] = arrayOf(r.pgd);
  return out;
}

py::dict rotdDict(const RotDPeakMotions& r) {
  py::dict out;
  out["rotd00"] = peaksDict(r.rotd00);
  out["rotd50"] = peaksDict(r.rotd50);
  out["rotd100"] = peaksDict(r.rotd100);
  return out;
}

// Two records (or arrays at dt) paired by the API's rule and `f` of the pair, run without the
// lock: its result as `toDict` gives it, with what pairing told (also issued as warnings).
template <typename F, typename D>
py::dict ofPair(py::handle first,
                py::handle second,
                std::optional<double> dt,
                const std::optional<std::string>& unit,
                bool padShorter,
                F f,
                D toDict) {
  const Record a = componentArg(first, dt, second, "first");
  const Record b = componentArg(second, dt, first, "second");
  const PairOptions options = pairOptions(unit, padShorter);
  decltype(f(a, b, options)) r;
  {
    py::gil_scoped_release release;
    r = f(a, b, options);
  }
  py::dict out = toDict(r.result);
  out["notes"] = notesList(r.pair.notes, true);
  return out;
}

// A function of one record and its step, run without the lock.
template <typename F>
auto ofRecord(py::handle acc, double dt, F f) {
  const DoubleArray a = vectorArg(acc, "acc");
  py::gil_scoped_release release;
  return f(span(a), dt);
}

FourierSpectrum fourierArg(py::handle frequencies,
                           py::handle amplitudes,
                           double dt,
                           std::size_t samples) {
  const DoubleArray f = vectorArg(frequencies, "frequencies");
  const DoubleArray a = vectorArg(amplitudes, "amplitudes");
  FourierSpectrum s;
  s.frequencies.assign(f.data(), f.data() + f.size());
  s.amplitudes.assign(a.data(), a.data() + a.size());
  s.timeStep = dt;
  s.samples = samples;
  return s;
}

// Peak motions of a record and of a pair turned over the angles, and their percentiles.
void bindPeakMotions(py::module_& m) {
  m.def(
      "ground_motion",
      [](py::handle acc, double dt) {
        GroundMotion g = ofRecord(acc, dt, [](auto a, double h) { return groundMotion(a, h); });
        return py::make_tuple(toArray(std::move(g.velocity)), toArray(std::move(g.displacement)));
      },
      py::arg("acc"), py::arg("dt"));
  m.def(
      "peak_motions",
      [](py::handle acc, double dt) {
        return peaksDict(ofRecord(acc, dt, [](auto a, double h) { return peakMotions(a, h); }));
      },
      py::arg("acc"), py::arg("dt"));
  m.def(
      "rotated_peak_motions",
      [](py::handle first, py::handle second, double dt) {
        const DoubleArray a = vectorArg(first, "first");
        const DoubleArray b = vectorArg(second, "second");
        RotatedPeakMotions r;
        {
          py::gil_scoped_release release;
          r = rotatedPeakMotions(span(a), span(b), dt);
        }
        return rotatedDict(r);
      },
      py::arg("first"), py::arg("second"), py::arg("dt"));
  m.def(
      "rotd_peak_motions",
      [](py::handle first, py::handle second, double dt) {
        const DoubleArray a = vectorArg(first, "first");
        const DoubleArray b = vectorArg(second, "second");
        RotDPeakMotions r;
        {
          py::gil_scoped_release release;
          r = rotDPeakMotions(span(a), span(b), dt);
        }
        return rotdDict(r);
      },
      py::arg("first"), py::arg("second"), py::arg("dt"));
  // Two records (or arrays at dt) paired by the API's rule.
  m.def(
      "rotated_pair_peak_motions",
      [](py::handle first, py::handle second, std::optional<double> dt,
         std::optional<std::string> unit, bool padShorter) {
        return ofPair(
            first, second, dt, unit, padShorter,
            [](const Record& a, const Record& b, const PairOptions& o) {
              return rotatedPeakMotions(a, b, o);
            },
            rotatedDict);
      },
      py::arg("first"), py::arg("second"), py::arg("dt") = py::none(), py::arg("unit") = py::none(),
      py::arg("pad_shorter") = false);
  m.def(
      "rotd_pair_peak_motions",
      [](py::handle first, py::handle second, std::optional<double> dt,
         std::optional<std::string> unit, bool padShorter) {
        return ofPair(
            first, second, dt, unit, padShorter,
            [](const Record& a, const Record& b, const PairOptions& o) {
              return rotDPeakMotions(a, b, o);
            },
            rotdDict);
      },
      py::arg("first"), py::arg("second"), py::arg("dt") = py::none(), py::arg("unit") = py::none(),
      py::arg("pad_shorter") = false);
  m.def(
      "rotd_percentile",
      [](py::handle values, double percent) {
        const DoubleArray v = vectorArg(values, "values");
        py::gil_scoped_release release;
        return rotDPercentile(span(v), percent);
      },
      py::arg("values"), py::arg("percent"));
}

// Arias intensity, the Husid curve and durations, CAV, CAV5 and CAVSTD, spectrum intensity, and
// every measure of a record at once.
void bindIntensities(py::module_& m) {
  m.def(
      "arias_intensity",
      [](py::handle acc, double dt, const std::string& unit) {
        const AccelerationUnit u = unitArg(unit);
        return ofRecord(acc, dt, [u](auto a, double h) { return ariasIntensity(a, h, u); });
      },
      py::arg("acc"), py::arg("dt"), py::arg("unit"));
  m.def(
      "husid_curve",
      [](py::handle acc, double dt) {
        return toArray(ofRecord(acc, dt, [](auto a, double h) { return husidCurve(a, h); }));
      },
      py::arg("acc"), py::arg("dt"));
  m.def(
      "husid_time",
      [](py::handle acc, double dt, double fraction) {
        return ofRecord(acc, dt,
                        [fraction](auto a, double h) { return husidTime(a, h, fraction); });
      },
      py::arg("acc"), py::arg("dt"), py::arg("fraction"));
  m.def(
      "significant_duration",
      [](py::handle acc, double dt, double from, double to) {
        return ofRecord(
            acc, dt, [from, to](auto a, double h) { return significantDuration(a, h, from, to); });
      },
      py::arg("acc"), py::arg("dt"), py::arg("start"), py::arg("end"));
  m.def(
      "cumulative_absolute_velocity",
      [](py::handle acc, double dt, const std::string& unit) {
        const AccelerationUnit u = unitArg(unit);
        return ofRecord(acc, dt,
                        [u](auto a, double h) { return cumulativeAbsoluteVelocity(a, h, u); });
      },
      py::arg("acc"), py::arg("dt"), py::arg("unit"));
  m.def(
      "cav5",
      [](py::handle acc, double dt, const std::string& unit) {
        const AccelerationUnit u = unitArg(unit);
        return ofRecord(acc, dt, [u](auto a, double h) { return cav5(a, h, u); });
      },
      py::arg("acc"), py::arg("dt"), py::arg("unit"));
  m.def(
      "standardized_cav",
      [](py::handle acc, double dt, const std::string& unit) {
        const AccelerationUnit u = unitArg(unit);
        return ofRecord(acc, dt, [u](auto a, double h) { return standardizedCav(a, h, u); });
      },
      py::arg("acc"), py::arg("dt"), py::arg("unit"));
  m.def(
      "spectrum_intensity",
      [](py::handle acc, double dt, const std::string& unit, double damping) {
        const AccelerationUnit u = unitArg(unit);
        return ofRecord(acc, dt, [u, damping](auto a, double h) {
          return spectrumIntensity(a, h, u, damping);
        });
      },
      py::arg("acc"), py::arg("dt"), py::arg("unit"),
      py::arg("damping") = kSpectrumIntensityDamping);
  m.def("spectrum_intensity_periods", [] { return arrayOf(spectrumIntensityPeriods()); });
  m.def(
      "record_measures",
      [](py::handle acc, double dt, const std::string& unit, double siDamping) {
        const AccelerationUnit u = unitArg(unit);
        const RecordMeasures r = ofRecord(acc, dt, [u, siDamping](auto a, double h) {
          return recordMeasures(a, h, u, siDamping);
        });
        py::dict out = peaksDict(r.peaks);
        out["arias"] = r.arias;
        out["d5_75"] = r.d5_75;
        out["d5_95"] = r.d5_95;
        out["cav"] = r.cav;
        out["cav5"] = r.cav5;
        out["cavstd"] = r.cavStd;
        out["spectrum_intensity"] = r.spectrumIntensity;
        out["spectrum_intensity_damping"] = r.spectrumIntensityDamping;
        return out;
      },
      py::arg("acc"), py::arg("dt"), py::arg("unit"),
      py::arg("si_damping") = kSpectrumIntensityDamping);

  m.attr("STANDARD_GRAVITY") = kStandardGravity;
  m.attr("SPECTRUM_INTENSITY_DAMPING") = kSpectrumIntensityDamping;
  m.attr("HOUSNER_INTENSITY_DAMPING") = kHousnerIntensityDamping;
  m.attr("JAPANESE_SI_DIVISOR") = kJapaneseSiDivisor;
}

// Fourier amplitude spectra and their Konno-Ohmachi smoothing.
void bindFourier(py::module_& m) {
  m.def(
      "fourier_spectrum",
      [](py::handle acc, double dt) {
        FourierSpectrum s =
            ofRecord(acc, dt, [](auto a, double h) { return fourierSpectrum(a, h); });
        py::dict out;
        out["frequencies"] = toArray(std::move(s.frequencies));
        out["amplitudes"] = toArray(std::move(s.amplitudes));
        out["dt"] = s.timeStep;
        out["samples"] = s.samples;
        return out;
      },
      py::arg("acc"), py::arg("dt"));
  m.def(
      "konno_ohmachi",
      [](py::handle spectrumFrequencies, py::handle amplitudes, double dt, std::size_t samples,
         py::handle frequencies, double bandwidth, double tolerance, double window) {
        const FourierSpectrum s = fourierArg(spectrumFrequencies, amplitudes, dt, samples);
        const DoubleArray f = vectorArg(frequencies, "frequencies");
        std::vector<double> smoothed;
        {
          py::gil_scoped_release release;
          smoothed = konnoOhmachi(s, span(f), SmoothingOptions{bandwidth, tolerance, window});
        }
        return toArray(std::move(smoothed));
      },
      py::arg("spectrum_frequencies"), py::arg("amplitudes"), py::arg("dt"), py::arg("samples"),
      py::arg("frequencies"), py::arg("bandwidth"), py::arg("tolerance"), py::arg("window"));
  m.def(
      "smoothing_frequencies",
      [](py::handle spectrumFrequencies, py::handle amplitudes, double dt, std::size_t samples,
         double bandwidth) {
        return toArray(smoothingFrequencies(
            fourierArg(spectrumFrequencies, amplitudes, dt, samples), bandwidth));
      },
      py::arg("spectrum_frequencies"), py::arg("amplitudes"), py::arg("dt"), py::arg("samples"),
      py::arg("bandwidth") = kKonnoOhmachiBandwidth);
  m.def(
      "main_lobe_frequencies",
      [](py::handle spectrumFrequencies, py::handle amplitudes, double dt, std::size_t samples,
         py::handle frequencies, double bandwidth) {
        const FourierSpectrum s = fourierArg(spectrumFrequencies, amplitudes, dt, samples);
        const DoubleArray f = vectorArg(frequencies, "frequencies");
        std::vector<std::size_t> counts;
        for (const double fc : span(f)) counts.push_back(mainLobeFrequencies(s, fc, bandwidth));
        return counts;
      },
      py::arg("spectrum_frequencies"), py::arg("amplitudes"), py::arg("dt"), py::arg("samples"),
      py::arg("frequencies"), py::arg("bandwidth") = kKonnoOhmachiBandwidth);
  m.attr("KONNO_OHMACHI_BANDWIDTH") = kKonnoOhmachiBandwidth;
  m.attr("SMOOTHING_TOLERANCE") = kSmoothingTolerance;
  m.attr("SMOOTHING_LOBE_FREQUENCIES") = kSmoothingLobeFrequencies;
}

}  // namespace

void bindMeasures(py::module_& m) {
  bindPeakMotions(m);
  bindIntensities(m);
  bindFourier(m);
}

}  // namespace structnum::python
