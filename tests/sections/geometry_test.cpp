// An independent check of the section formulas: every plate shape is built here as a union of
// disjoint rectangles, and area, centroid, second moments, elastic moduli (at the extreme fibre)
// and plastic moduli (about the equal-area axis, found by bisection) are integrated from that
// geometry. On random sections of realistic proportions CPROPS agrees to 1e-10 relative.
// Torsion constants and shear areas are conventions, not integrals of the geometry; the worked
// sections check them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "sections/section_kernels.hpp"
#include "structnum/structnum.h"

namespace sn = structnum::detail;

namespace {

using Real = long double;

// x across the width, y along the depth.
struct Rect {
  Real x0, x1, y0, y1;
};

// Integral of |s - axis| over [a, b].
Real absoluteMoment(Real a, Real b, Real axis) {
  if (axis <= a) return ((b - axis) * (b - axis) - (a - axis) * (a - axis)) / 2;
  if (axis >= b) return ((axis - a) * (axis - a) - (axis - b) * (axis - b)) / 2;
  return ((axis - a) * (axis - a) + (b - axis) * (b - axis)) / 2;
}

// Properties of a union of rectangles along one direction: `lo` and `hi` pick the extent of a
// rectangle along the direction in which distances are measured, `across` its extent across.
struct Direction {
  Real centroid, inertia, modulus, plastic, neutralAxis;
};

Direction integrate(const std::vector<Rect>& rects,
                    Real Rect::*lo,
                    Real Rect::*hi,
                    Real Rect::*acrossLo,
                    Real Rect::*acrossHi) {
  Real area = 0, moment = 0, minCoord = INFINITY, maxCoord = -INFINITY;
  for (const Rect& r : rects) {
    const Real w = r.*acrossHi - r.*acrossLo, h = r.*hi - r.*lo;
    area += w * h;
    moment += w * h * (r.*lo + r.*hi) / 2;
    minCoord = std::min(minCoord, r.*lo);
    maxCoord = std::max(maxCoord, r.*hi);
  }
  Direction d{};
  d.centroid = moment / area;
  Real extreme = 0;
  for (const Rect& r : rects) {
    const Real w = r.*acrossHi - r.*acrossLo;
    const Real a = r.*lo - d.centroid, b = r.*hi - d.centroid;
    d.inertia += w * (b * b * b - a * a * a) / 3;
    extreme = std::max({extreme, std::fabs(a), std::fabs(b)});
  }
  d.modulus = d.inertia / extreme;
  // Equal-area axis: the area on the low side grows monotonically with the axis position.
  auto areaBelow = [&](Real axis) {
    Real below = 0;
    for (const Rect& r : rects) {
      const Real w = r.*acrossHi - r.*acrossLo;
      below += w * std::clamp(axis - r.*lo, Real{0}, r.*hi - r.*lo);
    }
    return below;
  };
  Real a = minCoord, b = maxCoord;
  for (int i = 0; i < 200 && a < b; ++i) {
    const Real mid = (a + b) / 2;
    if (mid <= a || mid >= b) break;
    (areaBelow(mid) < area / 2 ? a : b) = mid;
  }
  d.neutralAxis = (a + b) / 2;
  for (const Rect& r : rects) {
    d.plastic += (r.*acrossHi - r.*acrossLo) * absoluteMoment(r.*lo, r.*hi, d.neutralAxis);
  }
  return d;
}

struct Geometry {
  Real area = 0;
  Direction x, y;  // x: bending about the x axis (distances along the depth); y: about y
};

Geometry analyse(const std::vector<Rect>& rects) {
  Geometry g;
  for (const Rect& r : rects) g.area += (r.x1 - r.x0) * (r.y1 - r.y0);
  g.x = integrate(rects, &Rect::y0, &Rect::y1, &Rect::x0, &Rect::x1);
  g.y = integrate(rects, &Rect::x0, &Rect::x1, &Rect::y0, &Rect::y1);
  return g;
}

std::vector<Rect> mirrored(std::vector<Rect> rects, Real offset) {
  // The rectangles shifted by offset to the right, and their mirror image about x = 0.
  const std::size_t n = rects.size();
  for (std::size_t i = 0; i < n; ++i) {
    rects[i].x0 += offset;
    rects[i].x1 += offset;
    rects.push_back({-rects[i].x1, -rects[i].x0, rects[i].y0, rects[i].y1});
  }
  return rects;
}

// The plates of each shape, depth measured down from the top face. dims as CPROPS takes them.
std::vector<Rect> channelPlates(Real d, Real bf, Real tf, Real tw) {
  return {{0, bf, 0, tf}, {0, tw, tf, d - tf}, {0, bf, d - tf, d}};
}
std::vector<Rect> anglePlates(Real d, Real b, Real tf, Real tw) {
  return {{0, b, 0, tf}, {0, tw, tf, d}};
}

std::vector<Rect> plates(int32_t code, const std::array<double, 6>& v) {
  const Real d = v[0], b = v[1], tf = v[2], tw = v[3], e4 = v[4], e5 = v[5];
  switch (code) {
    case 1:  // top flange b x tf, web tw, bottom flange e4 x e5, on one centre line
      return {{-b / 2, b / 2, 0, tf}, {-tw / 2, tw / 2, tf, d - e5}, {-e4 / 2, e4 / 2, d - e5, d}};
    case 2:
      return channelPlates(d, b, tf, tw);
    case 3:
      return {{-b / 2, b / 2, 0, tf}, {-tw / 2, tw / 2, tf, d}};
    case 4:
      return anglePlates(d, b, tf, tw);
    case 5:  // vertical legs back to back across the gap e4
      return mirrored(anglePlates(d, (b - e4) / 2, tf, tw), e4 / 2);
    case 6:
      return {{0, b, 0, tf}, {0, b, d - tf, d}, {0, tw, tf, d - tf}, {b - tw, b, tf, d - tf}};
    case 8:
      return {{0, b, 0, d}};
    case 11:  // webs back to back across the gap e4
      return mirrored(channelPlates(d, (b - e4) / 2, tf, tw), e4 / 2);
  }
  return {};
}

// Random sections of realistic proportions, uniform in each ratio; a fixed seed and a portable
// mapping of the generator's bits, so every platform draws the same sections.
class Draw {
 public:
  explicit Draw(std::uint64_t seed) : gen_(seed) {}
  double operator()(double lo, double hi) {
    const double u = static_cast<double>(gen_() >> 11) * 0x1p-53;
    return lo + (hi - lo) * u;
  }

