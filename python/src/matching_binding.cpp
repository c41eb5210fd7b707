// Spectral matching: matchRecord and matchPair run without the lock, their results as dicts.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bindings.hpp"
#include "convert.hpp"
#include "structnum/matching.hpp"
#include "structnum/pairs.hpp"
#include "structnum/records.hpp"

namespace structnum::python {

namespace {

MatchOptions optionsOf(const py::dict& o) {
  MatchOptions m;
  m.damping = o["damping"].cast<double>();
  m.firstPeriod = o["first_period"].cast<double>();
  m.lastPeriod = o["last_period"].cast<double>();
  m.periodsPerDecade = o["per_decade"].cast<int>();
  m.stages = o["stages"].cast<int>();
  m.largestMisfit = o["max_misfit"].cast<double>();
  m.meanMisfit = o["mean_misfit"].cast<double>();
  m.relaxation = o["relaxation"].cast<double>();
  m.regularization = o["regularization"].cast<double>();
  m.maxIterations = o["max_iterations"].cast<int>();
  m.pairIterations = o["pair_iterations"].cast<int>();
  m.rotDPercentile = o["rotd"].cast<double>();
  m.scaleFirst = o["scale_first"].cast<bool>();
  if (!o["shortest_usable_period"].is_none()) {
    m.shortestUsablePeriod = o["shortest_usable_period"].cast<double>();
  }
  if (!o["longest_usable_period"].is_none()) {
    m.longestUsablePeriod = o["longest_usable_period"].cast<double>();
  }
  return m;
}

py::dict summaryDict(const MotionSummary& s) {
  py::dict d;
  d["pga"] = s.peaks.pga;
  d["pgv"] = s.peaks.pgv;
  d["pgd"] = s.peaks.pgd;
  d["arias"] = s.arias;
  d["d5_75"] = s.d5_75;
  d["d5_95"] = s.d5_95;
  d["final_velocity"] = s.finalVelocity;
  d["final_displacement"] = s.finalDisplacement;
  return d;
}

py::dict resultDict(MatchResult&& r) {
  py::dict d;
  d["periods"] = toArray(std::move(r.periods));
  d["target"] = toArray(std::move(r.target));
  d["damping"] = r.damping;
  py::list components;
  for (MatchedComponent& c : r.components) {
    py::dict k;
    k["acceleration"] = toArray(std::move(c.acceleration));
    k["spectrum"] = toArray(std::move(c.spectrum));
    k["original_spectrum"] = toArray(std::move(c.originalSpectrum));
    k["before"] = summaryDict(c.before);
    k["after"] = summaryDict(c.after);
    k["largest_change"] = c.largestChange;
    k["scale"] = c.scale;
    components.append(k);
  }
  d["components"] = components;
  d["rotd_percentile"] = r.rotDPercentile;
  d["original_rotd"] = toArray(std::move(r.originalRotD));
  d["matched_rotd"] = toArray(std::move(r.matchedRotD));
  py::list iterations;
  for (const MatchIteration& i : r.iterations) {
    iterations.append(py::make_tuple(i.largestMisfit, i.meanMisfit, i.periods));
  }
  d["iterations"] = iterations;
  d["best_iteration"] = r.bestIteration;
  d["largest_misfit"] = r.largestMisfit;
  d["mean_misfit"] = r.meanMisfit;
  d["stop"] = std::string(name(r.stop));
  d["notes"] = notesList(r.notes, true);
  return d;
}

}  // namespace

void bindMatching(py::module_& m) {
  m.def(
      "match_record",
      [](py::handle samples, double dt, const std::string& unit, py::handle periods,
         py::handle values, const py::dict& options) {
        const DoubleArray a = vectorArg(samples, "samples");
        const DoubleArray p = vectorArg(periods, "target periods");
        const DoubleArray v = vectorArg(values, "target values");
        const MatchOptions o = optionsOf(options);
        const AccelerationUnit u = unitArg(unit);
        MatchResult r;
        {
          py::gil_scoped_release release;
          r = matchRecord(span(a), dt, u, span(p), span(v), o);
        }
        return resultDict(std::move(r));
      },
      py::arg("samples"), py::arg("dt"), py::arg("unit"), py::arg("periods"), py::arg("values"),
      py::arg("options"));
  m.def(
      "match_pair",
      [](py::handle first, py::handle second, std::optional<double> dt,
         std::optional<std::string> unit, py::handle periods, py::handle values,
         const py::dict& options) {
        const Record a = componentArg(first, dt, second, "first");
        const Record b = componentArg(second, dt, first, "second");
        const DoubleArray p = vectorArg(periods, "target periods");
        const DoubleArray v = vectorArg(values, "target values");
        const MatchOptions o = optionsOf(options);
        const PairOptions po = pairOptions(unit, false);
        MatchResult r;
        std::vector<Note> notes;
        std::string pairUnit;
        {
          py::gil_scoped_release release;
          const ComponentPair pair = pairComponents(a, b, po);
          if (!pair.unit)
            throw std::invalid_argument("unit: the pair's unit is needed (g, cm/s2 or m/s2)");
          r = matchPair(pair.first, pair.second, pair.timeStep, *pair.unit, span(p), span(v), o);
          notes = pair.notes;
          pairUnit = std::string(name(*pair.unit));
        }
        py::dict out = resultDict(std::move(r));
        out["unit"] = pairUnit;
        out["pair_notes"] = notesList(notes, true);
        return out;
      },
      py::arg("first"), py::arg("second"), py::arg("dt"), py::arg("unit"), py::arg("periods"),
      py::arg("values"), py::arg("options"));
  m.attr("MATCH_LARGEST_MISFIT") = kMatchLargestMisfit;
  m.attr("MATCH_MEAN_MISFIT") = kMatchMeanMisfit;
  m.attr("MATCH_RELAXATION") = kMatchRelaxation;
  m.attr("MATCH_REGULARIZATION") = kMatchRegularization;
  m.attr("MATCH_ITERATIONS") = kMatchIterations;
  m.attr("MATCH_PERIODS_PER_DECADE") = kMatchPeriodsPerDecade;
}

}  // namespace structnum::python
