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
#include <limits>

namespace structnum::testing {

inline constexpr std::uint64_t kElementaryUlps = 0;

// Distance in units in the last place between two finite doubles (0 for +0 and -0).
inline std::uint64_t ulpDistance(double a, double b) {
  auto key = [](double x) {
    const auto u = std::bit_cast<std::uint64_t>(x);
    return (u >> 63) != 0 ? ~u + 1 : u | (std::uint64_t{1} << 63);
  };
  const std::uint64_t ka = key(a), kb = key(b);
  return ka > kb ? ka - kb : kb - ka;
}

inline ::testing::AssertionResult elementaryEqual(const char* actualExpr,
                                                  const char* expectedExpr,
                                                  double actual,
                                                  double expected) {
  if (std::isnan(actual) && std::isnan(expected)) return ::testing::AssertionSuccess();
  if (actual == expected && std::signbit(actual) == std::signbit(expected))
    return ::testing::AssertionSuccess();
  if (std::isfinite(actual) && std::isfinite(expected) &&
      ulpDistance(actual, expected) <= kElementaryUlps)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << actualExpr << " = " << std::hexfloat << actual << " differs from " << expectedExpr
         << " = " << expected << std::defaultfloat << " (" << actual << " vs " << expected
         << ") by more than " << kElementaryUlps << " ulp";
}

}  // namespace structnum::testing

// Exact on every platform.
#define EXPECT_ELEMENTARY_EQ(actual, expected) \
  EXPECT_PRED_FORMAT2(::structnum::testing::elementaryEqual, actual, expected)

#endif  // STRUCTNUM_TESTS_ELEMENTARY_HPP
