// The correctly rounded elementary functions (core/elementary.hpp) on every platform, the
// cross builds included: the arguments nearest a midpoint that the search of
// tools/find_elementary_hard_cases.py found (taken by the exact path), the largest and smallest
// results and the arguments at each path's boundary, and the special values of IEEE 754's
// recommended functions. The expected results are stored (computed with MPFR, which
// elementary_mpfr_test also checks them against where it is built).
#include "core/elementary.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/elementary_cases.hpp"

namespace {

namespace cr = structnum::detail::cr;

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

using Case = structnum::testing::ElementaryCase;
using structnum::testing::evaluateElementary;
using structnum::testing::sameBits;

const Case kHardCases[] = {
#include "core/elementary_hard_cases.inc"
};

const Case kBoundaries[] = {
// exp: the largest finite result and the first overflow, the smallest subnormal and the
// first underflow to zero, subnormal results, the last argument answered as 1.
#include "core/elementary_boundaries.inc"
};

std::string describe(const Case& c) {
  char b[160];
  if (std::string(c.function) == "atan2")
    std::snprintf(b, sizeof b, "atan2(%a, %a)", c.x, c.y);
  else
    std::snprintf(b, sizeof b, "%s(%a)", c.function, c.x);
  return b;
}

TEST(ElementaryTest, HardCasesRoundCorrectly) {
  for (const Case& c : kHardCases) {
    const double got = evaluateElementary(c.function, c.x, c.y, false);
    EXPECT_TRUE(sameBits(got, c.expected))
        << describe(c) << " = " << std::hexfloat << got << ", correctly rounded " << c.expected
        << " (the exact value 2^" << std::defaultfloat << c.log2Distance << " ulp from a midpoint)";
  }
}

// The exact path alone on the same cases: it must decide them by itself.
TEST(ElementaryTest, ExactPathRoundsHardCasesCorrectly) {
  for (const Case& c : kHardCases) {
    const double got = evaluateElementary(c.function, c.x, c.y, true);
    EXPECT_TRUE(sameBits(got, c.expected)) << "exact " << describe(c) << " = " << std::hexfloat
                                           << got << ", correctly rounded " << c.expected;
  }
}

// The exact path at the edges of the domains, which the usual path answers before it: asin(+-1)
// (a root of zero), the powers of ten that are doubles or a midpoint, and atan2 of ratios of
// magnitudes below 2^-62 in every quadrant. Expected values from mpmath at 200 bits.
const Case kExactEdges[] = {
    {"asin", 1.0, 0.0, 0x1.921fb54442d18p+0},
    {"asin", -1.0, 0.0, -0x1.921fb54442d18p+0},
    {"exp10", 0.0, 0.0, 1.0},
    {"exp10", 1.0, 0.0, 10.0},
    {"exp10", 22.0, 0.0, 1e22},
    {"exp10", 23.0, 0.0, 0x1.52d02c7e14af6p+76},
    {"exp10", 24.0, 0.0, 1e24},
    {"exp10", -1.0, 0.0, 0.1},
    {"atan2", -0x1p-70, 1.0, -0x1p-70},
    {"atan2", 0x1p-70, 1.0, 0x1p-70},
    {"atan2", -3e-300, 7.0, -0x1.25e645df9f528p-998},
    {"atan2", -0x1p-70, -1.0, -0x1.921fb54442d18p+1},
    {"atan2", 0x1p-70, -1.0, 0x1.921fb54442d18p+1},
    {"atan2", -1.0, 0x1p-70, -0x1.921fb54442d18p+0},
    {"atan2", 1.0, -0x1p-70, 0x1.921fb54442d18p+0},
};

TEST(ElementaryTest, ExactPathAtTheEdgesOfTheDomains) {
  for (const Case& c : kExactEdges) {
    const double exact = evaluateElementary(c.function, c.x, c.y, true);
    const double usual = evaluateElementary(c.function, c.x, c.y, false);
    EXPECT_TRUE(sameBits(exact, c.expected)) << "exact " << describe(c) << " = " << std::hexfloat
                                             << exact << ", correctly rounded " << c.expected;
    EXPECT_TRUE(sameBits(usual, c.expected)) << describe(c) << " = " << std::hexfloat << usual;
  }
}

// sinCos on the hard cases and the special values of sin and cos: their bits.
TEST(ElementaryTest, SinCosGivesTheBitsOfSinAndCos) {
  std::vector<double> xs = {0.0, -0.0, kInf, -kInf, kNaN, 0x1p-1074, 0x1p-27, 0x1.8p-27, 1e22};
  for (const Case& c : kHardCases)
    if (std::string(c.function) == "sin" || std::string(c.function) == "cos") xs.push_back(c.x);
  for (const double x : xs) {
    const cr::SinCos sc = cr::sinCos(x);
    EXPECT_TRUE(sameBits(sc.sin, cr::sin(x))) << std::hexfloat << x;
    EXPECT_TRUE(sameBits(sc.cos, cr::cos(x))) << std::hexfloat << x;
  }
}

TEST(ElementaryTest, BoundariesRoundCorrectly) {
  for (const Case& c : kBoundaries) {
    const double got = evaluateElementary(c.function, c.x, c.y, false);
    EXPECT_TRUE(sameBits(got, c.expected))
        << describe(c) << " = " << std::hexfloat << got << ", correctly rounded " << c.expected;
  }
}

// IEEE 754 (9.2) and C's Annex F: NaN propagates; the poles, the signs of zero, the infinities
// and the results outside the domains.
TEST(ElementaryTest, SpecialValues) {
  const double pi = 0x1.921fb54442d18p+1, halfPi = 0x1.921fb54442d18p+0;
  const double quarterPi = 0x1.921fb54442d18p-1, threeQuarterPi = 0x1.2d97c7f3321d2p+1;
  const double tiny = 0x1p-1074;
  const Case cases[] = {
      {"exp", kNaN, 0, kNaN},
      {"exp", kInf, 0, kInf},
      {"exp", -kInf, 0, 0.0},
      {"exp", 0.0, 0, 1.0},
      {"exp", -0.0, 0, 1.0},
      {"exp", tiny, 0, 1.0},
      {"exp", -tiny, 0, 1.0},
      {"exp", 1e300, 0, kInf},
      {"exp", -1e300, 0, 0.0},
      {"log", kNaN, 0, kNaN},
      {"log", -1.0, 0, kNaN},
      {"log", -tiny, 0, kNaN},
      {"log", 0.0, 0, -kInf},
      {"log", -0.0, 0, -kInf},
      {"log", kInf, 0, kInf},
      {"log", -kInf, 0, kNaN},
      {"log", 1.0, 0, 0.0},
      {"log10", kNaN, 0, kNaN},
      {"log10", -1.0, 0, kNaN},
      {"log10", 0.0, 0, -kInf},
      {"log10", -0.0, 0, -kInf},
      {"log10", kInf, 0, kInf},
      {"log10", -kInf, 0, kNaN},
      {"log10", 1.0, 0, 0.0},
      {"log10", 100.0, 0, 2.0},
      {"log10", 1e15, 0, 15.0},
      {"sin", kNaN, 0, kNaN},
      {"sin", kInf, 0, kNaN},
      {"sin", -kInf, 0, kNaN},
      {"sin", 0.0, 0, 0.0},
      {"sin", -0.0, 0, -0.0},
      {"sin", tiny, 0, tiny},
      {"sin", -tiny, 0, -tiny},
      {"cos", kNaN, 0, kNaN},
      {"cos", kInf, 0, kNaN},
      {"cos", -kInf, 0, kNaN},
      {"cos", 0.0, 0, 1.0},
      {"cos", -0.0, 0, 1.0},
      {"cos", tiny, 0, 1.0},
      {"atan", kNaN, 0, kNaN},
      {"atan", kInf, 0, halfPi},
      {"atan", -kInf, 0, -halfPi},
      {"atan", 0.0, 0, 0.0},
      {"atan", -0.0, 0, -0.0},
      {"atan", -tiny, 0, -tiny},
      {"asin", kNaN, 0, kNaN},
      {"asin", 0.0, 0, 0.0},
      {"asin", -0.0, 0, -0.0},
      {"asin", 1.0, 0, halfPi},
      {"asin", -1.0, 0, -halfPi},
      {"asin", 0x1.0000000000001p0, 0, kNaN},
      {"asin", -2.0, 0, kNaN},
      {"asin", kInf, 0, kNaN},
      {"asin", -tiny, 0, -tiny},
      {"atan2", kNaN, 1.0, kNaN},
      {"atan2", 1.0, kNaN, kNaN},
      {"atan2", 0.0, 0.0, 0.0},
      {"atan2", -0.0, 0.0, -0.0},
      {"atan2", 0.0, -0.0, pi},
      {"atan2", -0.0, -0.0, -pi},
      {"atan2", 0.0, -1.0, pi},
      {"atan2", -0.0, -1.0, -pi},
      {"atan2", 0.0, 1.0, 0.0},
      {"atan2", -0.0, 1.0, -0.0},
      {"atan2", 0.0, -kInf, pi},
      {"atan2", -0.0, kInf, -0.0},
      {"atan2", -1.0, 0.0, -halfPi},
      {"atan2", -1.0, -0.0, -halfPi},
      {"atan2", 1.0, 0.0, halfPi},
      {"atan2", 1.0, -0.0, halfPi},
      {"atan2", 1.0, -kInf, pi},
      {"atan2", -1.0, -kInf, -pi},
      {"atan2", 1.0, kInf, 0.0},
      {"atan2", -1.0, kInf, -0.0},
      {"atan2", kInf, 1.0, halfPi},
      {"atan2", -kInf, -1.0, -halfPi},
      {"atan2", kInf, -kInf, threeQuarterPi},
      {"atan2", -kInf, -kInf, -threeQuarterPi},
      {"atan2", kInf, kInf, quarterPi},
      {"atan2", -kInf, kInf, -quarterPi},
  };
  for (const Case& c : cases) {
    const double got = evaluateElementary(c.function, c.x, c.y, false);
    EXPECT_TRUE(sameBits(got, c.expected))
        << describe(c) << " = " << std::hexfloat << got << ", expected " << c.expected;
  }
}

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__i386__) || defined(__x86_64__))
std::uint16_t x87ControlWord() {
  std::uint16_t w;
  __asm__ volatile("fnstcw %0" : "=m"(w));
  return w;
}
void setX87ControlWord(std::uint16_t w) { __asm__ volatile("fldcw %0" : : "m"(w)); }

// A host may leave the x87 unit at 53 or 24 bits (as programs of the usual Windows compilers
// run): the results, computed in SSE2 doubles, do not change, and the functions leave the x87
// control word and the SSE rounding mode as they found them.
TEST(ElementaryTest, SameBitsWhateverTheX87Precision) {
  const std::uint16_t saved = x87ControlWord();
  for (const int precision : {0x000, 0x200, 0x300}) {  // 24, 53, 64 bits
    const std::uint16_t word = static_cast<std::uint16_t>((saved & ~0x300) | precision);
    setX87ControlWord(word);
    for (const Case& c : kHardCases) {
      const double got = evaluateElementary(c.function, c.x, c.y, false);
      EXPECT_TRUE(sameBits(got, c.expected)) << describe(c) << " with x87 control " << word;
    }
    EXPECT_EQ(x87ControlWord(), word);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
  }
  setX87ControlWord(saved);
}
#endif

}  // namespace
