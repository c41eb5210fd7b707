// `structnum match` end to end: the matched record written (AT2 read back to the same doubles
// with --round-trip, CSV in the layout of `structnum process`) meets the target by the library's
// spectrum, the report tells the iterations and the measures before and after, a pair meets its
// RotD100, and bad input exits with status 2 and its reason.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "structnum/records.hpp"
#include "structnum/rotd.hpp"
#include "structnum/spectra.hpp"
#include "support/test_data.hpp"
#include "tool_test.hpp"

namespace structnum::testing {
namespace {

class MatchTool : public ToolTest {
 protected:
  MatchTool() : ToolTest("structnum_match_") {}

  // ASCE 7 with SDS 1.0 g, SD1 0.6 g, TL 8 s, from 0.01 s to 10 s, as a target table.
  void writeTarget() {
    std::string text =
        "# description: ASCE 7 SDS 1.0 g SD1 0.6 g\n# damping: 0.05\nperiod_s,psa_g\n";
    for (int k = 0; k <= 300; ++k) {
      const double t = 0.01 * std::pow(10.0, k / 100.0);
      const double sa = t < 0.12   ? 0.4 + 0.6 * t / 0.12
                        : t <= 0.6 ? 1.0
                        : t <= 8.0 ? 0.6 / t
                                   : 4.8 / (t * t);
      char line[64];
      std::snprintf(line, sizeof line, "%.17g,%.17g\n", t, sa);
      text += line;
    }
    write("target.csv", text);
  }

