// The other functions of the C++ API: resampling and frequency lists, peak flags, broadening,
// scaled copies and plot layout of spectrum tables, modal combination, direction angles, section
// properties with the table of shapes, and the units and column names of reports.
#include <pybind11/stl.h>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bindings.hpp"
#include "convert.hpp"
#include "structnum/combine.hpp"
#include "structnum/orient.hpp"
#include "structnum/plotting.hpp"
#include "structnum/sections.hpp"
#include "structnum/spectra.hpp"
#include "structnum/units.hpp"

namespace structnum::python {

namespace {

// A table from abscissae and a 2-D array of curves (curves x abscissae).
SpectrumTable tableArg(py::handle abscissae, py::handle curves) {
  // Copies both arrays into vectors, so the table no longer depends on Python memory and can be
  // used with the lock released.
  const DoubleArray x = vectorArg(abscissae, "abscissae");
  const DoubleArray c = arrayArg(curves, "curves", 2);
  SpectrumTable t;
  t.abscissae.assign(x.data(), x.data() + x.size());
  const auto rows = static_cast<std::size_t>(c.shape(0)),
             length = static_cast<std::size_t>(c.shape(1));
  // Row r runs from r * length up to, but not including, (r + 1) * length. With 4 columns, row 2
  // is elements 8 to 11. This relies on the array being contiguous and row-major.
  for (std::size_t r = 0; r < rows; ++r) {
    t.curves.emplace_back(c.data() + r * length, c.data() + (r + 1) * length);
  }
  return t;
}

// The way back from tableArg: the curves become one array of curves x abscissae. The matrix has to
// be made before the return statement, because its width is read from the abscissae that are moved
// there.
py::tuple tableTuple(SpectrumTable&& t) {
  std::vector<const std::vector<double>*> rows;
  for (const auto& c : t.curves) rows.push_back(&c);
  py::array_t<double> curves = toMatrix(rows, t.abscissae.size());
  return py::make_tuple(toArray(std::move(t.abscissae)), curves);
}

// The comparison is exact, so "Plateau" is refused like any unknown word.
BroadeningRule ruleArg(const std::string& text) {
  if (text == "plateau") return BroadeningRule::plateau;
  if (text == "envelope") return BroadeningRule::envelope;
  throw py::value_error("rule must be 'plateau' or 'envelope', not '" + text + "'");
}

// low and high are worked out by the layout's own methods, while the other entries are copies of
// its fields. A kind other than linear is reported as "log".
py::dict axisDict(const AxisLayout& a) {
  py::dict out;
  out["kind"] = a.kind == AxisKind::linear ? "linear" : "log";
  out["divisions"] = a.divisions;
  out["division_length"] = a.divisionLength;
  out["start"] = a.start;
  out["step"] = a.step;
  out["first_decade"] = a.firstDecade;
  out["low"] = a.low();
  out["high"] = a.high();
  return out;
}

// The spelling must match exactly. Python's "abs" stands for absoluteSum, and "CQC" in capitals
// raises the ValueError.
ModalRule modalRuleArg(const std::string& text) {
  if (text == "cqc") return ModalRule::cqc;
  if (text == "srss") return ModalRule::srss;
  if (text == "abs") return ModalRule::absoluteSum;
  throw py::value_error("rule must be 'cqc', 'srss' or 'abs', not '" + text + "'");
}

// Shared by the functions for units and column names further down, so they all refuse an unknown
// quantity with the same message.
Quantity quantityArg(const std::string& text) {
  if (const auto q = parseQuantity(text)) return *q;
  throw py::value_error("quantity '" + text + "' is not one of sd, sv, psv, sa, psa");
}

// Value k gets the name at position k of kSectionPropertyInfo, so that table and values() must
// keep the same order. A change to one alone would put numbers under wrong names without any
// error.
py::dict propertiesDict(const SectionProperties& p) {
  py::dict out;
  const std::array<double, 12> values = p.values();
  for (std::size_t k = 0; k < values.size(); ++k) {
    out[py::str(std::string(kSectionPropertyInfo[k].name))] = values[k];
  }
  return out;
}

}  // namespace

void bindTables(py::module_& m) {
  m.def(
      "resample",
      [](py::handle times, py::handle values, double dt, std::optional<std::size_t> n) {
        const DoubleArray t = vectorArg(times, "times");
        const DoubleArray v = vectorArg(values, "values");
        std::vector<double> out;
        {
          py::gil_scoped_release release;
          // With n the caller fixes the number of samples. Without it the overload that takes no
          // count is used, and the length is left to the library.
          out = n ? resample(span(t), span(v), dt, *n) : resample(span(t), span(v), dt);
        }
        return toArray(std::move(out));
      },
      py::arg("times"), py::arg("values"), py::arg("dt"), py::arg("n") = py::none());
  m.def("samples_up_to", &samplesUpTo, py::arg("end_time"), py::arg("dt"));
  m.def(
      "frequency_list",
      [](py::handle frequencies, py::handle periods) {
        const DoubleArray f = vectorArg(frequencies, "frequencies");
        const DoubleArray p = vectorArg(periods, "periods");
        std::vector<double> out;
        {
          py::gil_scoped_release release;
          // Returns the list as frequencyList builds it from both inputs, unlike
          // period_frequencies, which keeps one value for each period in the order given.
          out = frequencyList(span(f), span(p));
        }
        return toArray(std::move(out));
      },
      py::arg("frequencies"), py::arg("periods"));
  m.def(
      "peak_flags",
      [](py::handle ordinates, double percent) {
        const DoubleArray o = vectorArg(ordinates, "ordinates");
        std::vector<int> flags;
        {
          py::gil_scoped_release release;
          flags = peakFlags(span(o), percent);
        }
        // Creating the array needs the lock, so the flags are computed into a vector first and
        // copied once the lock is back.
        py::array_t<int> out(static_cast<py::ssize_t>(flags.size()));
        std::copy(flags.begin(), flags.end(), out.mutable_data());
        return out;
      },
      py::arg("ordinates"), py::arg("broadening_percent"));
  m.def(
      "broaden",
      [](py::handle abscissae, py::handle curves, py::handle flags,
         std::optional<std::size_t> curve, double percent, const std::string& rule) {
        const SpectrumTable t = tableArg(abscissae, curves);
        const BroadeningRule r = ruleArg(rule);
        SpectrumTable out;
        // A curve index takes precedence: flags is then neither converted nor checked, so it may
        // be None. Only without an index do the flags decide.
        if (curve) {
          py::gil_scoped_release release;
          out = broaden(t, *curve, percent, r);
        } else {
          // Converts other numeric types and layouts to contiguous int, so a list or a float array
          // of 0.0 and 1.0 works too. ensure gives an empty handle rather than an exception when
          // it fails, which is why !f must be tested before ndim().
          const py::array_t<int, py::array::c_style | py::array::forcecast> f =
              py::array_t<int, py::array::c_style | py::array::forcecast>::ensure(flags);
          if (!f || f.ndim() != 1) throw py::value_error("flags must be a 1-D array of 0 and 1");
          const std::span<const int> fs(f.data(), static_cast<std::size_t>(f.size()));
          // Declared after f on purpose of order: locals are destroyed in reverse, so the lock is
          // taken back before f drops its reference to the Python array. Swapping the two would
          // change a reference count without the lock.
          py::gil_scoped_release release;
          out = broaden(t, fs, percent, r);
        }
        return tableTuple(std::move(out));
      },
      py::arg("abscissae"), py::arg("curves"), py::arg("flags"), py::arg("curve"),
      py::arg("broadening_percent"), py::arg("rule"));
  m.def(
      "scaled",
      [](py::handle abscissae, py::handle curves, double scale) {
        const SpectrumTable t = tableArg(abscissae, curves);
        SpectrumTable out;
        {
          py::gil_scoped_release release;
          out = scaled(t, scale);
        }
        return tableTuple(std::move(out));
      },
      py::arg("abscissae"), py::arg("curves"), py::arg("scale"));
  m.def(
      "plot_layout",
      [](py::handle abscissae, py::handle curves, const std::string& abscissa,
         const std::string& xAxis, const std::string& yAxis) {
        // Has no value until one of the two accepted words sets it. Any other word throws, so it
        // is not read unset.
        Abscissa a;
        if (abscissa == "frequency") {
          a = Abscissa::frequency;
        } else if (abscissa == "period") {
          a = Abscissa::period;
        } else {
          throw py::value_error("abscissa must be 'frequency' or 'period', not '" + abscissa + "'");
        }
        const SpectrumTable t = tableArg(abscissae, curves);
        const AxisKind x = axisArg(xAxis, "x_axis"), y = axisArg(yAxis, "y_axis");
        PlotLayout p;
        {
          py::gil_scoped_release release;
          p = plotLayout(t, a, x, y);
        }
        // The pair is taken apart so that Python gets one flat tuple of four: abscissae, curves, x
        // axis and y axis. Only the table is moved out of p, so the two axes can still be read.
        py::tuple table = tableTuple(std::move(p.table));
        return py::make_tuple(table[0], table[1], axisDict(p.x), axisDict(p.y));
      },
      py::arg("abscissae"), py::arg("curves"), py::arg("abscissa"), py::arg("x_axis"),
      py::arg("y_axis"));
  // directions comes through the std::array conversion of pybind11/stl.h, which accepts exactly
  // three flags. Another length is a TypeError before the body runs.
  m.def(
      "combine",
      [](py::handle modal, py::handle coefficients, const std::string& rule,
         std::array<bool, 3> directions, double percentageFactor, const std::string& storage) {
        // Items x modes, read column by column (the C++ API's column per mode).
        using FortranArray = py::array_t<double, py::array::f_style | py::array::forcecast>;
        // Two steps: arrayArg applies the usual argument checks for a 2-D array, then the second
        // conversion only reorders the elements by column. The shape stays items x modes, while
        // item i of mode m lies at m * nItems + i. With 3 items, item 1 of mode 1 is element 4.
        const DoubleArray checked = arrayArg(modal, "modal", 2);
        const FortranArray mf = FortranArray::ensure(checked);
        const auto nItems = static_cast<std::size_t>(mf.shape(0));
        const auto nModes = static_cast<std::size_t>(mf.shape(1));
        ModeCoefficients c;
        // Declared outside the branches because c.values only views this memory, which has to last
        // until combine returns.
        DoubleArray values;
        if (storage == "full") {
          c.storage = CoefficientStorage::full;
          // The probe serves only to count dimensions. Three mean a stack of matrices with the
          // block as first axis, so shape (4, 10, 10) gives 4 blocks. Anything else, including
          // input that is no array, is passed on as 2-D for arrayArg to judge, and counts as one
          // block.
          const py::array probe = py::array::ensure(coefficients);
          const py::ssize_t ndim = probe ? probe.ndim() : 0;
          values = arrayArg(coefficients, "coefficients", ndim == 3 ? 3 : 2);
          c.blocks = ndim == 3 ? static_cast<std::size_t>(values.shape(0)) : 1;
        } else if (storage == "diagonal") {
          c.storage = CoefficientStorage::diagonal;
          // The same choice with one dimension less, as only diagonals are given: shape (4, 10) is
          // 4 blocks, and a 1-D array is a single one.
          const py::array probe = py::array::ensure(coefficients);
          const py::ssize_t ndim = probe ? probe.ndim() : 0;
          values = arrayArg(coefficients, "coefficients", ndim == 2 ? 2 : 1);
          c.blocks = ndim == 2 ? static_cast<std::size_t>(values.shape(0)) : 1;
        } else {
          throw py::value_error("storage must be 'full' or 'diagonal', not '" + storage + "'");
        }
        // Set only now, when values holds its final array. A span taken earlier would not follow
        // the assignments in the branches.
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
      "direction_angles",
      [](py::handle cosines, double tolerance) {
        const DoubleArray c = vectorArg(cosines, "cosines");
        // The span built below has a fixed extent of 9, and making it from another length is
        // undefined behaviour, so the count must be checked first.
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

  m.def(
      "section_properties_of_shape",
      [](std::size_t shape, py::handle dims) {
        // shape is a position in shapes(), valid from 0 to size() - 1. The check has to come
        // before the subscript below, which does none of its own. A negative number does not get
        // this far, as pybind11 refuses it for std::size_t.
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
          // The int overload takes the code itself, not a position in shapes(), so it is handed on
          // unchanged and the index check above does not apply.
          p = sectionProperties(code, span(d));
        }
        return propertiesDict(p);
      },
      py::arg("code"), py::arg("dimensions"));
  // The list keeps the order of shapes(), so the position of an entry is the index that
  // section_properties_of_shape expects.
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
  // Gives the number of the enum value, or None for an unknown name. For the result to serve as
  // index in section_properties_of_shape, the enum must be numbered in the order of shapes().
  m.def("shape_index", [](const std::string& text) -> std::optional<std::size_t> {
    const auto shape = shapeFromName(text);
    if (!shape) return std::nullopt;
    return static_cast<std::size_t>(*shape);
  });
  m.def("shape_codes", [] {
    // Copied from the span into a vector, which pybind11/stl.h turns into a Python list.
    const std::span<const int> codes = shapeCodes();
    return std::vector<int>(codes.begin(), codes.end());
  });
  m.def("dimension_count", &dimensionCount, py::arg("code"));
  m.def("section_property_info", [] {
    py::list out;
    // Listed in the order in which propertiesDict assigns names to values, so entry k here
    // describes the k-th key of that dict.
    for (const PropertyInfo& p : kSectionPropertyInfo) {
      out.append(py::make_tuple(std::string(p.name), std::string(p.description), p.lengthPower));
    }
    return out;
  });

  m.def(
      "unit_name",
      [](const std::string& q, const std::string& unit) {
        // Both texts are parsed before the call, but C++ does not fix which goes first. If both
        // are wrong, either message may appear.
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
        // The record's unit goes before the unit of the report. Both have the same type, so
        // swapping them would still compile and give a different conversion.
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
