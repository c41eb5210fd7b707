// `structnum measures` end to end: the table of a record of hand-integrated measures as CSV and
// JSON with its column names and units, the rotated peak motions of the Whittier pair with
// --pair, and bad input refused with exit 2, one message naming the file or option, and no output
// written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "structnum/measures.hpp"
#include "support/test_data.hpp"
#include "tool_test.hpp"

namespace {

namespace st = structnum::testing;

// An AT2 record in g: a triangle wave of amplitude `amplitude` ({0, A, 0, -A, ...}, a sine sampled
// at its quarter periods) of `n` samples at `dt`.
std::string triangleAt2(int n, const std::string& dt = ".2500", double amplitude = 0.01) {
  std::string t = st::at2Header() + "NPTS=" + std::to_string(n) + ", DT= " + dt + " SEC,\n";
  const double cycle[4] = {0.0, amplitude, 0.0, -amplitude};
  char cell[32];
  for (int k = 0; k < n; ++k) {
    std::snprintf(cell, sizeof cell, "%15.7E", cycle[k % 4]);
    t += cell;
    if (k % 5 == 4 || k + 1 == n) t += "\n";
  }
  return t;
}

std::vector<double> triangleSamples(int n, double amplitude = 0.01) {
  std::vector<double> a(static_cast<std::size_t>(n));
  const double cycle[4] = {0.0, amplitude, 0.0, -amplitude};
  for (int k = 0; k < n; ++k) a[static_cast<std::size_t>(k)] = cycle[k % 4];
  return a;
}

class MeasuresCli : public st::ToolTest {
 protected:
  MeasuresCli() : ToolTest("structnum_measures_") {}
};

const std::vector<std::string> kColumns = {"record",    "pga_g",       "pgv_cm_s", "pgd_cm",
                                           "arias_m_s", "d5_75_s",     "d5_95_s",  "cav_cm_s",
                                           "cav5_cm_s", "cavstd_cm_s", "si_cm"};

void expectNear(const std::string& cell, double expected, const std::string& what) {
  EXPECT_NEAR(std::stod(cell), expected, 1e-9 * std::fabs(expected)) << what << ": " << cell;
}

TEST_F(MeasuresCli, ARecordsTableHoldsItsHandComputedMeasures) {
  write("w.AT2", triangleAt2(21));
  const st::Outcome o = run("measures w.AT2");
  ASSERT_EQ(o.code, 0) << o.err;
  const auto rows = st::csvRows(o.out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], kColumns);
  ASSERT_EQ(rows[1].size(), kColumns.size());
  EXPECT_EQ(rows[1][0], "w.AT2");
  // 20 steps of 0.25 s: v rises 0.00125 g s a step to 0.0025 g s, d gains 0.00125 g s2 a period,
  // a^2 integrates to 20 h A^2 / 3 and |a| to 20 h A / 2; |a| is above 5 cm/s2 over the last
  // (A - 5) / A of every step (A = 9.80665 cm/s2), and no second reaches 0.025 g.
  const double g = 980.665;
  expectNear(rows[1][1], 0.01, "pga");
  expectNear(rows[1][2], 0.0025 * g, "pgv");
  expectNear(rows[1][3], 0.00625 * g, "pgd");
  expectNear(rows[1][4], std::acos(-1.0) * 9.80665 / 2.0 * 20.0 * 0.25 * 1e-4 / 3.0, "arias");
  expectNear(rows[1][5], 3.5, "d5-75");
  expectNear(rows[1][6], 4.5, "d5-95");
  expectNear(rows[1][7], 0.025 * g, "cav");
  const double peak = 0.01 * g;
  expectNear(rows[1][8], 20.0 * 0.25 * (peak - 5.0) / peak * (peak + 5.0) / 2.0, "cav5");
  EXPECT_EQ(rows[1][9], "0") << "cavstd";
  const std::vector<double> a = triangleSamples(21);
  expectNear(rows[1][10], structnum::spectrumIntensity(a, 0.25, structnum::AccelerationUnit::g),
             "si");
  EXPECT_TRUE(st::contains(o.err, "no baseline correction")) << o.err;

