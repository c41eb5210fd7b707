// SPREAD through the exported routine: plateaus across the bands, clamped bands, the order and
// push of equal abscissae, and the broadening gate.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "core/matrix_view.hpp"
#include "plotting/plot_kernels.hpp"
#include "structnum/structnum.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct SpreadCase {
  const char* name;
  std::vector<double> abscissae;
  std::vector<std::vector<double>> curves;
  std::vector<int32_t> flags;
  double broadening;
  std::vector<double> expectedAbscissae;
  std::vector<std::vector<double>> expectedCurves;
};

void PrintTo(const SpreadCase& c, std::ostream* os) { *os << c.name; }

class Spread : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(Spread, BroadensTheFlaggedPeaks) {
  const SpreadCase& c = GetParam();
  const int32_t one = 1;
  INITRS(&one, &one, &one, &one);
  const int32_t nPoints = static_cast<int32_t>(c.abscissae.size());
  const int32_t nTotal = static_cast<int32_t>(c.expectedAbscissae.size());
  const int32_t nCurves = static_cast<int32_t>(c.curves.size());
  // Rows beyond nPoints hold NaN until the band edges are written there.
  std::vector<double> f(static_cast<std::size_t>(nTotal), kNaN);
  std::vector<double> values(static_cast<std::size_t>(nTotal * nCurves), kNaN);
  for (int32_t i = 0; i < nPoints; ++i) {
    f[static_cast<std::size_t>(i)] = c.abscissae[static_cast<std::size_t>(i)];
    for (int32_t k = 0; k < nCurves; ++k)
      values[static_cast<std::size_t>(i + k * nTotal)] =
          c.curves[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)];
  }
  SPREAD(values.data(), f.data(), c.flags.data(), &nPoints, &nTotal, &nCurves, &c.broadening);
  EXPECT_EQ(f, c.expectedAbscissae);
  for (int32_t k = 0; k < nCurves; ++k) {
    const auto column = values.begin() + k * nTotal;
    EXPECT_EQ(std::vector<double>(column, column + nTotal),
              c.expectedCurves[static_cast<std::size_t>(k)])
        << "curve " << k + 1;
  }
}

const SpreadCase kCases[] = {
    {"OnePeakBecomesAPlateau",
     {1.0, 2.0, 3.0},
     {{1, 5, 2}},
     {0, 1, 0},
     10.0,
     {1.0, 1.8, 2.0, 2.2, 3.0},
     {{1, 5, 5, 5, 2}}},
    // The band 0.8 .. 3.2 is clamped to 1.0 .. 3.0: each edge row repeats an abscissa, comes
    // after the row it repeats and is pushed up by the factor 1 + tolerance.
    {"ClampedBandPushesItsEdges",
     {1.0, 1.5, 2.0, 3.0},
     {{1, 3, 5, 2}},
     {0, 0, 1, 0},
     60.0,
     {1.0, 1.0000099999997474, 1.5, 2.0, 3.0, 3.000029999999242},
     {{5, 5, 5, 5, 5, 5}}},
    // A second curve higher than the peak at the first row: the original row stays first at the
    // unpushed abscissa, the edge row (the peak's copy) follows it.
    {"EqualAbscissaeKeepTheOriginalRowFirst",
     {1.0, 2.0, 3.0},
     {{1, 5, 2}, {9, 1, 0}},
     {0, 1, 0},
     60.0,
     {1.0, 1.0000099999997474, 2.0, 3.0, 3.000029999999242},
     {{5, 5, 5, 5, 5}, {9, 1, 1, 1, 1}}},
    // The second curve's 2 inside the first band is not lowered to its peak's 1.
    {"HigherOrdinateInsideABandIsKept",
     {1.0, 2.0, 2.1, 3.0, 4.0},
     {{1, 5, 4, 6, 1}, {0.5, 1, 2, 1, 0.5}},
     {0, 1, 0, 1, 0},
     10.0,
     {1.0, 1.8, 2.0, 2.1, 2.2, 2.7, 3.0, 3.3, 4.0},
     {{1, 5, 5, 5, 5, 6, 6, 6, 1}, {0.5, 1, 1, 2, 1, 1, 1, 1, 0.5}}},
    // A peak inside the band of an earlier one that was raised by it spreads the raised value:
    // row 3 (4.0 at 2.1) is raised to 5 by row 2's band and then spreads 5 over its own band,
    // 2.1 -+ 0.21 ((10 x 2.1) x 0.01 rounds to 0.21).
    {"RaisedPeakSpreadsTheRaisedValue",
     {1.0, 2.0, 2.1, 3.0},
     {{1, 5, 4, 1}},
     {0, 1, 1, 0},
     10.0,
     {1.0, 1.8, 2.1 - 0.21, 2.0, 2.1, 2.2, 2.1 + 0.21, 3.0},
     {{1, 5, 5, 5, 5, 5, 5, 1}}},
    {"NoFlaggedRowSortsAndSeparates",
     {2.0, 1.0, 1.000005, 3.0},
     {{2, 1, 7, 3}},
     {0, 0, 0, 0},
     10.0,
     {1.0, 1.0000099999997474, 2.0, 3.0},
     {{1, 7, 2, 3}}},
    // Below the tolerance nothing happens, not even the sort.
    {"NoBroadeningLeavesTheTableAsItIs",
     {3.0, 1.0, 2.0},
     {{1, 2, 3}},
     {0, 1, 0},
     0.0,
     {3.0, 1.0, 2.0},
     {{1, 2, 3}}},
    {"NaNBroadeningLeavesTheTableAsItIs",
     {3.0, 1.0, 2.0},
     {{1, 2, 3}},
     {0, 1, 0},
     kNaN,
     {3.0, 1.0, 2.0},
     {{1, 2, 3}}},
};
INSTANTIATE_TEST_SUITE_P(Spread, Spread, ::testing::ValuesIn(kCases), [](const auto& p) {
  return std::string(p.param.name);
});

TEST(Spread, SortcoCarriesRowsAndLeavesThePaddingAlone) {
  // ld 4 with 3 rows in use; of the equal minima -0.0 and 0.0 the first met is taken.
  std::vector<double> values = {3, 1, 2, kNaN, 30, 10, 20, kNaN};
  std::vector<double> f = {0.0, 5.0, -0.0};
  structnum::detail::sortRowsByAbscissa(structnum::detail::MatrixView{values.data(), 4}, f.data(),
                                        3, 2);
  EXPECT_FALSE(std::signbit(f[0]));
  EXPECT_TRUE(std::signbit(f[1]));
  EXPECT_EQ(f[2], 5.0);
  EXPECT_EQ(std::vector<double>(values.begin(), values.begin() + 3),
            (std::vector<double>{3, 2, 1}));
  EXPECT_EQ(std::vector<double>(values.begin() + 4, values.begin() + 7),
            (std::vector<double>{30, 20, 10}));
  EXPECT_TRUE(std::isnan(values[3]) && std::isnan(values[7]));
}

}  // namespace
