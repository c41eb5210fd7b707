// Inelastic spectra: the response of the bilinear system to a record, and its constant-ductility
// and constant-strength spectra, as flat arrays (damping, target, period) that the package
// shapes.
#include <pybind11/stl.h>

#include <string>
#include <utility>
#include <vector>

#include "bindings.hpp"
#include "convert.hpp"
#include "structnum/inelastic.hpp"

namespace structnum::python {

namespace {

InelasticOptions optionsArg(double hardening, const std::string& integrator, int subSteps) {
  InelasticOptions o;
  o.hardening = hardening;
  if (integrator == "exact") {
    o.integrator = InelasticIntegrator::exact;
  } else if (integrator == "newmark") {
    o.integrator = InelasticIntegrator::newmark;
  } else {
    throw py::value_error("integrator '" + integrator + "' is not 'exact' or 'newmark'");
  }
  o.newmarkSubSteps = subSteps;
  return o;
}

py::dict spectrumDict(InelasticSpectrum&& s) {
  const std::size_t n = s.points.size();
  std::vector<double> ductility(n), cy(n), uy(n), um(n), psa(n), r(n), excursions(n), eh(n), ei(n);
  py::list status, reason;
  for (std::size_t k = 0; k < n; ++k) {
    const InelasticPoint& p = s.points[k];
    ductility[k] = p.ductility;
    cy[k] = p.yieldCoefficient;
    uy[k] = p.yieldDisplacement;
    um[k] = p.peakDisplacement;
    psa[k] = p.pseudoAcceleration;
    r[k] = p.strengthReduction;
    excursions[k] = static_cast<double>(p.excursions);
    eh[k] = p.hystereticEnergy;
    ei[k] = p.inputEnergy;
    status.append(std::string(name(p.status)));
    reason.append(p.reason);
  }
  py::dict out;
  out["ductility"] = toArray(std::move(ductility));
  out["yield_coefficient"] = toArray(std::move(cy));
  out["yield_displacement"] = toArray(std::move(uy));
  out["peak_displacement"] = toArray(std::move(um));
  out["pseudo_acceleration"] = toArray(std::move(psa));
  out["strength_reduction"] = toArray(std::move(r));
  out["excursions"] = toArray(std::move(excursions));
  out["hysteretic_energy"] = toArray(std::move(eh));
  out["input_energy"] = toArray(std::move(ei));
  out["status"] = status;
  out["reason"] = reason;
  return out;
}

}  // namespace

void bindInelastic(py::module_& m) {
  m.def(
      "inelastic_response",
      [](py::handle acc, double dt, double period, double damping, double yieldDisplacement,
         double hardening, const std::string& integrator, int newmarkSubSteps) {
        const DoubleArray a = vectorArg(acc, "acc");
        const InelasticOptions o = optionsArg(hardening, integrator, newmarkSubSteps);
        InelasticResponse r;
        {
          py::gil_scoped_release release;
          r = inelasticResponse(span(a), dt, period, damping, yieldDisplacement, o);
        }
        py::dict out;
        out["peak_displacement"] = r.peakDisplacement;
        out["ductility"] = r.ductility;
        out["excursions"] = r.excursions;
        out["input_energy"] = r.inputEnergy;
        out["damping_energy"] = r.dampingEnergy;
        out["kinetic_energy"] = r.kineticEnergy;
        out["strain_energy"] = r.strainEnergy;
        out["hysteretic_energy"] = r.hystereticEnergy;
        out["stalled_steps"] = r.stalledSteps;
        return out;
      },
      py::arg("acc"), py::arg("dt"), py::arg("period"), py::arg("damping"),
      py::arg("yield_displacement"), py::arg("hardening"), py::arg("integrator"),
      py::arg("newmark_sub_steps"));
  m.def(
      "inelastic_spectrum",
      [](py::handle acc, double dt, const std::string& unit, py::handle periods,
         py::handle dampings, py::handle targets, const std::string& kind, double hardening,
         const std::string& integrator, int newmarkSubSteps, unsigned jobs) {
        const DoubleArray a = vectorArg(acc, "acc");
        const DoubleArray t = vectorArg(periods, "periods");
        const DoubleArray d = vectorArg(dampings, "dampings");
        const DoubleArray x = vectorArg(targets, "targets");
        const AccelerationUnit u = unitArg(unit);
        const InelasticOptions o = optionsArg(hardening, integrator, newmarkSubSteps);
        if (kind != "ductility" && kind != "cy" && kind != "r") {
          throw py::value_error("kind '" + kind + "' is not 'ductility', 'cy' or 'r'");
        }
        InelasticSpectrum s;
        {
          py::gil_scoped_release release;
          s = kind == "ductility"
                  ? constantDuctilitySpectrum(span(a), dt, u, span(t), span(d), span(x), o, jobs)
                  : constantStrengthSpectrum(span(a), dt, u, span(t), span(d), span(x),
                                             kind == "cy" ? StrengthMeasure::yieldCoefficient
                                                          : StrengthMeasure::strengthReduction,
                                             o, jobs);
        }
        return spectrumDict(std::move(s));
      },
      py::arg("acc"), py::arg("dt"), py::arg("unit"), py::arg("periods"), py::arg("dampings"),
      py::arg("targets"), py::arg("kind"), py::arg("hardening"), py::arg("integrator"),
      py::arg("newmark_sub_steps"), py::arg("jobs"));
}

}  // namespace structnum::python
