// Modal response combination and the direction angles of local axes.
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "bindings.hpp"
#include "convert.hpp"
#include "structnum/combine.hpp"
#include "structnum/orient.hpp"

namespace structnum::python {

namespace {

ModalRule modalRuleArg(const std::string& text) {
  if (text == "cqc") return ModalRule::cqc;
  if (text == "srss") return ModalRule::srss;
  if (text == "abs") return ModalRule::absoluteSum;
  throw py::value_error("rule must be 'cqc', 'srss' or 'abs', not '" + text + "'");
}

}  // namespace

void bindCombine(py::module_& m) {
  m.def(
      "combine",
      [](py::handle modal, py::handle coefficients, const std::string& rule,
         std::array<bool, 3> directions, double percentageFactor, const std::string& storage) {
        // Items x modes, read column by column (the C++ API's column per mode).
        using FortranArray = py::array_t<double, py::array::f_style | py::array::forcecast>;
        const DoubleArray checked = arrayArg(modal, "modal", 2);
        const FortranArray mf = FortranArray::ensure(checked);
        const auto nItems = static_cast<std::size_t>(mf.shape(0));
        const auto nModes = static_cast<std::size_t>(mf.shape(1));
        ModeCoefficients c;
        DoubleArray values;
        if (storage == "full") {
          c.storage = CoefficientStorage::full;
          const py::array probe = py::array::ensure(coefficients);
          const py::ssize_t ndim = probe ? probe.ndim() : 0;
          values = arrayArg(coefficients, "coefficients", ndim == 3 ? 3 : 2);
          c.blocks = ndim == 3 ? static_cast<std::size_t>(values.shape(0)) : 1;
        } else if (storage == "diagonal") {
          c.storage = CoefficientStorage::diagonal;
          const py::array probe = py::array::ensure(coefficients);
          const py::ssize_t ndim = probe ? probe.ndim() : 0;
          values = arrayArg(coefficients, "coefficients", ndim == 2 ? 2 : 1);
          c.blocks = ndim == 2 ? static_cast<std::size_t>(values.shape(0)) : 1;
        } else {
          throw py::value_error("storage must be 'full' or 'diagonal', not '" + storage + "'");
        }
        c.values = span(values);
        const ModalRule r = modalRuleArg(rule);
        const std::span<const double> ms(mf.data(), static_cast<std::size_t>(mf.size()));
        std::vector<double> out;
        {
          py::gil_scoped_release release;
          out = structnum::combine(ms, nItems, nModes, r, c, directions, percentageFactor);
        }
        return toArray(std::move(out));
      },
      py::arg("modal"), py::arg("coefficients"), py::arg("rule"), py::arg("directions"),
      py::arg("percentage_factor"), py::arg("storage"));
  m.def(
      "cqc_coefficients",
      [](py::handle frequencies, py::handle dampings) {
        const DoubleArray f = vectorArg(frequencies, "frequencies");
        const DoubleArray z = vectorArg(dampings, "dampings");
        std::vector<double> rho;
        {
          py::gil_scoped_release release;
          rho = structnum::cqcCoefficients(span(f), span(z));
        }
        // Symmetric: its column-major values read as rows are the same matrix.
        const auto n = static_cast<py::ssize_t>(f.size());
        py::array_t<double> out({n, n});
        std::copy(rho.begin(), rho.end(), out.mutable_data());
        return out;
      },
      py::arg("frequencies"), py::arg("dampings"));
  m.def(
      "direction_angles",
      [](py::handle cosines, double tolerance) {
        const DoubleArray c = vectorArg(cosines, "cosines");
        if (c.size() != 9) {
          throw py::value_error("cosines must hold 9 values, not " + std::to_string(c.size()));
        }
        DirectionAngles a;
        {
          py::gil_scoped_release release;
          a = directionAngles(std::span<const double, 9>(c.data(), 9), tolerance);
        }
        return py::make_tuple(a.alpha, a.beta, a.gamma);
      },
      py::arg("cosines"), py::arg("tolerance"));
}

}  // namespace structnum::python
