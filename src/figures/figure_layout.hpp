// The figures room (src/figures): the SVG drawing of include/structnum/figures.hpp. This file: the
// layout of a figure on its canvas, exposed so that its geometry can be checked: the axes as
// drawn, the frame of the plot area, and the boxes of the tripartite diagonals' labels.
#ifndef STRUCTNUM_FIGURES_FIGURE_LAYOUT_HPP
#define STRUCTNUM_FIGURES_FIGURE_LAYOUT_HPP

#include <string>
#include <string_view>
#include <vector>

#include "structnum/figures.hpp"

namespace structnum::figures {

// One axis as drawn. A logarithmic axis spans 10^lo to 10^hi (lo and hi the logarithms of its
// ends, whole or not) with `divisions` the decades 10^k that lie on it; a linear one the values lo
// to hi in `divisions` divisions of `step`.
struct DrawnAxis {
  bool log = false;
  double lo = 0.0, hi = 1.0;
  int divisions = 1;
  double step = 1.0;                // linear only
  double fraction(double v) const;  // 0 at the start of the axis, 1 at its end
};

// A logarithmic axis from `least` to `greatest` (both positive), its decades ticked within; for
// one value the decade centred on it.
// Throws: std::invalid_argument unless 0 < least <= greatest and both are finite.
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

// The axes over the data drawn or the ranges given (see FigureAxis). A tripartite plot gives both
// axes decades of one length so that its diagonals run at 45 degrees.
// Throws: as renderSvg.
PlotFrame plotFrame(const Figure& figure);

// A text on the canvas as a box: its centre, half its width and height (from its font size and
// the number of its characters, a little wider than any character of the usual sans-serif fonts
// is on average) and the angle of its baseline in degrees, clockwise.
struct TextBox {
  std::string text;
  double cx = 0.0, cy = 0.0, halfWidth = 0.0, halfHeight = 0.0, angle = 0.0;
};

// The labels of a tripartite plot's diagonals that are drawn: each along its line where its box
// meets no other label, no series, no tick label and stays inside the plot area; a line that
// crosses the plot area nowhere with room for its label stays unlabelled.
std::vector<TextBox> diagonalLabels(const Figure& figure, const PlotFrame& frame);

// A text as XML character data: & < > " as references, the control characters (other than the
// tab, line feed and carriage return) and the non-characters U+FFFE and U+FFFF left out, and every
// byte that does not begin a well-formed UTF-8 sequence read as the Latin-1 character of that code.
std::string xmlText(std::string_view text);

}  // namespace structnum::figures

#endif  // STRUCTNUM_FIGURES_FIGURE_LAYOUT_HPP
