// The peak motions of the Whittier Narrows pair A-CAT090 / A-CAT180 against those smc2psa prints
// beside its rotated spectra, to their five printed digits: each component's PGA, PGV and PGD, and
// the pair's PGA RotD00, RotD50 and RotD100. What the program prints as pgv_rot50 and pgd_rot50
// is not a percentile over the angles: it is the mean of the two components' peaks (3.103989 and
// 0.5382887 here), which it is checked to be; the pair's PGV and PGD RotD50 over the angles are
// 2.9638 cm/s and 0.55066 cm.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "structnum/measures.hpp"
#include "structnum/records.hpp"
#include "support/test_data.hpp"

namespace {

using structnum::testing::dataDir;

// The value as the reference prints it: five significant digits, "4.1355E+01".
std::string printed(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4E", v);
  return text;
}

TEST(PublishedPeakMotions, WhittierPairMatchesEveryPrintedDigit) {
  STRUCTNUM_REQUIRE_DATA("records/A-CAT090.AT2.smc");
  STRUCTNUM_REQUIRE_DATA("records/A-CAT180.AT2.smc");
  const structnum::Record r1 = structnum::readRecord(dataDir() / "records/A-CAT090.AT2.smc");
  const structnum::Record r2 = structnum::readRecord(dataDir() / "records/A-CAT180.AT2.smc");
  ASSERT_EQ(r1.timeStep, r2.timeStep);
  ASSERT_EQ(r1.unit, structnum::AccelerationUnit::centimetresPerSecondSquared);

  const structnum::PeakMotions p1 = structnum::peakMotions(r1.samples, r1.timeStep);
  const structnum::PeakMotions p2 = structnum::peakMotions(r2.samples, r2.timeStep);
  const structnum::RotDPeakMotions rot =
      structnum::rotDPeakMotions(r1.samples, r2.samples, r1.timeStep);
  const struct {
    const char* name;
    double ours;
    const char* published;
  } cases[] = {
      {"pga_1", p1.pga, "4.1355E+01"},
      {"pga_2", p2.pga, "5.8009E+01"},
      {"pgv_1", p1.pgv, "3.8014E+00"},
      {"pgv_2", p2.pgv, "2.4065E+00"},
      {"pgd_1", p1.pgd, "7.5483E-01"},
      {"pgd_2", p2.pgd, "3.2174E-01"},
      {"pga_rot00", rot.rotd00.pga, "3.8159E+01"},
      {"pga_rot50", rot.rotd50.pga, "4.6871E+01"},
      {"pga_rot100", rot.rotd100.pga, "6.0668E+01"},
      {"pgv_rot50 (mean of the components)", (p1.pgv + p2.pgv) / 2.0, "3.1040E+00"},
      {"pgd_rot50 (mean of the components)", (p1.pgd + p2.pgd) / 2.0, "5.3829E-01"},
      {"PGV RotD50 over the angles", rot.rotd50.pgv, "2.9638E+00"},
      {"PGD RotD50 over the angles", rot.rotd50.pgd, "5.5066E-01"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(printed(c.ours), c.published) << c.name << " = " << c.ours;
  }
}

// The two standard definitions of CAV above a threshold on A-CAT090 (cm/s2, 0.02 s): Kramer and
// Mitchell's CAV5 159.4 cm/s and EPRI's standardized CAV 106.8 cm/s, both below the whole CAV.
TEST(PublishedPeakMotions, WhittierCav5AndStandardizedCavFollowTheirDefinitions) {
  STRUCTNUM_REQUIRE_DATA("records/A-CAT090.AT2.smc");
  const structnum::Record r = structnum::readRecord(dataDir() / "records/A-CAT090.AT2.smc");
  const structnum::AccelerationUnit cm = structnum::AccelerationUnit::centimetresPerSecondSquared;
  ASSERT_EQ(r.unit, cm);
  const double cav = structnum::cumulativeAbsoluteVelocity(r.samples, r.timeStep, cm);
  const double cav5 = structnum::cav5(r.samples, r.timeStep, cm);
  const double cavStd = structnum::standardizedCav(r.samples, r.timeStep, cm);
  EXPECT_NEAR(cav5, 159.4, 0.05);
  EXPECT_NEAR(cavStd, 106.8, 0.05);
  EXPECT_LT(cav5, cav);
  const structnum::RecordMeasures m = structnum::recordMeasures(r.samples, r.timeStep, cm);
  EXPECT_EQ(m.cav5, cav5);
  EXPECT_EQ(m.cavStd, cavStd);
}

}  // namespace
