// Constant-ductility and constant-strength spectra of the C++ API: the largest of several
// strengths giving one ductility on El Centro (1940, 180 deg) at T = 0.7 s, checked on a fine
// grid of strengths; the two spectra inverse to each other; targets that cannot be reached
// reported per point; the thread count without effect; bad inputs refused by name.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "structnum/inelastic.hpp"
#include "structnum/records.hpp"
#include "structnum/spectra.hpp"
#include "support/test_data.hpp"

namespace {

using structnum::AccelerationUnit;
using structnum::InelasticStatus;
using structnum::testing::dataDir;

const std::vector<double>& synthetic() {
  static const std::vector<double> record = [] {
    const structnum::TimeFunction f = structnum::syntheticAcceleration();
    return structnum::resample(f.times, f.values, 0.02);
  }();
  return record;
}

TEST(ConstantDuctility, ElCentroAtSevenTenthsOfASecondGivesTheLargestOfSeveralStrengths) {
  STRUCTNUM_REQUIRE_DATA("records/RSN6_IMPVALL.I_I-ELC180.AT2");
  const structnum::Record r =
      structnum::readRecord(dataDir() / "records/RSN6_IMPVALL.I_I-ELC180.AT2");
  const double period = 0.7, damping = 0.05, target = 1.15;
  const std::vector<double> periods{period}, dampings{damping}, ductilities{target};
  const structnum::InelasticSpectrum s = structnum::constantDuctilitySpectrum(
      r.samples, r.timeStep, *r.unit, periods, dampings, ductilities);
  ASSERT_EQ(s.points.size(), 1u);
  const structnum::InelasticPoint& p = s.points[0];
  ASSERT_EQ(p.status, InelasticStatus::reached) << p.reason;
  EXPECT_NEAR(p.ductility, target, 1e-6 * target);
  const double u0 = p.yieldDisplacement * p.strengthReduction;
  auto ductilityAt = [&](double ratio) {
    return structnum::inelasticResponse(r.samples, r.timeStep, period, damping, ratio * u0)
        .ductility;
  };
  // Every stronger system on a grid of 1/2000 of the elastic strength stays below the target...
  const double found = 1.0 / p.strengthReduction;
  for (double ratio = 1.0; ratio > found * (1.0 + 1e-6); ratio -= 0.0005) {
    EXPECT_LT(ductilityAt(ratio), target) << "strength ratio " << ratio;
  }
  // ... while weaker ones fall below it again and rise to it once more: several strengths give it.
  int crossings = 0;
  bool above = true;
  for (double ratio = found - 0.0005; ratio > 0.7; ratio -= 0.0005) {
    const bool now = ductilityAt(ratio) >= target;
    crossings += now != above;
    above = now;
  }
  EXPECT_GE(crossings, 2);
  EXPECT_GT(found, 0.87);
  EXPECT_LT(found, 0.88);
  // Cy, uy, um and the pseudo-acceleration agree with one another.
  const double omega = 2.0 * 3.141592653589793 / period;
  EXPECT_NEAR(p.pseudoAcceleration, omega * omega * p.yieldDisplacement,
              1e-14 * p.pseudoAcceleration);
  EXPECT_NEAR(p.yieldCoefficient, p.pseudoAcceleration, 1e-14);  // the record is in g
  EXPECT_NEAR(p.peakDisplacement, p.ductility * p.yieldDisplacement, 1e-14 * p.peakDisplacement);
  EXPECT_GE(p.excursions, 1);
  EXPECT_GT(p.inputEnergy, p.hystereticEnergy);
}

TEST(ConstantDuctility, ConstantStrengthAtTheFoundStrengthGivesTheDuctilityBack) {
  const std::vector<double> periods{0.2, 0.5, 1.5}, dampings{0.02, 0.05}, ductilities{1, 2, 4, 8};
  structnum::InelasticOptions options;
  options.hardening = 0.02;
  const structnum::InelasticSpectrum mu = structnum::constantDuctilitySpectrum(
      synthetic(), 0.02, AccelerationUnit::g, periods, dampings, ductilities, options);
  ASSERT_EQ(mu.points.size(), periods.size() * dampings.size() * ductilities.size());
  for (std::size_t d = 0; d < dampings.size(); ++d) {
    for (std::size_t j = 0; j < ductilities.size(); ++j) {
      for (std::size_t i = 0; i < periods.size(); ++i) {
        const structnum::InelasticPoint& p = mu.points[(d * ductilities.size() + j) * 3 + i];
        ASSERT_EQ(p.status, InelasticStatus::reached) << p.reason;
        EXPECT_EQ(p.period, periods[i]);
        EXPECT_EQ(p.damping, dampings[d]);
        EXPECT_EQ(p.targetDuctility, ductilities[j]);
        // A ductility of 1 is the elastic strength itself, at which the system's peak between
        // the samples (above the sampled elastic peak) may just yield: the one discontinuity of
        // the ductility as a function of strength, so not inverted.
        if (ductilities[j] == 1.0) {
          EXPECT_EQ(p.strengthReduction, 1.0);
          continue;
        }
        for (const auto measure : {structnum::StrengthMeasure::yieldCoefficient,
                                   structnum::StrengthMeasure::strengthReduction}) {
          const double strength = measure == structnum::StrengthMeasure::yieldCoefficient
                                      ? p.yieldCoefficient
                                      : p.strengthReduction;
          const structnum::InelasticSpectrum back = structnum::constantStrengthSpectrum(
              synthetic(), 0.02, AccelerationUnit::g, std::vector<double>{periods[i]},
              std::vector<double>{dampings[d]}, std::vector<double>{strength}, measure, options);
          EXPECT_NEAR(back.points[0].ductility, p.ductility, 1e-7 * p.ductility);
          EXPECT_TRUE(std::isnan(back.points[0].targetDuctility));
        }
      }
    }
  }
}

TEST(ConstantDuctility, UnreachableTargetsAreReportedPerPoint) {
  const std::vector<double> periods{0.5}, dampings{0.05}, ductilities{2.0, 1e7};
  structnum::InelasticOptions options;
  options.hardening = 0.5;
  const structnum::InelasticSpectrum s = structnum::constantDuctilitySpectrum(
      synthetic(), 0.02, AccelerationUnit::g, periods, dampings, ductilities, options);
  EXPECT_EQ(s.points[0].status, InelasticStatus::reached);
  EXPECT_EQ(s.points[1].status, InelasticStatus::notReached);
  EXPECT_TRUE(std::isnan(s.points[1].yieldCoefficient));
  EXPECT_TRUE(std::isnan(s.points[1].ductility));
  EXPECT_NE(s.points[1].reason.find("1e+07"), std::string::npos) << s.points[1].reason;
  const std::vector<double> still(100, 0.0);
  const structnum::InelasticSpectrum z = structnum::constantDuctilitySpectrum(
      still, 0.02, AccelerationUnit::g, periods, dampings, ductilities);
  for (const structnum::InelasticPoint& p : z.points) {
    EXPECT_EQ(p.status, InelasticStatus::zeroResponse);
    EXPECT_TRUE(std::isnan(p.yieldCoefficient));
    EXPECT_FALSE(p.reason.empty());
  }
}

TEST(ConstantDuctility, ThreadCountLeavesEveryNumber) {
  const std::vector<double> periods{0.1, 0.3, 0.7, 2.0}, dampings{0.05}, ductilities{2, 6};
  const auto one = structnum::constantDuctilitySpectrum(synthetic(), 0.02, AccelerationUnit::g,
                                                        periods, dampings, ductilities, {}, 1);
  const auto four = structnum::constantDuctilitySpectrum(synthetic(), 0.02, AccelerationUnit::g,
                                                         periods, dampings, ductilities, {}, 4);
  for (std::size_t k = 0; k < one.points.size(); ++k) {
    EXPECT_EQ(one.points[k].yieldCoefficient, four.points[k].yieldCoefficient);
    EXPECT_EQ(one.points[k].inputEnergy, four.points[k].inputEnergy);
  }
}

TEST(ConstantDuctility, RefusesBadInputNamingTheValue) {
  const std::vector<double> record = {0.0, 0.1, -0.2, 0.0};
  const std::vector<double> ok{1.0}, damping{0.05};
  auto message = [&](std::vector<double> periods, std::vector<double> dampings,
                     std::vector<double> mu, double alpha) {
    try {
      structnum::constantDuctilitySpectrum(record, 0.01, AccelerationUnit::g, periods, dampings, mu,
                                           {alpha});
    } catch (const std::invalid_argument& e) {
      return std::string(e.what());
    }
    return std::string("accepted");
  };
  EXPECT_EQ(message(ok, damping, {2.0, 0.5}, 0.0),
            "ductilities: 0.5 at position 2 must be finite and at least 1");
  EXPECT_EQ(message({0.5, -1.0}, damping, ok, 0.0), "periods: -1 at position 2 must be positive");
  EXPECT_EQ(message(ok, {0.05, 1.0}, ok, 0.0), "dampings: 1 at position 2 must be in [0, 1)");
  EXPECT_EQ(message(ok, damping, ok, 1.0), "hardening 1 must be in [0, 1)");
  EXPECT_EQ(message(ok, damping, {}, 0.0), "ductilities: the list is empty");
  EXPECT_EQ(message({}, damping, ok, 0.0), "periods: the list is empty");
  EXPECT_THROW(structnum::constantStrengthSpectrum(record, 0.01, AccelerationUnit::g, ok, damping,
                                                   std::vector<double>{0.0},
                                                   structnum::StrengthMeasure::yieldCoefficient),
               std::invalid_argument);
}

}  // namespace
