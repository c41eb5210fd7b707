// The checked section properties: each shape's dimensions are checked by name, then the plate
// formulas run through the same dispatch as the C routine, on a record of the call's own; and the
// table of shapes and their dimensions.
#include "structnum/sections.hpp"

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "api/check.hpp"
#include "sections/section_kernels.hpp"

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

void notAbove(const char* name, double v, const char* boundName, double bound) {
  if (!(v <= bound)) {
    fail(std::string(name) + " " + show(v) + " must not exceed the " + boundName + " " +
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

// The halves of a back-to-back pair, (overallWidth - gap) / 2 as the formulas form them, must be
// wider than the thickness across them (or, with `orEqual`, at least as wide).
void checkGap(double gap, double overallWidth, double thickness, const char* what, bool orEqual) {
  if (!std::isfinite(gap)) fail("gap " + show(gap) + " must be finite");
  if (gap < 0.0) fail("gap " + show(gap) + " must not be negative");
  const double half = (overallWidth - gap) / 2.0;
  if (!(half > thickness || (orEqual && half == thickness))) {
    fail("the overall width " + show(overallWidth) + " less the gap " + show(gap) +
         " leaves halves " + show(half) + " wide, " + (orEqual ? "less than" : "not more than") +
         " the " + what + " " + show(thickness));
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
  notAbove("web thickness", s.webThickness, "top flange width", s.topFlangeWidth);
  notAbove("web thickness", s.webThickness, "bottom flange width", s.bottomFlangeWidth);
  // The web's clear height as the formulas form it.
  if (!(s.depth - s.topFlangeThickness - s.bottomFlangeThickness > 0.0)) {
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
  notAbove("web thickness", s.webThickness, "flange width", s.flangeWidth);
  return compute(2, {s.depth, s.flangeWidth, s.flangeThickness, s.webThickness, 0.0, 0.0});
}

SectionProperties sectionProperties(const DoubleChannel& s) {
  positive("depth", s.depth);
  positive("overall width", s.overallWidth);
  positive("flange thickness", s.flangeThickness);
  positive("web thickness", s.webThickness);
  less("twice the flange thickness", 2.0 * s.flangeThickness, "depth", s.depth);
  checkGap(s.gap, s.overallWidth, s.webThickness, "web thickness", true);
  return compute(11, {s.depth, s.overallWidth, s.flangeThickness, s.webThickness, s.gap, 0.0});
}

SectionProperties sectionProperties(const Tee& s) {
  positive("depth", s.depth);
  positive("flange width", s.flangeWidth);
  positive("flange thickness", s.flangeThickness);
  positive("stem thickness", s.stemThickness);
  less("flange thickness", s.flangeThickness, "depth", s.depth);
  notAbove("stem thickness", s.stemThickness, "flange width", s.flangeWidth);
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
  checkGap(s.gap, s.overallWidth, s.verticalLegThickness, "vertical leg thickness", false);
  return compute(
      5, {s.depth, s.overallWidth, s.horizontalLegThickness, s.verticalLegThickness, s.gap, 0.0});
}

SectionProperties sectionProperties(const Box& s) {
  positive("depth", s.depth);
  positive("width", s.width);
  positive("flange thickness", s.flangeThickness);
  positive("web thickness", s.webThickness);
  // Walls that meet close the hole: the solid rectangle, but for torsion and shear.
  notAbove("twice the flange thickness", 2.0 * s.flangeThickness, "depth", s.depth);
  notAbove("twice the web thickness", 2.0 * s.webThickness, "width", s.width);
  return compute(6, {s.depth, s.width, s.flangeThickness, s.webThickness, 0.0, 0.0});
}

SectionProperties sectionProperties(const Pipe& s) {
  positive("diameter", s.diameter);
  positive("wall thickness", s.wallThickness);
  if (!(2.0 * s.wallThickness <= s.diameter)) {
    fail("wall thickness " + show(s.wallThickness) + " must not exceed half the diameter " +
         show(s.diameter));
  }
  // A wall too thin to narrow the bore leaves no area to divide by.
  if (!(s.diameter - 2.0 * s.wallThickness < s.diameter)) {
    fail("wall thickness " + show(s.wallThickness) + " is too thin to tell the bore from the " +
         "diameter " + show(s.diameter));
  }
  return compute(7, {s.diameter, 0.0, 0.0, s.wallThickness, 0.0, 0.0});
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

namespace {

constexpr DimensionInfo kIShapeDims[] = {
    {"depth", "outer face of the top flange to outer face of the bottom flange", 1},
    {"top_flange_width", "width of the top flange", 2},
    {"top_flange_thickness", "thickness of the top flange", 3},
    {"web_thickness", "thickness of the web", 4},
    {"bottom_flange_width", "width of the bottom flange", 5},
    {"bottom_flange_thickness", "thickness of the bottom flange", 6}};
constexpr DimensionInfo kChannelDims[] = {
    {"depth", "outer face of one flange to outer face of the other", 1},
    {"flange_width", "back of the web to the flange tip", 2},
    {"flange_thickness", "thickness of each flange", 3},
    {"web_thickness", "thickness of the web", 4}};
constexpr DimensionInfo kTeeDims[] = {
    {"depth", "outer face of the flange to the free end of the stem", 1},
    {"flange_width", "width of the flange", 2},
    {"flange_thickness", "thickness of the flange", 3},
    {"stem_thickness", "thickness of the stem", 4}};
constexpr DimensionInfo kAngleDims[] = {
    {"depth", "length of the vertical leg", 1},
    {"width", "length of the horizontal leg", 2},
    {"horizontal_leg_thickness", "thickness of the horizontal leg", 3},
    {"vertical_leg_thickness", "thickness of the vertical leg", 4}};
constexpr DimensionInfo kDoubleAngleDims[] = {
    {"depth", "length of the vertical legs", 1},
    {"overall_width", "free end to free end of the horizontal legs, gap included", 2},
    {"horizontal_leg_thickness", "thickness of the horizontal legs", 3},
    {"vertical_leg_thickness", "thickness of the vertical legs", 4},
    {"gap", "clear gap between the backs of the vertical legs (0 when they touch)", 5}};
constexpr DimensionInfo kBoxDims[] = {
    {"depth", "outer depth", 1},
    {"width", "outer width", 2},
    {"flange_thickness", "thickness of each wall parallel to the width", 3},
    {"web_thickness", "thickness of each wall parallel to the depth", 4}};
constexpr DimensionInfo kPipeDims[] = {{"diameter", "outer diameter", 1},
                                       {"wall_thickness", "thickness of the wall", 4}};
constexpr DimensionInfo kCircleDims[] = {{"diameter", "diameter", 1}};
constexpr DimensionInfo kRectangleDims[] = {{"depth", "depth", 1}, {"width", "width", 2}};
constexpr DimensionInfo kDoubleChannelDims[] = {
    {"depth", "outer face of one flange to outer face of the other", 1},
    {"overall_width", "flange tip to flange tip, gap included", 2},
    {"flange_thickness", "thickness of each flange", 3},
    {"web_thickness", "thickness of each web", 4},
    {"gap", "clear gap between the backs of the webs (0 when they touch)", 5}};

constexpr ShapeInfo kShapes[] = {
    {Shape::ishape, "ishape", 1, "I-shape whose top and bottom flanges may differ", kIShapeDims},
    {Shape::channel, "channel", 2, "channel, flanges standing out to one side", kChannelDims},
    {Shape::tee, "tee", 3, "tee, a flange over a centred stem", kTeeDims},
    {Shape::angle, "angle", 4, "angle, about the axes parallel to its legs", kAngleDims},
    {Shape::doubleAngle, "double-angle", 5, "two equal angles back to back across a gap",
     kDoubleAngleDims},
    {Shape::box, "box", 6, "box, a rectangular tube", kBoxDims},
    {Shape::pipe, "pipe", 7, "circular tube", kPipeDims},
    {Shape::circle, "circle", 7, "solid circle", kCircleDims},
    {Shape::rectangle, "rectangle", 8, "solid rectangle", kRectangleDims},
    {Shape::doubleChannel, "double-channel", 11, "two equal channels back to back across a gap",
     kDoubleChannelDims},
};
static_assert(std::size(kShapes) == static_cast<std::size_t>(Shape::doubleChannel) + 1);

// `text` names `name` (lower case, words joined by '-'): case is ignored and '_' stands for '-'.
bool sameName(std::string_view text, std::string_view name) noexcept {
  if (text.size() != name.size()) return false;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c =
        text[k] == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(text[k])));
    if (c != name[k]) return false;
  }
  return true;
}

}  // namespace

std::span<const ShapeInfo> shapes() noexcept { return kShapes; }

const ShapeInfo& shapeInfo(Shape shape) noexcept {
  const auto k = static_cast<std::size_t>(shape);
  return kShapes[k < std::size(kShapes) ? k : 0];
}

std::optional<Shape> shapeFromName(std::string_view name) noexcept {
  for (const ShapeInfo& info : kShapes) {
    if (sameName(name, info.name)) return info.shape;
  }
  return std::nullopt;
}

SectionProperties sectionProperties(Shape shape, std::span<const double> dimensions) {
  const auto k = static_cast<std::size_t>(shape);
  if (k >= std::size(kShapes)) fail("shape " + std::to_string(k) + " is not one of the shapes");
  const ShapeInfo& info = kShapes[k];
  if (dimensions.size() != info.dimensions.size()) {
    fail("the " + std::string(info.name) + " takes " + std::to_string(info.dimensions.size()) +
         " dimensions; " + std::to_string(dimensions.size()) +
         (dimensions.size() == 1 ? " is given" : " are given"));
  }
  const auto d = [&](std::size_t i) { return dimensions[i]; };
  switch (shape) {
    case Shape::ishape:
      return sectionProperties(IShape{d(0), d(1), d(2), d(3), d(4), d(5)});
    case Shape::channel:
      return sectionProperties(Channel{d(0), d(1), d(2), d(3)});
    case Shape::tee:
      return sectionProperties(Tee{d(0), d(1), d(2), d(3)});
    case Shape::angle:
      return sectionProperties(Angle{d(0), d(1), d(2), d(3)});
    case Shape::doubleAngle:
      return sectionProperties(DoubleAngle{d(0), d(1), d(2), d(3), d(4)});
    case Shape::box:
      return sectionProperties(Box{d(0), d(1), d(2), d(3)});
    case Shape::pipe:
      return sectionProperties(Pipe{d(0), d(1)});
    case Shape::circle:
      return sectionProperties(Circle{d(0)});
    case Shape::rectangle:
      return sectionProperties(Rectangle{d(0), d(1)});
    case Shape::doubleChannel:
      break;
  }
  return sectionProperties(DoubleChannel{d(0), d(1), d(2), d(3), d(4)});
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
