// `structnum target`, `scale` and `check` end to end: the target CSV as the library computes it
// and read back by --target, a record scaled to twice its own spectrum (as `structnum spectrum`
// prints it) by a factor of 2, a suite that the check's suite factor makes pass with nothing to
// spare, and bad input refused with exit code 2 and nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "structnum/spectra.hpp"
#include "structnum/targets.hpp"
#include "tool_test.hpp"

namespace structnum::testing {
namespace {

class TargetTool : public ToolTest {
 protected:
  TargetTool() : ToolTest("structnum_targets_") {}

  // A target of twice the record's PSA at the standard periods up to 3 s, from the spectrum
  // command's CSV.
  void writeTwiceTheRecord() {
    write("rec.AT2", at2Text());
    write("rec2.AT2", at2Header() + "NPTS=    400, DT=   .0100 SEC,\n" + at2Values(400, 0.02));
    const Outcome s = run("spectrum rec.AT2");
    ASSERT_EQ(s.code, 0) << s.err;
    const auto rows = csvRows(s.out);
    std::string text = "period_s,psa_g\n";
    for (std::size_t k = 1; k < rows.size(); ++k) {
      char line[80];
      std::snprintf(line, sizeof line, "%s,%.17g\n", rows[k][0].c_str(),
                    2.0 * std::stod(rows[k].back()));
      if (std::stod(rows[k][0]) <= 3.0) text += line;
    }
    write("twice.csv", text);
  }
};

TEST_F(TargetTool, TargetCsvIsTheLibrarysAndReadsBack) {
  const Outcome o = run("target asce7 --sds 1.0 --sd1 0.6 --tl 8 --mcer --out t.csv --plot t.svg");
  ASSERT_EQ(o.code, 0) << o.err;
  const TargetSpectrum expected = asce7Spectrum({1.0, 0.6, 8.0, true}, kStandardPeriods);
  const TargetSpectrum back = readTargetFile(dir_ / "t.csv");
  EXPECT_EQ(back.periods, expected.periods);
  EXPECT_EQ(back.values, expected.values);
  EXPECT_EQ(back.peakGroundAcceleration, expected.peakGroundAcceleration);
  EXPECT_TRUE(contains(file("t.csv"), "\nperiod_s,psa_g\n0,0.6"));
  // EN 1998-1 by default at the standard periods up to 4 s; a table at periods of its range.
  const Outcome e = run("target ec8 --type 2 --ground D --ag 0.2 --importance 1.2 --out e.csv");
  ASSERT_EQ(e.code, 0) << e.err;
  const TargetSpectrum ec8 = readTargetFile(dir_ / "e.csv");
  EXPECT_EQ(ec8.periods.back(), 4.0);
  EXPECT_EQ(*ec8.peakGroundAcceleration, 1.8 * (1.2 * 0.2));
  write("usgs.json", R"({"response":{"data":{"multiPeriodDesignSpectrum":{"periods":[0,0.1,1,10],)"
                     R"("ordinates":[0.4,1.0,0.5,0.02]}}}})");
  const Outcome u = run("target table usgs.json --periods 0.1,0.5,1 --format json");
  ASSERT_EQ(u.code, 0) << u.err;
  EXPECT_TRUE(contains(u.out, "\"pga_g\": 0.4")) << u.out;
  // 0.5 s: log-log between (0.1, 1) and (1, 0.5).
  const double at05 = std::exp(std::log(0.5) * std::log(5.0) / std::log(10.0));
  const auto doc = nlohmann::json::parse(u.out);
  const auto& psa = doc["psa_g"];
  EXPECT_NEAR(psa[1].get<double>(), at05, 1e-15);
}

TEST_F(TargetTool, ScalesARecordToTwiceItsOwnSpectrumByTwo) {
  writeTwiceTheRecord();
  for (const char* method : {"--method mse", "--method period --period 0.5"}) {
    const Outcome o =
        run(std::string("scale rec.AT2 --target twice.csv --periods 0.1,2 ") + method);
    ASSERT_EQ(o.code, 0) << o.err;
    const auto rows = csvRows(o.out);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0][4], "scale_factor");
    EXPECT_NEAR(std::stod(rows[1][4]), 2.0, 2e-9) << method;
    EXPECT_LT(std::stod(rows[1][7]), 1e-8);  // rms_ln_misfit
  }
  const Outcome c = run("scale rec.AT2 --target twice.csv --periods 0.1,2 --scale-limits 0.5,1.5");
  ASSERT_EQ(c.code, 0) << c.err;
  EXPECT_EQ(csvRows(c.out)[1][4], "1.5");
  EXPECT_EQ(csvRows(c.out)[1][6], "true");
  EXPECT_TRUE(contains(c.err, "is clamped to 1.5")) << c.err;
}

