// The checked direction angles: the direction cosines must form a rotation, checked here, before
// the same kernel as TANGTA turns them into angles.
#include "structnum/orient.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "api/check.hpp"
#include "orient/orient_kernels.hpp"

namespace structnum {

namespace {

// Six significant digits tell the size of a deviation; more would show only rounding.
std::string digits(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

}  // namespace

DirectionAngles directionAngles(std::span<const double, 9> cosines, double tolerance) {
  using internal::fail;
  using internal::show;
  if (!std::isfinite(tolerance)) fail("tolerance " + show(tolerance) + " must be finite");
  if (!(tolerance > 0.0)) fail("tolerance " + show(tolerance) + " must be positive");
  for (std::size_t k = 0; k < 9; ++k) {
    if (!std::isfinite(cosines[k])) {
      fail("direction cosine " + show(cosines[k]) + " of local axis " + std::to_string(k / 3 + 1) +
           " on global " + "XYZ"[k % 3] + " is not finite");
    }
  }
  // Component i of local axis j.
  const auto c = [&cosines](std::size_t i, std::size_t j) { return cosines[i + 3 * j]; };
  const auto dot = [&c](std::size_t a, std::size_t b) {
    return c(0, a) * c(0, b) + c(1, a) * c(1, b) + c(2, a) * c(2, b);
  };

  // Each axis may be off unit length by the tolerance and lean off each right angle by it, so a
  // pair's dot product counts half against the tolerance. The largest deviation is reported.
  double worst = 0.0, worstValue = 0.0;
  std::size_t worstA = 0, worstB = 0;
  for (std::size_t a = 0; a < 3; ++a) {
    for (std::size_t b = a; b < 3; ++b) {
      const double value = a == b ? std::sqrt(dot(a, a)) : dot(a, b);
      const double deviation = a == b ? std::fabs(value - 1.0) : 0.5 * std::fabs(value);
      if (deviation > worst) {
        worst = deviation;
        worstValue = value;
        worstA = a;
        worstB = b;
      }
    }
  }
  if (worst > tolerance) {
    const std::string axisA = std::to_string(worstA + 1), axisB = std::to_string(worstB + 1);
    if (worstA == worstB) {
      throw std::domain_error("local axis " + axisA + " is not of unit length: length " +
                              digits(worstValue) + ", more than the tolerance " +
                              digits(tolerance) + " from 1");
    }
    throw std::domain_error("local axes " + axisA + " and " + axisB +
                            " are not orthogonal: dot product " + digits(worstValue) + ", beyond " +
                            digits(2.0 * tolerance) + " (twice the tolerance " + digits(tolerance) +
                            ")");
  }
  // Axis 3 against axis 1 x axis 2: +1 for a right-handed system, -1 for a left-handed one.
  const double det = c(0, 2) * (c(1, 0) * c(2, 1) - c(2, 0) * c(1, 1)) +
                     c(1, 2) * (c(2, 0) * c(0, 1) - c(0, 0) * c(2, 1)) +
                     c(2, 2) * (c(0, 0) * c(1, 1) - c(1, 0) * c(0, 1));
  if (det < 0.0) {
    throw std::domain_error(
        "the local axes are left-handed: local axis 3 points against axis 1 x axis 2 "
        "(determinant " +
        digits(det) + ")");
  }
  std::array<double, 3> angles{};
  detail::TANGTA(cosines.data(), angles.data());
  return {angles[0], angles[1], angles[2]};
}

}  // namespace structnum
