// Channel: a web at the back (0 to tw across the width, clear height hw) and two equal flanges
// spanning the full width bf, and two channels back to back.
#include <cmath>

#include "sections/plates.hpp"
#include "sections/section_kernels.hpp"

namespace structnum::detail {

using namespace plates;

void channelSection(const double* dims,
                    SectionProperties& section,
                    double& centroidOffset) noexcept {
  const double d = dims[0], bf = dims[1], tf = dims[2], tw = dims[3];
  const double hw = d - 2.0 * tf;

  const double area = 2.0 * bf * tf + tw * hw;
  const double rArea = recip(area);
  const double xBar = (tf * sq(bf) + tw * hw * tw / 2.0) * rArea;  // from the back of the web
  centroidOffset = xBar;

  const double inertiaY = 2.0 * tf * bf * sq(bf / 2.0 - xBar) + tf * cube(bf) * kSixth +
                          hw * cube(tw) * kTwelfth + tw * hw * sq(xBar - tw / 2.0);
  // Full rectangle less the open space beside the web.
  const double inertiaX = (bf * cube(d) - (bf - tw) * cube(hw)) * kTwelfth;

  double b1, t1, b2, t2;
  largerAndSmaller(bf, tf, b1, t1);
  largerAndSmaller(hw, tw, b2, t2);
  const double torsion =
      b2 * cube(t2) * kThird + 2.0 * b1 * cube(t1) * kThird - kTwoEnds * pow4(t1) - kEnd * pow4(t2);

  // Plastic neutral axis about y: tried in the flanges (their area beyond it is half the total),
  // else in the web (the full-depth strip behind it is half the total).
  double xp = bf - area * recip(4.0 * tf);
  if (xp < tw) xp = area * recip(2.0 * d);
  const double plasticY =
      xp >= tw ? tf * sq(bf - xp) + tf * sq(xp) + hw * tw * (xp - tw / 2.0)
               : tf * sq(bf - xp) + tf * sq(xp) + hw * sq(tw - xp) / 2.0 + hw * sq(xp) / 2.0;

  section.area = area;
  section.torsionConstant = torsion;
  section.inertiaX = inertiaX;
  section.inertiaY = inertiaY;
  section.shearAreaY = d * tw;
  section.shearAreaX = 2.0 * bf * tf;
  section.modulusX = 2.0 * inertiaX * recip(d);
  section.modulusY = inertiaY * recip(bf - xBar);  // extreme fibre at the flange tips
  section.plasticX = (bf * sq(d) - (bf - tw) * sq(hw)) / 4.0;
  section.plasticY = plasticY;
  section.gyrationX = std::sqrt(inertiaX * rArea);
  section.gyrationY = std::sqrt(inertiaY * rArea);
}

void doubleChannelSection(const double* dims, SectionProperties& section) noexcept {
  const double gap = dims[4];
  const double bf = (dims[1] - gap) / 2.0;
  const double channel[4] = {dims[0], bf, dims[2], dims[3]};
  double xBar;
  channelSection(channel, section, xBar);

  // Each channel's centroid lies e from the pair's axis of symmetry, mid-gap.
  const SectionProperties one = section;
  const double e = gap / 2.0 + xBar;
  section.inertiaY = 2.0 * one.inertiaY + 2.0 * one.area * sq(e);
  section.torsionConstant = 2.0 * one.torsionConstant;
  section.inertiaX = 2.0 * one.inertiaX;
  section.modulusY = section.inertiaY * recip(bf + gap / 2.0);
  section.plasticY = 2.0 * one.area * e;
  section.area = 2.0 * one.area;
  section.shearAreaY = 2.0 * one.shearAreaY;
  section.shearAreaX = 2.0 * one.shearAreaX;
  section.modulusX = 2.0 * one.modulusX;
  section.plasticX = 2.0 * one.plasticX;
  // gyrationX stays: second moment and area both double.
  section.gyrationY = std::sqrt(section.inertiaY * recip(section.area));
}

}  // namespace structnum::detail
