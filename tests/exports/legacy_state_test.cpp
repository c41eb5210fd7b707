// The legacy state of the exported routines: the selectors of the latest INITRS govern, and codes
// outside their ranges keep their long-standing meaning.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "structnum/structnum.h"

namespace {

TEST(LegacyState, LaterInitrsGovernsLaterCalls) {
  // The quantity SPECFR stores follows the latest INITRS: first Sd, then Sd w^2.
  const std::vector<double> record = {0.0, 1.0, -0.5, 0.25, 0.0};
  const double f = 2.0, xi = 0.05, dt = 0.01;
  const int32_t n = 5, ld = 1, nf = 1, curve = 1, one = 1, five = 5;
  double sd = 0.0, psa = 0.0;
  INITRS(&one, &one, &one, &one);
  SPECFR(record.data(), &f, &xi, &sd, &n, &ld, &nf, &curve, &dt);
  INITRS(&one, &one, &five, &one);
  SPECFR(record.data(), &f, &xi, &psa, &n, &ld, &nf, &curve, &dt);
  const double omega = (2.0 * (std::atan(1.0) * 4.0)) * f;
  EXPECT_GT(sd, 0.0);
  EXPECT_EQ(psa, sd * (omega * omega));
}

TEST(LegacyState, CodesOutsideTheirRangesKeepTheirMeaning) {
  // A quantity code that names none: NaN in the rows of the frequencies, zeros below them.
  const std::vector<double> record = {0.0, 1.0, -0.5, 0.25, 0.0};
  const double f[2] = {1.0, 2.0}, xi = 0.05, dt = 0.01;
  const int32_t n = 5, ld = 3, nf = 2, curve = 1, one = 1;
  for (const int32_t kind : {0, 6, -1}) {
    double values[3] = {7.0, 7.0, 7.0};
    INITRS(&one, &one, &kind, &one);
    SPECFR(record.data(), f, &xi, values, &n, &ld, &nf, &curve, &dt);
    EXPECT_TRUE(std::isnan(values[0]) && std::isnan(values[1])) << kind;
    EXPECT_EQ(values[2], 0.0) << kind;
  }
  // Axis kinds other than 2 lay out linear axes; abscissa kinds other than 1 turn frequencies
  // into periods.
  const int32_t abscissaKind = 7, xKind = 3, quantity = 1, yKind = -2;
  INITRS(&abscissaKind, &xKind, &quantity, &yKind);
  double abscissae[2] = {1.0, 4.0}, table[2] = {0.5, 2.0};
  const int32_t rows = 2, curves = 1;
  SPSCALE(abscissae, table, &rows, &rows, &curves);
  int32_t xDivisions = 0, yDivisions = 0, xDecade = 0, yDecade = 0;
  double xLength = 0.0, yLength = 0.0, xStart = 0.0, yStart = 0.0, xStep = 0.0, yStep = 0.0;
  GETAXS(&xDivisions, &yDivisions, &xLength, &yLength, &xStart, &yStart, &xStep, &yStep, &xDecade,
         &yDecade);
  EXPECT_EQ(abscissae[0], 0.25);
  EXPECT_EQ(abscissae[1], 1.0);
  EXPECT_EQ(table[0], 2.0);
  EXPECT_EQ(xDivisions, 10);
  EXPECT_EQ(yDivisions, 10);
  EXPECT_GT(xStep, 0.0);
  EXPECT_GT(yStep, 0.0);
}

}  // namespace
