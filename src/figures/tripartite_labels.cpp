// The texts of a figure that must keep clear of each other: the tick labels as boxes, and the
// labels of a tripartite plot's diagonals, each placed along its line where it meets no other
// label, no series and no tick label.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "figure_parts.hpp"
#include "structnum/elementary.hpp"

namespace structnum::figures {

namespace {

// Geometry on the canvas: the corners of a text box, convex shapes apart or not.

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

std::string diagonalText(const Figure& plot, const Diagonal& d, NumberStyle style) {
  return d.sd ? "Sd " + decadeText(1, d.k, style) + " cm"
              : "PSA " + decadeText(1, d.k, style) + " " + plot.tripartite->accelerationUnit;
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

}  // namespace

TextBox textBox(const std::string& text, double cx, double cy, double fontSize, double angle) {
  return {text,
          cx,
          cy,
          0.5 * kCharWidth * fontSize * static_cast<double>(text.size()) + kBoxPadding,
          kBoxHalfHeight * fontSize,
          angle};
}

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

std::vector<TextBox> diagonalLabels(const Figure& plot, const PlotFrame& f) {
  return labelsOf(plot, f).diagonal;
}

}  // namespace structnum::figures