  static std::string record(const char* name) { return (dataDir() / "records" / name).string(); }
};

std::vector<double> psaAt(const std::vector<double>& a,
                          double dt,
                          const std::vector<double>& periods) {
  std::vector<double> f;
  for (const double p : periods) f.push_back(1.0 / p);
  const double d[] = {0.05};
  const Spectrum s = spectrum(a, dt, f, d);
  return s.curves[0].psa;
}

double largestMisfit(const std::vector<double>& psa, const std::vector<double>& target) {
  double largest = 0.0;
  for (std::size_t i = 0; i < psa.size(); ++i) {
    largest = std::fmax(largest, std::fabs(psa[i] / target[i] - 1.0));
  }
  return largest;
}

TEST_F(MatchTool, At2MeetsTheTargetAndTheReportTellsTheChange) {
  STRUCTNUM_REQUIRE_DATA("records/RSN6_IMPVALL.I_I-ELC180.AT2");
  writeTarget();
  const Outcome o = run("match " + record("RSN6_IMPVALL.I_I-ELC180.AT2") +
                        " --target target.csv --periods 0.05,5 --out m.AT2 --round-trip"
                        " --report m.json --plot s.svg --plot-records r.svg");
  ASSERT_EQ(o.code, 0) << o.err;
  const nlohmann::json j = nlohmann::json::parse(file("m.json"));
  EXPECT_EQ(j["stop"], "converged");
  const std::vector<double> periods = j["periods_s"], target = j["target_psa"];
  EXPECT_EQ(periods.front(), 0.05);
  EXPECT_EQ(periods.back(), 5.0);
  const structnum::Record m = readRecord(dir_ / "m.AT2");
  const std::vector<double> psa = psaAt(m.samples, m.timeStep, periods);
  EXPECT_EQ(psa, j["components"][0]["matched_psa"].get<std::vector<double>>());
  EXPECT_LT(largestMisfit(psa, target), 0.10);
  EXPECT_EQ(largestMisfit(psa, target), j["largest_misfit"].get<double>());
  EXPECT_GE(j["iterations"].size(), 2u);
  EXPECT_GT(j["iterations"][0]["largest_misfit"].get<double>(), 0.10);
  const nlohmann::json& before = j["components"][0]["before"];
  const nlohmann::json& after = j["components"][0]["after"];
  EXPECT_NEAR(before["pga"].get<double>(), 0.2807955, 1e-7);
  for (const char* key : {"pga", "pgv_cm_s", "pgd_cm", "arias_m_s", "d5_75_s", "d5_95_s",
                          "final_velocity_cm_s", "final_displacement_cm"}) {
    EXPECT_TRUE(after.contains(key)) << key;
  }
  EXPECT_LT(std::fabs(after["final_velocity_cm_s"].get<double>()),
            0.01 * after["pgv_cm_s"].get<double>());
  EXPECT_NE(file("s.svg").find("matched"), std::string::npos);
  EXPECT_NE(file("r.svg").find("original"), std::string::npos);
}

TEST_F(MatchTool, CsvHasTheLayoutOfProcess) {
  STRUCTNUM_REQUIRE_DATA("records/RSN6_IMPVALL.I_I-ELC270.AT2");
  writeTarget();
  const Outcome o = run("match " + record("RSN6_IMPVALL.I_I-ELC270.AT2") +
                        " --target target.csv --periods 0.1,4 --round-trip");
  ASSERT_EQ(o.code, 0) << o.err;
  const auto rows = csvRows(o.out);
  ASSERT_EQ(rows[0], (std::vector<std::string>{"time_s", "acc_g", "vel_cm_s", "disp_cm"}));
  ASSERT_EQ(rows.size(), 5347u);
  double v = 0.0;
  for (std::size_t k = 2; k < rows.size(); ++k) {
    v = v + 0.5 * 0.01 * (std::stod(rows[k - 1][1]) + std::stod(rows[k][1])) * 980.665;
    ASSERT_NEAR(std::stod(rows[k][2]), v, 1e-9 * (1.0 + std::fabs(v)));
  }
}

TEST_F(MatchTool, PairMeetsItsRotD100) {
  STRUCTNUM_REQUIRE_DATA("records/RSN6_IMPVALL.I_I-ELC270.AT2");
  writeTarget();
  const Outcome o = run("match " + record("RSN6_IMPVALL.I_I-ELC180.AT2") + " --pair " +
                        record("RSN6_IMPVALL.I_I-ELC270.AT2") +
                        " --target target.csv --out h1.AT2 --pair-out h2.AT2 --round-trip "
                        "--report p.json");
  ASSERT_EQ(o.code, 0) << o.err;
  const nlohmann::json j = nlohmann::json::parse(file("p.json"));
  const std::vector<double> periods = j["periods_s"], target = j["target_psa"];
  const structnum::Record h1 = readRecord(dir_ / "h1.AT2"), h2 = readRecord(dir_ / "h2.AT2");
  std::vector<double> f;
  for (const double p : periods) f.push_back(1.0 / p);
  const double d[] = {0.05}, pc[] = {100.0};
  const RotatedSpectrum r =
      rotatedSpectrum(h1.samples, h2.samples, h1.timeStep, f, d, SubSteps::automatic, pc);
  EXPECT_LT(largestMisfit(r.curves[0].rotd[0], target), 0.10);
  EXPECT_EQ(j["rotd_percentile"], 100.0);
}

// The target `structnum target` writes is the one --target reads.
TEST_F(MatchTool, TargetOfTheTargetCommandIsMet) {
  STRUCTNUM_REQUIRE_DATA("records/RSN6_IMPVALL.I_I-ELC180.AT2");
  const Outcome t = run("target asce7 --sds 1.0 --sd1 0.6 --tl 8 --out asce7.csv");
  ASSERT_EQ(t.code, 0) << t.err;
  const Outcome o = run("match " + record("RSN6_IMPVALL.I_I-ELC180.AT2") +
                        " --target asce7.csv --out m.AT2 --round-trip --report m.json");
  ASSERT_EQ(o.code, 0) << o.err;
  const nlohmann::json j = nlohmann::json::parse(file("m.json"));
  EXPECT_EQ(j["stop"], "converged");
  EXPECT_NE(j["target"].get<std::string>().find("ASCE 7-22"), std::string::npos);
  const structnum::Record m = readRecord(dir_ / "m.AT2");
  EXPECT_LT(largestMisfit(psaAt(m.samples, m.timeStep, j["periods_s"]), j["target_psa"]), 0.10);
}

TEST_F(MatchTool, BadInputExitsWithItsReason) {
  STRUCTNUM_REQUIRE_DATA("records/RSN6_IMPVALL.I_I-ELC180.AT2");
  writeTarget();
  const std::string rec = record("RSN6_IMPVALL.I_I-ELC180.AT2");
  struct Case {
    std::string args, message;
  };
  const std::vector<Case> cases = {
      {"--periods 0.05,12", "not the range matched"},
      {"--periods 0.015,5", "Nyquist period"},
      {"--periods 0.05,5 --highpass 0.5", "longest usable period"},
      {"--periods 0.05", "two periods"},
      {"--pair-out x.AT2", "--pair"},
      {"--relaxation 2", "relaxation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome o = run("match " + rec + " --target target.csv --out x.csv " + c.args);
    EXPECT_EQ(o.code, 2);
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
  }
  write("short.txt", "0.1\n0.2\n-0.1\n0.05\n0.3\n-0.2\n0.1\n0.0\n");
  const Outcome o = run("match short.txt --dt 0.01 --units g --target target.csv --periods 0.05,5");
  EXPECT_EQ(o.code, 2);
  EXPECT_NE(o.err.find("shorter than the longest period"), std::string::npos) << o.err;
}

}  // namespace
}  // namespace structnum::testing
