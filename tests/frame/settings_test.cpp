#include "frame/settings.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "structnum/structnum.h"

namespace sn = structnum::detail;

TEST(Settings, InitrsStoresSelectorsAndConstants) {
  const sn::SharedSettings s = sn::INITRS(7, 2, 5, -3);
  EXPECT_EQ(s.abscissaKind, 7);
  EXPECT_EQ(s.xAxisKind, 2);
  EXPECT_EQ(s.spectrumKind, 5);
  EXPECT_EQ(s.yAxisKind, -3);
  EXPECT_EQ(s.pi, std::atan(1.0) * 4.0);
  EXPECT_EQ(s.tolerance, 0x1.4f8b58p-17);  // 1.0e-5 in single precision
}

TEST(Settings, LaterInitrsGovernsLaterCalls) {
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
