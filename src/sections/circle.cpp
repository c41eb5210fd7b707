// Circular tube of outer diameter D and wall t, or a solid circle when t is zero. Every axis
// through the centre is an axis of symmetry.
#include <cmath>

#include "core/elementary.hpp"
#include "sections/plates.hpp"
#include "sections/section_kernels.hpp"

namespace structnum::detail {

using namespace plates;

void circularSection(const double* dims, SectionProperties& section) noexcept {
  const double d = dims[0], t = dims[3];
  const double pi = 4.0 * cr::atan(1.0);
  double di = 0.0;
  if (t != 0.0) di = d - 2.0 * t;

  const double area = (sq(d) - sq(di)) * pi * 0.25;
  const double inertia = (pow4(d) - pow4(di)) * pi * 0.015625;
  const double polar = 2.0 * inertia;
  // Shear factor 0.9 for the solid circle, falling linearly with di / D towards 0.5.
  const double shearArea = area * (kSolidShear - kHoleShear * di * recip(d));
  const double modulus = polar * recip(d);
  const double plastic = (cube(d) - cube(di)) * kSixth;
  const double gyration = std::sqrt(inertia * recip(area));

  section.area = area;
  section.torsionConstant = polar;
  section.inertiaX = inertia;
  section.inertiaY = inertia;
  section.shearAreaY = shearArea;
  section.shearAreaX = shearArea;
  section.modulusX = modulus;
  section.modulusY = modulus;
  section.plasticX = plastic;
  section.plasticY = plastic;
  section.gyrationX = gyration;
  section.gyrationY = gyration;
}

}  // namespace structnum::detail
