// The linear axis layout: the listed layouts, the single-precision powers of ten, the inputs on
// which the layout used to repeat for ever, and a randomized comparison with a step-by-step
// transcription of the layout procedure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "plotting/plot_kernels.hpp"
#include "support/elementary.hpp"

namespace sn = structnum::detail;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

sn::LinearAxis layout(const std::vector<double>& v,
                      std::int32_t nCols = 1,
                      std::int32_t divisions = 10) {
  const std::int32_t ld = static_cast<std::int32_t>(v.size()) / nCols;
  return sn::linearAxisOf(sn::ConstMatrixView{v.data(), ld}, ld, nCols, divisions);
}

// The layout procedure transcribed step by step, pass by pass, with nothing mended; `ended` is
// false when it has not returned within `passLimit` passes, or when it would take the logarithm
// of a range that has none.
struct Literal {
  bool ended = false;
  int passes = 0;
  double start = 0.0;
  double step = 0.0;
};

float literalPower(int k) {
  float b = k < 0 ? 0.1f : 10.0f;
  float r = 1.0f;
  for (unsigned e = static_cast<unsigned>(k < 0 ? -k : k); e != 0; e >>= 1) {
    if (e & 1U) r = r * b;
    b = b * b;
  }
  return r;
}

Literal literalLayout(const std::vector<double>& v, int divisions, int passLimit) {
  const double mantissas[11] = {
      1.0, static_cast<double>(1.2f), 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0};
  const double tol = static_cast<double>(1.0e-5f);
  double lo = static_cast<double>(1.0e25f), hi = -static_cast<double>(1.0e25f);
  for (const double x : v) {
    if (x > hi) hi = x;
    if (x < lo) lo = x;
  }
  for (int pass = 1; pass <= passLimit; ++pass) {
    double s = 1.0;
    if (!(std::fabs(hi - lo) < tol)) {
      const double raw = (hi - lo + tol) * (1.0 / divisions);
      const double l = std::log10(raw);
      if (!std::isfinite(l)) return {};
      int k = static_cast<int>(l);
      if (l < 0) k = k - 1;
      const double p = static_cast<double>(literalPower(k));
      s = 10.0 * p;
      for (const double t : mantissas) {
        if (t * p >= raw) {
          s = t * p;
          break;
        }
      }
    }
    const double q = lo * (1.0 / s);
    const double m = std::floor(q);
    const double top = divisions * s + m * s;
    if (hi <= top) return {true, pass, m * s, s};
    lo = m * s;
  }
  return {};
}

// Whether start .. start + divisions * step, as the host forms it, holds every finite value.
::testing::AssertionResult covers(const sn::LinearAxis& a,
                                  const std::vector<double>& v,
                                  int divisions = 10) {
  const double top = a.start + divisions * a.step;
  for (const double x : v) {
    if (!std::isfinite(x)) continue;
    if (!(a.start <= x && x <= top))
      return ::testing::AssertionFailure()
             << std::hexfloat << x << " outside " << a.start << " .. " << top << std::defaultfloat;
  }
  return ::testing::AssertionSuccess();
}

struct LinearCase {
  const char* name;
  std::vector<double> data;
  int passes;  // of the unmended procedure; 0: it never ends
  double start;
  double step;
};

void PrintTo(const LinearCase& c, std::ostream* os) { *os << c.name; }

class LinearAxisLayout : public ::testing::TestWithParam<LinearCase> {};

TEST_P(LinearAxisLayout, GivesTheListedAxis) {
  const LinearCase& c = GetParam();
  const sn::LinearAxis a = layout(c.data);
  EXPECT_ELEMENTARY_EQ(a.start, c.start);
  EXPECT_ELEMENTARY_EQ(a.step, c.step);
  EXPECT_TRUE(covers(a, c.data));
  const Literal lit = literalLayout(c.data, 10, 1000);
  if (c.passes == 0) {
    EXPECT_FALSE(lit.ended) << "the unmended procedure was expected to repeat for ever";
  } else {
    ASSERT_TRUE(lit.ended);
    EXPECT_EQ(lit.passes, c.passes);
    EXPECT_EQ(lit.start, a.start);
    EXPECT_EQ(lit.step, a.step);
  }
}

