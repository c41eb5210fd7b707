// Shapes by designation from a shape table: the table read once (a RecordError naming the file
// and line where it is not one), each lookup a dict of the shape, its dimensions and the table's
// own values.
#include <pybind11/stl.h>

#include <optional>
#include <string>

#include "bindings.hpp"
#include "convert.hpp"
#include "structnum/sections.hpp"
#include "structnum/shape_table.hpp"

namespace structnum::python {

namespace {

// Turns the text into the library's enum. tableUnitsFromName answers an unknown text with an empty
// optional, which becomes a ValueError quoting that text.
TableUnits unitsArg(const std::string& text) {
  const std::optional<TableUnits> u = tableUnitsFromName(text);
  if (!u) throw py::value_error("units '" + text + "' are not \"us\" or \"si\"");
  return *u;
}

// An absent value reaches Python as None, so it cannot be mistaken for a real 0.0. Both branches
// are made py::object because the conditional operator needs one common type.
py::object optionalValue(const std::optional<double>& v) {
  return v ? py::object(py::float_(*v)) : py::object(py::none());
}

}  // namespace

void bindShapeTable(py::module_& m) {
  py::class_<ShapeTable>(m, "ShapeTable")
      .def(py::init([](const std::string& path) {
             // The path is already a C++ string here, so the read touches no Python object and
             // other threads can run meanwhile. If the read throws, the guard takes the lock back
             // as it is destroyed, before pybind11 builds the Python exception.
             py::gil_scoped_release release;
             return ShapeTable::read(path);
           }),
           py::arg("path"))
      .def_property_readonly("path", [](const ShapeTable& t) { return t.path().string(); })
      .def("__len__", &ShapeTable::size)
      .def("designations", &ShapeTable::designations)
      .def(
          "lookup",
          [](const ShapeTable& t, const std::string& designation, const std::string& units) {
            const TabulatedShape s = t.lookup(designation, unitsArg(units));
            const ShapeInfo& info = shapeInfo(s.shape);
            py::dict out, dims, tabulated;
            out["designation"] = s.designation;
            out["type"] = s.type;
            out["us_label"] = s.usLabel;
            out["si_label"] = s.siLabel;
            out["units"] = s.units == TableUnits::us ? "us" : "si";
            out["shape"] = std::string(info.name);
            // Names and values are paired by position, so s.dimensions must hold at least as many
            // values as the shape has dimensions, in the same order.
            for (std::size_t k = 0; k < info.dimensions.size(); ++k)
              dims[py::str(std::string(info.dimensions[k].name))] = s.dimensions[k];
            out["dimensions"] = dims;
            // The entries point into s, which lives until the return, so no value is copied before
            // it is converted.
            const std::pair<const char*, const std::optional<double>*> values[] = {
                {"area", &s.area},
                {"torsion_constant", &s.torsionConstant},
                {"inertia_x", &s.inertiaX},
                {"inertia_y", &s.inertiaY},
                {"modulus_x", &s.modulusX},
                {"modulus_y", &s.modulusY},
                {"plastic_x", &s.plasticX},
                {"plastic_y", &s.plasticY},
                {"gyration_x", &s.gyrationX},
                {"gyration_y", &s.gyrationY}};
            for (const auto& [name, v] : values) tabulated[name] = optionalValue(*v);
            out["tabulated"] = tabulated;
            // Kept in a dict apart from the tabulated values, so that a name used in both cannot
            // overwrite either.
            const SectionProperties p = sectionProperties(s);
            const auto v = p.values();
            py::dict props;
            // The 12 is the length of the array that values() returns, and kSectionPropertyInfo
            // must name its entries in the same order.
            for (std::size_t k = 0; k < 12; ++k)
              props[py::str(std::string(kSectionPropertyInfo[k].name))] = v[k];
            out["properties"] = props;
            return out;
          },
          py::arg("designation"), py::arg("units"));
}

}  // namespace structnum::python
