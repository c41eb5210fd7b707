// The ground room (src/core), including nothing of ours. This file: the typed kinds, the choices
// the kernels take as enums instead of the integer selector codes of the exported routines (the
// adapters in src/exports translate those codes).
#ifndef STRUCTNUM_CORE_KINDS_HPP
#define STRUCTNUM_CORE_KINDS_HPP

#include <cstdint>

namespace structnum::detail {

// The quantity of one response-spectrum curve, from the peaks of the oscillator.
enum class SpectralQuantity : std::int32_t {
  displacement,        // Sd, the peak relative displacement
  velocity,            // Sv, the peak relative velocity
  pseudoVelocity,      // PSV = w Sd
  acceleration,        // Sa, the peak absolute acceleration
  pseudoAcceleration,  // PSA = w^2 Sd
};

// The scale of one plot axis.
enum class AxisKind : std::int32_t { linear, logarithmic };

// What the abscissae of a spectrum plot are.
enum class Abscissa : std::int32_t { frequency, period };

}  // namespace structnum::detail

#endif  // STRUCTNUM_CORE_KINDS_HPP