TEST_F(TargetTool, CheckOfTheSuiteScaledByItsSuiteFactorPasses) {
  writeTwiceTheRecord();
  const Outcome s = run("scale rec.AT2 rec2.AT2 --target twice.csv --periods 0.1,2 --out s.csv");
  ASSERT_EQ(s.code, 0) << s.err;
  const Outcome c = run("check s.csv --code ec8 --target twice.csv --t1 1 --format json");
  ASSERT_EQ(c.code, 0) << c.err;
  const auto doc = nlohmann::json::parse(c.out);
  EXPECT_EQ(doc["members"], 2);
  EXPECT_FALSE(doc["pass"].get<bool>());     // 2 records, at least 3
  EXPECT_FALSE(doc.contains("mean_pga_g"));  // the table states no PGA
  const double factor = doc["suite_factor"].get<double>();
  double smallest = 1e300;
  for (const auto& p : doc["periods"]) {
    smallest = std::min(smallest, p["margin"].get<double>());
    EXPECT_EQ(p["pass"].get<bool>(), p["margin"].get<double>() >= 0.0);
  }
  EXPECT_NEAR((1.0 + smallest) * factor, 1.0, 1e-12);
  // The suite with every factor times the suite factor: no period below 90 % of the target.
  const auto rows = csvRows(file("s.csv"));
  std::string suite = "file_1,file_2,scale_factor\n";
  for (std::size_t k = 1; k < rows.size(); ++k) {
    char f[40];
    std::snprintf(f, sizeof f, "%.17g", std::stod(rows[k][4]) * factor * (1.0 + 1e-12));
    suite += rows[k][0] + ",," + f + "\n";
  }
  write("scaled.csv", suite);
  const Outcome p = run("check scaled.csv --code ec8 --target twice.csv --t1 1");
  ASSERT_EQ(p.code, 0) << p.err;
  for (std::size_t k = 1; k < csvRows(p.out).size(); ++k) {
    EXPECT_EQ(csvRows(p.out)[k].back(), "true") << p.out;
  }
  // Every period passes; the suite fails on its count alone (2 records, at least 3).
  EXPECT_TRUE(contains(p.err, ": the suite fails: 0 of ")) << p.err;
}

// ASCE 7-22's check averages each pair's RotD100 as the scale factor scales it: here one pair,
// its mean at each period 1.5 times the RotD100 that `structnum rotd` prints.
TEST_F(TargetTool, Asce7CheckTakesEachPairsRotD100) {
  writeTwiceTheRecord();
  write("pair.csv", "file_1,file_2,scale_factor\nrec.AT2,rec2.AT2,1.5\n");
  const Outcome c = run("check pair.csv --code asce7 --target twice.csv --periods 0.1,2");
  ASSERT_EQ(c.code, 0) << c.err;
  const Outcome r = run("rotd rec.AT2 rec2.AT2 --periods 0.1,0.5,2");
  ASSERT_EQ(r.code, 0) << r.err;
  const auto checked = csvRows(c.out);
  const auto rotd = csvRows(r.out);
  ASSERT_EQ(rotd[0][4], "rotd100_psa_g_5pct");
  std::size_t matched = 0;
  for (std::size_t k = 1; k < checked.size(); ++k) {
    for (std::size_t j = 1; j < rotd.size(); ++j) {
      if (checked[k][0] != rotd[j][0]) continue;
      EXPECT_NEAR(std::stod(checked[k][3]), 1.5 * std::stod(rotd[j][4]),
                  1e-9 * std::stod(checked[k][3]));
      ++matched;
    }
  }
  EXPECT_EQ(matched, 3U);
  EXPECT_TRUE(contains(c.err, "1 record (at least 11)")) << c.err;
}

