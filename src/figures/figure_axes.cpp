// The axes of a figure: each over the data drawn or the range given, from its least to its
// greatest value on a logarithmic axis and in the library's layout on a linear one, their ticks and
// the style of their numbers, and the frame of the plot area on the canvas.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "figure_parts.hpp"
#include "structnum/elementary.hpp"
#include "structnum/plotting.hpp"

namespace structnum::figures {

namespace {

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

}  // namespace

std::string fmt(double v, const char* format) {
  char b[48];
  std::snprintf(b, sizeof b, format, v);
  return b;
}

NumberStyle styleFor(int lowest, int highest) {
  return lowest >= -4 && highest <= 5 ? NumberStyle::decimals : NumberStyle::powers;
}

std::string decadeText(int mantissa, int k, NumberStyle style) {
  char b[48];
  if (style == NumberStyle::powers) {
    std::snprintf(b, sizeof b, "%de%d", mantissa, k);
  } else {
    std::snprintf(b, sizeof b, "%.*f", k < 0 ? -k : 0, mantissa * elementary::exp10(k));
  }
  return b;
}

std::vector<Tick> ticksOf(const DrawnAxis& a, NumberStyle style) {
  std::vector<Tick> ticks;
  if (a.log) {
    // Every decade and its multiples 2..9 that lie on the axis, ascending; the decades labelled,
    // on an axis that holds fewer than three decades 2 and 5 times them too, and on one that
    // holds none every multiple.
    const bool labelMinor = a.divisions < 3;
    const bool labelAll = a.divisions == 0;
    const auto inside = [&](double at) {
      return at > a.lo - kDecadeSlack && at < a.hi + kDecadeSlack;
    };
    const int first = static_cast<int>(std::floor(a.lo + kDecadeSlack));
    const int last = static_cast<int>(std::floor(a.hi + kDecadeSlack));
    for (int k = first; k <= last; ++k) {
      if (inside(k)) ticks.push_back({elementary::exp10(k), true, decadeText(1, k, style)});
      for (int m = 2; m <= 9; ++m) {
        if (!inside(k + elementary::log10(m))) continue;
        const bool labelled = labelAll || (labelMinor && (m == 2 || m == 5));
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

NumberStyle axesStyle(const PlotFrame& f) {
  int lowest = 0, highest = 0;
  auto take = [&](double lo, double hi) {
    lowest = std::min(lowest, static_cast<int>(std::floor(lo + kDecadeSlack)));
    highest = std::max(highest, static_cast<int>(std::ceil(hi - kDecadeSlack)));
  };
  if (f.x.log) take(f.x.lo, f.x.hi);
  if (f.y.log) take(f.y.lo, f.y.hi);
  return styleFor(lowest, highest);
}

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
  a.lo = elementary::log10(least);
  a.hi = elementary::log10(greatest);
  if (a.hi - a.lo < kDecadeSlack) {  // one value: the decade centred on it
    a.lo -= 0.5;
    a.hi += 0.5;
  }
  a.divisions =
      static_cast<int>(std::floor(a.hi + kDecadeSlack) - std::ceil(a.lo - kDecadeSlack)) + 1;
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
    f.y = logarithmicAxis(lo, hi);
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
    const double decade = std::min(kMaxWidth / (f.x.hi - f.x.lo), kMaxHeight / (f.y.hi - f.y.lo));
    f.width = decade * (f.x.hi - f.x.lo);
    f.height = decade * (f.y.hi - f.y.lo);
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

}  // namespace structnum::figures