  // PGA in the unit asked for, named by spectrum's unit tokens; the rest keep their units.
  const st::Outcome cm = run("measures w.AT2 --output-units cm/s2");
  ASSERT_EQ(cm.code, 0) << cm.err;
  const auto cmRows = st::csvRows(cm.out);
  EXPECT_EQ(cmRows[0][1], "pga_cm_s2");
  expectNear(cmRows[1][1], 0.01 * g, "pga in cm/s2");
  EXPECT_EQ(cmRows[1][2], rows[1][2]);
}

// The spectrum intensity at the damping asked for, its column and definition naming it; 5 % keeps
// the plain si_cm.
TEST_F(MeasuresCli, TheSpectrumIntensityTakesTheDampingOfItsConvention) {
  write("w.AT2", triangleAt2(21));
  const std::vector<double> a = triangleSamples(21);
  const structnum::AccelerationUnit g = structnum::AccelerationUnit::g;
  const struct {
    const char* flag;
    const char* column;
    double damping;
    const char* convention;
  } cases[] = {
      {"", "si_cm", 0.05, "Kramer 1996 and Bradley 2010"},
      {" --si-damping 0.05", "si_cm", 0.05, "Kramer 1996 and Bradley 2010"},
      {" --si-damping 0.2", "si_cm_20pct", 0.2, "Housner's 1952 intensity"},
      {" --si-damping 0.1", "si_cm_10pct", 0.1, "at 10 % from 0.1 s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag);
    const st::Outcome o = run(std::string("measures w.AT2 --format json") + c.flag);
    ASSERT_EQ(o.code, 0) << o.err;
    const auto j = nlohmann::json::parse(o.out);
    EXPECT_EQ(j["records"][0][c.column].get<double>(),
              structnum::spectrumIntensity(a, 0.25, g, c.damping));
    EXPECT_TRUE(st::contains(j["definitions"][c.column].get<std::string>(), c.convention))
        << j["definitions"].dump();
    const auto rows = st::csvRows(run(std::string("measures w.AT2") + c.flag).out);
    EXPECT_EQ(rows[0].back(), c.column);
  }
}

TEST_F(MeasuresCli, JsonGoesToTheFileItNamesAndSaysWhatWasDone) {
  write("w.AT2", triangleAt2(21));
  write("v.AT2", triangleAt2(21, ".1250", 0.02));
  const st::Outcome o = run("measures w.AT2 v.AT2 --out m.json");
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(o.out.empty());
  EXPECT_TRUE(st::contains(o.err, "wrote m.json (2 records)")) << o.err;
  const auto j = nlohmann::json::parse(file("m.json"));
  EXPECT_TRUE(st::contains(j["processing"].get<std::string>(), "no baseline correction"));
  ASSERT_EQ(j["records"].size(), 2u);
  EXPECT_EQ(j["records"][0]["record"], "w.AT2");
  EXPECT_EQ(j["records"][1]["record"], "v.AT2");
  EXPECT_DOUBLE_EQ(j["records"][1]["pga_g"].get<double>(), 0.02);
  EXPECT_DOUBLE_EQ(j["records"][1]["d5_95_s"].get<double>(), 2.25);
  EXPECT_FALSE(j.contains("pairs"));
  // CSV to a file: its rows told.
  const st::Outcome csv = run("measures w.AT2 v.AT2 --out m.csv");
  ASSERT_EQ(csv.code, 0) << csv.err;
  EXPECT_TRUE(st::contains(csv.err, "wrote m.csv (2 rows)")) << csv.err;
}

TEST_F(MeasuresCli, APairAddsItsRotatedPeakMotions) {
  STRUCTNUM_REQUIRE_DATA("records/A-CAT090.AT2.smc");
  const std::string d = st::dataDir().string() + "/records/";
  write("w.AT2", triangleAt2(21));
  const st::Outcome o =
      run("measures w.AT2 --pair '" + d + "A-CAT090.AT2.smc' '" + d + "A-CAT180.AT2.smc'");
  ASSERT_EQ(o.code, 0) << o.err;
  const auto rows = st::csvRows(o.out);
  ASSERT_EQ(rows.size(), 4u);
  // The first record's unit, g, for every PGA; the pair in cm/s2 converted.
  const std::vector<std::string> rotated = {
      "pair_with",       "pga_rotd00_g",     "pga_rotd50_g",  "pga_rotd100_g", "pgv_rotd00_cm_s",
      "pgv_rotd50_cm_s", "pgv_rotd100_cm_s", "pgd_rotd00_cm", "pgd_rotd50_cm", "pgd_rotd100_cm"};
  ASSERT_EQ(rows[0].size(), kColumns.size() + rotated.size());
  EXPECT_EQ(std::vector<std::string>(rows[0].begin() + 11, rows[0].end()), rotated);
  // The record outside the pair has the pair's columns empty.
  const std::vector<std::string> lines = st::linesOf(o.out);
  EXPECT_EQ(std::count(lines[1].begin(), lines[1].end(), ','), 20) << lines[1];
  EXPECT_TRUE(lines[1].ends_with(",,,,,,,,,,")) << lines[1];
  EXPECT_EQ(rows[2][0], "A-CAT090.AT2.smc");
  EXPECT_EQ(rows[2][11], "A-CAT180.AT2.smc");
  EXPECT_EQ(rows[3][11], "A-CAT090.AT2.smc");
  // smc2psa's printed PGA RotD00, RotD50 and RotD100 [cm/s2], and the components' PGV.
  const auto printed = [](const std::string& cell, double factor) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4E", std::stod(cell) * factor);
    return std::string(text);
  };
  EXPECT_EQ(printed(rows[2][12], 980.665), "3.8159E+01");
  EXPECT_EQ(printed(rows[2][13], 980.665), "4.6871E+01");
  EXPECT_EQ(printed(rows[2][14], 980.665), "6.0668E+01");
  EXPECT_EQ(printed(rows[2][2], 1.0), "3.8014E+00");
  EXPECT_EQ(printed(rows[3][3], 1.0), "3.2174E-01");
  for (std::size_t c = 12; c < rows[2].size(); ++c) EXPECT_EQ(rows[2][c], rows[3][c]) << c;

  const st::Outcome j =
      run("measures --format json --pair '" + d + "A-CAT090.AT2.smc' '" + d + "A-CAT180.AT2.smc'");
  ASSERT_EQ(j.code, 0) << j.err;
  const auto json = nlohmann::json::parse(j.out);
  ASSERT_EQ(json["pairs"].size(), 1u);
  EXPECT_EQ(json["pairs"][0]["h1"], "A-CAT090.AT2.smc");
  EXPECT_EQ(printed(std::to_string(json["pairs"][0]["pga_rotd50_cm_s2"].get<double>()), 1.0),
            "4.6871E+01");
}

