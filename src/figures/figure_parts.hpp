// The parts of a figure's drawing that its files share (src/figures: figure_axes.cpp lays the
// axes out, tripartite_labels.cpp places the texts that must keep clear of each other,
// svg_figure.cpp writes the document): the canvas's measures, the number style of the tick
// labels, the ticks, the boxes of texts and the runs of the series as drawn.
#ifndef STRUCTNUM_FIGURES_FIGURE_PARTS_HPP
#define STRUCTNUM_FIGURES_FIGURE_PARTS_HPP

#include <string>
#include <vector>

#include "figure_layout.hpp"

namespace structnum::figures {

// The plot area at its largest, where it starts on the canvas, and the room about it.
inline constexpr double kLeft = 90.0, kTop = 70.0, kMaxWidth = 700.0, kMaxHeight = 650.0;
inline constexpr double kBottomRoom = 72.0, kLegendGap = 25.0, kRightRoom = 15.0;
inline constexpr double kFontSize = 14.0, kTitleSize = 17.0, kDiagonalFontSize = 11.0;
// A character's width in em for the boxes that keep texts apart, with padding: wider than the
// average character of Helvetica, Arial or DejaVu Sans.
inline constexpr double kCharWidth = 0.62, kBoxPadding = 3.0, kBoxHalfHeight = 0.65;
// The baseline of a text lies this many em below the centre of its box.
inline constexpr double kBaselineDrop = 0.35;
// Slack when a logarithm is rounded to a decade, so that 0.1 lies on its decade.
inline constexpr double kDecadeSlack = 1e-9;

// A number as printf writes it with `format`: "%.2f" for the coordinates.
std::string fmt(double v, const char* format = "%.2f");

// How the numbers at decades are written on one plot: all as decimals (0.01, 100), or, where a
// decade beyond 10^-4 or 10^5 is drawn, all as powers of ten (1e-6, 2e-5, 1e3).
enum class NumberStyle { decimals, powers };

NumberStyle styleFor(int lowest, int highest);

// mantissa * 10^k (mantissa 1, 2 or 5) in the style.
std::string decadeText(int mantissa, int k, NumberStyle style);

// The style of the axes' own decades: decimals unless a logarithmic axis reaches beyond them.
NumberStyle axesStyle(const PlotFrame& f);

// Every major and minor value of an axis that lies on it; on a logarithmic axis the decades are
// labelled, on one that holds fewer than three decades also 2 and 5 times them, and on one that
// holds none every multiple.
struct Tick {
  double value = 0.0;
  bool major = false;
  std::string label;  // empty: none
};

std::vector<Tick> ticksOf(const DrawnAxis& a, NumberStyle style);

// A point on the canvas.
struct Point {
  double x = 0.0, y = 0.0;
};

// The box of a text of `fontSize` centred at (cx, cy), its baseline at `angle` degrees.
TextBox textBox(const std::string& text, double cx, double cy, double fontSize, double angle);

// A line of constant Sd or PSA where it crosses a tripartite plot.
struct Diagonal {
  bool sd = true;  // constant Sd (falling with the period), else constant PSA
  int k = 0;       // the decade of its Sd in cm or its PSA in the acceleration unit
  double c = 0.0;  // log10(PSV) = c + slope * log10(T)
  double slope = -1.0;
  double t1 = 0.0, t2 = 0.0;  // the decades of T where it crosses the plot
};

// The diagonals of a tripartite figure that cross its plot area; none for another figure.
std::vector<Diagonal> diagonalsOf(const Figure& plot, const PlotFrame& f);

// The labelled ticks of both axes as boxes: x below the plot area, y to its left, right-aligned.
std::vector<TextBox> tickBoxes(const PlotFrame& f, NumberStyle style);

// The series as drawn: runs of canvas points, broken where a logarithmic axis cannot show a point.
std::vector<std::vector<Point>> polylines(const FigureSeries& c, const PlotFrame& f);

// The number style of a plot and its diagonals' labels: decimals unless an axis or a placed label
// needs a decade beyond them.
struct Labels {
  NumberStyle style = NumberStyle::decimals;
  std::vector<TextBox> diagonal;
};

Labels labelsOf(const Figure& plot, const PlotFrame& f);

}  // namespace structnum::figures

#endif  // STRUCTNUM_FIGURES_FIGURE_PARTS_HPP
