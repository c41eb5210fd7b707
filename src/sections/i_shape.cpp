// I-shape of three plates on one vertical centre line: top flange bt x tt, web tw x hw, bottom
// flange bb x tb. Depths are measured down from the outer face of the top flange.
#include <cmath>

#include "sections/plates.hpp"
#include "sections/section_kernels.hpp"

namespace structnum::detail {

using namespace plates;

void iShapeSection(const double* dims, SectionProperties& section) noexcept {
  const double d = dims[0], bt = dims[1], tt = dims[2], tw = dims[3], bb = dims[4], tb = dims[5];
  const double hw = d - tt - tb;

  const double area = bt * tt + bb * tb + tw * hw;
  const double rArea = recip(area);
  const double yc =
      (tw * hw * (hw / 2.0 + tt) + bt * tt * tt / 2.0 + bb * tb * (d - tb / 2.0)) * rArea;

  const double inertiaX = tw * cube(hw) * kTwelfth + bt * cube(tt) * kTwelfth +
                          bb * cube(tb) * kTwelfth + bt * tt * sq(yc - tt / 2.0) +
                          tw * hw * sq(tt + hw / 2.0 - yc) + bb * tb * sq(d - yc - tb / 2.0);
  const double inertiaY = (tt * cube(bt) + hw * cube(tw) + tb * cube(bb)) * kTwelfth;

  // Thin-plate torsion sum over the three plates, each with its sides ordered.
  double b1, t1, b2, t2, b3, t3;
  largerAndSmaller(bt, tt, b1, t1);
  largerAndSmaller(hw, tw, b2, t2);
  largerAndSmaller(bb, tb, b3, t3);
  const double torsion = (b1 * cube(t1) * kThird - kEnd * pow4(t1)) +
                         (b2 * cube(t2) * kThird - kEnd * pow4(t2)) +
                         (b3 * cube(t3) * kThird - kEnd * pow4(t3));

  // Extreme fibre: the farther of the two outer faces, the wider flange's tip.
  const double modulusX = d / 2.0 < yc ? inertiaX * recip(yc) : inertiaX * recip(d - yc);
  const double modulusY = bt >= bb ? 2.0 * inertiaY * recip(bt) : 2.0 * inertiaY * recip(bb);

  // Plastic neutral axis about x: the depth with half the area above it, tried in the top flange,
  // then the web, then the bottom flange.
  double yp = area * recip(2.0 * bt);
  if (yp > tt) yp = tt + (area / 2.0 - bt * tt) * recip(tw);
  if (yp > tt + hw) yp = d - area * recip(2.0 * bb);

  double plasticX;
  if (yp <= tt) {
    plasticX = bt * sq(tt - yp) / 2.0 + bt * sq(yp) / 2.0 + tw * hw * (tt + hw / 2.0 - yp) +
               bb * tb * (d - yp - tb / 2.0);
  } else if (yp <= tt + hw) {
    plasticX = bt * tt * (yp - tt / 2.0) + tw * sq(yp - tt) / 2.0 + tw * sq(tt + hw - yp) / 2.0 +
               bb * tb * (d - yp - tb / 2.0);
  } else {
    plasticX = bt * tt * (yp - tt / 2.0) + tw * hw * (yp - tt - hw / 2.0) + bb * sq(d - yp) / 2.0 +
               bb * sq(yp - tt - hw) / 2.0;
  }

  section.area = area;
  section.torsionConstant = torsion;
  section.inertiaX = inertiaX;
  section.inertiaY = inertiaY;
  section.shearAreaY = tw * d;                              // web over the full depth
  section.shearAreaX = 5.0 * (bt * tt + bb * tb) * kSixth;  // 5/6 of the flanges
  section.modulusX = modulusX;
  section.modulusY = modulusY;
  section.plasticX = plasticX;
  section.plasticY = (hw * sq(tw) + tt * sq(bt) + tb * sq(bb)) * 0.25;  // each plate halved
  section.gyrationX = std::sqrt(inertiaX * rArea);
  section.gyrationY = std::sqrt(inertiaY * rArea);
}

}  // namespace structnum::detail
