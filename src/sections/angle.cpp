// Angle: a horizontal leg B x tf over the whole width at the top and a vertical leg tw thick over
// the whole depth at the back; and two angles back to back. Depths are measured from the outer
// face of the horizontal leg, widths from the back of the vertical leg. Properties refer to the
// axes parallel to the legs; no principal axes.
#include <cmath>

#include "sections/plates.hpp"
#include "sections/section_kernels.hpp"

namespace structnum::detail {

using namespace plates;

void angleSection(const double* dims, SectionProperties& section, double& centroidOffset) noexcept {
  const double d = dims[0], b = dims[1], tf = dims[2], tw = dims[3];
  double larger, smaller;

  const double hw = d - tf;  // vertical leg below the horizontal one
  const double bo = b - tw;  // horizontal leg beyond the vertical one
  const double af = b * tf;
  const double aw = tw * hw;
  const double area = af + aw;
  const double rArea = recip(area);
  const double yc = (af * tf * 0.5 + aw * (0.5 * hw + tf)) * rArea;
  const double xc = (af * b * 0.5 + aw * tw * 0.5) * rArea;
  centroidOffset = xc;

  const double inertiaX = cube(hw) * tw * kTwelfth + cube(tf) * b * kTwelfth +
                          af * sq(yc - 0.5 * tf) + aw * sq(d - 0.5 * hw - yc);
  const double inertiaY = aw * sq(xc - 0.5 * tw) + cube(tw) * hw * kTwelfth +
                          cube(b) * tf * kTwelfth + af * sq(0.5 * b - xc);

  // Torsion: the two legs, the vertical one with its own end factor, and the heel.
  largerAndSmaller(b, tf, larger, smaller);
  const double horizontalTerm = kThird * larger * cube(smaller) - kEnd * pow4(smaller);
  largerAndSmaller(hw, tw, larger, smaller);
  const double verticalTerm = kThird * larger * cube(smaller) - kStemEnd * pow4(smaller);
  const double thicker = tw >= tf ? tw : tf;
  largerAndSmaller(tw, tf, larger, smaller);
  const double heelTerm = kAngleJunction * pow4(thicker) * smaller * recip(larger);

  // Plastic neutral axes: each tried first in the leg along which it runs, then in the other; an
  // estimate exactly on the boundary stays, and takes the first formula of its pair.
  double yp = d - area * recip(2.0 * tw);
  if (yp < tf) yp = area * recip(2.0 * b);
  const double plasticX =
      yp >= tf ? af * (yp - 0.5 * tf) + tw * sq(yp - tf) * 0.5 + tw * sq(d - yp) * 0.5
               : aw * (d - 0.5 * hw - yp) + b * sq(yp) * 0.5 + b * sq(tf - yp) * 0.5;
  double xp = b - area * recip(2.0 * tf);
  if (xp < tw) xp = area * recip(2.0 * d);
  const double plasticY =
      xp >= tw ? d * tw * (xp - 0.5 * tw) + tf * sq(xp - tw) * 0.5 + tf * sq(b - xp) * 0.5
               : tf * bo * (b - 0.5 * bo - xp) + d * sq(xp) * 0.5 + d * sq(tw - xp) * 0.5;

  section.area = area;
  section.torsionConstant = horizontalTerm + verticalTerm + heelTerm;
  section.inertiaX = inertiaX;
  section.inertiaY = inertiaY;
  section.shearAreaY = tw * d;
  section.shearAreaX = tf * b;
  section.modulusX = inertiaX * recip(d - yc);  // at the free ends of the legs
  section.modulusY = inertiaY * recip(b - xc);
  section.plasticX = plasticX;
  section.plasticY = plasticY;
  section.gyrationX = std::sqrt(inertiaX * rArea);
  section.gyrationY = std::sqrt(inertiaY * rArea);
}

void doubleAngleSection(const double* dims, SectionProperties& section) noexcept {
  const double gap = dims[4];
  const double b1 = (dims[1] - gap) * 0.5;
  const double angle[4] = {dims[0], b1, dims[2], dims[3]};
  double xc1;
  angleSection(angle, section, xc1);

  // Each angle's centroid lies e from the pair's axis of symmetry, mid-gap.
  const SectionProperties one = section;
  const double e = 0.5 * gap + xc1;
  section.area = 2.0 * one.area;
  section.inertiaY = sq(e) * section.area + 2.0 * one.inertiaY;
  section.modulusY = section.inertiaY * recip(b1 + 0.5 * gap);
  section.torsionConstant = 2.0 * one.torsionConstant;
  section.inertiaX = 2.0 * one.inertiaX;
  section.plasticY = e * section.area;
  section.shearAreaY = 2.0 * one.shearAreaY;
  section.shearAreaX = 2.0 * one.shearAreaX;
  section.modulusX = 2.0 * one.modulusX;
  section.plasticX = 2.0 * one.plasticX;
  // gyrationX stays: second moment and area both double.
  section.gyrationY = std::sqrt(section.inertiaY * recip(section.area));
}

}  // namespace structnum::detail
