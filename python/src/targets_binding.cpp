// Design targets, the scaling of a spectrum to a target and the code checks of a suite: targets
// given and returned as their arrays, the package's targets module shaping them.
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bindings.hpp"
#include "convert.hpp"
#include "structnum/targets.hpp"

namespace structnum::python {

namespace {

TargetSpectrum targetArg(py::handle periods,
                         py::handle values,
                         double damping,
                         std::optional<double> pga) {
  TargetSpectrum t;
  const DoubleArray p = vectorArg(periods, "target periods");
  const DoubleArray v = vectorArg(values, "target values");
  t.periods.assign(p.data(), p.data() + p.size());
  t.values.assign(v.data(), v.data() + v.size());
  t.damping = damping;
  t.peakGroundAcceleration = pga;
  return t;
}

py::dict targetDict(TargetSpectrum&& t) {
  py::dict out;
  out["periods"] = toArray(std::move(t.periods));
  out["values"] = toArray(std::move(t.values));
  out["damping"] = t.damping;
  out["description"] = t.description;
  out["pga"] = t.peakGroundAcceleration ? py::object(py::float_(*t.peakGroundAcceleration))
                                        : py::object(py::none());
  return out;
}

std::vector<double> vectorOf(py::handle values, const std::string& name) {
  const DoubleArray a = vectorArg(values, name);
  return {a.data(), a.data() + a.size()};
}

}  // namespace

void bindTargets(py::module_& m) {
  m.def(
      "asce7_spectrum",
      [](double sds, double sd1, double tl, py::handle periods, bool mcer) {
        const DoubleArray p = vectorArg(periods, "periods");
        return targetDict(asce7Spectrum({sds, sd1, tl, mcer}, span(p)));
      },
      py::arg("sds"), py::arg("sd1"), py::arg("tl"), py::arg("periods"), py::arg("mcer"));
  m.def(
      "asce7_multi_period",
      [](py::handle periods, py::handle values, const std::string& description) {
        const DoubleArray p = vectorArg(periods, "periods");
        const DoubleArray v = vectorArg(values, "values");
        return targetDict(asce7MultiPeriod(span(p), span(v), description));
      },
      py::arg("periods"), py::arg("values"), py::arg("description"));
  m.def(
      "ec8_spectrum",
      [](int type, const std::string& ground, double ag, py::handle periods, double importance,
         double damping, bool vertical) {
        if (ground.size() != 1) {
          throw py::value_error("ground: '" + ground + "' must be A, B, C, D or E");
        }
        const DoubleArray p = vectorArg(periods, "periods");
        return targetDict(
            ec8Spectrum({type, ground.front(), ag, importance, damping, vertical}, span(p)));
      },
      py::arg("spectrum_type"), py::arg("ground"), py::arg("ag"), py::arg("periods"),
      py::arg("importance"), py::arg("damping"), py::arg("vertical"));
  m.def(
      "ec8_corners",
      [](int type, const std::string& ground, bool vertical) {
        if (ground.size() != 1) {
          throw py::value_error("ground: '" + ground + "' must be A, B, C, D or E");
        }
        const Ec8Corners c = ec8Corners(type, ground.front(), vertical);
        return std::make_tuple(c.soilFactor, c.tb, c.tc, c.td);
      },
      py::arg("spectrum_type"), py::arg("ground"), py::arg("vertical"));
  m.def("ec8_damping_correction", &ec8DampingCorrection, py::arg("damping"));
  m.def(
      "read_target",
      [](const std::filesystem::path& path) { return targetDict(readTargetFile(path)); },
      py::arg("path"));
  m.def(
      "target_csv",
      [](py::handle periods, py::handle values, double damping, std::optional<double> pga,
         const std::string& description) {
        TargetSpectrum t = targetArg(periods, values, damping, pga);
        t.description = description;
        return targetCsv(t);
      },
      py::arg("periods"), py::arg("values"), py::arg("damping"), py::arg("pga"),
      py::arg("description"));
  m.def(
      "target_at",
      [](py::handle periods, py::handle values, py::handle at) {
        const TargetSpectrum t = targetArg(periods, values, 0.05, std::nullopt);
        const DoubleArray a = vectorArg(at, "periods");
        return toArray(targetAt(t, span(a)));
      },
      py::arg("target_periods"), py::arg("target_values"), py::arg("periods"));
  m.def(
      "scale_factor",
      [](py::handle targetPeriods, py::handle targetValues, py::handle periods, py::handle spectrum,
         double lower, double upper, const std::string& method, double period,
         std::optional<py::handle> weights, std::optional<double> minFactor,
         std::optional<double> maxFactor) {
        const TargetSpectrum t = targetArg(targetPeriods, targetValues, 0.05, std::nullopt);
        const DoubleArray p = vectorArg(periods, "periods");
        const DoubleArray s = vectorArg(spectrum, "spectrum");
        ScaleOptions o;
        if (method == "mse") {
          o.method = ScaleMethod::leastSquares;
        } else if (method == "period") {
          o.method = ScaleMethod::period;
        } else {
          throw py::value_error("method: '" + method + "' must be 'mse' or 'period'");
        }
        o.periodMin = lower;
        o.periodMax = upper;
        o.period = period;
        if (weights && !weights->is_none()) o.weights = vectorOf(*weights, "weights");
        o.minFactor = minFactor;
        o.maxFactor = maxFactor;
        const ScaleResult r = scaleFactor(t, span(p), span(s), o);
        py::dict out;
        out["factor"] = r.factor;
        out["unclamped"] = r.unclamped;
        out["clamped"] = r.clamped;
        out["rms_ln_misfit"] = r.rmsLnMisfit;
        out["max_ratio_difference"] = r.maxRatioDifference;
        out["max_ratio_period"] = r.maxRatioPeriod;
        out["periods_used"] = r.periodsUsed;
        return out;
      },
      py::arg("target_periods"), py::arg("target_values"), py::arg("periods"), py::arg("spectrum"),
      py::arg("lower"), py::arg("upper"), py::arg("method"), py::arg("period"),
      py::arg("weights") = py::none(), py::arg("min_factor") = py::none(),
      py::arg("max_factor") = py::none());
  m.def(
      "check_suite",
      [](const std::string& code, py::handle targetPeriods, py::handle targetValues,
         std::optional<double> targetPga, double lower, double upper, py::handle periods,
         py::handle spectra, py::handle scaleFactors, std::optional<py::handle> pgas,
         std::size_t records) {
        const SuiteCode c = parseSuiteCode(code);
        const TargetSpectrum t = targetArg(targetPeriods, targetValues, 0.05, targetPga);
        const DoubleArray p = vectorArg(periods, "periods");
        const DoubleArray all = arrayArg(spectra, "spectra", 2);
        std::vector<std::vector<double>> rows(static_cast<std::size_t>(all.shape(0)));
        const auto width = static_cast<std::size_t>(all.shape(1));
        for (std::size_t k = 0; k < rows.size(); ++k) {
          rows[k].assign(all.data() + k * width, all.data() + (k + 1) * width);
        }
        const std::vector<double> f = vectorOf(scaleFactors, "scale_factors");
        const std::vector<double> g =
            pgas && !pgas->is_none() ? vectorOf(*pgas, "pgas") : std::vector<double>();
        SuiteCheck s = checkSuite(c, t, {lower, upper}, span(p), rows, f, g, records);
        std::vector<double> at, target, required, mean, margin;
        py::list passes;
        for (const PeriodCheck& q : s.periods) {
          at.push_back(q.period);
          target.push_back(q.target);
          required.push_back(q.required);
          mean.push_back(q.mean);
          margin.push_back(q.margin);
          passes.append(q.pass);
        }
        py::dict out;
        out["code"] = std::string(name(s.code));
        out["rule"] = s.rule;
        out["period_range"] = py::make_tuple(s.range.lower, s.range.upper);
        out["fraction"] = s.fraction;
        out["periods"] = toArray(std::move(at));
        out["target"] = toArray(std::move(target));
        out["required"] = toArray(std::move(required));
        out["mean"] = toArray(std::move(mean));
        out["margin"] = toArray(std::move(margin));
        out["passes"] = passes;
        out["mean_pga"] = s.meanPga ? py::object(py::float_(*s.meanPga)) : py::object(py::none());
        out["required_pga"] =
            s.requiredPga ? py::object(py::float_(*s.requiredPga)) : py::object(py::none());
        out["members"] = s.members;
        out["records"] = s.records;
        out["minimum_records"] = s.minimumRecords;
        out["passed"] = s.pass;
        out["suite_factor"] = s.suiteFactor;
        return out;
      },
      py::arg("code"), py::arg("target_periods"), py::arg("target_values"), py::arg("target_pga"),
      py::arg("lower"), py::arg("upper"), py::arg("periods"), py::arg("spectra"),
      py::arg("scale_factors"), py::arg("pgas") = py::none(), py::arg("records") = 0);
  m.def(
      "asce7_period_range",
      [](double a, double b) {
        const PeriodRange r = asce7PeriodRange(a, b);
        return std::make_pair(r.lower, r.upper);
      },
      py::arg("first_mode_a"), py::arg("first_mode_b"));
  m.def(
      "ec8_period_range",
      [](double t1) {
        const PeriodRange r = ec8PeriodRange(t1);
        return std::make_pair(r.lower, r.upper);
      },
      py::arg("t1"));
  m.def(
      "record_psa",
      [](const Record& record, py::handle periods, double damping) {
        const DoubleArray p = vectorArg(periods, "periods");
        std::vector<double> out;
        {
          py::gil_scoped_release release;
          out = recordPsa(record, span(p), damping);
        }
        return toArray(std::move(out));
      },
      py::arg("record"), py::arg("periods"), py::arg("damping"));
  m.def(
      "pair_psa",
      [](const Record& first, const Record& second, py::handle periods, const std::string& measure,
         double damping) {
        const DoubleArray p = vectorArg(periods, "periods");
        const PairMeasure how = parsePairMeasure(measure);
        std::vector<double> out;
        {
          py::gil_scoped_release release;
          out = pairPsa(first, second, span(p), how, damping);
        }
        return toArray(std::move(out));
      },
      py::arg("first"), py::arg("second"), py::arg("periods"), py::arg("measure"),
      py::arg("damping"));
  m.def(
      "read_suite",
      [](const std::filesystem::path& path) {
        py::list out;
        for (const SuiteEntry& e : readSuiteFile(path)) {
          out.append(py::make_tuple(
              e.first.string(),
              e.second.empty() ? py::object(py::none()) : py::object(py::str(e.second.string())),
              e.scaleFactor));
        }
        return out;
      },
      py::arg("path"));
}

}  // namespace structnum::python
