// Peak flags, broadening, scaled copies and plot layout of spectrum tables.
#include <pybind11/stl.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bindings.hpp"
#include "convert.hpp"
#include "structnum/plotting.hpp"

namespace structnum::python {

namespace {

// A table from abscissae and a 2-D array of curves (curves x abscissae).
SpectrumTable tableArg(py::handle abscissae, py::handle curves) {
  const DoubleArray x = vectorArg(abscissae, "abscissae");
  const DoubleArray c = arrayArg(curves, "curves", 2);
  SpectrumTable t;
  t.abscissae.assign(x.data(), x.data() + x.size());
  const auto rows = static_cast<std::size_t>(c.shape(0)),
             length = static_cast<std::size_t>(c.shape(1));
  for (std::size_t r = 0; r < rows; ++r) {
    t.curves.emplace_back(c.data() + r * length, c.data() + (r + 1) * length);
  }
  return t;
}

py::tuple tableTuple(SpectrumTable&& t) {
  std::vector<const std::vector<double>*> rows;
  for (const auto& c : t.curves) rows.push_back(&c);
  py::array_t<double> curves = toMatrix(rows, t.abscissae.size());
  return py::make_tuple(toArray(std::move(t.abscissae)), curves);
}

BroadeningRule ruleArg(const std::string& text) {
  if (text == "plateau") return BroadeningRule::plateau;
  if (text == "envelope") return BroadeningRule::envelope;
  throw py::value_error("rule must be 'plateau' or 'envelope', not '" + text + "'");
}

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

}  // namespace

void bindPlotting(py::module_& m) {
  m.def(
      "peak_flags",
      [](py::handle ordinates, double percent) {
        const DoubleArray o = vectorArg(ordinates, "ordinates");
        std::vector<int> flags;
        {
          py::gil_scoped_release release;
          flags = peakFlags(span(o), percent);
        }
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
        if (curve) {
          py::gil_scoped_release release;
          out = broaden(t, *curve, percent, r);
        } else {
          const py::array_t<int, py::array::c_style | py::array::forcecast> f =
              py::array_t<int, py::array::c_style | py::array::forcecast>::ensure(flags);
          if (!f || f.ndim() != 1) throw py::value_error("flags must be a 1-D array of 0 and 1");
          const std::span<const int> fs(f.data(), static_cast<std::size_t>(f.size()));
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
        py::tuple table = tableTuple(std::move(p.table));
        return py::make_tuple(table[0], table[1], axisDict(p.x), axisDict(p.y));
      },
      py::arg("abscissae"), py::arg("curves"), py::arg("abscissa"), py::arg("x_axis"),
      py::arg("y_axis"));
}

}  // namespace structnum::python
