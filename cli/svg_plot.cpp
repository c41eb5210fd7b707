#include "svg_plot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace structnum::cli {

namespace {

constexpr double kLeft = 90.0, kTop = 70.0, kWidth = 700.0, kHeight = 650.0;
constexpr double kCanvasWidth = 1010.0, kCanvasHeight = 800.0;
const char* const kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd",
                                "#ff7f0e", "#8c564b", "#e377c2", "#17becf"};

std::string escape(const std::string& s) {
  std::string out;
  for (const char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string fmt(double v, const char* format = "%.2f") {
  char b[48];
  std::snprintf(b, sizeof b, format, v);
  return b;
}

// One drawn axis: its range in data (linear) or in decades (logarithmic). A logarithmic axis
// keeps the layout's decades and top and is extended downward by whole decades where data lie
// below its first decade, so that no part of a curve is cut off.
struct DrawnAxis {
  bool log = false;
  double lo = 0.0, hi = 1.0;  // values, or exponents of ten
  int divisions = 10;
  double step = 1.0, start = 0.0;

  double fraction(double v) const {
    if (log) return (std::log10(v) - lo) / (hi - lo);
    return (v - lo) / (hi - lo);
  }
};

DrawnAxis drawnAxis(const AxisLayout& a, double smallestPositive) {
  DrawnAxis d;
  if (a.kind == AxisKind::linear) {
    d.lo = a.start;
    d.hi = a.start + a.divisions * a.step;
    d.divisions = a.divisions;
    d.step = a.step;
    d.start = a.start;
    return d;
  }
  d.log = true;
  d.hi = a.firstDecade + a.divisions;
  d.lo = a.firstDecade;
  if (smallestPositive > 0.0 && std::isfinite(smallestPositive)) {
    const double needed = std::floor(std::log10(smallestPositive));
    d.lo = std::max(std::min(d.lo, needed), d.hi - 12.0);
  }
  d.divisions = static_cast<int>(d.hi - d.lo);
  return d;
}

std::string decadeLabel(int k) {
  if (k >= -4 && k <= 4) {
    char b[32];
    std::snprintf(b, sizeof b, "%.*f", k < 0 ? -k : 0, std::pow(10.0, k));
    return b;
  }
  return "1e" + std::to_string(k);
}

std::string linearLabel(double v, double step) {
  if (std::fabs(v) < 1e-9 * std::fabs(step)) v = 0.0;
  return fmt(v, "%.6g");
}

double px(const DrawnAxis& x, double v) { return kLeft + kWidth * x.fraction(v); }
double py(const DrawnAxis& y, double v) { return kTop + kHeight * (1.0 - y.fraction(v)); }

void line(std::string& s, double x1, double y1, double x2, double y2, const char* style) {
  s += "<line x1=\"" + fmt(x1) + "\" y1=\"" + fmt(y1) + "\" x2=\"" + fmt(x2) + "\" y2=\"" +
       fmt(y2) + "\" " + style + "/>\n";
}

void text(std::string& s, double x, double y, const std::string& t, const char* attrs) {
  s += "<text x=\"" + fmt(x) + "\" y=\"" + fmt(y) + "\" " + attrs + ">" + escape(t) + "</text>\n";
}

void ticks(std::string& s, const DrawnAxis& a, bool isX) {
  const char* major = "stroke=\"#bbbbbb\" stroke-width=\"1\"";
  const char* minor = "stroke=\"#e6e6e6\" stroke-width=\"1\"";
  auto grid = [&](double f, const char* style) {
    if (isX) {
      const double x = kLeft + kWidth * f;
      line(s, x, kTop, x, kTop + kHeight, style);
    } else {
      const double y = kTop + kHeight * (1.0 - f);
      line(s, kLeft, y, kLeft + kWidth, y, style);
    }
  };
  auto label = [&](double f, const std::string& t) {
    if (isX) {
      text(s, kLeft + kWidth * f, kTop + kHeight + 22, t, "text-anchor=\"middle\"");
    } else {
      text(s, kLeft - 8, kTop + kHeight * (1.0 - f) + 5, t, "text-anchor=\"end\"");
    }
  };
  if (a.log) {
    const int lo = static_cast<int>(a.lo), hi = static_cast<int>(a.hi);
    for (int k = lo; k <= hi; ++k) {
      const double f = (k - a.lo) / (a.hi - a.lo);
      grid(f, major);
      label(f, decadeLabel(k));
      if (k == hi) break;
      for (int m = 2; m <= 9; ++m) grid((k + std::log10(m) - a.lo) / (a.hi - a.lo), minor);
    }
  } else {
    for (int i = 0; i <= a.divisions; ++i) {
      const double f = static_cast<double>(i) / a.divisions;
      grid(f, major);
      label(f, linearLabel(a.start + i * a.step, a.step));
    }
  }
}

// The part of the line log10(v) = c + slope * log10(T) inside the plot, in decades.
bool visible(
    const DrawnAxis& x, const DrawnAxis& y, double c, double slope, double& t1, double& t2) {
  double a = (y.lo - c) / slope, b = (y.hi - c) / slope;
  if (a > b) std::swap(a, b);
  t1 = std::max(a, x.lo);
  t2 = std::min(b, x.hi);
  return t2 - t1 > 0.05;
}

void diagonals(std::string& s, const PlotSpec& plot, const DrawnAxis& x, const DrawnAxis& y) {
  const double twoPi = 8.0 * std::atan(1.0);
  const char* style = "stroke=\"#c8c8c8\" stroke-width=\"1\" stroke-dasharray=\"4 3\"";
  auto draw = [&](double c, double slope, const std::string& label) {
    double t1 = 0.0, t2 = 0.0;
    if (!visible(x, y, c, slope, t1, t2)) return;
    const auto X = [&](double t) { return kLeft + kWidth * (t - x.lo) / (x.hi - x.lo); };
    const auto Y = [&](double t) {
      return kTop + kHeight * (1.0 - (c + slope * t - y.lo) / (y.hi - y.lo));
    };
    line(s, X(t1), Y(t1), X(t2), Y(t2), style);
    // Label only lines with room for it: a line that merely clips a corner stays unlabelled.
    if (t2 - t1 < 0.6) return;
    const double tm = t1 + 0.5 * (t2 - t1);
    text(s, X(tm), Y(tm) - 3, label, "font-size=\"11\" fill=\"#888888\"");
  };
  // Constant Sd: PSV = 2 pi Sd / T; constant PSA: PSV = PSA T / (2 pi).
  const double kMin = std::floor(y.lo + x.lo - std::log10(twoPi)) - 1;
  const double kMax = std::ceil(y.hi + x.hi) + 1;
  for (double k = kMin; k <= kMax; ++k) {
    draw(std::log10(twoPi) + k, -1.0, "Sd " + decadeLabel(static_cast<int>(k)) + " cm");
  }
  const double shift = std::log10(plot.accelerationInCm / twoPi);
  for (double k = std::floor(y.lo - x.hi - shift) - 1; k <= std::ceil(y.hi - x.lo - shift) + 1;
       ++k) {
    draw(shift + k, 1.0, "PSA " + decadeLabel(static_cast<int>(k)) + " " + plot.accelerationUnit);
  }
}

}  // namespace

std::string renderSvg(const PlotSpec& plot) {
  double xMin = std::numeric_limits<double>::infinity(), yMin = xMin;
  for (const PlotCurve& c : plot.curves) {
    for (const double v : c.x) {
      if (v > 0.0) xMin = std::min(xMin, v);
    }
    for (const double v : c.y) {
      if (v > 0.0) yMin = std::min(yMin, v);
    }
  }
  const DrawnAxis x = drawnAxis(plot.x, xMin), y = drawnAxis(plot.y, yMin);

  std::string s;
  s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + fmt(kCanvasWidth, "%.0f") +
       "\" height=\"" + fmt(kCanvasHeight, "%.0f") + "\" viewBox=\"0 0 " +
       fmt(kCanvasWidth, "%.0f") + " " + fmt(kCanvasHeight, "%.0f") +
       "\" font-family=\"Helvetica, Arial, sans-serif\" font-size=\"14\">\n";
  s += "<title>" + escape(plot.title) + "</title>\n";
  s += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  s += "<defs><clipPath id=\"plot-area\"><rect x=\"" + fmt(kLeft) + "\" y=\"" + fmt(kTop) +
       "\" width=\"" + fmt(kWidth) + "\" height=\"" + fmt(kHeight) + "\"/></clipPath></defs>\n";
  text(s, kLeft, 30, plot.title, "font-size=\"17\" font-weight=\"bold\"");
  text(s, kLeft, 52, plot.subtitle, "fill=\"#444444\"");

  s += "<g class=\"grid\">\n";
  ticks(s, x, true);
  ticks(s, y, false);
  s += "</g>\n";
  if (plot.tripartite) {
    s += "<g class=\"diagonals\" clip-path=\"url(#plot-area)\">\n";
    diagonals(s, plot, x, y);
    s += "</g>\n";
  }
  s += "<rect x=\"" + fmt(kLeft) + "\" y=\"" + fmt(kTop) + "\" width=\"" + fmt(kWidth) +
       "\" height=\"" + fmt(kHeight) + "\" fill=\"none\" stroke=\"#333333\"/>\n";
  text(s, kLeft + kWidth / 2, kTop + kHeight + 50, plot.xLabel, "text-anchor=\"middle\"");
  s += "<text transform=\"translate(28," + fmt(kTop + kHeight / 2) +
       ") rotate(-90)\" text-anchor=\"middle\">" + escape(plot.yLabel) + "</text>\n";

  // One path per curve; points a logarithmic axis cannot show break the line.
  s += "<g class=\"curves\" clip-path=\"url(#plot-area)\" fill=\"none\" stroke-width=\"2\">\n";
  for (std::size_t k = 0; k < plot.curves.size(); ++k) {
    const PlotCurve& c = plot.curves[k];
    std::string d;
    bool pen = false;
    for (std::size_t j = 0; j < c.x.size(); ++j) {
      const bool drawable = (!x.log || c.x[j] > 0.0) && (!y.log || c.y[j] > 0.0);
      if (!drawable) {
        pen = false;
        continue;
      }
      d += (pen ? " L" : (d.empty() ? "M" : " M")) + fmt(px(x, c.x[j])) + " " + fmt(py(y, c.y[j]));
      pen = true;
    }
    s += "<path class=\"curve\" stroke=\"" + std::string(kColours[k % 8]) + "\" d=\"" + d +
         "\"><title>" + escape(c.label) + "</title></path>\n";
  }
  s += "</g>\n";

  s += "<g class=\"legend\">\n";
  const double lx = kLeft + kWidth + 25;
  for (std::size_t k = 0; k < plot.curves.size(); ++k) {
    const double ly = kTop + 20 + 24.0 * static_cast<double>(k);
    line(s, lx, ly - 5, lx + 30, ly - 5,
         ("stroke=\"" + std::string(kColours[k % 8]) + "\" stroke-width=\"2\"").c_str());
    text(s, lx + 38, ly, plot.curves[k].label, "");
  }
  s += "</g>\n</svg>\n";
  return s;
}

}  // namespace structnum::cli
