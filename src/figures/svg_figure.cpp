// The SVG figure: the axes laid out over the data drawn (or the ranges given), the grid with its
// tick labels in one number style, the diagonals of a tripartite plot with their labels placed
// where they meet nothing else, the series and the legend.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "figure_layout.hpp"
#include "structnum/elementary.hpp"

namespace structnum::figures {

namespace {

// The plot area at its largest, where it starts on the canvas, and the room about it.
constexpr double kLeft = 90.0, kTop = 70.0, kMaxWidth = 700.0, kMaxHeight = 650.0;
constexpr double kBottomRoom = 72.0, kLegendGap = 25.0, kRightRoom = 15.0;
constexpr double kFontSize = 14.0, kTitleSize = 17.0, kDiagonalFontSize = 11.0;
// A character's width in em for the boxes that keep texts apart, with padding: wider than the
// average character of Helvetica, Arial or DejaVu Sans.
constexpr double kCharWidth = 0.62, kBoxPadding = 3.0, kBoxHalfHeight = 0.65;
// The baseline of a text lies this many em below the centre of its box.
constexpr double kBaselineDrop = 0.35;
// Slack when a logarithm is rounded to a decade, so that 0.1 lies on its decade.
constexpr double kDecadeSlack = 1e-9;

std::string fmt(double v, const char* format = "%.2f") {
  char b[48];
  std::snprintf(b, sizeof b, format, v);
  return b;
}

std::string colour(std::size_t k) {
  const std::vector<std::string_view>& palette = figurePalette();
  return std::string(palette[k % palette.size()]);
}

// How the numbers at decades are written on one plot: all as decimals (0.01, 100), or, where a
// decade beyond 10^-4 or 10^5 is drawn, all as powers of ten (1e-6, 2e-5, 1e3).
enum class NumberStyle { decimals, powers };

NumberStyle styleFor(int lowest, int highest) {
  return lowest >= -4 && highest <= 5 ? NumberStyle::decimals : NumberStyle::powers;
}

// mantissa * 10^k (mantissa 1, 2 or 5) in the style.
std::string decadeText(int mantissa, int k, NumberStyle style) {
  char b[48];
  if (style == NumberStyle::powers) {
    std::snprintf(b, sizeof b, "%de%d", mantissa, k);
  } else {
    std::snprintf(b, sizeof b, "%.*f", k < 0 ? -k : 0, mantissa * elementary::exp10(k));
  }
  return b;
}

// The decimals that write every multiple of the step exactly: those of the step's decade, one
// more for a step of 1.2, 1.5 or 2.5 times a power of ten.
int decimalsFor(double step) {
  const double decade = std::floor(elementary::log10(step) + kDecadeSlack);
  const double mantissa = step / elementary::exp10(decade);
  const int extra = std::fabs(mantissa - std::round(mantissa)) > 1e-6 ? 1 : 0;
  return std::max(0, static_cast<int>(-decade) + extra);
}

std::string linearText(double v, const DrawnAxis& a) {
  if (std::fabs(v) < 1e-9 * a.step) v = 0.0;
  const int decimals = decimalsFor(a.step);
  if (decimals > 6 || std::max(std::fabs(a.lo), std::fabs(a.hi)) >= 1e6) return fmt(v, "%.3g");
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", decimals, v);
  return b;
}

// The least and greatest of the values that pass `keep`; false when none does.
template <typename Keep>
bool extremes(const std::vector<FigureSeries>& curves,
              std::vector<double> FigureSeries::*member,
              Keep keep,
              double& least,
              double& greatest) {
  least = std::numeric_limits<double>::infinity();
  greatest = -least;
  for (const FigureSeries& c : curves) {
    for (const double v : c.*member) {
      if (!std::isfinite(v) || !keep(v)) continue;
      least = std::min(least, v);
      greatest = std::max(greatest, v);
    }
  }
  return least <= greatest;
}

// Geometry on the canvas: points, the corners of a text box, convex shapes apart or not.
struct Point {
  double x = 0.0, y = 0.0;
};

std::array<Point, 4> corners(const TextBox& b) {
  const double a = b.angle * elementary::atan(1.0) / 45.0;
  const double c = elementary::cos(a), s = elementary::sin(a);
  std::array<Point, 4> p;
  const double u[4] = {-1.0, 1.0, 1.0, -1.0}, v[4] = {-1.0, -1.0, 1.0, 1.0};
  for (int k = 0; k < 4; ++k) {
    const double dx = u[k] * b.halfWidth, dy = v[k] * b.halfHeight;
    p[static_cast<std::size_t>(k)] = {b.cx + dx * c - dy * s, b.cy + dx * s + dy * c};
  }
  return p;
}

// Whether two convex shapes (a segment is a shape of two points) overlap or come closer than
// `gap`: no edge normal of either separates them by more than the gap.
bool meet(const Point* a, std::size_t na, const Point* b, std::size_t nb, double gap) {
  auto separated = [&](const Point* p, std::size_t np) {
    for (std::size_t i = 0; i < np; ++i) {
      const Point& p0 = p[i];
      const Point& p1 = p[(i + 1) % np];
      const double nx = p0.y - p1.y, ny = p1.x - p0.x;
      const double length = std::hypot(nx, ny);
      if (!(length > 0.0)) continue;
      double aLo = std::numeric_limits<double>::infinity(), aHi = -aLo, bLo = aLo, bHi = -aLo;
      for (std::size_t k = 0; k < na; ++k) {
        const double d = (a[k].x * nx + a[k].y * ny) / length;
        aLo = std::min(aLo, d);
        aHi = std::max(aHi, d);
      }
      for (std::size_t k = 0; k < nb; ++k) {
        const double d = (b[k].x * nx + b[k].y * ny) / length;
        bLo = std::min(bLo, d);
        bHi = std::max(bHi, d);
      }
      if (aHi + gap < bLo || bHi + gap < aLo) return true;
    }
    return false;
  };
  return !separated(a, na) && !separated(b, nb);
}

TextBox textBox(const std::string& text, double cx, double cy, double fontSize, double angle) {
  return {text,
          cx,
          cy,
          0.5 * kCharWidth * fontSize * static_cast<double>(text.size()) + kBoxPadding,
          kBoxHalfHeight * fontSize,
          angle};
}

// Every major and minor value of a logarithmic axis; the decades are labelled, and on an axis of
// two decades or fewer also 2 and 5 times them.
struct Tick {
  double value = 0.0;
  bool major = false;
  std::string label;  // empty: none
};

std::vector<Tick> ticksOf(const DrawnAxis& a, NumberStyle style) {
  std::vector<Tick> ticks;
  if (a.log) {
    const int lo = static_cast<int>(a.lo), hi = static_cast<int>(a.hi);
    const bool labelMinor = hi - lo <= 2;
    for (int k = lo; k <= hi; ++k) {
      ticks.push_back({elementary::exp10(k), true, decadeText(1, k, style)});
      if (k == hi) break;
      for (int m = 2; m <= 9; ++m) {
        const bool labelled = labelMinor && (m == 2 || m == 5);
        ticks.push_back({m * elementary::exp10(k), false, labelled ? decadeText(m, k, style) : ""});
      }
    }
  } else {
    for (int i = 0; i <= a.divisions; ++i) {
      const double v = a.lo + i * a.step;
      ticks.push_back({v, true, linearText(v, a)});
    }
  }
  return ticks;
}

// A line of constant Sd or PSA where it crosses a tripartite plot.
struct Diagonal {
  bool sd = true;  // constant Sd (falling with the period), else constant PSA
  int k = 0;       // the decade of its Sd in cm or its PSA in the acceleration unit
  double c = 0.0;  // log10(PSV) = c + slope * log10(T)
  double slope = -1.0;
  double t1 = 0.0, t2 = 0.0;  // the decades of T where it crosses the plot
};

std::vector<Diagonal> diagonalsOf(const Figure& plot, const PlotFrame& f) {
  std::vector<Diagonal> out;
  if (!plot.tripartite) return out;
  const double logTwoPi = elementary::log10(8.0 * elementary::atan(1.0));
  const double shift = elementary::log10(plot.tripartite->accelerationInCm) - logTwoPi;
  auto add = [&](bool sd, int k, double c, double slope) {
    double a = (f.y.lo - c) / slope, b = (f.y.hi - c) / slope;
    if (a > b) std::swap(a, b);
    const double t1 = std::max(a, f.x.lo), t2 = std::min(b, f.x.hi);
    if (t2 - t1 > 0.05) out.push_back({sd, k, c, slope, t1, t2});
  };
  // Constant Sd: PSV = 2 pi Sd / T; constant PSA: PSV = PSA T / (2 pi).
  for (int k = static_cast<int>(std::floor(f.y.lo + f.x.lo - logTwoPi));
       k <= static_cast<int>(std::ceil(f.y.hi + f.x.hi - logTwoPi)); ++k) {
    add(true, k, logTwoPi + k, -1.0);
  }
  for (int k = static_cast<int>(std::floor(f.y.lo - f.x.hi - shift));
       k <= static_cast<int>(std::ceil(f.y.hi - f.x.lo - shift)); ++k) {
    add(false, k, shift + k, 1.0);
  }
  return out;
}

NumberStyle axesStyle(const PlotFrame& f) {
  int lowest = 0, highest = 0;
  auto take = [&](double lo, double hi) {
    lowest = std::min(lowest, static_cast<int>(lo));
    highest = std::max(highest, static_cast<int>(hi));
  };
  if (f.x.log) take(f.x.lo, f.x.hi);
  if (f.y.log) take(f.y.lo, f.y.hi);
  return styleFor(lowest, highest);
}

std::string diagonalText(const Figure& plot, const Diagonal& d, NumberStyle style) {
  return d.sd ? "Sd " + decadeText(1, d.k, style) + " cm"
              : "PSA " + decadeText(1, d.k, style) + " " + plot.tripartite->accelerationUnit;
}

// The labelled ticks of both axes as boxes: x below the plot area, y to its left, right-aligned.
std::vector<TextBox> tickBoxes(const PlotFrame& f, NumberStyle style) {
  std::vector<TextBox> boxes;
  for (const Tick& t : ticksOf(f.x, style)) {
    if (t.label.empty()) continue;
    boxes.push_back(textBox(t.label, f.px(t.value),
                            f.top + f.height + 22.0 - kBaselineDrop * kFontSize, kFontSize, 0.0));
  }
  for (const Tick& t : ticksOf(f.y, style)) {
    if (t.label.empty()) continue;
    TextBox b = textBox(t.label, 0.0, f.py(t.value), kFontSize, 0.0);
    b.cx = f.left - 8.0 - b.halfWidth + kBoxPadding;
    boxes.push_back(b);
  }
  return boxes;
}

// The curves as drawn: runs of canvas points, broken where a logarithmic axis cannot show a point.
std::vector<std::vector<Point>> polylines(const FigureSeries& c, const PlotFrame& f) {
  std::vector<std::vector<Point>> runs(1);
  for (std::size_t j = 0; j < c.x.size() && j < c.y.size(); ++j) {
    const bool drawable = std::isfinite(c.x[j]) && std::isfinite(c.y[j]) &&
                          (!f.x.log || c.x[j] > 0.0) && (!f.y.log || c.y[j] > 0.0);
    if (!drawable) {
      if (!runs.back().empty()) runs.emplace_back();
      continue;
    }
    runs.back().push_back({f.px(c.x[j]), f.py(c.y[j])});
  }
  if (runs.back().empty()) runs.pop_back();
  return runs;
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

// The diagonals' labels in one style, each placed greedily, in the order of the diagonals, at the
// first position along its line (the middle of its visible part first) where it fits.
std::vector<TextBox> placeLabels(const Figure& plot,
                                 const PlotFrame& f,
                                 const std::vector<Diagonal>& diagonals,
                                 NumberStyle style,
                                 std::vector<int>& decades) {
  decades.clear();
  // What a label must keep clear of: the tick labels, the curves and the labels placed before it.
  std::vector<TextBox> placed;
  const std::vector<TextBox> ticks = tickBoxes(f, style);
  std::vector<std::array<Point, 2>> segments;
  for (const FigureSeries& c : plot.series) {
    for (const std::vector<Point>& run : polylines(c, f)) {
      for (std::size_t j = 1; j < run.size(); ++j) segments.push_back({run[j - 1], run[j]});
      if (run.size() == 1) segments.push_back({run[0], run[0]});
    }
  }
  constexpr double kGap = 2.0, kStep = 0.01;
  auto fits = [&](const TextBox& b) {
    const std::array<Point, 4> p = corners(b);
    for (const Point& q : p) {
      if (q.x < f.left + kGap || q.x > f.left + f.width - kGap || q.y < f.top + kGap ||
          q.y > f.top + f.height - kGap) {
        return false;
      }
    }
    for (const auto& seg : segments) {
      if (meet(p.data(), 4, seg.data(), 2, kGap)) return false;
    }
    const auto clear = [&](const std::vector<TextBox>& others) {
      for (const TextBox& o : others) {
        const std::array<Point, 4> q = corners(o);
        if (meet(p.data(), 4, q.data(), 4, kGap)) return false;
      }
      return true;
    };
    return clear(ticks) && clear(placed);
  };
  for (const Diagonal& d : diagonals) {
    const std::string label = diagonalText(plot, d, style);
    // Positions along the line, the middle of its visible part first.
    std::vector<double> positions;
    const int steps = static_cast<int>((d.t2 - d.t1) / kStep);
    for (int i = 0; i <= steps; ++i) positions.push_back(d.t1 + i * kStep);
    const double middle = 0.5 * (d.t1 + d.t2);
    std::stable_sort(positions.begin(), positions.end(), [&](double a, double b) {
      return std::fabs(a - middle) < std::fabs(b - middle);
    });
    for (const double t : positions) {
      const double T = elementary::exp10(t), v = elementary::exp10(d.c + d.slope * t);
      const TextBox b = textBox(label, f.px(T), f.py(v), kDiagonalFontSize, d.sd ? 45.0 : -45.0);
      if (fits(b)) {
        placed.push_back(b);
        decades.push_back(d.k);
        break;
      }
    }
  }
  return placed;
}

// The number style of a plot and its diagonals' labels: decimals unless an axis or a placed label
// needs a decade beyond them.
struct Labels {
  NumberStyle style = NumberStyle::decimals;
  std::vector<TextBox> diagonal;
};

Labels labelsOf(const Figure& plot, const PlotFrame& f) {
  const std::vector<Diagonal> diagonals = diagonalsOf(plot, f);
  Labels l;
  l.style = axesStyle(f);
  std::vector<int> decades;
  l.diagonal = placeLabels(plot, f, diagonals, l.style, decades);
  const bool beyond = std::any_of(decades.begin(), decades.end(),
                                  [](int k) { return styleFor(k, k) == NumberStyle::powers; });
  if (l.style == NumberStyle::decimals && beyond) {
    l.style = NumberStyle::powers;
    l.diagonal = placeLabels(plot, f, diagonals, l.style, decades);
  }
  return l;
}

}  // namespace

double DrawnAxis::fraction(double v) const {
  if (log) return (elementary::log10(v) - lo) / (hi - lo);
  return (v - lo) / (hi - lo);
}

DrawnAxis logarithmicAxis(double least, double greatest) {
  if (!(least > 0.0 && greatest >= least && std::isfinite(greatest))) {
    throw std::invalid_argument("a logarithmic axis needs positive finite values");
  }
  DrawnAxis a;
  a.log = true;
  a.lo = std::floor(elementary::log10(least) + kDecadeSlack);
  a.hi = std::ceil(elementary::log10(greatest) - kDecadeSlack);
  if (a.hi <= a.lo) a.hi = a.lo + 1.0;
  a.divisions = static_cast<int>(a.hi - a.lo);
  return a;
}

DrawnAxis linearAxis(double least, double greatest) {
  // The library's linear layout depends on the least and greatest value only.
  const SpectrumTable range{{1.0, 2.0}, {{least, greatest}}};
  const AxisLayout y = plotLayout(range, Abscissa::frequency, AxisKind::linear, AxisKind::linear).y;
  DrawnAxis a;
  a.lo = y.low();
  a.hi = y.high();
  a.divisions = y.divisions;
  a.step = y.step;
  return a;
}

double PlotFrame::px(double v) const { return left + width * x.fraction(v); }
double PlotFrame::py(double v) const { return top + height * (1.0 - y.fraction(v)); }

namespace {

// The drawn axis over a range given: checked, then as over data at its ends.
DrawnAxis rangedAxis(const FigureRange& r, bool log, const char* name) {
  const auto text = [](double v) { return fmt(v, "%.17g"); };
  if (!std::isfinite(r.least) || !std::isfinite(r.greatest) || !(r.least < r.greatest)) {
    throw std::invalid_argument(std::string("figure.") + name + ".range: " + text(r.least) +
                                " to " + text(r.greatest) + " is not an ascending finite range");
  }
  if (log && !(r.least > 0.0)) {
    throw std::invalid_argument(std::string("figure.") + name + ".range: " + text(r.least) +
                                " is not positive, on a logarithmic axis");
  }
  return log ? logarithmicAxis(r.least, r.greatest) : linearAxis(r.least, r.greatest);
}

}  // namespace

PlotFrame plotFrame(const Figure& plot) {
  if (plot.tripartite && !(plot.tripartite->accelerationInCm > 0.0 &&
                           std::isfinite(plot.tripartite->accelerationInCm))) {
    throw std::invalid_argument(
        "figure.tripartite.accelerationInCm: " + fmt(plot.tripartite->accelerationInCm, "%.17g") +
        " is not positive and finite");
  }
  const bool logX = plot.tripartite || plot.x.kind == AxisKind::logarithmic;
  const bool logY = plot.tripartite || plot.y.kind == AxisKind::logarithmic;
  const auto any = [](double) { return true; };
  const auto positive = [](double v) { return v > 0.0; };
  double lo = 0.0, hi = 0.0;
  PlotFrame f;
  if (plot.x.range) {
    f.x = rangedAxis(*plot.x.range, logX, "x");
  } else if (logX) {
    if (!extremes(plot.series, &FigureSeries::x, positive, lo, hi)) {
      throw std::invalid_argument("a logarithmic x axis needs a positive abscissa");
    }
    f.x = logarithmicAxis(lo, hi);
  } else {
    if (!extremes(plot.series, &FigureSeries::x, any, lo, hi)) {
      throw std::invalid_argument("the plot has no point to draw");
    }
    f.x = linearAxis(lo, hi);
  }
  if (plot.y.range) {
    f.y = rangedAxis(*plot.y.range, logY, "y");
  } else if (logY) {
    if (!extremes(plot.series, &FigureSeries::y, positive, lo, hi)) {
      throw std::invalid_argument(
          "a logarithmic y axis needs a positive ordinate; all are zero or negative");
    }
    f.y = logarithmicAxis(std::max(lo, hi * elementary::exp10(-kFigureOrdinateDecades)), hi);
  } else {
    if (!extremes(plot.series, &FigureSeries::y, any, lo, hi)) {
      throw std::invalid_argument("the plot has no point to draw");
    }
    f.y = linearAxis(lo, hi);
  }
  f.left = kLeft;
  f.top = kTop;
  f.width = kMaxWidth;
  f.height = kMaxHeight;
  if (plot.tripartite) {
    const double decade = std::min(kMaxWidth / f.x.divisions, kMaxHeight / f.y.divisions);
    f.width = decade * f.x.divisions;
    f.height = decade * f.y.divisions;
  }
  std::size_t longest = 0;
  for (const FigureSeries& c : plot.series) longest = std::max(longest, c.label.size());
  const double legend = 38.0 + kCharWidth * kFontSize * static_cast<double>(longest);
  const double title = std::max(kCharWidth * kTitleSize * static_cast<double>(plot.title.size()),
                                kCharWidth * kFontSize * static_cast<double>(plot.subtitle.size()));
  f.canvasWidth =
      std::ceil(std::max(f.left + f.width + kLegendGap + legend, f.left + title) + kRightRoom);
  f.canvasHeight = std::ceil(f.top + f.height + kBottomRoom);
  return f;
}

std::vector<TextBox> diagonalLabels(const Figure& plot, const PlotFrame& f) {
  return labelsOf(plot, f).diagonal;
}

namespace {

std::string svgOf(const Figure& plot) {
  const PlotFrame f = plotFrame(plot);
  const std::vector<Diagonal> diagonals = diagonalsOf(plot, f);
  const Labels labels = labelsOf(plot, f);
  const NumberStyle style = labels.style;

  std::string s;
  s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + fmt(f.canvasWidth, "%.0f") +
       "\" height=\"" + fmt(f.canvasHeight, "%.0f") + "\" viewBox=\"0 0 " +
       fmt(f.canvasWidth, "%.0f") + " " + fmt(f.canvasHeight, "%.0f") +
       "\" font-family=\"Helvetica, Arial, sans-serif\" font-size=\"" + fmt(kFontSize, "%g") +
       "\">\n";
  s += "<title>" + xmlText(plot.title) + "</title>\n";
  s += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  s += "<defs><clipPath id=\"plot-area\"><rect x=\"" + fmt(f.left) + "\" y=\"" + fmt(f.top) +
       "\" width=\"" + fmt(f.width) + "\" height=\"" + fmt(f.height) + "\"/></clipPath></defs>\n";
  text(s, f.left, 30, plot.title,
       "font-size=\"" + fmt(kTitleSize, "%g") + "\" font-weight=\"bold\"");
  text(s, f.left, 52, plot.subtitle, "fill=\"#444444\"");

  s += "<g class=\"grid\">\n";
  grid(s, f, style);
  s += "</g>\n";
  if (plot.tripartite) {
    s += "<g class=\"diagonals\" clip-path=\"url(#plot-area)\">\n";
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

  // One path per curve, the underlays first so that the others lie on them.
  s += "<g class=\"curves\" clip-path=\"url(#plot-area)\" fill=\"none\">\n";
  for (const bool underlays : {true, false}) {
    for (const FigureSeries& c : plot.series) {
      if ((c.style == SeriesStyle::underlay) != underlays) continue;
      std::string d;
      for (const std::vector<Point>& run : polylines(c, f)) {
        for (std::size_t j = 0; j < run.size(); ++j) {
          d += std::string(j > 0 ? " L" : (d.empty() ? "M" : " M")) + fmt(run[j].x) + " " +
               fmt(run[j].y);
        }
      }
      s += "<path class=\"curve\" stroke=\"" + std::string(colour(c.colour)) + "\" " +
           ((c.style == SeriesStyle::underlay)
                ? "stroke-width=\"1.5\" stroke-dasharray=\"6 4\" stroke-opacity=\"0.55\""
                : "stroke-width=\"2\"") +
           " d=\"" + d + "\"><title>" + xmlText(c.label) + "</title></path>\n";
    }
  }
  s += "</g>\n";

  s += "<g class=\"legend\">\n";
  const double lx = f.left + f.width + kLegendGap;
  for (std::size_t k = 0; k < plot.series.size(); ++k) {
    const FigureSeries& c = plot.series[k];
    const double ly = f.top + 20 + 24.0 * static_cast<double>(k);
    line(s, lx, ly - 5, lx + 30, ly - 5,
         "stroke=\"" + std::string(colour(c.colour)) + "\" " +
             ((c.style == SeriesStyle::underlay)
                  ? "stroke-width=\"1.5\" stroke-dasharray=\"6 4\" stroke-opacity=\"0.55\""
                  : "stroke-width=\"2\""));
    text(s, lx + 38, ly, c.label, "");
  }
  s += "</g>\n</svg>\n";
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

std::string renderSvg(const Figure& figure) { return figures::svgOf(figure); }

}  // namespace structnum
