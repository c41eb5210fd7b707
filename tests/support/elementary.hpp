// Comparing values that pass through the elementary functions (exp, sin, cos, atan, atan2, asin,
// log10). The library computes them itself, correctly rounded, so they have the same bits on
// every platform, whatever the host's floating-point settings: the comparison is exact (the bits,
// the sign of zero included; any NaN equals any NaN), here as for the values that depend only on
// +, -, *, /, sqrt and single-precision rounding.
#ifndef STRUCTNUM_TESTS_ELEMENTARY_HPP
#define STRUCTNUM_TESTS_ELEMENTARY_HPP

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace structnum::testing {

// Equal bits (the sign of zero included), or both NaN.
inline ::testing::AssertionResult elementaryEqual(const char* actualExpr,
                                                  const char* expectedExpr,
                                                  double actual,
                                                  double expected) {
  if (std::isnan(actual) && std::isnan(expected)) return ::testing::AssertionSuccess();
  if (std::bit_cast<std::uint64_t>(actual) == std::bit_cast<std::uint64_t>(expected))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << actualExpr << " = " << std::hexfloat << actual << " differs from " << expectedExpr
         << " = " << expected << std::defaultfloat << " (" << actual << " vs " << expected << ")";
}

}  // namespace structnum::testing

// Exact on every platform.
#define EXPECT_ELEMENTARY_EQ(actual, expected) \
  EXPECT_PRED_FORMAT2(::structnum::testing::elementaryEqual, actual, expected)

#endif  // STRUCTNUM_TESTS_ELEMENTARY_HPP
