/*
 * Builds a settings record from four unchecked selectors and two constants, and returns it for the
 * caller to store.
 */
#include "frame/settings.hpp"

#include <cmath>

namespace structnum::detail {

SharedSettings INITRS(std::int32_t abscissaKind,
                      std::int32_t xAxisKind,
                      std::int32_t spectrumKind,
                      std::int32_t yAxisKind) noexcept {
  SharedSettings s;
  s.abscissaKind = abscissaKind;
  s.xAxisKind = xAxisKind;
  s.spectrumKind = spectrumKind;
  s.yAxisKind = yAxisKind;
  // atan(1) is pi/4, hence the factor 4.
  s.pi = std::atan(1.0) * 4.0;
  s.tolerance = kTolerance;
  return s;
}

}  // namespace structnum::detail
