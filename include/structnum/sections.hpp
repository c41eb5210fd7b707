// Cross-section properties of frame members: one typed description per shape with named
// dimensions, each checked before the plate formulas run, and a checked form by shape code as the
// C routine CPROPS takes it. Both axes pass through the centroid; x is parallel to the width, y
// to the depth (x is the strong axis of an upright I-shape). Nothing is converted: with
// dimensions in a length unit L, areas are in L^2, moduli in L^3, second moments and torsion
// constants in L^4.
#ifndef STRUCTNUM_SECTIONS_HPP
#define STRUCTNUM_SECTIONS_HPP

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace structnum {

// The twelve properties, in the order of the C routine.
struct SectionProperties {
  double area = 0.0;             // L^2
  double torsionConstant = 0.0;  // L^4
  double inertiaX = 0.0;         // L^4
  double inertiaY = 0.0;         // L^4
  double shearAreaY = 0.0;       // L^2, shear parallel to the depth
  double shearAreaX = 0.0;       // L^2, shear parallel to the width
  double modulusX = 0.0;         // L^3, elastic
  double modulusY = 0.0;         // L^3, elastic
  double plasticX = 0.0;         // L^3
  double plasticY = 0.0;         // L^3
  double gyrationX = 0.0;        // L
  double gyrationY = 0.0;        // L
  std::array<double, 12> values() const noexcept;
};

// Name, description and power of the length unit of each property, in record order.
struct PropertyInfo {
  std::string_view name;         // "area", "torsion_constant", ...
  std::string_view description;  // "cross-sectional area", ...
  int lengthPower;               // 2 for an area, 4 for a second moment, ...
};
extern const std::array<PropertyInfo, 12> kSectionPropertyInfo;

// The limit cases the formulas hold for are accepted: a web or stem as thick as the flange is
// wide, a box or pipe whose hole closes.

// I-shape, flanges may differ (code 1). Web thickness at most the width of either flange, flange
// thicknesses together less than the depth.
struct IShape {
  double depth, topFlangeWidth, topFlangeThickness, webThickness, bottomFlangeWidth,
      bottomFlangeThickness;
};
// Channel (code 2): flange width from the back of the web to the tip. Two flange thicknesses less
// than the depth, web thickness at most the flange width.
struct Channel {
  double depth, flangeWidth, flangeThickness, webThickness;
};
// Two channels back to back, webs facing across a clear gap (code 11): overall width tip to tip.
// As a channel, each of flange width (overallWidth - gap) / 2; the gap may be 0.
struct DoubleChannel {
  double depth, overallWidth, flangeThickness, webThickness, gap;
};
// Tee (code 3): depth from the flange face to the end of the stem. Flange thickness less than
// the depth, stem thickness at most the flange width.
struct Tee {
  double depth, flangeWidth, flangeThickness, stemThickness;
};
// Angle (code 4): vertical leg of length depth, horizontal leg of length width; properties about
// the axes parallel to the legs. Each leg thickness less than the length of the other leg.
struct Angle {
  double depth, width, horizontalLegThickness, verticalLegThickness;
};
// Two angles back to back, vertical legs facing across a clear gap (code 5). As an angle, each of
// width (overallWidth - gap) / 2; the gap may be 0.
struct DoubleAngle {
  double depth, overallWidth, horizontalLegThickness, verticalLegThickness, gap;
};
// Box, a rectangular tube (code 6): flanges are the two walls parallel to the width, webs the two
// parallel to the depth. Twice a wall at most the outer size across it.
struct Box {
  double depth, width, flangeThickness, webThickness;
};
// Circular tube (code 7): wall at most half the diameter, and thick enough to leave a bore
// narrower than the diameter in double precision.
struct Pipe {
  double diameter, wallThickness;
};
// Solid circle (code 7 with no wall).
struct Circle {
  double diameter;
};
// Solid rectangle (code 8).
struct Rectangle {
  double depth, width;
};

// Throws: std::invalid_argument naming the dimension and its value when a dimension is not
// positive and finite or the dimensions do not make a section of the shape.
SectionProperties sectionProperties(const IShape& s);
SectionProperties sectionProperties(const Channel& s);
SectionProperties sectionProperties(const DoubleChannel& s);
SectionProperties sectionProperties(const Tee& s);
SectionProperties sectionProperties(const Angle& s);
SectionProperties sectionProperties(const DoubleAngle& s);
SectionProperties sectionProperties(const Box& s);
SectionProperties sectionProperties(const Pipe& s);
SectionProperties sectionProperties(const Circle& s);
SectionProperties sectionProperties(const Rectangle& s);

// By shape code and dimension vector, as CPROPS reads them: 1 I-shape (6 dimensions), 2 channel,
// 3 tee, 4 angle, 6 box (4 each), 5 double angle, 11 double channel (5 each), 7 and 9 circular
// section (4: diameter, two unused, wall thickness, zero for a solid circle), 8 rectangle (2).
// The shape of the code is found in the table of shapes() below, and its dimensions read from
// their positions are checked as those of its struct.
// Throws: std::invalid_argument for any other code, too few dimensions, or dimensions that the
// shape's checks reject.
SectionProperties sectionProperties(int code, std::span<const double> dims);

// Number of dimensions that shape code reads (the last position its shapes in the table read),
// 0 for a code that names no shape.
int dimensionCount(int code) noexcept;

// The shapes as the command-line tool names them, one per struct above.
enum class Shape {
  ishape,
  channel,
  tee,
  angle,
  doubleAngle,
  box,
  pipe,
  circle,
  rectangle,
  doubleChannel
};

// One dimension of a shape. Every dimension is a length in the unit L of the section.
struct DimensionInfo {
  std::string_view name;     // "depth", "top_flange_width", ...: the struct's field in snake case
  std::string_view meaning;  // "width of the top flange", ...
  int position;              // 1-based position in the dimension vector of the shape code
};

struct ShapeInfo {
  Shape shape;
  std::string_view name;  // "ishape", "channel", "tee", "angle", "double-angle", "box", "pipe",
                          // "circle", "rectangle", "double-channel"
  int code;               // the shape code of the C routine (7 for both pipe and circle; code 9
                          // names them too, the circle when the wall thickness is zero)
  std::string_view description;               // one line for help text
  std::span<const DimensionInfo> dimensions;  // in the order of the struct and of the C routine
};

// Every shape, in the order of the enumeration (which is that of the codes). This one table gives
// the names, the dispatch of both forms of sectionProperties by shape and by code (each struct's
// fields are its dimensions in the order listed here) and dimensionCount.
std::span<const ShapeInfo> shapes() noexcept;
const ShapeInfo& shapeInfo(Shape shape) noexcept;
// The shape codes of the table (each code and the further code 9), ascending, each once: the codes
// sectionProperties(code, dims) takes.
std::span<const int> shapeCodes() noexcept;
// Those codes as text, runs of three or more as their ends: with " to ", ", " and " and " it reads
// "1 to 9 and 11"; `last` stands before the last item, `comma` between the others.
std::string listOfCodes(std::string_view through, std::string_view comma, std::string_view last);
// The shape of a name as listed with ShapeInfo; case is ignored and "_" may stand for "-"
// ("double_angle", "IShape"). Nothing for any other text.
std::optional<Shape> shapeFromName(std::string_view name) noexcept;

// The properties of `shape` from its dimensions in the order of shapeInfo(shape).dimensions.
// Throws: std::invalid_argument when the count differs from that of the shape, and as the typed
// functions above.
SectionProperties sectionProperties(Shape shape, std::span<const double> dimensions);

}  // namespace structnum

#endif  // STRUCTNUM_SECTIONS_HPP
