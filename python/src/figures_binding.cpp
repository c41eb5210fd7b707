// Figures: a plot described as a dict of plain values (the public Figure of structnum/figures.hpp
// key for key) and drawn as SVG by the library's own renderer, the one the tool draws with.
#include <pybind11/stl.h>

#include <set>
#include <string>

#include "bindings.hpp"
#include "convert.hpp"
#include "structnum/figures.hpp"

namespace structnum::python {

namespace {

// The dict `value` named `name`, every key of it among `known`.
// Throws: py::value_error naming an unknown key or a value that is not a dict.
py::dict dictArg(py::handle value, const std::string& name, const std::set<std::string>& known) {
  if (!py::isinstance<py::dict>(value)) {
    throw py::value_error(name + ": expected a dict, got " +
                          std::string(py::str(py::type::handle_of(value).attr("__name__"))));
  }
  py::dict d = py::reinterpret_borrow<py::dict>(value);
  for (const auto& [key, item] : d) {
    (void)item;
    const std::string k = py::str(key);
    if (known.count(k) == 0) {
      std::string list;
      for (const std::string& n : known) list += (list.empty() ? "" : ", ") + n;
      throw py::value_error(name + ": unknown key '" + k + "'; the keys are " + list);
    }
  }
  return d;
}

template <typename T>
T get(const py::dict& d, const char* key, T fallback) {
  if (!d.contains(key) || d[key].is_none()) return fallback;
  return d[key].cast<T>();
}

FigureAxis axisOf(py::handle value, const std::string& name) {
  FigureAxis a;
  if (value.is_none()) return a;
  const py::dict d = dictArg(value, name, {"scale", "label", "range"});
  a.kind = axisArg(get<std::string>(d, "scale", "log"), name + "['scale']");
  a.label = get<std::string>(d, "label", "");
  if (d.contains("range") && !d["range"].is_none()) {
    const DoubleArray r = vectorArg(d["range"], name + "['range']");
    if (r.size() != 2) throw py::value_error(name + "['range']: expected (least, greatest)");
    a.range = FigureRange{r.data()[0], r.data()[1]};
  }
  return a;
}

Figure figureOf(py::handle value) {
  const py::dict d =
      dictArg(value, "figure", {"title", "subtitle", "x", "y", "series", "tripartite"});
  Figure f;
  f.title = get<std::string>(d, "title", "");
  f.subtitle = get<std::string>(d, "subtitle", "");
  f.x = axisOf(d.contains("x") ? py::handle(d["x"]) : py::none(), "figure['x']");
  f.y = axisOf(d.contains("y") ? py::handle(d["y"]) : py::none(), "figure['y']");
  if (d.contains("series")) {
    std::size_t k = 0;
    for (const py::handle item : d["series"]) {
      const std::string name = "figure['series'][" + std::to_string(k) + "]";
      const py::dict s = dictArg(item, name, {"label", "x", "y", "colour", "style"});
      FigureSeries series;
      series.label = get<std::string>(s, "label", "");
      if (!s.contains("x") || !s.contains("y")) throw py::value_error(name + ": needs 'x' and 'y'");
      const DoubleArray x = vectorArg(s["x"], name + "['x']");
      const DoubleArray y = vectorArg(s["y"], name + "['y']");
      series.x.assign(x.data(), x.data() + x.size());
      series.y.assign(y.data(), y.data() + y.size());
      series.colour = get<std::size_t>(s, "colour", k);
      const std::string style = get<std::string>(s, "style", "solid");
      bool known = false;
      for (const SeriesStyle known_style :
           {SeriesStyle::solid, SeriesStyle::underlay, SeriesStyle::background, SeriesStyle::dashed,
            SeriesStyle::dotted}) {
        if (style == structnum::name(known_style)) {
          series.style = known_style;
          known = true;
        }
      }
      if (!known) {
        throw py::value_error(
            name + "['style']: '" + style +
            "' is none of 'solid', 'underlay', 'background', 'dashed' and 'dotted'");
      }
      f.series.push_back(std::move(series));
      ++k;
    }
  }
  if (d.contains("tripartite") && !d["tripartite"].is_none()) {
    const py::dict t = dictArg(d["tripartite"], "figure['tripartite']",
                               {"acceleration_unit", "acceleration_in_cm"});
    TripartiteGrid grid;
    grid.accelerationUnit = get<std::string>(t, "acceleration_unit", grid.accelerationUnit);
    grid.accelerationInCm = get<double>(t, "acceleration_in_cm", grid.accelerationInCm);
    f.tripartite = grid;
  }
  return f;
}

}  // namespace

void bindFigures(py::module_& m) {
  m.def(
      "render_svg", [](py::handle figure) { return renderSvg(figureOf(figure)); },
      py::arg("figure"),
      "The figure described by a dict as an SVG document: keys title, subtitle, x and y "
      "({'scale': 'log' or 'linear', 'label': str, 'range': (least, greatest)}), series (a list "
      "of {'label', 'x', 'y', 'colour': palette index, 'style': 'solid', 'underlay', 'dashed' or "
      "'dotted'}) and "
      "tripartite ({'acceleration_unit', 'acceleration_in_cm'}).");
  std::vector<std::string> palette;
  for (const std::string_view c : figurePalette()) palette.emplace_back(c);
  m.attr("FIGURE_PALETTE") = palette;
}

}  // namespace structnum::python