// A pair of one wave, the second component twice the first: at every angle h1 (cos + 2 sin),
// whose largest magnitude is sqrt 5 near 63.4 deg. Several pairs each have their own values.
TEST_F(MeasuresCli, EachPairOfSeveralHasItsOwnRotatedValues) {
  write("a1.AT2", triangleAt2(21));
  write("a2.AT2", triangleAt2(21, ".2500", 0.02));
  write("b1.AT2", triangleAt2(21, ".2500", 0.03));
  write("b2.AT2", triangleAt2(21, ".2500", 0.03));
  const st::Outcome o = run("measures --pair a1.AT2 a2.AT2 --pair b1.AT2 b2.AT2");
  ASSERT_EQ(o.code, 0) << o.err;
  const auto rows = st::csvRows(o.out);
  ASSERT_EQ(rows.size(), 5u);
  const std::vector<std::string> names = {"a1.AT2", "a2.AT2", "b1.AT2", "b2.AT2"};
  const std::vector<std::string> others = {"a2.AT2", "a1.AT2", "b2.AT2", "b1.AT2"};
  for (std::size_t r = 0; r < 4; ++r) {
    EXPECT_EQ(rows[r + 1][0], names[r]);
    EXPECT_EQ(rows[r + 1][11], others[r]);
  }
  // The largest of |cos + 2 sin| at whole degrees is at 63 deg.
  const double at63 = 63.0 * std::acos(-1.0) / 180.0;
  expectNear(rows[1][14], 0.01 * (std::cos(at63) + 2.0 * std::sin(at63)), "a: pga rotd100");
  // (u, u): sqrt 2 at 45 deg.
  expectNear(rows[3][14], 0.03 * std::sqrt(2.0), "b: pga rotd100");
}

