// Cross-section properties of frame members: one typed description per shape with named
// dimensions, each checked before the plate formulas run, and a checked form by shape code as the
// C routine CPROPS takes it. Both axes pass through the centroid; x is parallel to the width, y
// to the depth (x is the strong axis of an upright I-shape). Nothing is converted: with
// dimensions in a length unit L, areas are in L^2, moduli in L^3, second moments and torsion
// constants in L^4.
#ifndef STRUCTNUM_SECTIONS_HPP
#define STRUCTNUM_SECTIONS_HPP

#include <array>
#include <span>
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

// I-shape, flanges may differ (code 1). Web thickness less than both flange widths, flange
// thicknesses together less than the depth.
struct IShape {
  double depth, topFlangeWidth, topFlangeThickness, webThickness, bottomFlangeWidth,
      bottomFlangeThickness;
};
// Channel (code 2): flange width from the back of the web to the tip. Two flange thicknesses less
// than the depth, web thickness less than the flange width.
struct Channel {
  double depth, flangeWidth, flangeThickness, webThickness;
};
// Two channels back to back, webs facing across a clear gap (code 11): overall width tip to tip.
struct DoubleChannel {
  double depth, overallWidth, flangeThickness, webThickness, gap;
};
// Tee (code 3): depth from the flange face to the end of the stem.
struct Tee {
  double depth, flangeWidth, flangeThickness, stemThickness;
};
// Angle (code 4): vertical leg of length depth, horizontal leg of length width; properties about
// the axes parallel to the legs.
struct Angle {
  double depth, width, horizontalLegThickness, verticalLegThickness;
};
// Two angles back to back, vertical legs facing across a clear gap (code 5).
struct DoubleAngle {
  double depth, overallWidth, horizontalLegThickness, verticalLegThickness, gap;
};
// Box, a rectangular tube (code 6): flanges are the two walls parallel to the width, webs the two
// parallel to the depth.
struct Box {
  double depth, width, flangeThickness, webThickness;
};
// Circular tube (code 7).
struct Pipe {
  double diameter, thickness;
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
// Throws: std::invalid_argument for any other code, too few dimensions, or dimensions that the
// shape's checks reject.
SectionProperties sectionProperties(int code, std::span<const double> dims);

// Number of dimensions that shape code reads, 0 for a code that names no shape.
int dimensionCount(int code) noexcept;

}  // namespace structnum

#endif  // STRUCTNUM_SECTIONS_HPP