const LinearCase kLayouts[] = {
    {"ZeroToSevenPointThree", {0.0, 7.3}, 1, 0.0, 0.800000011920929},
    {"FloorOfANegativeQuotient", {-3.2, 12.5}, 1, -4.0, 2.0},
    {"OneToThreeStartsAStepLow", {1.0, 3.0}, 1, 0.7500000111758709, 0.2500000037252903},
    {"ZeroToOne", {0.0, 1.0}, 1, 0.0, 0.120000006556511},
    {"ZeroToTen", {0.0, 10.0}, 1, 0.0, 1.2000000476837158},
    {"ZeroToHundred", {0.0, 100.0}, 1, 0.0, 12.000000476837158},
    {"MinusOneToOne", {-1.0, 1.0}, 1, -1.0000000149011612, 0.2500000037252903},
    {"Hundreds", {123.0, 4567.0}, 1, 0.0, 500.0},
    {"SecondPassForADecimalRange", {5.5, 15.2}, 2, 4.800000190734863, 1.2000000476837158},
    {"SecondPassForASmallRange", {0.001, 0.0123}, 2, 0.0, 0.001500000071246177},
    {"LogarithmJustBelowMinusOne", {0.0, 0.99999}, 1, 0.0, 0.10000000707805157},
    {"AllEqual", {7.3, 7.3}, 1, 7.0, 1.0},
    {"AllZero", {0.0, 0.0, 0.0}, 1, 0.0, 1.0},
    // The range test is strict: a range of exactly the tolerance is laid out (2 x 10^-6 in
    // single precision), one just below it takes the step 1.
    {"RangeOfExactlyTheTolerance", {0.0, 0x1.4f8b58p-17}, 1, 0.0, 0x1.0c6f7ep-19},
    {"RangeJustBelowTheTolerance", {0.0, 0x1.4f8b57fffffffp-17}, 1, 0.0, 1.0},
    // Single-precision powers of ten below the decimal ones: no step of decade 11 reaches the
    // raw step 999999990000.000001, and the unmended procedure repeats the same pass for ever.
    // The first step of the next decade that covers the range is taken.
    {"NoStepOfTheDecadeReachesTheRange", {0.0, 9999999900000.0}, 0, 0.0, 999999995904.0},
    {"NoStepOfTheDecadeReachesTheRangeFromFive", {5.0, 9999999900005.0}, 0, 0.0, 999999995904.0},
};
INSTANTIATE_TEST_SUITE_P(LinearAxisOf,
                         LinearAxisLayout,
                         ::testing::ValuesIn(kLayouts),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(LinearAxis, PowersOfTenInSinglePrecision) {
  // Square-and-multiply over the bits of |k|, every product rounded to single precision: the
  // square of the single-precision tenth is not the single-precision hundredth.
  const struct {
    std::int32_t k;
    double p;
  } kPowers[] = {{-4, 0.00010000001202570274},
                 {-3, 0.0010000000474974513},
                 {-2, 0.010000000707805157},
                 {-1, 0.10000000149011612},
                 {0, 1.0},
                 {1, 10.0},
                 {4, 10000.0},
                 {10, 10000000000.0},
                 {11, 99999997952.0},
                 {12, 999999995904.0},
                 {14, 100000000376832.0}};
  for (const auto& e : kPowers)
    EXPECT_EQ(static_cast<double>(sn::singlePowerOfTen(e.k)), e.p) << e.k;
  EXPECT_NE(static_cast<double>(sn::singlePowerOfTen(-2)), static_cast<double>(0.01f));
}

TEST(LinearAxis, ScanOrderAndUnusedRowsDoNotMatter) {
  // Two columns scanned rows outer give the axis of the same values in one column; rows beyond
  // nRows (huge values here) are not scanned.
  const std::vector<double> cols = {5.5, 9.0, 1e20, 15.2, 6.0, 1e20};  // ld 3, 2 rows in use
  const sn::LinearAxis a = sn::linearAxisOf(sn::ConstMatrixView{cols.data(), 3}, 2, 2, 10);
  const sn::LinearAxis b = layout({5.5, 9.0, 15.2, 6.0});
  EXPECT_EQ(a.start, b.start);
  EXPECT_EQ(a.step, b.step);
  EXPECT_ELEMENTARY_EQ(a.step, 1.2000000476837158);
}

TEST(LinearAxis, NothingFiniteToScanGivesTheNeutralAxis) {
  const std::vector<double> v = {1.0, 2.0};
  for (const auto& [nRows, nCols] : {std::pair{0, 1}, std::pair{2, 0}, std::pair{-1, -1}}) {
    const sn::LinearAxis a = sn::linearAxisOf(sn::ConstMatrixView{v.data(), 2}, nRows, nCols, 10);
    EXPECT_EQ(a.start, 0.0);
    EXPECT_EQ(a.step, 1.0);
  }
  for (const std::vector<double>& w :
       {std::vector<double>{kNaN, kNaN}, std::vector<double>{kInf, -kInf, kNaN}}) {
    const sn::LinearAxis a = layout(w);
    EXPECT_EQ(a.start, 0.0);
    EXPECT_EQ(a.step, 1.0);
  }
}

TEST(LinearAxis, NonFiniteValuesAreNotScanned) {
  const sn::LinearAxis a = layout({1.0, kNaN, 3.0, kInf, -kInf});
  EXPECT_ELEMENTARY_EQ(a.start, 0.7500000111758709);
  EXPECT_ELEMENTARY_EQ(a.step, 0.2500000037252903);
}

TEST(LinearAxis, ValuesBeyondTheExtremesAreCovered) {
  // The extremes +-1.0e25 take part like values: values above 1.0e25 are laid out from 1.0e25.
  // Far beyond them the powers of ten leave single precision, and near the largest double no
  // axis of whole steps exists: the neutral axis then.
  const double big = std::numeric_limits<double>::max();
  for (const std::vector<double>& v :
       {std::vector<double>{2e30, 3e30}, std::vector<double>{-4e28}, std::vector<double>{1e39},
        std::vector<double>{-1e300, 1e300}, std::vector<double>{0.0, 1e307}}) {
    const sn::LinearAxis a = layout(v);
    EXPECT_TRUE(covers(a, v)) << v.front();
    // The extremes: values all above 1.0e25 are laid out from 1.0e25, all below from -1.0e25.
    EXPECT_TRUE(covers(a, {std::min(v.front(), 9.999999562023526e+24),
                           std::max(v.back(), -9.999999562023526e+24)}));
    const Literal lit = literalLayout(v, 10, 1000);
    if (lit.ended) {
      EXPECT_EQ(a.start, lit.start);
      EXPECT_EQ(a.step, lit.step);
    }
  }
  const sn::LinearAxis a = layout({-big, big});
  EXPECT_EQ(a.start, 0.0);
  EXPECT_EQ(a.step, 1.0);
}

TEST(LinearAxis, LowerEndIsKeptAsTheProcedureRoundsIt) {
  // 14.999999999999998 * (1 / 5) rounds to 3, so the start 15 lies one unit in the last place
  // above the least value; the procedure ends there and its result is kept bit for bit.
  const std::vector<double> v = {14.999999999999998, 60.0};
  const sn::LinearAxis a = layout(v);
  EXPECT_EQ(a.start, 15.0);
  EXPECT_EQ(a.step, 5.0);
  const Literal lit = literalLayout(v, 10, 10);
  ASSERT_TRUE(lit.ended);
  EXPECT_EQ(lit.start, 15.0);

  // A negative least value negligible beside the step: lo / step underflows to -0.0.
  const std::vector<double> w = {-1e-310, 6.5e14};
  const sn::LinearAxis b = layout(w);
  EXPECT_EQ(b.start, 0.0);
  EXPECT_TRUE(std::signbit(b.start));
  const Literal litW = literalLayout(w, 10, 10);
  ASSERT_TRUE(litW.ended);
  EXPECT_EQ(b.step, litW.step);
}

// Random sets of values over many decades and offsets, and ranges built to fall where no step of
// their decade reaches the raw step: every axis covers its values, and wherever the unmended
// procedure ends the axis has the same bits.
TEST(LinearAxis, EveryLayoutCoversItsValuesAndKeepsTheProcedureWhereItEnds) {
  std::mt19937_64 gen(20260101);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> decade(-6, 24), count(1, 6), sign(0, 1);
  int ended = 0, mended = 0, roundedBelow = 0, maxPasses = 0;
  auto check = [&](const std::vector<double>& v) {
    const sn::LinearAxis a = layout(v);
    const Literal lit = literalLayout(v, 10, 1000);
    double lo = v.front(), hi = v.front();
    for (const double x : v) lo = std::min(lo, x), hi = std::max(hi, x);
    lo = std::min(lo, 9.999999562023526e+24);
    hi = std::max(hi, -9.999999562023526e+24);
    const double top = a.start + 10 * a.step;
    ASSERT_LE(hi, top) << std::hexfloat << lo << " " << hi;
    if (lit.ended) {
      ++ended;
      maxPasses = std::max(maxPasses, lit.passes);
      ASSERT_EQ(a.start, lit.start) << std::hexfloat << lo << " " << hi;
      ASSERT_EQ(a.step, lit.step) << std::hexfloat << lo << " " << hi;
      // The procedure's own start may round above the least value, by a unit or so in the last
      // place or to -0.0 (see LowerEndIsKeptAsTheProcedureRoundsIt); never by more.
      if (a.start > lo) {
        ++roundedBelow;
        const double ulp = std::nextafter(std::fabs(lo), kInf) - std::fabs(lo);
        ASSERT_TRUE(a.start - lo <= 2 * ulp || (a.start == 0.0 && -lo < 1e-300 * a.step))
            << std::hexfloat << lo << " " << hi;
      }
    } else {
      ++mended;
      ASSERT_LE(a.start, lo) << std::hexfloat << lo << " " << hi;
    }
  };

  for (int n = 0; n < 100000; ++n) {
    // A centre and a spread at independent scales: narrow ranges far from zero take several
    // passes.
    const double centre = (sign(gen) ? -1.0 : 1.0) * unit(gen) * std::pow(10.0, decade(gen));
    const double spread = unit(gen) * std::pow(10.0, decade(gen));
    std::vector<double> v(static_cast<std::size_t>(count(gen)));
    for (double& x : v) x = centre + (unit(gen) - 0.5) * spread;
    check(v);
  }
  for (int k = 11; k <= 24; ++k) {
    const double p = static_cast<double>(literalPower(k));
    const double decimal = std::pow(10.0, k + 1);
    if (!(10.0 * p < decimal)) continue;
    for (int n = 0; n < 1000; ++n) {
      // raw between 10 p(k) and 10^(k+1): no step of decade k reaches it.
      const double raw = 10.0 * p + unit(gen) * (decimal - 10.0 * p);
      const double lo = (sign(gen) ? -1.0 : 1.0) * unit(gen) * std::pow(10.0, decade(gen));
      check({lo, lo + (10.0 * raw - 9.999999747378752e-06)});
    }
  }
  EXPECT_GT(mended, 1000);
  EXPECT_GT(ended, 90000);
  EXPECT_GT(roundedBelow, 0);
  RecordProperty("ended", ended);
  RecordProperty("mended", mended);
  RecordProperty("rounded_below", roundedBelow);
  RecordProperty("max_passes", maxPasses);
}

}  // namespace
