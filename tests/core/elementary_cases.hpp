// The stored cases of the elementary-function tests (a function by name, its arguments and the
// correctly rounded result) and what both tests do with them: evaluate the function by name, by
// the usual or the exact path, and compare the bits.
#ifndef STRUCTNUM_TESTS_CORE_ELEMENTARY_CASES_HPP
#define STRUCTNUM_TESTS_CORE_ELEMENTARY_CASES_HPP

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "core/elementary.hpp"

namespace structnum::testing {

struct ElementaryCase {
  const char* function;
  double x, y;  // y: atan2's second argument
  double expected;
  int log2Distance = 0;  // hard cases: the exact value's distance from a midpoint, in ulps
};

// The function named `f` (atan2 of x and y; the others of x), by the exact path or the usual one.
inline double evaluateElementary(const std::string& f, double x, double y, bool exactPath) {
  namespace cr = structnum::detail::cr;
  if (f == "exp") return exactPath ? cr::exact::exp(x) : cr::exp(x);
  if (f == "exp10") return exactPath ? cr::exact::exp10(x) : cr::exp10(x);
  if (f == "log") return exactPath ? cr::exact::log(x) : cr::log(x);
  if (f == "log10") return exactPath ? cr::exact::log10(x) : cr::log10(x);
  if (f == "sin") return exactPath ? cr::exact::sin(x) : cr::sin(x);
  if (f == "cos") return exactPath ? cr::exact::cos(x) : cr::cos(x);
  if (f == "atan") return exactPath ? cr::exact::atan(x) : cr::atan(x);
  if (f == "asin") return exactPath ? cr::exact::asin(x) : cr::asin(x);
  if (f == "atan2") return exactPath ? cr::exact::atan2(x, y) : cr::atan2(x, y);
  ADD_FAILURE() << "no function " << f;
  return std::numeric_limits<double>::quiet_NaN();
}

// The same bits, the sign of zero included; any NaN equals any NaN.
inline bool sameBits(double a, double b) {
  if (a != a && b != b) return true;
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}  // namespace structnum::testing

#endif  // STRUCTNUM_TESTS_CORE_ELEMENTARY_CASES_HPP
