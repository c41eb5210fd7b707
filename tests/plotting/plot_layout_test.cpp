// SPSCALE and GETAXS through the exported routines: the period conversion, the reversal of the
// rows, the axis constants, and the axis records that persist from call to call.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "structnum/structnum.h"
#include "support/elementary.hpp"

namespace {

struct Axes {
  int32_t xDivisions = -1, yDivisions = -1;
  double xDivisionLength = -1, yDivisionLength = -1, xStart = -1, yStart = -1, xStep = -1,
         yStep = -1;
  int32_t xFirstDecade = -1, yFirstDecade = -1;
};

Axes readAxes() {
  Axes a;
  GETAXS(&a.xDivisions, &a.yDivisions, &a.xDivisionLength, &a.yDivisionLength, &a.xStart, &a.yStart,
         &a.xStep, &a.yStep, &a.xFirstDecade, &a.yFirstDecade);
  return a;
}

void init(int32_t abscissaKind, int32_t xAxisKind, int32_t yAxisKind) {
  const int32_t spectrumKind = 5;
  INITRS(&abscissaKind, &xAxisKind, &spectrumKind, &yAxisKind);
}

void scale(std::vector<double>& abscissae,
           std::vector<double>& values,
           int32_t ld,
           int32_t nRows,
           int32_t nCurves) {
  SPSCALE(abscissae.data(), values.data(), &ld, &nRows, &nCurves);
}

constexpr double kLinearX = 0.699999988079071;
constexpr double kLinearY = 0.6499999761581421;

// The worked sequence on one loaded library: each scaling rewrites divisions, lengths and steps
// and either the start or the first decade of each axis; the other field keeps its value.
TEST(PlotLayout, AxisRecordsKeepWhatAScalingLeavesAlone) {
  // Bring the fields that the sequence expects as never set to zero, as at load: logarithmic
  // axes over 5000 (first decade 0), then linear axes from 0 (start 0).
  {
    init(1, 2, 2);
    std::vector<double> f = {5000.0}, v = {5000.0};
    scale(f, v, 1, 1, 1);
    init(1, 1, 1);
    f = {0.0, 1.0};
    v = {0.0, 1.0};
    scale(f, v, 2, 2, 1);
    const Axes a = readAxes();
    ASSERT_EQ(a.xStart, 0.0);
    ASSERT_EQ(a.yStart, 0.0);
    ASSERT_EQ(a.xFirstDecade, 0);
    ASSERT_EQ(a.yFirstDecade, 0);
  }

  // 1. Periods, linear x, logarithmic y.
  init(2, 1, 2);
  std::vector<double> f = {0.5, 1.0, 2.0, 4.0, 8.0};
  std::vector<double> v = {0.12, 0.35, 0.80, 0.55, 0.30, 0.06, 0.20, 0.41, 0.30, 0.15};
  scale(f, v, 5, 5, 2);
  EXPECT_EQ(f, (std::vector<double>{0.125, 0.25, 0.5, 1.0, 2.0}));
  EXPECT_EQ(v, (std::vector<double>{0.30, 0.55, 0.80, 0.35, 0.12, 0.15, 0.30, 0.41, 0.20, 0.06}));
  Axes a = readAxes();
  EXPECT_EQ(a.xDivisions, 10);
  EXPECT_EQ(a.yDivisions, 4);
  EXPECT_EQ(a.xDivisionLength, kLinearX);
  EXPECT_EQ(a.yDivisionLength, 1.625);
  EXPECT_EQ(a.xStart, 0.0);
  EXPECT_EQ(a.yStart, 0.0);
  EXPECT_ELEMENTARY_EQ(a.xStep, 0.20000000298023224);
  EXPECT_EQ(a.yStep, 0.0);
  EXPECT_EQ(a.xFirstDecade, 0);
  EXPECT_EQ(a.yFirstDecade, -4);

  // 2. Frequencies, both linear: the arrays stay as they are.
  init(1, 1, 1);
  f = {0.2, 0.5, 1.0, 2.0};
  v = {1.5, 3.2, 2.1, 0.9};
  scale(f, v, 4, 4, 1);
  EXPECT_EQ(f, (std::vector<double>{0.2, 0.5, 1.0, 2.0}));
  EXPECT_EQ(v, (std::vector<double>{1.5, 3.2, 2.1, 0.9}));
  a = readAxes();
  EXPECT_EQ(a.xDivisions, 10);
  EXPECT_EQ(a.yDivisions, 10);
  EXPECT_EQ(a.xDivisionLength, kLinearX);
  EXPECT_EQ(a.yDivisionLength, kLinearY);
  EXPECT_EQ(a.xStart, 0.0);
  EXPECT_ELEMENTARY_EQ(a.xStep, 0.20000000298023224);
  EXPECT_ELEMENTARY_EQ(a.yStart, 0.7500000111758709);
  EXPECT_ELEMENTARY_EQ(a.yStep, 0.2500000037252903);
  EXPECT_EQ(a.xFirstDecade, 0);
  EXPECT_EQ(a.yFirstDecade, -4);

  // 3. The same arrays, both logarithmic: the starts stay from step 2.
  init(1, 2, 2);
  scale(f, v, 4, 4, 1);
  a = readAxes();
  EXPECT_EQ(a.xDivisions, 4);
  EXPECT_EQ(a.yDivisions, 4);
  EXPECT_EQ(a.xDivisionLength, 1.75);
  EXPECT_EQ(a.yDivisionLength, 1.625);
  EXPECT_EQ(a.xStep, 0.0);
  EXPECT_EQ(a.yStep, 0.0);
  EXPECT_EQ(a.xStart, 0.0);
  EXPECT_ELEMENTARY_EQ(a.yStart, 0.7500000111758709);
  EXPECT_EQ(a.xFirstDecade, -2);
  EXPECT_EQ(a.yFirstDecade, -2);

  // 4. Linear x, logarithmic y over values none of which is positive: the y decade stays.
  init(1, 1, 2);
  v = {-1.5, -3.2, 0.0, -0.9};
  scale(f, v, 4, 4, 1);
  a = readAxes();
  EXPECT_EQ(a.xDivisions, 10);
  EXPECT_EQ(a.yDivisions, 4);
  EXPECT_EQ(a.xDivisionLength, kLinearX);
  EXPECT_EQ(a.yDivisionLength, 1.625);
  EXPECT_ELEMENTARY_EQ(a.xStep, 0.20000000298023224);
  EXPECT_EQ(a.yStep, 0.0);
  EXPECT_ELEMENTARY_EQ(a.yStart, 0.7500000111758709);
  EXPECT_EQ(a.xFirstDecade, -2);
  EXPECT_EQ(a.yFirstDecade, -2);

  // GETAXS changes nothing: a second read gives the same fields.
  const Axes again = readAxes();
  EXPECT_EQ(again.xStep, a.xStep);
  EXPECT_EQ(again.yFirstDecade, a.yFirstDecade);
}

TEST(PlotLayout, PeriodsReverseTheRowsInUseOnly) {
  // ld 5; rows beyond nRows hold 1e20, which neither moves nor enters the linear y axis.
  const double pad = 1e20;
  for (const int32_t nRows : {3, 4}) {
    init(2, 1, 1);
    std::vector<double> f = {1.0, 2.0, 4.0, 5.0, pad};
    std::vector<double> v = {1, 2, 3, 4, pad, 10, 20, 30, 40, pad};
    scale(f, v, 5, nRows, 2);
    if (nRows == 3) {
      EXPECT_EQ(f, (std::vector<double>{0.25, 0.5, 1.0, 5.0, pad}));
      EXPECT_EQ(v, (std::vector<double>{3, 2, 1, 4, pad, 30, 20, 10, 40, pad}));
    } else {
      EXPECT_EQ(f, (std::vector<double>{0.2, 0.25, 0.5, 1.0, pad}));
      EXPECT_EQ(v, (std::vector<double>{4, 3, 2, 1, pad, 40, 30, 20, 10, pad}));
    }
    const Axes a = readAxes();
    EXPECT_LE(a.yStart + 10 * a.yStep, 100.0) << nRows;  // the padding is not scanned
    EXPECT_GE(a.yStart + 10 * a.yStep, 10.0 * nRows);
  }
}

TEST(PlotLayout, SingleRowAndFrequencyPlots) {
  init(2, 1, 1);
  std::vector<double> f = {4.0}, v = {7.0};
  scale(f, v, 1, 1, 1);
  EXPECT_EQ(f[0], 0.25);
  EXPECT_EQ(v[0], 7.0);

  // With abscissaKind 1 nothing is touched, even out of order.
  init(1, 1, 1);
  f = {3.0, 1.0, 2.0};
  v = {1.0, 2.0, 3.0};
  scale(f, v, 3, 3, 1);
  EXPECT_EQ(f, (std::vector<double>{3.0, 1.0, 2.0}));
  EXPECT_EQ(v, (std::vector<double>{1.0, 2.0, 3.0}));
}

TEST(PlotLayout, AxisKindsOtherThanTwoAreLinear) {
  for (const int32_t kind : {0, 3, -1, 1 << 30}) {
    init(1, kind, kind);
    std::vector<double> f = {0.0, 7.3}, v = {0.0, 1.0};
    scale(f, v, 2, 2, 1);
    const Axes a = readAxes();
    EXPECT_EQ(a.xDivisions, 10) << kind;
    EXPECT_EQ(a.yDivisions, 10);
    EXPECT_EQ(a.xDivisionLength, kLinearX);
    EXPECT_EQ(a.yDivisionLength, kLinearY);
    EXPECT_ELEMENTARY_EQ(a.xStep, 0.800000011920929);
    EXPECT_ELEMENTARY_EQ(a.yStep, 0.120000006556511);
  }
}

TEST(PlotLayout, EmptyTable) {
  // Linear axes over nothing: start 0.0 and step 1.0. Logarithmic ones keep their decades.
  init(1, 2, 2);
  std::vector<double> f = {50.0}, v = {50.0};
  scale(f, v, 1, 1, 1);
  scale(f, v, 1, 0, 1);
  Axes a = readAxes();
  EXPECT_EQ(a.xFirstDecade, -1);  // from 50.0
  EXPECT_EQ(a.yFirstDecade, -1);

  init(2, 1, 1);
  scale(f, v, 1, 0, 0);
  a = readAxes();
  EXPECT_EQ(f[0], 50.0);  // no row to convert
  EXPECT_EQ(a.xStart, 0.0);
  EXPECT_EQ(a.xStep, 1.0);
  EXPECT_EQ(a.yStart, 0.0);
  EXPECT_EQ(a.yStep, 1.0);
}

}  // namespace
