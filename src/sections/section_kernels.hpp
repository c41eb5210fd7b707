// A kernel room (src/sections): plain functions of typed arguments, including only the ground
// room (src/core) and their own. Section properties of frame members: the twelve properties of a
// cross-section from a shape code and a vector of plate dimensions. Every section but the circular
// one is an assembly of rectangular plates (flanges, webs, legs, walls); the open shapes' torsion
// constants are the usual thin-plate sums b t^3 / 3 - k t^4 with end and junction corrections.
//
// Conventions of every routine here: dims is the caller's dimension vector, read only, and only
// the positions the shape uses are read; the record passed in is overwritten in all twelve fields.
// Both axes pass through the centroid; x is parallel to the width, y to the depth. Quotients are
// formed as one factor times the reciprocal of the other, and the single-precision constants of
// the formulas are carried as the doubles they widen to. Nothing is checked: degenerate dimensions
// give whatever IEEE arithmetic makes of the formulas (NaN, Inf), never a trap.
#ifndef STRUCTNUM_SECTIONS_SECTION_KERNELS_HPP
#define STRUCTNUM_SECTIONS_SECTION_KERNELS_HPP

#include <cstdint>
#include <type_traits>

namespace structnum::detail {

// The twelve properties, in the order in which they leave the library. L is the length unit of
// the dimensions.
struct SectionProperties {
  double area = 0.0;             // L^2
  double torsionConstant = 0.0;  // L^4
  double inertiaX = 0.0;         // L^4, second moment about x (distances along the depth)
  double inertiaY = 0.0;         // L^4, second moment about y (distances along the width)
  double shearAreaY = 0.0;       // L^2, shear parallel to the depth
  double shearAreaX = 0.0;       // L^2, shear parallel to the width
  double modulusX = 0.0;         // L^3, elastic modulus about x
  double modulusY = 0.0;         // L^3, elastic modulus about y
  double plasticX = 0.0;         // L^3, plastic modulus about x
  double plasticY = 0.0;         // L^3, plastic modulus about y
  double gyrationX = 0.0;        // L, sqrt(inertiaX / area)
  double gyrationY = 0.0;        // L, sqrt(inertiaY / area)
};
static_assert(std::is_standard_layout_v<SectionProperties> &&
              sizeof(SectionProperties) == 12 * sizeof(double));

// larger = a and smaller = b when a > b; otherwise larger = b and smaller = a.
void largerAndSmaller(double a, double b, double& larger, double& smaller) noexcept;

// Code 1, I-shape with unequal flanges: dims = depth, top flange width, top flange thickness,
// web thickness, bottom flange width, bottom flange thickness. The plastic neutral axis about x
// may cut the top flange, the web or the bottom flange.
void iShapeSection(const double* dims, SectionProperties& section) noexcept;

// Code 2, channel: dims = depth, flange width (back of the web to the tip), flange thickness, web
// thickness. centroidOffset receives the distance from the back of the web to the centroid.
void channelSection(const double* dims,
                    SectionProperties& section,
                    double& centroidOffset) noexcept;

// Code 11, two channels back to back, webs facing across a clear gap: dims = depth, overall width
// of the pair, flange thickness, web thickness, gap. One channel of flange width
// (width - gap) / 2 is computed and its record reworked in place for the pair.
void doubleChannelSection(const double* dims, SectionProperties& section) noexcept;

// Code 3, tee: dims = depth, flange width, flange thickness, stem thickness.
void teeSection(const double* dims, SectionProperties& section) noexcept;

// Code 4, angle: dims = depth (vertical leg), width (horizontal leg), horizontal leg thickness,
// vertical leg thickness. Properties about the axes parallel to the legs. centroidOffset receives
// the distance from the back of the vertical leg to the centroid.
void angleSection(const double* dims, SectionProperties& section, double& centroidOffset) noexcept;

// Code 5, two angles back to back, vertical legs facing across a gap: dims = depth, overall width
// of the pair, horizontal leg thickness, vertical leg thickness, gap. One angle of width
// (width - gap) / 2 is computed and its record reworked in place for the pair.
void doubleAngleSection(const double* dims, SectionProperties& section) noexcept;

// Code 6, box (rectangular tube): dims = outer depth, outer width, thickness of the two walls
// parallel to the width, thickness of the two walls parallel to the depth.
void boxSection(const double* dims, SectionProperties& section) noexcept;

// Codes 7 and 9, circular tube or solid circle: dims(1) outer diameter, dims(4) wall thickness,
// zero (of either sign) for a solid circle. dims(2) and dims(3) are not read.
void circularSection(const double* dims, SectionProperties& section) noexcept;

// Code 8, solid rectangle: dims = depth, width.
void rectangleSection(const double* dims, SectionProperties& section) noexcept;

// The twelve properties of shape `code` into props[0..11], through the record lastSection that
// persists between calls: codes 1 to 9 and 11 recompute it, then it is copied out. Code 10
// returns at once (props and lastSection unchanged); any other code copies lastSection as it is.
void CPROPS(const double* dims,
            double* props,
            std::int32_t code,
            SectionProperties& lastSection) noexcept;

}  // namespace structnum::detail

#endif  // STRUCTNUM_SECTIONS_SECTION_KERNELS_HPP
