// `structnum inelastic` end to end: the constant-ductility table of a record against the C++ API
// in the columns' units, JSON with a status per point, constant strength, the figure, and bad
// input refused with exit 2 and one message naming the option and value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "structnum/inelastic.hpp"
#include "structnum/records.hpp"
#include "structnum/spectra.hpp"
#include "support/test_data.hpp"
#include "tool_test.hpp"

namespace {

namespace st = structnum::testing;

// The library's synthetic record (in g) at 0.02 s as an AT2 file.
std::string syntheticAt2() {
  const structnum::TimeFunction f = structnum::syntheticAcceleration();
  const std::vector<double> a = structnum::resample(f.times, f.values, 0.02);
  std::string t = st::at2Header() + "NPTS=" + std::to_string(a.size()) + ", DT= .0200 SEC,\n";
  char cell[32];
  for (std::size_t k = 0; k < a.size(); ++k) {
    std::snprintf(cell, sizeof cell, "%15.7E", a[k]);
    t += cell;
    if (k % 5 == 4 || k + 1 == a.size()) t += "\n";
  }
  return t;
}

class InelasticCli : public st::ToolTest {
 protected:
  InelasticCli() : ToolTest("structnum_inelastic_") {}
};

void expectNear(const std::string& cell, double expected, const std::string& what) {
  EXPECT_NEAR(std::stod(cell), expected, 1e-9 * std::fabs(expected)) << what << ": " << cell;
}

TEST_F(InelasticCli, TheTableHoldsTheApisNumbersInItsUnits) {
  const auto path = write("s.AT2", syntheticAt2());
  const st::Outcome o = run("inelastic s.AT2 --ductility 2,4 --hardening 0.02 --periods 0.3,1");
  ASSERT_EQ(o.code, 0) << o.err;
  const auto rows = st::csvRows(o.out);
  ASSERT_EQ(rows.size(), 5u);
  const std::vector<std::string> header = {"record",
                                           "period_s",
                                           "damping",
                                           "mu_target",
                                           "mu_reached",
                                           "cy",
                                           "uy_cm",
                                           "um_cm",
                                           "psa_g",
                                           "r_mu",
                                           "excursions",
                                           "hysteretic_energy_cm2_s2",
                                           "input_energy_cm2_s2",
                                           "status",
                                           "reason"};
  EXPECT_EQ(rows[0], header);
  const structnum::Record r = structnum::readRecord(path);
  structnum::InelasticOptions options;
  options.hardening = 0.02;
  const structnum::InelasticSpectrum s = structnum::constantDuctilitySpectrum(
      r.samples, r.timeStep, structnum::AccelerationUnit::g, std::vector<double>{0.3, 1.0},
      std::vector<double>{0.05}, std::vector<double>{2.0, 4.0}, options);
  for (std::size_t k = 0; k < 4; ++k) {
    const std::vector<std::string>& row = rows[k + 1];
    const structnum::InelasticPoint& p = s.points[k];
    ASSERT_GE(row.size(), 14u);
    EXPECT_EQ(row[1], k % 2 == 0 ? "0.3" : "1");
    EXPECT_EQ(row[3], k < 2 ? "2" : "4");
    expectNear(row[4], p.ductility, "mu_reached");
    expectNear(row[5], p.yieldCoefficient, "cy");
    expectNear(row[6], p.yieldDisplacement * 980.665, "uy_cm");
    expectNear(row[7], p.peakDisplacement * 980.665, "um_cm");
    expectNear(row[8], p.pseudoAcceleration, "psa_g");
    expectNear(row[9], p.strengthReduction, "r_mu");
    EXPECT_EQ(row[10], std::to_string(p.excursions));
    expectNear(row[11], p.hystereticEnergy * 980.665 * 980.665, "hysteretic energy");
    expectNear(row[12], p.inputEnergy * 980.665 * 980.665, "input energy");
    EXPECT_EQ(row[13], "reached");
  }
}

TEST_F(InelasticCli, JsonConstantStrengthAndTheFigure) {
  write("s.AT2", syntheticAt2());
  st::Outcome o =
      run("inelastic s.AT2 --periods 0.5 --ductility 1,3,1e9 --format json --plot c.svg");
  ASSERT_EQ(o.code, 0) << o.err;
  const nlohmann::json j = nlohmann::json::parse(o.out);
  const auto& points = j["records"][0]["points"];
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[1]["status"], "reached");
  EXPECT_EQ(points[2]["status"], "not-reached");
  EXPECT_TRUE(points[2]["cy"].is_null());
  EXPECT_TRUE(st::contains(points[2]["reason"].get<std::string>(), "1e+09"));
  EXPECT_TRUE(st::contains(o.err, "1 points do not reach"));
  EXPECT_TRUE(st::contains(file("c.svg"), "<svg"));
  const double cy = points[1]["cy"].get<double>();
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", cy);
  o = run(std::string("inelastic s.AT2 --periods 0.5 --strength ") + text);
  ASSERT_EQ(o.code, 0) << o.err;
  const auto rows = st::csvRows(o.out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][3], "");
  EXPECT_NEAR(std::stod(rows[1][4]), 3.0, 1e-6);
}

TEST_F(InelasticCli, BadInputExitsTwoNamingTheOption) {
  write("s.AT2", syntheticAt2());
  struct Bad {
    const char* args;
    const char* message;
  };
  for (const Bad b : {Bad{"--ductility 2,0.5", "--ductility: 0.5 is below 1"},
                      Bad{"--hardening 1", "--hardening: 1 is outside [0, 1)"},
                      Bad{"--hardening -0.1", "--hardening: -0.1"},
                      Bad{"--damping 1", "--damping: 1 is outside [0, 1)"},
                      Bad{"--periods 0.5,-1", "--periods: -1 s must be positive"},
                      Bad{"--ductility 2 --strength 0.1", "give one of --ductility"},
                      Bad{"--strength 0", "--strength: Cy 0 must be positive"},
                      Bad{"--integrator rk4", "--integrator"},
                      Bad{"--integrator newmark --newmark-substeps 0", "--newmark-substeps: 0"}}) {
    const st::Outcome o = run(std::string("inelastic s.AT2 --out t.csv ") + b.args);
    EXPECT_EQ(o.code, 2) << b.args;
    EXPECT_TRUE(st::contains(o.err, b.message)) << b.args << ": " << o.err;
    EXPECT_EQ(file("t.csv"), "") << b.args;
  }
}

}  // namespace
