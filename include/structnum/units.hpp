// Units and names of the spectral quantities as reports give them: the factor between
// acceleration units, the unit each quantity is reported in (lengths in cm, velocities in cm/s,
// accelerations in a chosen unit) and the quantities' names.
#ifndef STRUCTNUM_UNITS_HPP
#define STRUCTNUM_UNITS_HPP

#include <optional>
#include <string_view>

#include "structnum/records.hpp"
#include "structnum/spectra.hpp"

namespace structnum {

// What one `from` is in `to`: exactly 1 for the same unit, otherwise
// centimetresPerSecondSquared(from) / centimetresPerSecondSquared(to) (100 / 980.665 from m/s2
// to g).
double accelerationFactor(AccelerationUnit from, AccelerationUnit to) noexcept;

// The unit a quantity is reported in when accelerations are reported in `acceleration`: "cm" for
// Sd, "cm/s" for Sv and PSV, name(acceleration) for Sa and PSA.
std::string_view unitName(Quantity q, AccelerationUnit acceleration) noexcept;

// The factor that takes a spectrum of a record in `recordUnit` (Sd in recordUnit s^2, Sv and PSV
// in recordUnit s, Sa and PSA in recordUnit) to the units of unitName(q, acceleration): for Sd,
// Sv and PSV centimetresPerSecondSquared(recordUnit), for Sa and PSA
// accelerationFactor(recordUnit, acceleration).
double reportFactor(Quantity q,
                    AccelerationUnit recordUnit,
                    AccelerationUnit acceleration) noexcept;

// "SD", "SV", "PSV", "SA", "PSA": name(q) in capitals.
std::string_view upperName(Quantity q) noexcept;

// "relative displacement Sd", "relative velocity Sv", "pseudo-velocity PSV", "absolute
// acceleration Sa", "pseudo-spectral acceleration PSA".
std::string_view longName(Quantity q) noexcept;

// Reads a short name ("sd", "sv", "psv", "sa", "psa"); case is ignored.
std::optional<Quantity> parseQuantity(std::string_view text) noexcept;

}  // namespace structnum

#endif  // STRUCTNUM_UNITS_HPP