// A pair of 21 and 17 samples: the rotated peaks of the 17 both have (the API's of the first cut
// by hand), with a note; --pad-shorter those of the second padded with zeros by hand.
TEST_F(MeasuresCli, APairOfDifferentLengthsIsCutToTheShorterOrPadded) {
  write("w.AT2", triangleAt2(21));
  write("short.AT2", triangleAt2(17, ".2500", 0.02));
  const std::vector<double> w = triangleSamples(21), shorter = triangleSamples(17, 0.02);
  std::vector<double> padded = shorter;
  padded.resize(21, 0.0);
  const struct {
    const char* flag;
    structnum::RotDPeakMotions want;
    const char* note;
  } cases[] = {
      {"",
       structnum::rotDPeakMotions(std::vector<double>(w.begin(), w.begin() + 17), shorter, 0.25),
       "structnum: note: --pair: w.AT2 has 21 samples and short.AT2 17 samples: the pair is taken "
       "over the 17 samples they share, the last 4 samples of w.AT2 dropped (--pad-shorter keeps "
       "them)"},
      {" --pad-shorter", structnum::rotDPeakMotions(w, padded, 0.25),
       "structnum: note: --pair: w.AT2 has 21 samples and short.AT2 17 samples: short.AT2 is "
       "padded with 4 zeros after its last sample to the 21 samples of the pair"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag);
    const st::Outcome o = run(std::string("measures --pair w.AT2 short.AT2") + c.flag);
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_TRUE(st::contains(o.err, c.note)) << o.err;
    const auto rows = st::csvRows(o.out);
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(rows[0][13], "pga_rotd50_g");
    expectNear(rows[1][13], c.want.rotd50.pga, "pga rotd50");
    expectNear(rows[1][14], c.want.rotd100.pga, "pga rotd100");
    expectNear(rows[1][19], c.want.rotd50.pgd * 980.665, "pgd rotd50");
  }
}

TEST_F(MeasuresCli, BadInputIsRefusedWithOneMessageAndNoOutput) {
  write("w.AT2", triangleAt2(21));
  write("short.AT2", triangleAt2(17));
  write("coarse.AT2", triangleAt2(21, ".5000"));
  write("zero.AT2", triangleAt2(21, ".2500", 0.0));
  write("one.txt", "0.1\n0.2\n0.3\n");
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"measures w.AT2 nope.AT2", "nope.AT2: cannot be opened"},
      {"measures one.txt", "one.txt: holds one column of values; give its time step with --dt"},
      {"measures w.AT2 --dt 0.01", "w.AT2: a PEER AT2 file states its own time step"},
      {"measures w.AT2 --units furlong", "--units: 'furlong' is not a unit"},
      {"measures w.AT2 --output-units ft/s2", "--output-units: 'ft/s2' is not a unit"},
      {"measures w.AT2 --units cm/s2",
       "w.AT2: the file states its values in g, not cm/s2; a unit given relabels the values "
       "without converting them"},
      {"measures w.AT2 --units-override", "--units-override: takes the unit of --units"},
      {"measures w.AT2 --si-damping 1.5", "--si-damping: 1.5 must be a fraction of critical"},
      {"measures zero.AT2", "zero.AT2: every sample of the record is 0"},
      {"measures w.AT2 w.AT2", "measures: w.AT2 is given twice"},
      {"measures w.AT2 --pair w.AT2 short.AT2", "measures: w.AT2 is given twice"},
      {"measures --pair w.AT2 coarse.AT2",
       "--pair w.AT2 coarse.AT2: w.AT2 has the time step 0.25 s and coarse.AT2 0.5 s; the "
       "components of a pair need one time step"},
      {"measures --pair w.AT2", "--pair"},
      {"measures --pair w.AT2 short.AT2 coarse.AT2", "give other records before --pair"},
      {"measures", "give one or more RECORD files, or --pair H1 H2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    write("m.csv", "earlier\n");
    const st::Outcome o = run(std::string(c.args) + " --out m.csv");
    EXPECT_EQ(o.code, 2);
    EXPECT_TRUE(st::contains(o.err, c.message)) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n') <= 2, true) << o.err;
    EXPECT_FALSE(st::contains(o.err, "wrote")) << o.err;
    EXPECT_TRUE(o.out.empty());
    EXPECT_EQ(file("m.csv"), "earlier\n");
    EXPECT_TRUE(
        others({"w.AT2", "short.AT2", "coarse.AT2", "zero.AT2", "one.txt", "m.csv"}).empty());
  }
}

}  // namespace
