// Box: outer rectangle D x B less a centred hole di x bi; two walls tf thick parallel to the width,
// two tw thick parallel to the depth.
#include <cmath>

#include "sections/plates.hpp"
#include "sections/section_kernels.hpp"

namespace structnum::detail {

using namespace plates;

void boxSection(const double* dims, SectionProperties& section) noexcept {
  const double d = dims[0], b = dims[1], tf = dims[2], tw = dims[3];
  const double di = d - 2.0 * tf;
  const double bi = b - 2.0 * tw;

  const double area = (tw * di + tf * b) * 2.0;
  const double inertiaX = (cube(d) * b - cube(di) * bi) * kTwelfth;
  const double inertiaY = (cube(b) * d - cube(bi) * di) * kTwelfth;
  const double rArea = recip(area);

  section.area = area;
  // Closed thin-walled section, 4 Am^2 / sum(s / t), on the wall mid-lines (B - tw) x (D - tf).
  section.torsionConstant =
      2.0 * tf * tw * sq(b - tw) * sq(d - tf) * recip(d * tf + b * tw - sq(tw) - sq(tf));
  section.inertiaX = inertiaX;
  section.inertiaY = inertiaY;
  section.shearAreaY = d * 2.0 * tw;  // both side walls over the full depth
  section.shearAreaX = b * 2.0 * tf;  // both flanges over the full width
  section.modulusX = 2.0 * inertiaX * recip(d);
  section.modulusY = 2.0 * inertiaY * recip(b);
  section.plasticX = (sq(d) * b - sq(di) * bi) * 0.25;
  section.plasticY = (d * sq(b) - di * sq(bi)) * 0.25;
  section.gyrationX = std::sqrt(inertiaX * rArea);
  section.gyrationY = std::sqrt(inertiaY * rArea);
}

}  // namespace structnum::detail
