// The SVG document of a figure: the grid with its tick labels, the diagonals of a tripartite plot
// with their labels, the frame, the axis labels, one path per series (the underlays first) and
// the legend.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "figure_parts.hpp"
#include "structnum/elementary.hpp"

namespace structnum::figures {

namespace {

std::string colour(std::size_t k) {
  const std::vector<std::string_view>& palette = figurePalette();
  return std::string(palette[k % palette.size()]);
}

// The stroke of a series' path and of its line in the legend.
std::string strokeOf(const FigureSeries& c) {
  std::string stroke = "stroke=\"" + colour(c.colour) + "\" ";
  switch (c.style) {
    case SeriesStyle::underlay:
      return stroke + "stroke-width=\"1.5\" stroke-dasharray=\"6 4\" stroke-opacity=\"0.55\"";
    case SeriesStyle::background:
      return stroke + "stroke-width=\"0.75\" stroke-opacity=\"0.35\"";
    case SeriesStyle::dashed:
      return stroke + "stroke-width=\"2\" stroke-dasharray=\"9 5\"";
    case SeriesStyle::dotted:
      return stroke + "stroke-width=\"2\" stroke-dasharray=\"2 3\"";
    case SeriesStyle::solid:
      break;
  }
  return stroke + "stroke-width=\"2\"";
}

void line(std::string& s, double x1, double y1, double x2, double y2, const std::string& style) {
  s += "<line x1=\"" + fmt(x1) + "\" y1=\"" + fmt(y1) + "\" x2=\"" + fmt(x2) + "\" y2=\"" +
       fmt(y2) + "\" " + style + "/>\n";
}

void text(std::string& s, double x, double y, const std::string& t, const std::string& attrs) {
  s += "<text x=\"" + fmt(x) + "\" y=\"" + fmt(y) + "\" " + attrs + ">" + xmlText(t) + "</text>\n";
}

// A box's text along its angle: centred on the box, or ending at its right edge less the padding.
void boxText(std::string& s,
             const TextBox& b,
             double fontSize,
             const std::string& attrs,
             bool rightAligned = false) {
  std::string a = attrs + " font-size=\"" + fmt(fontSize, "%g") + "\" text-anchor=\"" +
                  (rightAligned ? "end" : "middle") + "\"";
  if (b.angle != 0.0) {
    a += " transform=\"rotate(" + fmt(b.angle, "%g") + " " + fmt(b.cx) + " " + fmt(b.cy) + ")\"";
  }
  const double x = rightAligned ? b.cx + b.halfWidth - kBoxPadding : b.cx;
  text(s, x, b.cy + kBaselineDrop * fontSize, b.text, a);
}

void grid(std::string& s, const PlotFrame& f, NumberStyle style) {
  const std::string major = "stroke=\"#bbbbbb\" stroke-width=\"1\"";
  const std::string minor = "stroke=\"#e6e6e6\" stroke-width=\"1\"";
  for (const Tick& t : ticksOf(f.x, style)) {
    const double x = f.px(t.value);
    line(s, x, f.top, x, f.top + f.height, t.major ? major : minor);
  }
  for (const Tick& t : ticksOf(f.y, style)) {
    const double y = f.py(t.value);
    line(s, f.left, y, f.left + f.width, y, t.major ? major : minor);
  }
}

// The document's opening: the XML declaration, the svg element of the canvas, its title and the
// white ground.
void opening(std::string& s, double width, double height, const std::string& title) {
  s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + fmt(width, "%.0f") + "\" height=\"" +
       fmt(height, "%.0f") + "\" viewBox=\"0 0 " + fmt(width, "%.0f") + " " + fmt(height, "%.0f") +
       "\" font-family=\"Helvetica, Arial, sans-serif\" font-size=\"" + fmt(kFontSize, "%g") +
       "\">\n";
  s += "<title>" + xmlText(title) + "</title>\n";
  s += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
}

// The markers over the curves: a dot and its label, to its left where the dot lies in the right
// part of the plot.
void markersOf(std::string& s, const std::vector<FigureMarker>& markers, const PlotFrame& f) {
  if (markers.empty()) return;
  s += "<g class=\"markers\">\n";
  for (const FigureMarker& m : markers) {
    const double x = f.px(m.x), y = f.py(m.y);
    s += "<circle cx=\"" + fmt(x) + "\" cy=\"" + fmt(y) + "\" r=\"4\" fill=\"" + colour(m.colour) +
         "\" stroke=\"#333333\" stroke-width=\"1\"/>\n";
    const bool left = x > f.left + 0.7 * f.width;
    const double ty = y < f.top + 20 ? y + 18 : y - 8;
    text(s, left ? x - 8 : x + 8, ty, m.label,
         std::string("class=\"marker-label\" text-anchor=\"") + (left ? "end" : "start") + "\"");
  }
  s += "</g>\n";
}

// The plot's elements within the canvas: everything but the document's opening and end, its
// clipping area named `clip`, its title and subtitle above it when `titled`.
void plotOf(std::string& s,
            const Figure& plot,
            const PlotFrame& f,
            const std::string& clip,
            const std::vector<FigureMarker>& markers,
            bool titled) {
  const std::vector<Diagonal> diagonals = diagonalsOf(plot, f);
  const Labels labels = labelsOf(plot, f);
  const NumberStyle style = labels.style;
  s += "<defs><clipPath id=\"" + clip + "\"><rect x=\"" + fmt(f.left) + "\" y=\"" + fmt(f.top) +
       "\" width=\"" + fmt(f.width) + "\" height=\"" + fmt(f.height) + "\"/></clipPath></defs>\n";
  if (titled) {
    text(s, f.left, f.top - 40, plot.title,
         "font-size=\"" + fmt(kTitleSize, "%g") + "\" font-weight=\"bold\"");
    text(s, f.left, f.top - 18, plot.subtitle, "fill=\"#444444\"");
  }

  s += "<g class=\"grid\">\n";
  grid(s, f, style);
  s += "</g>\n";
  if (plot.tripartite) {
    s += "<g class=\"diagonals\" clip-path=\"url(#" + clip + ")\">\n";
    const std::string dashed = "stroke=\"#c8c8c8\" stroke-width=\"1\" stroke-dasharray=\"4 3\"";
    for (const Diagonal& d : diagonals) {
      line(s, f.px(elementary::exp10(d.t1)), f.py(elementary::exp10(d.c + d.slope * d.t1)),
           f.px(elementary::exp10(d.t2)), f.py(elementary::exp10(d.c + d.slope * d.t2)), dashed);
    }
    for (const TextBox& b : labels.diagonal) {
      s += "<rect x=\"" + fmt(b.cx - b.halfWidth) + "\" y=\"" + fmt(b.cy - b.halfHeight) +
           "\" width=\"" + fmt(2.0 * b.halfWidth) + "\" height=\"" + fmt(2.0 * b.halfHeight) +
           "\" transform=\"rotate(" + fmt(b.angle, "%g") + " " + fmt(b.cx) + " " + fmt(b.cy) +
           ")\" fill=\"white\"/>\n";
      boxText(s, b, kDiagonalFontSize, "class=\"diagonal-label\" fill=\"#777777\"");
    }
    s += "</g>\n";
  }
  s += "<rect x=\"" + fmt(f.left) + "\" y=\"" + fmt(f.top) + "\" width=\"" + fmt(f.width) +
       "\" height=\"" + fmt(f.height) + "\" fill=\"none\" stroke=\"#333333\"/>\n";
  s += "<g class=\"ticks\">\n";
  for (const TextBox& b : tickBoxes(f, style)) {
    boxText(s, b, kFontSize, "class=\"tick-label\"", b.cx < f.left);
  }
  s += "</g>\n";
  text(s, f.left + f.width / 2, f.top + f.height + 52, plot.x.label, "text-anchor=\"middle\"");
  s += "<text transform=\"translate(28," + fmt(f.top + f.height / 2) +
       ") rotate(-90)\" text-anchor=\"middle\">" + xmlText(plot.y.label) + "</text>\n";

  // One path per curve, the backgrounds and the underlays first so that the others lie on them.
  s += "<g class=\"curves\" clip-path=\"url(#" + clip + ")\" fill=\"none\">\n";
  // Layer 0 the backgrounds, 1 the underlays, 2 every other style.
  const auto layerOf = [](SeriesStyle of) {
    return of == SeriesStyle::background ? 0 : (of == SeriesStyle::underlay ? 1 : 2);
  };
  for (const int layer : {0, 1, 2}) {
    for (const FigureSeries& c : plot.series) {
      if (layerOf(c.style) != layer) continue;
      std::string d;
      for (const std::vector<Point>& run : polylines(c, f)) {
        for (std::size_t j = 0; j < run.size(); ++j) {
          d += std::string(j > 0 ? " L" : (d.empty() ? "M" : " M")) + fmt(run[j].x) + " " +
               fmt(run[j].y);
        }
      }
      s += "<path class=\"curve\" " + strokeOf(c) + " d=\"" + d + "\"><title>" + xmlText(c.label) +
           "</title></path>\n";
    }
  }
  s += "</g>\n";
  markersOf(s, markers, f);

  s += "<g class=\"legend\">\n";
  const double lx = f.left + f.width + kLegendGap;
  for (std::size_t k = 0; k < plot.series.size(); ++k) {
    const FigureSeries& c = plot.series[k];
    const double ly = f.top + 20 + 24.0 * static_cast<double>(k);
    line(s, lx, ly - 5, lx + 30, ly - 5, strokeOf(c));
    text(s, lx + 38, ly, c.label, "");
  }
  s += "</g>\n";
}

std::string svgOf(const Figure& plot) {
  const PlotFrame f = plotFrame(plot);
  std::string s;
  opening(s, f.canvasWidth, f.canvasHeight, plot.title);
  plotOf(s, plot, f, "plot-area", {}, true);
  s += "</svg>\n";
  return s;
}

// The panels one above another: the first below the title's room, each next one below the
// last's tick labels (and its x label, where given).
std::string stackedSvgOf(const StackedFigure& stack) {
  if (stack.panels.empty()) throw std::invalid_argument("figure.panels: there is no panel");
  std::vector<PlotFrame> frames;
  double width = 0.0, y = kTop;
  for (const FigurePanel& p : stack.panels) {
    for (const FigureMarker& m : p.markers) {
      if (!std::isfinite(m.x) || !std::isfinite(m.y)) {
        throw std::invalid_argument("figure.panels: the marker '" + m.label + "' is not finite");
      }
    }
    PlotFrame f = plotFrame(p.figure);
    f.top = y;
    f.height = kPanelHeight;
    y += kPanelHeight + (p.figure.x.label.empty() ? 40.0 : kBottomRoom);
    f.canvasHeight = y;
    width = std::max(width, f.canvasWidth);
    frames.push_back(f);
  }
  std::string s;
  opening(s, width, y, stack.title);
  text(s, kLeft, kTop - 40, stack.title,
       "font-size=\"" + fmt(kTitleSize, "%g") + "\" font-weight=\"bold\"");
  text(s, kLeft, kTop - 18, stack.subtitle, "fill=\"#444444\"");
  for (std::size_t k = 0; k < stack.panels.size(); ++k) {
    s += "<g class=\"panel\">\n";
    plotOf(s, stack.panels[k].figure, frames[k], "plot-area-" + std::to_string(k + 1),
           stack.panels[k].markers, false);
    s += "</g>\n";
  }
  s += "</svg>\n";
  return s;
}

}  // namespace

}  // namespace structnum::figures

namespace structnum {

const std::vector<std::string_view>& figurePalette() {
  static const std::vector<std::string_view> palette{"#1f77b4", "#d62728", "#2ca02c", "#9467bd",
                                                     "#ff7f0e", "#8c564b", "#e377c2", "#17becf"};
  return palette;
}

std::string_view name(SeriesStyle style) noexcept {
  switch (style) {
    case SeriesStyle::underlay:
      return "underlay";
    case SeriesStyle::background:
      return "background";
    case SeriesStyle::dashed:
      return "dashed";
    case SeriesStyle::dotted:
      return "dotted";
    case SeriesStyle::solid:
      break;
  }
  return "solid";
}

std::string renderSvg(const Figure& figure) { return figures::svgOf(figure); }

std::string renderSvg(const StackedFigure& figure) { return figures::stackedSvgOf(figure); }

}  // namespace structnum
