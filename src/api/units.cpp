// Units and names of the spectral quantities: the factors between acceleration units and from a
// record's units to the reported ones, and the quantities' short, capital and long names.
#include "structnum/units.hpp"

#include <cctype>

namespace structnum {

namespace {

bool isAcceleration(Quantity q) noexcept {
  return q == Quantity::acceleration || q == Quantity::pseudoAcceleration;
}

}  // namespace

double accelerationFactor(AccelerationUnit from, AccelerationUnit to) noexcept {
  if (from == to) return 1.0;
  return centimetresPerSecondSquared(from) / centimetresPerSecondSquared(to);
}

std::string_view unitName(Quantity q, AccelerationUnit acceleration) noexcept {
  switch (q) {
    case Quantity::displacement:
      return "cm";
    case Quantity::velocity:
    case Quantity::pseudoVelocity:
      return "cm/s";
    case Quantity::acceleration:
    case Quantity::pseudoAcceleration:
      break;
  }
  return name(acceleration);
}

double reportFactor(Quantity q,
                    AccelerationUnit recordUnit,
                    AccelerationUnit acceleration) noexcept {
  if (isAcceleration(q)) return accelerationFactor(recordUnit, acceleration);
  return centimetresPerSecondSquared(recordUnit);
}

std::string_view name(Quantity q) noexcept {
  switch (q) {
    case Quantity::displacement:
      return "sd";
    case Quantity::velocity:
      return "sv";
    case Quantity::pseudoVelocity:
      return "psv";
    case Quantity::acceleration:
      return "sa";
    case Quantity::pseudoAcceleration:
      return "psa";
  }
  return "?";
}

std::string_view upperName(Quantity q) noexcept {
  switch (q) {
    case Quantity::displacement:
      return "SD";
    case Quantity::velocity:
      return "SV";
    case Quantity::pseudoVelocity:
      return "PSV";
    case Quantity::acceleration:
      return "SA";
    case Quantity::pseudoAcceleration:
      return "PSA";
  }
  return "?";
}

std::string_view longName(Quantity q) noexcept {
  switch (q) {
    case Quantity::displacement:
      return "relative displacement Sd";
    case Quantity::velocity:
      return "relative velocity Sv";
    case Quantity::pseudoVelocity:
      return "pseudo-velocity PSV";
    case Quantity::acceleration:
      return "absolute acceleration Sa";
    case Quantity::pseudoAcceleration:
      return "pseudo-spectral acceleration PSA";
  }
  return "?";
}

std::optional<Quantity> parseQuantity(std::string_view text) noexcept {
  for (const Quantity q : kQuantities) {
    const std::string_view n = name(q);
    if (text.size() != n.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < n.size(); ++k) {
      same = same && std::tolower(static_cast<unsigned char>(text[k])) == n[k];
    }
    if (same) return q;
  }
  return std::nullopt;
}

}  // namespace structnum