struct Refusal {
  const char* name;
  const char* args;
  const char* message;  // the start of standard error
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class TargetRefused : public TargetTool, public ::testing::WithParamInterface<Refusal> {};

TEST_P(TargetRefused, WithExitCodeTwoAndNothingWritten) {
  write("rec.AT2", at2Text());
  write("t.csv", "period_s,psa_g\n0.1,1\n4,0.2\n");
  write("down.csv", "period_s,psa_g\n0.1,1\n0.05,0.2\n");
  write("suite.csv", "file_1,file_2,scale_factor\nrec.AT2,,1\n");
  const Outcome r = run(std::string(GetParam().args) + " --out out.csv --plot out.svg");
  EXPECT_EQ(r.code, 2);
  EXPECT_TRUE(r.err.starts_with(GetParam().message)) << r.err;
  EXPECT_TRUE(others({"rec.AT2", "t.csv", "down.csv", "suite.csv"}).empty());
}

const Refusal kRefusals[] = {
    {"PeriodsNotIncreasing", "target asce7 --sds 1 --sd1 0.6 --tl 8 --periods 1,0.5",
     "structnum: --periods: 0.5 s must be above 1 s before it"},
    {"PeriodNotPositive", "target asce7 --sds 1 --sd1 0.6 --tl 8 --periods 0,1",
     "structnum: --periods: 0 s must be positive"},
    {"NegativeSds", "target asce7 --sds -1 --sd1 0.6 --tl 8",
     "structnum: target asce7: sds: -1 must be positive and finite"},
    {"GroundF", "target ec8 --type 1 --ground F --ag 0.3",
     "structnum: target ec8: ground: 'F' must be A, B, C, D or E"},
    {"Type3", "target ec8 --type 3 --ground C --ag 0.3",
     "structnum: target ec8: type: 3 must be 1 or 2"},
    {"Ec8Beyond4s", "target ec8 --type 1 --ground C --ag 0.3 --periods 1,6",
     "structnum: target ec8: periods: 6 s is beyond 4 s"},
    {"TableNotIncreasing", "target table down.csv",
     "structnum: target table: target file down.csv line 3: period 0.05 s must be above 0.1"},
    {"TargetNotIncreasing", "scale rec.AT2 --target down.csv --periods 0.1,1",
     "structnum: --target: target file down.csv line 3"},
    {"RangeOutsideTarget", "scale rec.AT2 --target t.csv --periods 0.05,2",
     "structnum: --periods: 0.05 to 2 s is not within the target's 0.1 to 4 s"},
    {"PeriodOutsideRange",
     "scale rec.AT2 --target t.csv --periods 0.1,2 --method period --period 3",
     "structnum: --period: 3 s is not within --periods 0.1 to 2 s"},
    {"BadLimits", "scale rec.AT2 --target t.csv --periods 0.1,2 --scale-limits 4,0.5",
     "structnum: --scale-limits: '4,0.5' must be two positive factors"},
    {"BadWeights", "scale rec.AT2 --target t.csv --periods 0.1,2 --weights 0.1:-1",
     "structnum: --weights: '0.1:-1'"},
    {"CheckRangeOutsideTarget", "check suite.csv --code asce7 --target t.csv --periods 0.1,5",
     "structnum: check: the period range 0.1 to 5 s is not within the target's 0.1 to 4 s"},
    {"CheckEc8WithPeriods", "check suite.csv --code ec8 --target t.csv --periods 0.2,2",
     "structnum: check --code ec8: the range is 0.2 T1 to 2 T1"},
    {"CheckEc8RangeOutside", "check suite.csv --code ec8 --target t.csv --t1 0.3",
     "structnum: check: the period range 0.06 to 0.6 s is not within"},
};

INSTANTIATE_TEST_SUITE_P(Tool, TargetRefused, ::testing::ValuesIn(kRefusals), [](const auto& p) {
  return std::string(p.param.name);
});

}  // namespace
}  // namespace structnum::testing
