// Units and names of the spectral quantities: the factors between acceleration units and from a
// record's units to the reported ones, the quantities' short, capital and long names, and the
// names of columns.
#include "structnum/units.hpp"

#include <cctype>
#include <charconv>
#include <cstdlib>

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

std::string_view unitToken(Quantity q, AccelerationUnit acceleration) noexcept {
  if (!isAcceleration(q)) return q == Quantity::displacement ? "cm" : "cm_s";
  switch (acceleration) {
    case AccelerationUnit::g:
      return "g";
    case AccelerationUnit::centimetresPerSecondSquared:
      return "cm_s2";
    case AccelerationUnit::metresPerSecondSquared:
      return "m_s2";
  }
  return "?";
}

std::string dampingToken(double damping) {
  // The shortest round-trip digits in scientific form, "d.ddde-XX", then written out in plain
  // decimal with the exponent raised by two.
  char buffer[40];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, damping, std::chars_format::scientific);
  const std::string text(buffer, result.ptr);
  const std::size_t e = text.find('e');
  if (e == std::string::npos) return text + "pct";  // not finite: never a valid damping
  std::string digits;
  bool negative = false;
  for (std::size_t k = 0; k < e; ++k) {
    if (text[k] == '-') negative = true;
    if (std::isdigit(static_cast<unsigned char>(text[k]))) digits += text[k];
  }
  // The value is 0.digits x 10^point.
  const long point = std::strtol(text.c_str() + e + 1, nullptr, 10) + 1 + 2;
  std::string out;
  if (point <= 0) {
    out = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    out = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
  } else {
    out = digits.substr(0, static_cast<std::size_t>(point)) + "." +
          digits.substr(static_cast<std::size_t>(point));
  }
  // Digits of zero before the point ("05" of 0.05) and after it ("0.50") carry nothing.
  while (out.size() > 1 && out[0] == '0' && out[1] != '.') out.erase(0, 1);
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  return (negative ? "-" : "") + out + "pct";
}

std::string columnName(Quantity q, AccelerationUnit acceleration, double damping) {
  return std::string(name(q)) + "_" + std::string(unitToken(q, acceleration)) + "_" +
         dampingToken(damping);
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