 private:
  std::mt19937_64 gen_;
};

std::array<double, 6> randomSection(int32_t code, Draw& r) {
  const double d = r(2.0, 40.0);
  switch (code) {
    case 1: {
      // Flanges of very different sizes, so the plastic axis falls in either flange or the web.
      const double bt = d * r(0.15, 2.0), bb = d * r(0.15, 2.0);
      const double tt = d * r(0.02, 0.25), tb = d * r(0.02, 0.25);
      const double tw = std::min(bt, bb) * r(0.03, 0.5);
      return {d, bt, tt, tw, bb, tb};
    }
    case 2:
    case 11: {
      const double bf = d * r(0.1, 0.8), tf = d * r(0.02, 0.2), tw = bf * r(0.03, 0.8);
      if (code == 2) return {d, bf, tf, tw, 0, 0};
      const double gap = r(0.0, 1.0) < 0.2 ? 0.0 : d * r(0.0, 0.4);
      return {d, 2 * bf + gap, tf, tw, gap, 0};
    }
    case 3: {
      const double bf = d * r(0.2, 2.0), tf = d * r(0.02, 0.4), tw = bf * r(0.02, 0.9);
      return {d, bf, tf, tw, 0, 0};
    }
    case 4:
    case 5: {
      const double b = d * r(0.25, 3.0);
      const double tf = std::min(d, b) * r(0.02, 0.4), tw = std::min(d, b) * r(0.02, 0.4);
      if (code == 4) return {d, b, tf, tw, 0, 0};
      const double gap = r(0.0, 1.0) < 0.2 ? 0.0 : d * r(0.0, 0.3);
      return {d, 2 * b + gap, tf, tw, gap, 0};
    }
    case 6: {
      const double b = d * r(0.2, 3.0);
      return {d, b, d * r(0.01, 0.45), b * r(0.01, 0.45), 0, 0};
    }
    default:  // 8
      return {d, d * r(0.05, 20.0), 0, 0, 0, 0};
  }
}

::testing::AssertionResult close(const char* what, double actual, Real expected) {
  const Real err = std::fabs(static_cast<Real>(actual) - expected);
  if (err <= 1e-10L * std::fabs(expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << what << ": CPROPS " << actual << ", geometry " << static_cast<double>(expected)
         << ", relative error " << static_cast<double>(err / std::fabs(expected));
}

class Geometric : public ::testing::TestWithParam<int32_t> {};

TEST_P(Geometric, AgreesWithTheIntegratedRectangles) {
  const int32_t code = GetParam();
  Draw draw(0x5ec7'1000u + static_cast<std::uint64_t>(code));
  // Where the plastic axes fall: at or above the first plate boundary, between, or beyond.
  std::array<int, 3> cutX{}, cutY{};
  constexpr int kSections = 300;
  for (int n = 0; n < kSections; ++n) {
    const std::array<double, 6> dims = randomSection(code, draw);
    SCOPED_TRACE(::testing::Message()
                 << "section " << n << ": " << dims[0] << ", " << dims[1] << ", " << dims[2] << ", "
                 << dims[3] << ", " << dims[4] << ", " << dims[5]);
    std::array<double, 12> p{};
    int32_t c = code;
    CPROPS(dims.data(), p.data(), &c);
    const Geometry g = analyse(plates(code, dims));

    EXPECT_TRUE(close("area", p[0], g.area));
    EXPECT_TRUE(close("inertiaX", p[2], g.x.inertia));
    EXPECT_TRUE(close("inertiaY", p[3], g.y.inertia));
    EXPECT_TRUE(close("modulusX", p[6], g.x.modulus));
    EXPECT_TRUE(close("modulusY", p[7], g.y.modulus));
    EXPECT_TRUE(close("plasticX", p[8], g.x.plastic));
    EXPECT_TRUE(close("plasticY", p[9], g.y.plastic));
    EXPECT_TRUE(close("gyrationX", p[10], std::sqrt(g.x.inertia / g.area)));
    EXPECT_TRUE(close("gyrationY", p[11], std::sqrt(g.y.inertia / g.area)));
    if (code == 2 || code == 4) {
      // The offset of the centroid from the back of the web or vertical leg.
      sn::SectionProperties s;
      double offset = 0.0;
      if (code == 2) sn::channelSection(dims.data(), s, offset);
      if (code == 4) sn::angleSection(dims.data(), s, offset);
      EXPECT_TRUE(close("centroidOffset", offset, g.y.centroid));
    }
    // Tally which plate each plastic axis cuts (y measured down, x from the back or centre).
    const Real yp = g.x.neutralAxis, xp = g.y.neutralAxis;
    switch (code) {
      case 1:
        ++cutX[yp <= dims[2] ? 0 : yp <= dims[0] - dims[5] ? 1 : 2];
        break;
      case 2:
        ++cutY[xp >= dims[3] ? 0 : 1];
        break;
      case 3:
        ++cutX[yp >= dims[2] ? 0 : 1];
        break;
      case 4:
        ++cutX[yp >= dims[2] ? 0 : 1];
        ++cutY[xp >= dims[3] ? 0 : 1];
        break;
    }
  }
  // Every case split of the shape is exercised many times.
  const int least = kSections / 20;
  switch (code) {
    case 1:
      for (std::size_t k = 0; k < 3; ++k) EXPECT_GE(cutX[k], least) << "x case " << k;
      break;
    case 2:
      for (std::size_t k = 0; k < 2; ++k) EXPECT_GE(cutY[k], least) << "y case " << k;
      break;
    case 3:
      for (std::size_t k = 0; k < 2; ++k) EXPECT_GE(cutX[k], least) << "x case " << k;
      break;
    case 4:
      for (std::size_t k = 0; k < 2; ++k) EXPECT_GE(cutX[k], least) << "x case " << k;
      for (std::size_t k = 0; k < 2; ++k) EXPECT_GE(cutY[k], least) << "y case " << k;
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Sections,
                         Geometric,
                         ::testing::Values(1, 2, 3, 4, 5, 6, 8, 11),
                         [](const auto& p) { return "Code" + std::to_string(p.param); });

}  // namespace
