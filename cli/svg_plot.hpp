// A spectrum plot as SVG: axes laid out over the data drawn, ticks and labels in one number
// style, one curve per damping with a legend (a raw curve drawn light beneath its broadened one),
// optionally the four-way log grid of a tripartite plot with its labels placed clear of
// everything else. The layout is exposed so that its geometry can be checked.
#ifndef STRUCTNUM_CLI_SVG_PLOT_HPP
#define STRUCTNUM_CLI_SVG_PLOT_HPP

#include <cstddef>
#include <string>
#include <vector>

#include "structnum/plotting.hpp"

namespace structnum::cli {

struct PlotCurve {
  std::string label;
  std::vector<double> x, y;  // x ascending
  std::size_t colour = 0;    // index into the palette
  // Drawn thin, dashed and light beneath the other curves: the raw curve under a broadened one.
  bool underlay = false;
};

struct PlotSpec {
  std::string title, subtitle, xLabel, yLabel;
  AxisKind xAxis = AxisKind::logarithmic, yAxis = AxisKind::logarithmic;
  std::vector<PlotCurve> curves;
  // Tripartite (both axes logarithmic): y is PSV in cm/s against the period; diagonals of Sd in
  // cm and of PSA in `accelerationUnit`, of which one is accelerationInCm cm/s^2.
  bool tripartite = false;
  std::string accelerationUnit;
  double accelerationInCm = 1.0;
};

// A logarithmic ordinate shows the values down to this many decades below the peak of the
// curves; smaller values (Sd at the shortest periods, say) run out of the bottom of the plot.
inline constexpr double kOrdinateDecades = 3.0;

// One axis as drawn. A logarithmic axis spans the whole decades 10^lo to 10^hi; a linear one the
// values lo to hi in `divisions` divisions of `step`.
struct DrawnAxis {
  bool log = false;
  double lo = 0.0, hi = 1.0;
  int divisions = 1;
  double step = 1.0;                // linear only
  double fraction(double v) const;  // 0 at the start of the axis, 1 at its end
};

// A logarithmic axis from the decade at or below `least` to the first decade at or above
// `greatest` (both positive; at least one decade).
DrawnAxis logarithmicAxis(double least, double greatest);

// A linear axis over least..greatest as the library's layout (plotLayout, 10 divisions) gives it.
DrawnAxis linearAxis(double least, double greatest);

// Where the plot lies on the canvas, in pixels.
struct PlotFrame {
  DrawnAxis x, y;
  double left = 0.0, top = 0.0, width = 0.0, height = 0.0;  // the plot area
  double canvasWidth = 0.0, canvasHeight = 0.0;
  double px(double v) const;  // the canvas x of abscissa v
  double py(double v) const;  // the canvas y of ordinate v
};

// The axes over the data drawn: the abscissa over every abscissa a curve has (the positive ones
// on a logarithmic axis); the ordinate over the ordinates, on a logarithmic axis over those down
// to kOrdinateDecades below the greatest. A tripartite plot gives both axes decades of one length
// so that its diagonals run at 45 degrees.
// Throws: std::invalid_argument when there is nothing to draw on the axes asked for.
PlotFrame plotFrame(const PlotSpec& plot);

// A text on the canvas as a box: its centre, half its width and height (from its font size and
// the number of its characters, a little wider than any character of the usual sans-serif fonts
// is on average) and the angle of its baseline in degrees, clockwise.
struct TextBox {
  std::string text;
  double cx = 0.0, cy = 0.0, halfWidth = 0.0, halfHeight = 0.0, angle = 0.0;
};

// The labels of a tripartite plot's diagonals that are drawn: each along its line where its box
// meets no other label, no curve, no tick label and stays inside the plot area; a line that
// crosses the plot area nowhere with room for its label stays unlabelled.
std::vector<TextBox> diagonalLabels(const PlotSpec& plot, const PlotFrame& frame);

std::string renderSvg(const PlotSpec& plot);

}  // namespace structnum::cli

#endif  // STRUCTNUM_CLI_SVG_PLOT_HPP
