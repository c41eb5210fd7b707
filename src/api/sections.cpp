// The checked section properties: each shape's dimensions are checked by name, then the plate
// formulas run through the same dispatch as the C routine, on a record of the call's own.
#include "structnum/sections.hpp"

#include <cmath>
#include <cstdint>
#include <string>

#include "api/check.hpp"
#include "sections/sections.hpp"

namespace structnum {

namespace {

using api::fail;
using api::show;

void positive(const char* name, double v) {
  if (!(v > 0.0)) fail(std::string(name) + " " + show(v) + " must be positive");
  if (!std::isfinite(v)) fail(std::string(name) + " " + show(v) + " must be finite");
}

void less(const char* name, double v, const char* boundName, double bound) {
  if (!(v < bound)) {
    fail(std::string(name) + " " + show(v) + " must be less than the " + boundName + " " +
         show(bound));
  }
}

SectionProperties compute(int code, const std::array<double, 6>& dims) {
  detail::SectionProperties record;
  std::array<double, 12> props{};
  detail::CPROPS(dims.data(), props.data(), code, record);
  SectionProperties p;
  p.area = props[0];
  p.torsionConstant = props[1];
  p.inertiaX = props[2];
  p.inertiaY = props[3];
  p.shearAreaY = props[4];
  p.shearAreaX = props[5];
  p.modulusX = props[6];
  p.modulusY = props[7];
  p.plasticX = props[8];
  p.plasticY = props[9];
  p.gyrationX = props[10];
  p.gyrationY = props[11];
  return p;
}

void checkGap(double gap, double overallWidth, double webThickness, const char* web) {
  if (!std::isfinite(gap)) fail("gap " + show(gap) + " must be finite");
  if (gap < 0.0) fail("gap " + show(gap) + " must not be negative");
  const double half = (overallWidth - gap) / 2.0;
  if (!(half > webThickness)) {
    fail("the overall width " + show(overallWidth) + " less the gap " + show(gap) +
         " leaves halves " + show(half) + " wide, not more than the " + web + " " +
         show(webThickness));
  }
}

}  // namespace

std::array<double, 12> SectionProperties::values() const noexcept {
  return {area,     torsionConstant, inertiaX, inertiaY, shearAreaY, shearAreaX,
          modulusX, modulusY,        plasticX, plasticY, gyrationX,  gyrationY};
}

const std::array<PropertyInfo, 12> kSectionPropertyInfo = {{
    {"area", "cross-sectional area", 2},
    {"torsion_constant", "torsion constant", 4},
    {"inertia_x", "second moment of area about x", 4},
    {"inertia_y", "second moment of area about y", 4},
    {"shear_area_y", "shear area, shear parallel to the depth", 2},
    {"shear_area_x", "shear area, shear parallel to the width", 2},
    {"modulus_x", "elastic section modulus about x", 3},
    {"modulus_y", "elastic section modulus about y", 3},
    {"plastic_x", "plastic section modulus about x", 3},
    {"plastic_y", "plastic section modulus about y", 3},
    {"gyration_x", "radius of gyration about x", 1},
    {"gyration_y", "radius of gyration about y", 1},
}};

SectionProperties sectionProperties(const IShape& s) {
  positive("depth", s.depth);
  positive("top flange width", s.topFlangeWidth);
  positive("top flange thickness", s.topFlangeThickness);
  positive("web thickness", s.webThickness);
  positive("bottom flange width", s.bottomFlangeWidth);
  positive("bottom flange thickness", s.bottomFlangeThickness);
  less("web thickness", s.webThickness, "top flange width", s.topFlangeWidth);
  less("web thickness", s.webThickness, "bottom flange width", s.bottomFlangeWidth);
  if (!(s.topFlangeThickness + s.bottomFlangeThickness < s.depth)) {
    fail("the flange thicknesses " + show(s.topFlangeThickness) + " + " +
         show(s.bottomFlangeThickness) + " must together be less than the depth " + show(s.depth));
  }
  return compute(1, {s.depth, s.topFlangeWidth, s.topFlangeThickness, s.webThickness,
                     s.bottomFlangeWidth, s.bottomFlangeThickness});
}

SectionProperties sectionProperties(const Channel& s) {
  positive("depth", s.depth);
  positive("flange width", s.flangeWidth);
  positive("flange thickness", s.flangeThickness);
  positive("web thickness", s.webThickness);
  less("twice the flange thickness", 2.0 * s.flangeThickness, "depth", s.depth);
  less("web thickness", s.webThickness, "flange width", s.flangeWidth);
  return compute(2, {s.depth, s.flangeWidth, s.flangeThickness, s.webThickness, 0.0, 0.0});
}

SectionProperties sectionProperties(const DoubleChannel& s) {
  positive("depth", s.depth);
  positive("overall width", s.overallWidth);
  positive("flange thickness", s.flangeThickness);
  positive("web thickness", s.webThickness);
  less("twice the flange thickness", 2.0 * s.flangeThickness, "depth", s.depth);
  checkGap(s.gap, s.overallWidth, s.webThickness, "web thickness");
  return compute(11, {s.depth, s.overallWidth, s.flangeThickness, s.webThickness, s.gap, 0.0});
}

SectionProperties sectionProperties(const Tee& s) {
  positive("depth", s.depth);
  positive("flange width", s.flangeWidth);
  positive("flange thickness", s.flangeThickness);
  positive("stem thickness", s.stemThickness);
  less("flange thickness", s.flangeThickness, "depth", s.depth);
  less("stem thickness", s.stemThickness, "flange width", s.flangeWidth);
  return compute(3, {s.depth, s.flangeWidth, s.flangeThickness, s.stemThickness, 0.0, 0.0});
}

SectionProperties sectionProperties(const Angle& s) {
  positive("depth", s.depth);
  positive("width", s.width);
  positive("horizontal leg thickness", s.horizontalLegThickness);
  positive("vertical leg thickness", s.verticalLegThickness);
  less("horizontal leg thickness", s.horizontalLegThickness, "depth", s.depth);
  less("vertical leg thickness", s.verticalLegThickness, "width", s.width);
  return compute(4, {s.depth, s.width, s.horizontalLegThickness, s.verticalLegThickness, 0.0, 0.0});
}

SectionProperties sectionProperties(const DoubleAngle& s) {
  positive("depth", s.depth);
  positive("overall width", s.overallWidth);
  positive("horizontal leg thickness", s.horizontalLegThickness);
  positive("vertical leg thickness", s.verticalLegThickness);
  less("horizontal leg thickness", s.horizontalLegThickness, "depth", s.depth);
  checkGap(s.gap, s.overallWidth, s.verticalLegThickness, "vertical leg thickness");
  return compute(
      5, {s.depth, s.overallWidth, s.horizontalLegThickness, s.verticalLegThickness, s.gap, 0.0});
}

SectionProperties sectionProperties(const Box& s) {
  positive("depth", s.depth);
  positive("width", s.width);
  positive("flange thickness", s.flangeThickness);
  positive("web thickness", s.webThickness);
  less("twice the flange thickness", 2.0 * s.flangeThickness, "depth", s.depth);
  less("twice the web thickness", 2.0 * s.webThickness, "width", s.width);
  return compute(6, {s.depth, s.width, s.flangeThickness, s.webThickness, 0.0, 0.0});
}

SectionProperties sectionProperties(const Pipe& s) {
  positive("diameter", s.diameter);
  positive("wall thickness", s.thickness);
  if (!(2.0 * s.thickness <= s.diameter)) {
    fail("wall thickness " + show(s.thickness) + " must not exceed half the diameter " +
         show(s.diameter));
  }
  return compute(7, {s.diameter, 0.0, 0.0, s.thickness, 0.0, 0.0});
}

SectionProperties sectionProperties(const Circle& s) {
  positive("diameter", s.diameter);
  return compute(7, {s.diameter, 0.0, 0.0, 0.0, 0.0, 0.0});
}

SectionProperties sectionProperties(const Rectangle& s) {
  positive("depth", s.depth);
  positive("width", s.width);
  return compute(8, {s.depth, s.width, 0.0, 0.0, 0.0, 0.0});
}

int dimensionCount(int code) noexcept {
  switch (code) {
    case 1:
      return 6;
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
    case 9:
      return 4;
    case 5:
    case 11:
      return 5;
    case 8:
      return 2;
    default:
      return 0;
  }
}

SectionProperties sectionProperties(int code, std::span<const double> dims) {
  if (code == 10) fail("shape code 10 names no shape");
  const int needed = dimensionCount(code);
  if (needed == 0) fail("shape code " + std::to_string(code) + " is not one of 1 to 9 and 11");
  if (dims.size() < static_cast<std::size_t>(needed)) {
    fail("shape code " + std::to_string(code) + " reads " + std::to_string(needed) +
         " dimensions; " + std::to_string(dims.size()) + " are given");
  }
  const auto d = [&](std::size_t i) { return dims[i]; };
  switch (code) {
    case 1:
      return sectionProperties(IShape{d(0), d(1), d(2), d(3), d(4), d(5)});
    case 2:
      return sectionProperties(Channel{d(0), d(1), d(2), d(3)});
    case 3:
      return sectionProperties(Tee{d(0), d(1), d(2), d(3)});
    case 4:
      return sectionProperties(Angle{d(0), d(1), d(2), d(3)});
    case 5:
      return sectionProperties(DoubleAngle{d(0), d(1), d(2), d(3), d(4)});
    case 6:
      return sectionProperties(Box{d(0), d(1), d(2), d(3)});
    case 8:
      return sectionProperties(Rectangle{d(0), d(1)});
    case 11:
      return sectionProperties(DoubleChannel{d(0), d(1), d(2), d(3), d(4)});
    default:
      break;
  }
  // Codes 7 and 9: a wall of zero is a solid circle; both codes compute alike.
  if (d(3) == 0.0) {
    sectionProperties(Circle{d(0)});
  } else {
    sectionProperties(Pipe{d(0), d(3)});
  }
  return compute(code, {d(0), d(1), d(2), d(3), 0.0, 0.0});
}

}  // namespace structnum
