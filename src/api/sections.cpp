// The checked section properties and the one table of shapes behind them. Each shape's checks read
// its named dimensions and compute nothing; the table (name, code, dimensions and their positions
// in the code's vector, checks) gives the names, the dispatch by shape and by code and the
// dimension counts; the plate formulas then run through the same dispatch as the C routine, on a
// record of the call's own.
#include "structnum/sections.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "api/check.hpp"
#include "sections/section_kernels.hpp"

namespace structnum {

namespace {

using internal::fail;
using internal::show;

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

// The checks of each shape: they throw std::invalid_argument for dimensions that make no section
// of the shape, and compute nothing.

void check(const IShape& s) {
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
}

void check(const Channel& s) {
  positive("depth", s.depth);
  positive("flange width", s.flangeWidth);
  positive("flange thickness", s.flangeThickness);
  positive("web thickness", s.webThickness);
  less("twice the flange thickness", 2.0 * s.flangeThickness, "depth", s.depth);
  notAbove("web thickness", s.webThickness, "flange width", s.flangeWidth);
}

void check(const DoubleChannel& s) {
  positive("depth", s.depth);
  positive("overall width", s.overallWidth);
  positive("flange thickness", s.flangeThickness);
  positive("web thickness", s.webThickness);
  less("twice the flange thickness", 2.0 * s.flangeThickness, "depth", s.depth);
  checkGap(s.gap, s.overallWidth, s.webThickness, "web thickness", true);
}

void check(const Tee& s) {
  positive("depth", s.depth);
  positive("flange width", s.flangeWidth);
  positive("flange thickness", s.flangeThickness);
  positive("stem thickness", s.stemThickness);
  less("flange thickness", s.flangeThickness, "depth", s.depth);
  notAbove("stem thickness", s.stemThickness, "flange width", s.flangeWidth);
}

void check(const Angle& s) {
  positive("depth", s.depth);
  positive("width", s.width);
  positive("horizontal leg thickness", s.horizontalLegThickness);
  positive("vertical leg thickness", s.verticalLegThickness);
  less("horizontal leg thickness", s.horizontalLegThickness, "depth", s.depth);
  less("vertical leg thickness", s.verticalLegThickness, "width", s.width);
}

void check(const DoubleAngle& s) {
  positive("depth", s.depth);
  positive("overall width", s.overallWidth);
  positive("horizontal leg thickness", s.horizontalLegThickness);
  positive("vertical leg thickness", s.verticalLegThickness);
  less("horizontal leg thickness", s.horizontalLegThickness, "depth", s.depth);
  checkGap(s.gap, s.overallWidth, s.verticalLegThickness, "vertical leg thickness", false);
}

void check(const Box& s) {
  positive("depth", s.depth);
  positive("width", s.width);
  positive("flange thickness", s.flangeThickness);
  positive("web thickness", s.webThickness);
  // Walls that meet close the hole: the solid rectangle, but for torsion and shear.
  notAbove("twice the flange thickness", 2.0 * s.flangeThickness, "depth", s.depth);
  notAbove("twice the web thickness", 2.0 * s.webThickness, "width", s.width);
}

void check(const Pipe& s) {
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
}

void check(const Circle& s) { positive("diameter", s.diameter); }

void check(const Rectangle& s) {
  positive("depth", s.depth);
  positive("width", s.width);
}

// Every shape struct is its dimensions, doubles in the order the table lists them; these convert
// between the struct and that list.
template <class S>
constexpr std::size_t kFieldCount = sizeof(S) / sizeof(double);

template <class S>
using Fields = std::array<double, kFieldCount<S>>;

template <class S>
Fields<S> fields(const S& s) noexcept {
  static_assert(std::is_trivially_copyable_v<S> && sizeof(S) == sizeof(Fields<S>));
  return std::bit_cast<Fields<S>>(s);
}

// The checks of S on its dimensions in table order (as many as S has; the table sees to that).
template <class S>
void checkFields(std::span<const double> dimensions) {
  Fields<S> f{};
  std::copy_n(dimensions.begin(), f.size(), f.begin());
  check(std::bit_cast<S>(f));
}

// The dimension vector of a shape code, as long as the longest (code 1).
using CodeVector = std::array<double, 6>;

// One shape: what the public table shows of it, and what the dispatch by code needs besides.
struct ShapeRow {
  ShapeInfo info;
  // A further code that names the shape as info.code does (9 for the circular sections), or 0.
  int otherCode;
  // For one of the shapes sharing a code: the position in the code's vector, read by the other
  // shapes of the code, that is zero for this one (the circle: the wall thickness), or 0.
  int zeroAt;
  void (*check)(std::span<const double> dimensions);  // in the order of info.dimensions
};

template <class S>
constexpr ShapeRow row(Shape shape,
                       std::string_view name,
                       int code,
                       std::string_view description,
                       std::span<const DimensionInfo> dimensions,
                       int otherCode = 0,
                       int zeroAt = 0) {
  // Not a constant expression, so the table fails to compile, when the dimensions listed are not
  // those of the struct.
  if (dimensions.size() != kFieldCount<S>) throw "the dimensions listed are not the struct's";
  return {{shape, name, code, description, dimensions}, otherCode, zeroAt, &checkFields<S>};
}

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

// The shapes, in the order of the enumeration.
constexpr ShapeRow kRows[] = {
    row<IShape>(
        Shape::ishape, "ishape", 1, "I-shape whose top and bottom flanges may differ", kIShapeDims),
    row<Channel>(
        Shape::channel, "channel", 2, "channel, flanges standing out to one side", kChannelDims),
    row<Tee>(Shape::tee, "tee", 3, "tee, a flange over a centred stem", kTeeDims),
    row<Angle>(Shape::angle, "angle", 4, "angle, about the axes parallel to its legs", kAngleDims),
    row<DoubleAngle>(Shape::doubleAngle,
                     "double-angle",
                     5,
                     "two equal angles back to back across a gap",
                     kDoubleAngleDims),
    row<Box>(Shape::box, "box", 6, "box, a rectangular tube", kBoxDims),
    row<Pipe>(Shape::pipe, "pipe", 7, "circular tube", kPipeDims, 9),
    row<Circle>(Shape::circle, "circle", 7, "solid circle", kCircleDims, 9, 4),
    row<Rectangle>(Shape::rectangle, "rectangle", 8, "solid rectangle", kRectangleDims),
    row<DoubleChannel>(Shape::doubleChannel,
                       "double-channel",
                       11,
                       "two equal channels back to back across a gap",
                       kDoubleChannelDims),
};
static_assert(std::size(kRows) == static_cast<std::size_t>(Shape::doubleChannel) + 1);
static_assert(std::ranges::all_of(kRows, [](const ShapeRow& r) {
  return &r - kRows == static_cast<std::ptrdiff_t>(r.info.shape);
}));

// The public view of the table.
constexpr auto kShapes = [] {
  std::array<ShapeInfo, std::size(kRows)> infos{};
  for (std::size_t k = 0; k < infos.size(); ++k) infos[k] = kRows[k].info;
  return infos;
}();

constexpr bool names(const ShapeRow& r, int code) noexcept {
  return code == r.info.code || (r.otherCode != 0 && code == r.otherCode);
}

// The codes the table names, ascending, each once.
constexpr std::size_t kCodeCount = [] {
  std::size_t count = 0;
  for (int code = 1; code <= 99; ++code) {
    if (std::ranges::any_of(kRows, [code](const ShapeRow& r) { return names(r, code); })) ++count;
  }
  return count;
}();
constexpr auto kCodes = [] {
  std::array<int, kCodeCount> codes{};
  std::size_t k = 0;
  for (int code = 1; code <= 99; ++code) {
    if (std::ranges::any_of(kRows, [code](const ShapeRow& r) { return names(r, code); }))
      codes[k++] = code;
  }
  return codes;
}();
static_assert(std::ranges::all_of(kRows, [](const ShapeRow& r) {
  return r.info.code >= 1 && r.info.code <= 99 && r.otherCode >= 0 && r.otherCode <= 99;
}));

// The last position of the code's vector that a shape reads.
int lastPosition(const ShapeRow& r) noexcept {
  int last = r.zeroAt;
  for (const DimensionInfo& d : r.info.dimensions) last = std::max(last, d.position);
  return last;
}

// The shape a code's vector describes: of the shapes the code names, the one whose zero position
// holds a zero, else the one without a zero position; nullptr when the code names no shape.
const ShapeRow* rowOf(int code, const CodeVector& v) noexcept {
  const ShapeRow* found = nullptr;
  for (const ShapeRow& r : kRows) {
    if (!names(r, code)) continue;
    if (r.zeroAt == 0) {
      if (found == nullptr) found = &r;
    } else if (v[static_cast<std::size_t>(r.zeroAt - 1)] == 0.0) {
      return &r;
    }
  }
  return found;
}

// The twelve properties of the code's vector, by the dispatch of the C routine.
// The properties' descriptions in record order, for messages.
constexpr std::array<const char*, 12> kPropertyNames = {"area",
                                                        "torsion constant",
                                                        "second moment about x",
                                                        "second moment about y",
                                                        "shear area y",
                                                        "shear area x",
                                                        "elastic modulus about x",
                                                        "elastic modulus about y",
                                                        "plastic modulus about x",
                                                        "plastic modulus about y",
                                                        "radius of gyration about x",
                                                        "radius of gyration about y"};

SectionProperties compute(int code, const CodeVector& v) {
  detail::SectionProperties record;
  std::array<double, 12> props{};
  detail::CPROPS(v.data(), props.data(), code, record);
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
  // Dimensions near the ends of the range of doubles give powers of them that are not (1e308 mm
  // squared is an infinite area): refused rather than handed on.
  for (std::size_t k = 0; k < props.size(); ++k) {
    if (!std::isfinite(props[k])) {
      fail("the " + std::string(kPropertyNames[k]) + " of this section is " + show(props[k]) +
           ": its dimensions are too large or too small for the properties to be held as numbers");
    }
  }
  return p;
}

// The properties of a shape from its dimensions in table order, already checked: each goes to its
// position in the vector of the shape's code; the positions it leaves are zero (nothing reads
// them).
SectionProperties computeChecked(const ShapeRow& r, std::span<const double> dimensions) {
  CodeVector v{};
  for (std::size_t k = 0; k < r.info.dimensions.size(); ++k)
    v[static_cast<std::size_t>(r.info.dimensions[k].position - 1)] = dimensions[k];
  return compute(r.info.code, v);
}

template <class S>
SectionProperties typed(Shape shape, const S& s) {
  check(s);
  return computeChecked(kRows[static_cast<std::size_t>(shape)], fields(s));
}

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

SectionProperties sectionProperties(const IShape& s) { return typed(Shape::ishape, s); }
SectionProperties sectionProperties(const Channel& s) { return typed(Shape::channel, s); }
SectionProperties sectionProperties(const DoubleChannel& s) {
  return typed(Shape::doubleChannel, s);
}
SectionProperties sectionProperties(const Tee& s) { return typed(Shape::tee, s); }
SectionProperties sectionProperties(const Angle& s) { return typed(Shape::angle, s); }
SectionProperties sectionProperties(const DoubleAngle& s) { return typed(Shape::doubleAngle, s); }
SectionProperties sectionProperties(const Box& s) { return typed(Shape::box, s); }
SectionProperties sectionProperties(const Pipe& s) { return typed(Shape::pipe, s); }
SectionProperties sectionProperties(const Circle& s) { return typed(Shape::circle, s); }
SectionProperties sectionProperties(const Rectangle& s) { return typed(Shape::rectangle, s); }

int dimensionCount(int code) noexcept {
  int count = 0;
  for (const ShapeRow& r : kRows) {
    if (names(r, code)) count = std::max(count, lastPosition(r));
  }
  return count;
}

std::span<const ShapeInfo> shapes() noexcept { return kShapes; }

std::span<const int> shapeCodes() noexcept { return kCodes; }

std::string listOfCodes(std::string_view through, std::string_view comma, std::string_view last) {
  // Runs of three or more consecutive codes as their ends, "1 to 9".
  std::vector<std::string> items;
  for (std::size_t k = 0; k < kCodes.size();) {
    std::size_t end = k;
    while (end + 1 < kCodes.size() && kCodes[end + 1] == kCodes[end] + 1) ++end;
    if (end >= k + 2) {
      items.push_back(std::to_string(kCodes[k]) + std::string(through) +
                      std::to_string(kCodes[end]));
    } else {
      end = k;
      items.push_back(std::to_string(kCodes[k]));
    }
    k = end + 1;
  }
  std::string text;
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (k > 0) text += k + 1 == items.size() ? last : comma;
    text += items[k];
  }
  return text;
}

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
  if (k >= std::size(kRows)) fail("shape " + std::to_string(k) + " is not one of the shapes");
  const ShapeRow& r = kRows[k];
  if (dimensions.size() != r.info.dimensions.size()) {
    fail("the " + std::string(r.info.name) + " takes " + std::to_string(r.info.dimensions.size()) +
         " dimensions; " + std::to_string(dimensions.size()) +
         (dimensions.size() == 1 ? " is given" : " are given"));
  }
  r.check(dimensions);
  return computeChecked(r, dimensions);
}

SectionProperties sectionProperties(int code, std::span<const double> dims) {
  if (code == 10) fail("shape code 10 names no shape");
  const int needed = dimensionCount(code);
  if (needed == 0)
    fail("shape code " + std::to_string(code) + " is not one of " +
         listOfCodes(" to ", ", ", " and "));
  if (dims.size() < static_cast<std::size_t>(needed)) {
    fail("shape code " + std::to_string(code) + " reads " + std::to_string(needed) +
         " dimensions; " + std::to_string(dims.size()) + " are given");
  }
  // The vector as the code reads it; the shape it describes checks its own dimensions from it.
  CodeVector v{};
  std::copy_n(dims.begin(), needed, v.begin());
  const ShapeRow& r = *rowOf(code, v);
  std::array<double, 6> inTableOrder{};
  for (std::size_t k = 0; k < r.info.dimensions.size(); ++k)
    inTableOrder[k] = v[static_cast<std::size_t>(r.info.dimensions[k].position - 1)];
  r.check(std::span<const double>(inTableOrder.data(), r.info.dimensions.size()));
  return compute(code, v);
}

}  // namespace structnum
