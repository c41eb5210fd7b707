// Tee: a flange bf x tf over the whole width at the top and a stem tw wide, centred, from the
// flange's inner face to the free edge at depth D. Depths are measured from the flange's outer
// face.
#include <cmath>

#include "sections/plates.hpp"
#include "sections/section_kernels.hpp"

namespace structnum::detail {

using namespace plates;

void teeSection(const double* dims, SectionProperties& section) noexcept {
  const double d = dims[0], bf = dims[1], tf = dims[2], tw = dims[3];
  double larger, smaller;

  const double hw = d - tf;
  const double af = bf * tf;
  const double aw = tw * hw;
  const double area = af + aw;
  const double rArea = recip(area);
  const double yc = (af * tf * 0.5 + aw * (0.5 * hw + tf)) * rArea;

  const double inertiaX = af * sq(yc - 0.5 * tf) +
                          (cube(tf) * bf * kTwelfth + tw * cube(hw) * kTwelfth) +
                          aw * sq(d - 0.5 * hw - yc);
  const double inertiaY = cube(tw) * hw * kTwelfth + tf * cube(bf) * kTwelfth;

  // Torsion: flange plate, stem plate with its own end factor, and the junction of the two.
  largerAndSmaller(bf, tf, larger, smaller);
  const double flangeTerm = kThird * larger * cube(smaller) - kEnd * pow4(smaller);
  largerAndSmaller(hw, tw, larger, smaller);
  const double stemTerm = kThird * larger * cube(smaller) - kStemEnd * pow4(smaller);
  const double thicker = tw >= tf ? tw : tf;
  largerAndSmaller(tw, tf, larger, smaller);
  const double junctionTerm = kTeeJunction * pow4(thicker) * smaller * recip(larger);

  // Plastic neutral axis about x: in the stem unless that would put it above the flange's inner
  // face; a first estimate exactly at the face stays in the stem.
  double yp = d - area * recip(2.0 * tw);
  if (yp < tf) yp = area * recip(2.0 * bf);
  const double plasticX =
      yp >= tf ? af * (yp - 0.5 * tf) + tw * sq(yp - tf) * 0.5 + tw * sq(d - yp) * 0.5
               : aw * (d - 0.5 * hw - yp) + bf * sq(yp) * 0.5 + bf * sq(tf - yp) * 0.5;

  section.area = area;
  section.torsionConstant = flangeTerm + stemTerm + junctionTerm;
  section.inertiaX = inertiaX;
  section.inertiaY = inertiaY;
  section.shearAreaY = d * tw;
  section.shearAreaX = bf * tf * 5.0 * kSixth;  // 5/6 of the flange
  section.modulusX = inertiaX * recip(d - yc);  // at the stem's free edge
  section.modulusY = 2.0 * inertiaY * recip(bf);
  section.plasticX = plasticX;
  section.plasticY = (sq(tw) * hw + sq(bf) * tf) * 0.25;
  section.gyrationX = std::sqrt(inertiaX * rArea);
  section.gyrationY = std::sqrt(inertiaY * rArea);
}

}  // namespace structnum::detail
