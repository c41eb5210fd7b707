// The units, column names and conversion factors of reports.
#include <pybind11/stl.h>

#include <string>

#include "bindings.hpp"
#include "convert.hpp"
#include "structnum/units.hpp"

namespace structnum::python {

namespace {

Quantity quantityArg(const std::string& text) {
  if (const auto q = parseQuantity(text)) return *q;
  throw py::value_error("quantity '" + text + "' is not one of sd, sv, psv, sa, psa");
}

}  // namespace

void bindUnits(py::module_& m) {
  m.def(
      "unit_name",
      [](const std::string& q, const std::string& unit) {
        return std::string(unitName(quantityArg(q), unitArg(unit)));
      },
      py::arg("quantity"), py::arg("unit"));
  m.def(
      "column_name",
      [](const std::string& q, const std::string& unit, double damping) {
        return columnName(quantityArg(q), unitArg(unit), damping);
      },
      py::arg("quantity"), py::arg("unit"), py::arg("damping"));
  m.def(
      "report_factor",
      [](const std::string& q, const std::string& recordUnit, const std::string& unit) {
        return reportFactor(quantityArg(q), unitArg(recordUnit), unitArg(unit));
      },
      py::arg("quantity"), py::arg("record_unit"), py::arg("unit"));
  m.def(
      "acceleration_factor",
      [](const std::string& from, const std::string& to) {
        return accelerationFactor(unitArg(from), unitArg(to));
      },
      py::arg("from_unit"), py::arg("to_unit"));
  m.def("damping_token", &dampingToken, py::arg("damping"));
  m.def(
      "long_name", [](const std::string& q) { return std::string(longName(quantityArg(q))); },
      py::arg("quantity"));
}

}  // namespace structnum::python
