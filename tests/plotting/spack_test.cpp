// SPACK through the exported routine: repacking between leading dimensions, scaling in place,
// and what is left untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "structnum/structnum.h"

namespace {

// Checks how SPACK copies curves from one column-major table to another, multiplying the ordinates
// by a scale and copying the abscissae unscaled. Source and destination have their own leading
// dimensions, so a row keeps its number but changes its offset. Destinations are mostly prefilled
// with NaN, which makes an element that was not written stand out from one that was.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Tests the half-open range from..to, and an empty range passes. It needs isnan because NaN never
// equals itself, so comparing vectors with == would fail.
bool allNaN(const std::vector<double>& v, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    if (!std::isnan(v[i])) return false;
  }
  return true;
}

TEST(Spack, RepacksIntoATighterMatrixWithTheScaleApplied) {
  // Source: 4 allocated rows (NaN padding in the fourth), 3 rows and 2 curves in use; the packed
  // matrix has 3 rows and a third, unused column.
  const std::vector<double> source = {1.0, 2.0, 3.0, kNaN, 0.1, 0.2, 0.3, kNaN};
  const std::vector<double> abscissae = {0.5, 1.0, 2.0};
  std::vector<double> packed(9, kNaN), packedAbscissae(4, kNaN);
  const int32_t sourceLd = 4, nRows = 3, packedLd = 3, nCurves = 2;
  const double scale = 9.81;
  SPACK(source.data(), abscissae.data(), packed.data(), packedAbscissae.data(), &sourceLd, &nRows,
        &packedLd, &nCurves, &scale);
  // The second curve starts at index 4 in the source and at index 3 here, so 0.1 * 9.81 must land
  // in packed[3]; a wrong source stride would bring in the NaN padding. The expected values are
  // the same double products, so exact equality holds.
  EXPECT_EQ(std::vector<double>(packed.begin(), packed.begin() + 6),
            (std::vector<double>{1.0 * 9.81, 2.0 * 9.81, 3.0 * 9.81, 0.1 * 9.81, 0.2 * 9.81,
                                 0.3 * 9.81}));
  EXPECT_TRUE(allNaN(packed, 6, 9));  // the third column is not a curve in use
  EXPECT_EQ(std::vector<double>(packedAbscissae.begin(), packedAbscissae.begin() + 3), abscissae);
  EXPECT_TRUE(std::isnan(packedAbscissae[3]));
}

TEST(Spack, RepacksIntoALooserMatrixLeavingItsPadding) {
  const std::vector<double> source = {1.5, -2.5, 4.0, 8.0};  // 2 x 2, tight
  const std::vector<double> abscissae = {3.0, 4.0};
  std::vector<double> packed(6, kNaN), packedAbscissae(2);
  const int32_t sourceLd = 2, nRows = 2, packedLd = 3, nCurves = 2;
  const double scale = 1.0;
  SPACK(source.data(), abscissae.data(), packed.data(), packedAbscissae.data(), &sourceLd, &nRows,
        &packedLd, &nCurves, &scale);
  // With a packed leading dimension of 3, the second curve moves from source index 2 to index 3,
  // and indices 2 and 5 are padding that must stay NaN.
  EXPECT_EQ(packed[0], 1.5);
  EXPECT_EQ(packed[1], -2.5);
  EXPECT_TRUE(std::isnan(packed[2]));
  EXPECT_EQ(packed[3], 4.0);
  EXPECT_EQ(packed[4], 8.0);
  EXPECT_TRUE(std::isnan(packed[5]));
  EXPECT_EQ(packedAbscissae, abscissae);
}

TEST(Spack, ScalesATableInPlace) {
  std::vector<double> values = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0};  // ld 3, 2 rows, 2 curves
  std::vector<double> abscissae = {0.25, 0.5, 1.0};
  const int32_t ld = 3, nRows = 2, nCurves = 2;
  const double scale = 0.1;
  // Source and destination are the same arrays with the same leading dimension, so each element is
  // read and written at one offset. The third row, 3.0 and 6.0, lies beyond nRows and must stay
  // unscaled.
  SPACK(values.data(), abscissae.data(), values.data(), abscissae.data(), &ld, &nRows, &ld,
        &nCurves, &scale);
  EXPECT_EQ(values, (std::vector<double>{1.0 * 0.1, 2.0 * 0.1, 3.0, 4.0 * 0.1, 5.0 * 0.1, 6.0}));
  EXPECT_EQ(abscissae, (std::vector<double>{0.25, 0.5, 1.0}));
}

TEST(Spack, ZeroScaleAndNoCurvesStillCopyTheAbscissae) {
  const std::vector<double> source = {1.0, -2.0};
  const std::vector<double> abscissae = {1.0, 2.0};
  const int32_t ld = 2, nRows = 2, one = 1, none = 0;
  const double zero = 0.0;
  std::vector<double> packed(2, kNaN), packedAbscissae(2, kNaN);
  SPACK(source.data(), abscissae.data(), packed.data(), packedAbscissae.data(), &ld, &nRows, &ld,
        &one, &zero);
  EXPECT_EQ(packed, (std::vector<double>{0.0, -0.0}));
  // The sign needs its own check because -0.0 == 0.0: -2.0 times zero is -0.0, which filling the
  // table with zeros would not produce.
  EXPECT_TRUE(std::signbit(packed[1]));
  EXPECT_EQ(packedAbscissae, abscissae);

  std::vector<double> untouched(2, kNaN), copied(2, kNaN);
  // With no curves the ordinates stay unwritten, yet the abscissae are still copied, so that copy
  // depends on the row count and not on the curve count.
  SPACK(source.data(), abscissae.data(), untouched.data(), copied.data(), &ld, &nRows, &ld, &none,
        &zero);
  EXPECT_TRUE(allNaN(untouched, 0, 2));
  EXPECT_EQ(copied, abscissae);
}

TEST(Spack, NoRowsCopiesNothing) {
  const std::vector<double> source = {1.0}, abscissae = {1.0};
  std::vector<double> packed(1, kNaN), packedAbscissae(1, kNaN);
  const int32_t ld = 1, none = 0, one = 1;
  const double scale = 2.0;
  // With no rows, even the abscissae copy has nothing to do, although one curve is asked for.
  SPACK(source.data(), abscissae.data(), packed.data(), packedAbscissae.data(), &ld, &none, &ld,
        &one, &scale);
  EXPECT_TRUE(std::isnan(packed[0]));
  EXPECT_TRUE(std::isnan(packedAbscissae[0]));
}

}  // namespace
