// Figures: a plot described by value (axes, series, title) and drawn as one standalone SVG
// document, so that the tool, the Python package and any other front end draw the same figure
// from the same description. The drawing lays the axes out over the data (or the ranges given),
// writes the tick labels in one number style, draws one path per series with a legend and, for a
// tripartite spectrum plot, the four-way log grid with its labels placed clear of everything
// else. Texts are written as well-formed XML whatever they hold: control characters are left
// out and bytes that are not UTF-8 are read as Latin-1.
#ifndef STRUCTNUM_FIGURES_HPP
#define STRUCTNUM_FIGURES_HPP

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "structnum/plotting.hpp"

namespace structnum {

// The values an axis spans: a logarithmic axis from the least to the greatest, its decades
// ticked within, a linear one the library's layout over them (plotLayout, 10 divisions). Data
// outside is clipped.
struct FigureRange {
  double least = 0.0, greatest = 1.0;
};

struct FigureAxis {
  AxisKind kind = AxisKind::logarithmic;
  std::string label;
  // Without a range the axis spans the data drawn, from its least to its greatest value: every
  // value of the series on that axis (the positive ones on a logarithmic axis).
  std::optional<FigureRange> range;
};

enum class SeriesStyle {
  solid,       // a line 2 px wide
  underlay,    // thin, dashed and light, drawn beneath every other series (a raw curve under a
               // broadened one, a component under the rotated spectra)
  background,  // thin, continuous and light, drawn beneath every other series (a raw spectrum
               // of many close points under its smoothed curve, where dashes would blur)
  dashed,      // a line 2 px wide in long dashes: a second family of curves (another damping)
  dotted,      // a line 2 px wide in dots: a third
};

// "solid", "underlay", "dashed", "dotted".
std::string_view name(SeriesStyle style) noexcept;

// One series: points joined in their order, broken where a point is not finite or not positive on
// a logarithmic axis.
struct FigureSeries {
  std::string label;         // in the legend and as the path's title
  std::vector<double> x, y;  // one point per pair (x[k], y[k]); extra values of either are unused
  std::size_t colour = 0;    // index into figurePalette(), taken modulo its size
  SeriesStyle style = SeriesStyle::solid;
};

// A tripartite spectrum plot: both axes logarithmic with decades of one length, y the PSV in cm/s
// against the period, and the dashed diagonals of constant Sd in cm and of constant PSA in
// `accelerationUnit`, of which one is `accelerationInCm` cm/s^2.
struct TripartiteGrid {
  std::string accelerationUnit = "g";
  double accelerationInCm = 980.665;
};

struct Figure {
  std::string title, subtitle;
  FigureAxis x, y;
  std::vector<FigureSeries> series;
  std::optional<TripartiteGrid> tripartite;  // given: both axes are drawn logarithmic
};

// A point marked on a panel: a dot at (x, y) in its series' colour, with its label beside it (a
// peak and its value, say).
struct FigureMarker {
  double x = 0.0, y = 0.0;
  std::string label;
  std::size_t colour = 0;  // index into figurePalette()
};

// One panel of a stacked figure: a figure drawn kPanelHeight pixels high, and its markers.
struct FigurePanel {
  Figure figure;
  std::vector<FigureMarker> markers;
};

// The height of a stacked panel's plot area, in pixels.
inline constexpr double kPanelHeight = 200.0;

// Panels stacked one above another on one canvas (a record's acceleration, velocity and
// displacement against time, say): the title and subtitle above the first, each panel's own axes,
// its x label only where it is given (the last panel's, for panels sharing their abscissa).
struct StackedFigure {
  std::string title, subtitle;
  std::vector<FigurePanel> panels;
};

// The colours of the series, by FigureSeries::colour: "#1f77b4", "#d62728", ...
const std::vector<std::string_view>& figurePalette();

// The figure as an SVG 1.1 document (UTF-8, ending in a line break).
// Throws: std::invalid_argument when an axis has nothing to span (no point of any series that it
// can draw, and no range), or a range is not finite, not ascending, or not positive on a
// logarithmic axis; or a tripartite grid's accelerationInCm is not positive and finite.
std::string renderSvg(const Figure& figure);

// The stacked panels as one SVG 1.1 document.
// Throws: as renderSvg for each panel, and std::invalid_argument when there is no panel or a
// marker is not finite.
std::string renderSvg(const StackedFigure& figure);

}  // namespace structnum

#endif  // STRUCTNUM_FIGURES_HPP
