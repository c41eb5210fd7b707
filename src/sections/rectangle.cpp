// Solid rectangle, depth D and width B.
#include <cmath>

#include "sections/plates.hpp"
#include "sections/section_kernels.hpp"

namespace structnum::detail {

using namespace plates;

void rectangleSection(const double* dims, SectionProperties& section) noexcept {
  const double d = dims[0], b = dims[1];
  const double area = d * b;
  const double inertiaX = cube(d) * b * kTwelfth;
  const double inertiaY = cube(b) * d * kTwelfth;
  const double rArea = recip(area);

  // Torsion of a rectangle, shorter side t, longer side w:
  // w t^3 (1/3 - 0.21 (t / w) (1 - t^4 / (12 w^4))) multiplied out.
  const double t = d >= b ? b : d;
  const double w = d >= b ? d : b;
  const double torsion =
      kThird * cube(t) * w - kEnd * pow4(t) + kRectangleEnd * pow8(t) * recip(pow4(w));

  section.area = area;
  section.torsionConstant = torsion;
  section.inertiaX = inertiaX;
  section.inertiaY = inertiaY;
  section.shearAreaY = b * 5.0 * d * kSixth;  // 5/6 of the area
  section.shearAreaX = section.shearAreaY;
  section.modulusX = 2.0 * inertiaX * recip(d);
  section.modulusY = 2.0 * inertiaY * recip(b);
  section.plasticX = sq(d) * b * 0.25;
  section.plasticY = d * sq(b) * 0.25;
  section.gyrationX = std::sqrt(inertiaX * rArea);
  section.gyrationY = std::sqrt(inertiaY * rArea);
}

}  // namespace structnum::detail
