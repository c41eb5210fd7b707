// The shape-code dispatch and the record that persists between calls.
#include "sections/section_kernels.hpp"

namespace structnum::detail {

void largerAndSmaller(double a, double b, double& larger, double& smaller) noexcept {
  if (a > b) {
    larger = a;
    smaller = b;
  } else {
    larger = b;
    smaller = a;
  }
}

void CPROPS(const double* dims,
            double* props,
            std::int32_t code,
            SectionProperties& lastSection) noexcept {
  double centroidOffset = 0.0;  // the single shapes hand it back; nothing here needs it
  switch (code) {
    case 1:
      iShapeSection(dims, lastSection);
      break;
    case 2:
      channelSection(dims, lastSection, centroidOffset);
      break;
    case 3:
      teeSection(dims, lastSection);
      break;
    case 4:
      angleSection(dims, lastSection, centroidOffset);
      break;
    case 5:
      doubleAngleSection(dims, lastSection);
      break;
    case 6:
      boxSection(dims, lastSection);
      break;
    case 7:
    case 9:
      circularSection(dims, lastSection);
      break;
    case 8:
      rectangleSection(dims, lastSection);
      break;
    case 10:
      return;  // no section: nothing computed, nothing returned
    case 11:
      doubleChannelSection(dims, lastSection);
      break;
    default:
      break;  // names no shape: the last record goes back unchanged
  }
  const SectionProperties& s = lastSection;
  const double fields[12] = {s.area,       s.torsionConstant, s.inertiaX,  s.inertiaY,
                             s.shearAreaY, s.shearAreaX,      s.modulusX,  s.modulusY,
                             s.plasticX,   s.plasticY,        s.gyrationX, s.gyrationY};
  for (int i = 0; i < 12; ++i) props[i] = fields[i];
}

}  // namespace structnum::detail
