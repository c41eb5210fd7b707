// Section properties by shape or code, and the table of shapes and their dimensions.
#include <pybind11/stl.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "bindings.hpp"
#include "convert.hpp"
#include "structnum/sections.hpp"

namespace structnum::python {

namespace {

py::dict propertiesDict(const SectionProperties& p) {
  py::dict out;
  const std::array<double, 12> values = p.values();
  for (std::size_t k = 0; k < values.size(); ++k) {
    out[py::str(std::string(kSectionPropertyInfo[k].name))] = values[k];
  }
  return out;
}

}  // namespace

void bindSections(py::module_& m) {
  m.def(
      "section_properties_of_shape",
      [](std::size_t shape, py::handle dims) {
        if (shape >= shapes().size()) throw py::value_error("no shape " + std::to_string(shape));
        const DoubleArray d = vectorArg(dims, "dimensions");
        SectionProperties p;
        {
          py::gil_scoped_release release;
          p = sectionProperties(shapes()[shape].shape, span(d));
        }
        return propertiesDict(p);
      },
      py::arg("shape"), py::arg("dimensions"));
  m.def(
      "section_properties_of_code",
      [](int code, py::handle dims) {
        const DoubleArray d = vectorArg(dims, "dimensions");
        SectionProperties p;
        {
          py::gil_scoped_release release;
          p = sectionProperties(code, span(d));
        }
        return propertiesDict(p);
      },
      py::arg("code"), py::arg("dimensions"));
  m.def("shapes", [] {
    py::list out;
    for (const ShapeInfo& s : shapes()) {
      py::list dims;
      for (const DimensionInfo& d : s.dimensions) {
        dims.append(py::make_tuple(std::string(d.name), std::string(d.meaning), d.position));
      }
      py::dict info;
      info["name"] = std::string(s.name);
      info["code"] = s.code;
      info["description"] = std::string(s.description);
      info["dimensions"] = dims;
      out.append(info);
    }
    return out;
  });
  m.def("shape_index", [](const std::string& text) -> std::optional<std::size_t> {
    const auto shape = shapeFromName(text);
    if (!shape) return std::nullopt;
    return static_cast<std::size_t>(*shape);
  });
  m.def("shape_codes", [] {
    const std::span<const int> codes = shapeCodes();
    return std::vector<int>(codes.begin(), codes.end());
  });
  m.def("dimension_count", &dimensionCount, py::arg("code"));
  m.def("section_property_info", [] {
    py::list out;
    for (const PropertyInfo& p : kSectionPropertyInfo) {
      out.append(py::make_tuple(std::string(p.name), std::string(p.description), p.lengthPower));
    }
    return out;
  });
}

}  // namespace structnum::python
