// Units and names of the spectral quantities as reports give them: the factor between
// acceleration units, the unit each quantity is reported in (lengths in cm, velocities in cm/s,
// accelerations in a chosen unit), the quantities' names, and the names of columns that hold them.
#ifndef STRUCTNUM_UNITS_HPP
#define STRUCTNUM_UNITS_HPP

#include <optional>
#include <string>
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

// unitName(q, acceleration) spelled for the names of columns, with "_" for "/" so that every
// tool takes the name as it is: "cm" for Sd, "cm_s" for Sv and PSV, and for Sa and PSA "g",
// "cm_s2" or "m_s2".
std::string_view unitToken(Quantity q, AccelerationUnit acceleration) noexcept;

// A damping ratio in percent of critical for the names of columns: "5pct" for 0.05, "2pct",
// "0.5pct", "0pct", "12.5pct". The digits are those of the shortest decimal that reads back as
// the ratio, its point moved two places, so no rounding of the product by 100 shows and distinct
// ratios give distinct names.
std::string dampingToken(double damping);

// The name of the column of a quantity at a damping: "<quantity>_<unit>_<damping>" of name(q),
// unitToken and dampingToken, e.g. "psa_g_5pct", "sd_cm_5pct", "sv_cm_s_2pct", "sa_cm_s2_0.5pct".
std::string columnName(Quantity q, AccelerationUnit acceleration, double damping);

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
