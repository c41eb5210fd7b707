// The shape-code dispatch and the record that persists between calls.
#include "sections/section_kernels.hpp"

namespace structnum::detail {

void MAXMIN(double a, double b, double& larger, double& smaller) noexcept {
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
      SECISH(dims, lastSection);
      break;
    case 2:
      SECCHN(dims, lastSection, centroidOffset);
      break;
    case 3:
      SECTEE(dims, lastSection);
      break;
    case 4:
      SECANG(dims, lastSection, centroidOffset);
      break;
    case 5:
      SECDAN(dims, lastSection);
      break;
    case 6:
      SECBOX(dims, lastSection);
      break;
    case 7:
    case 9:
      SECPIP(dims, lastSection);
      break;
    case 8:
      SECREC(dims, lastSection);
      break;
    case 10:
      return;  // no section: nothing computed, nothing returned
    case 11:
      SECDCH(dims, lastSection);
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
