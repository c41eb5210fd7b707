// `structnum rotd` end to end: the CSV's columns and rows against the API's rotated spectra and
// GMRotI50 of the same samples, the JSON's numbers bit for bit, the percentiles' column names,
// the plot, the published RotD50 of RSN8883 through the tool, and bad input refused with exit 2,
// one message naming the file or option, and no output written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "structnum/gmrot.hpp"
#include "structnum/rotd.hpp"
#include "structnum/spectra.hpp"
#include "structnum/units.hpp"
#include "support/test_data.hpp"
#include "tool_test.hpp"

namespace {

namespace st = structnum::testing;

// Runs the rotd command of the tool on records and checks its CSV, JSON, plot and messages, mostly
// against numbers from direct calls of the library on the same samples. A numeric test on
// synthetic records writes its input files and keeps the samples in vectors, runs the tool, then
// repeats the calculation with the arguments that match the options; writePair must come before
// any use of a1 and a2. CSV cells are compared as ten-digit text and JSON numbers as exact
// doubles. The library's results ascend in frequency and the tool's rows in period, so the
// comparisons run through one of them backwards.
class RotdCli : public st::ToolTest {
 protected:
  RotdCli() : ToolTest("structnum_rotd_") {}

  // Two components of 400 samples at 0.01 s: decaying sines of different decays, whose orbit
  // turns as the second dies out faster. a1 and a2 are their samples as the tool reads them.
  void writePair() {
    // The DT written here is the 0.01 that the tests hand to the library as the time step; change
    // both together, or the comparisons break.
    write("h1.AT2",
          st::at2Header() + "NPTS=    400, DT=   .0100 SEC,\n" + st::at2Values(400, 0.01, &a1));
    write("h2.AT2",
          st::at2Header() + "NPTS=    400, DT=   .0100 SEC,\n" + st::at2Values(400, 0.03, &a2));
  }

  // Empty until a test passes their addresses to at2Values. GoogleTest builds a new fixture object
  // for each test, so no samples carry over from one test to the next.
  std::vector<double> a1, a2;
};

std::string tenDigits(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.10g", v);
  return b;
}

// In neither ascending nor descending order, as in the --periods options below, so output that
// merely kept the order given would fail the row checks.
const std::vector<double> kPeriods = {1.0, 0.1, 0.5, 0.05};  // the rows ascend: 0.05 ... 1
// The same order as in the --damping options: the index d picks the library's curve, the CSV's
// group of columns and the JSON's entry alike.
const std::vector<double> kDampings = {0.05, 0.02};

// The definitions the JSON output and --help give are the library's, each under a key that names
// one output (no list of keys in one string).
TEST_F(RotdCli, DefinitionsAreTheLibrarysOnePerKey) {
  writePair();
  const st::Outcome o = run("rotd h1.AT2 h2.AT2 --periods 0.5,1 --gmroti --format json");
  ASSERT_EQ(o.code, 0) << o.err;
  const auto j = nlohmann::ordered_json::parse(o.out);
  const auto& d = j["definitions"];
  // find_first_of looks for either character of the set, so a key with a comma or with a space
  // alone fails.
  for (const auto& [key, value] : d.items()) {
    EXPECT_EQ(key.find_first_of(", "), std::string::npos) << key;
    EXPECT_TRUE(value.is_string()) << key;
  }
  EXPECT_EQ(d["rotdNN"], std::string(structnum::kRotDDefinition));
  EXPECT_EQ(d["rotd50"], std::string(structnum::kRotD50Definition));
  EXPECT_EQ(d["rotd00_angle_deg"], std::string(structnum::kRotD00AngleDefinition));
  EXPECT_EQ(d["rotd100_angle_deg"], std::string(structnum::kRotD100AngleDefinition));
  EXPECT_EQ(d["gmrotd50"], std::string(structnum::kGMRotD50Definition));
  EXPECT_EQ(d["gmroti50"], std::string(structnum::kGMRotI50Definition));
  for (const char* key : {"psa_h1", "psa_h2", "rotd00_angle_deg", "rotd100_angle_deg"}) {
    EXPECT_TRUE(j["spectra"][0].contains(key)) << key;  // each defined key is an output's
  }
  const st::Outcome help = run("rotd --help");
  for (const std::string_view text :
       {structnum::kRotDDefinition, structnum::kRotD100AngleDefinition,
        structnum::kGMRotI50Definition}) {
    EXPECT_TRUE(st::contains(help.out, std::string(text))) << text;
  }
}

TEST_F(RotdCli, CsvColumnsAndRowsAreTheApisRotatedSpectra) {
  writePair();
  const st::Outcome o =
      run("rotd h1.AT2 h2.AT2 --damping 0.05,0.02 --periods 1,0.1,0.5,0.05 --gmroti");
  ASSERT_EQ(o.code, 0) << o.err;
  const auto rows = st::csvRows(o.out);
  ASSERT_EQ(rows.size(), 5u);
  std::vector<std::string> header = {"period_s", "frequency_hz"};
  // Each damping adds a group of six columns, the groups following the order of --damping. The
  // sixth column is there because of --gmroti; without it a group has five.
  for (const char* d : {"5pct", "2pct"}) {
    for (const char* c : {"rotd00_psa_g_", "rotd50_psa_g_", "rotd100_psa_g_", "rotd00_angle_deg_",
                          "rotd100_angle_deg_", "gmroti50_psa_g_"}) {
      header.push_back(std::string(c) + d);
    }
  }
  EXPECT_EQ(rows[0], header);

  // The library gets the same samples, step, periods and dampings, and its remaining arguments
  // stay at their defaults just as the command's options do. A default changed on one side only
  // would show up here.
  const std::vector<double> f = structnum::frequencyList({}, kPeriods);
  const auto r = structnum::rotatedSpectrum(a1, a2, 0.01, f, kDampings);
  const auto g = structnum::gmrotSpectrum(r);
  for (std::size_t k = 0; k < 4; ++k) {
    // For k = 0, j is 3, which is 20 Hz or 0.05 s; for k = 3, j is 0, which is 1 Hz or 1 s.
    const std::size_t j = f.size() - 1 - k;  // ascending periods
    const std::vector<std::string>& row = rows[k + 1];
    ASSERT_EQ(row.size(), header.size());
    EXPECT_EQ(row[0], tenDigits(1.0 / f[j]));
    EXPECT_EQ(row[1], tenDigits(f[j]));
    for (std::size_t d = 0; d < 2; ++d) {
      const structnum::RotatedCurve& c = r.curves[d];
      // Two columns for period and frequency come first, so the 5 % group starts at column 2 and
      // the 2 % group at column 8.
      const std::size_t at = 2 + 6 * d;
      // Without a list of percentiles, rotd holds the 0th, 50th and 100th in this order.
      EXPECT_EQ(row[at], tenDigits(c.rotd[0][j]));
      EXPECT_EQ(row[at + 1], tenDigits(c.rotd[1][j]));
      EXPECT_EQ(row[at + 2], tenDigits(c.rotd[2][j]));
      EXPECT_EQ(row[at + 3], tenDigits(c.rotd00Angle[j]));
      EXPECT_EQ(row[at + 4], tenDigits(c.rotd100Angle[j]));
      EXPECT_EQ(row[at + 5], tenDigits(g.curves[d].gmroti50[j]));
    }
  }
  // The loop takes its order from f, so these two fixed cells pin the direction of the rows
  // independently of the library.
  EXPECT_EQ(rows[1][0], "0.05");
  EXPECT_EQ(rows[4][0], "1");

  // Other percentiles, named with two digits before any point; another unit and step.
  const st::Outcome p =
      run("rotd h1.AT2 h2.AT2 --periods 0.2 --percentiles 50,2.5,84.1,100 --angle-step 0.5 "
          "--output-units cm/s2");
  ASSERT_EQ(p.code, 0) << p.err;
  const auto prow = st::csvRows(p.out);
  // The percentile columns keep the order of the option, 50 before 2.5, and the two angle columns
  // follow them although percentile 0 was not asked for. The unit cm/s2 appears in the names as
  // cm_s2.
  EXPECT_EQ(prow[0], (std::vector<std::string>{"period_s", "frequency_hz", "rotd50_psa_cm_s2_5pct",
                                               "rotd02.5_psa_cm_s2_5pct", "rotd84.1_psa_cm_s2_5pct",
                                               "rotd100_psa_cm_s2_5pct", "rotd00_angle_deg_5pct",
                                               "rotd100_angle_deg_5pct"}));
  const std::vector<double> percentiles = {50.0, 2.5, 84.1, 100.0};
  const std::vector<double> one = {0.05};
  const std::vector<double> f02 = structnum::frequencyList({}, std::vector<double>{0.2});
  // The sub-steps are spelled out only because the percentiles and the angle step come after them
  // in the argument list; the command gives no --substeps, so automatic has to match the tool's
  // default.
  const auto q = structnum::rotatedSpectrum(a1, a2, 0.01, f02, one, structnum::SubSteps::automatic,
                                            percentiles, 0.5);
  // rotd[i] belongs to the i-th percentile of the list and so to column 2 + i. The library's
  // result is in g, the unit of the samples, and is converted before it is rounded to ten digits.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(prow[1][2 + i],
              tenDigits(q.curves[0].rotd[i][0] *
                        structnum::accelerationFactor(
                            structnum::AccelerationUnit::g,
                            structnum::AccelerationUnit::centimetresPerSecondSquared)));
  }
}

// The plot's curves by their legend label: the colour and the dashes each is drawn with.
std::map<std::string, std::pair<std::string, std::string>> curveStrokes(const std::string& svg) {
  // The pattern relies on the order in which the plot writes its attributes: class, stroke,
  // others, d, then the title element. A path written in another order is skipped without an
  // error, so callers have to check that the curves they expect were found.
  static const std::regex path(
      R"re(<path class="curve" stroke="([^"]+)" ([^>]*) d="[^"]*"><title>([^<]*)</title>)re");
  static const std::regex dashes(R"re(stroke-dasharray="([^"]+)")re");
  std::map<std::string, std::pair<std::string, std::string>> curves;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), path); it != std::sregex_iterator();
       ++it) {
    const std::string attributes = (*it)[2];
    std::smatch d;
    const bool dashed = std::regex_search(attributes, d, dashes);
    // The label is the key, so two curves with one label leave a single entry; a check of the
    // map's size therefore also checks that the labels differ.
    curves[(*it)[3]] = {(*it)[1], dashed ? d[1].str() : std::string("none")};
  }
  return curves;
}

// Two dampings: each measure keeps its colour, each damping its line style, so that no two
// curves look alike (RotD00 at 5 % and RotD100 at 2 % were both solid blue); one damping is
// named in the legend too.
TEST_F(RotdCli, ThePlotTellsEveryMeasureAndDampingApart) {
  writePair();
  ASSERT_EQ(run("rotd h1.AT2 h2.AT2 --damping 0.05,0.02 --periods 1,0.1,0.5 --gmroti --out r.csv "
                "--plot r.svg")
                .code,
            0);
  const auto curves = curveStrokes(file("r.svg"));
  // Two dampings times six curves: RotD00, RotD50, RotD100, GMRotI50 and the two components H1 and
  // H2.
  ASSERT_EQ(curves.size(), 12u);
  std::set<std::pair<std::string, std::string>> looks;
  for (const char* measure : {"RotD00", "RotD50", "RotD100", "GMRotI50"}) {
    // The map is const, so at() is used; a missing label throws and fails the test instead of
    // adding an empty entry.
    const auto five = curves.at(std::string(measure) + ", damping 5 %");
    const auto two = curves.at(std::string(measure) + ", damping 2 %");
    EXPECT_EQ(five.first, two.first) << measure;  // one colour per measure
    EXPECT_EQ(five.second, "none") << measure;    // the first damping solid
    EXPECT_EQ(two.second, "9 5") << measure;      // the second dashed
    looks.insert(five);
    looks.insert(two);
  }
  // A set keeps equal pairs once, so if two of the eight curves shared both colour and dashes the
  // size would be 7.
  EXPECT_EQ(looks.size(), 8u);
  EXPECT_NE(curves.at("RotD00, damping 5 %").first, curves.at("RotD100, damping 5 %").first);
  // This run replaces r.svg, so the file has to be read again rather than reusing the curves
  // parsed above.
  ASSERT_EQ(run("rotd h1.AT2 h2.AT2 --periods 1,0.1,0.5 --out r.csv --plot r.svg").code, 0);
  for (const char* label : {"RotD50, damping 5 %", "H1 h1.AT2, damping 5 %"}) {
    EXPECT_EQ(curveStrokes(file("r.svg")).count(label), 1u) << label;
  }
}

// The title names the event and the station: the AT2 file's title line, or what a K-NET header
// tells.
TEST_F(RotdCli, ThePlotsTitleNamesTheEventAndTheStation) {
  STRUCTNUM_REQUIRE_DATA("records/formats/knet/AOM0051801241951.EW");
  writePair();
  // The path without its extension, since the two components differ only in .EW and .NS. It is
  // quoted in the command in case the data folder's path holds spaces, and the expected title
  // shows the file names without the folder.
  const std::string knet = (st::dataDir() / "records/formats/knet/AOM0051801241951").string();
  const std::pair<std::string, std::string> cases[] = {
      {"h1.AT2 h2.AT2", "<title>h1.AT2 and h2.AT2 - Test, 1/1/2000, Station, 000</title>"},
      {"'" + knet + ".EW' '" + knet + ".NS'",
       "<title>AOM0051801241951.EW and AOM0051801241951.NS - M6.2 event of 2018/01/24 19:51:00 "
       "JST, station AOM005</title>"},
  };
  for (const auto& [pair, title] : cases) {
    const st::Outcome o = run("rotd " + pair + " --periods 1,0.1 --out r.csv --plot r.svg");
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_TRUE(st::contains(file("r.svg"), title)) << file("r.svg").substr(0, 400);
  }
}

TEST_F(RotdCli, JsonHoldsTheApisNumbersBitForBitAndThePlotItsCurves) {
  writePair();
  const st::Outcome o =
      run("rotd h1.AT2 h2.AT2 --damping 0.05,0.02 --periods 1,0.1,0.5,0.05 --gmroti "
          "--gmroti-max-period 0.5 --substeps one --out r.json --plot r.svg");
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(o.out.empty());
  EXPECT_TRUE(st::contains(o.err, "wrote r.json (1 pair)")) << o.err;
  EXPECT_TRUE(st::contains(o.err, "wrote r.svg")) << o.err;
  const auto j = nlohmann::json::parse(file("r.json"));
  EXPECT_EQ(j["sub_steps"], "one");
  EXPECT_EQ(j["angles"], 180);
  EXPECT_EQ(j["acceleration_unit"], "g");
  EXPECT_EQ(j["components"][0]["name"], "h1.AT2");
  EXPECT_EQ(j["components"][1]["samples"], 400);
  // Of the periods 0.05, 0.1, 0.5 and 1 s, three are no longer than the --gmroti-max-period of 0.5
  // s. The bound itself counts, which is why the longest penalty period below is 0.5.
  EXPECT_EQ(j["gmroti_penalty_periods"], 3);
  EXPECT_EQ(j["gmroti_max_period_s"].get<double>(), 0.5);
  EXPECT_EQ(j["gmroti_penalty_longest_period_s"].get<double>(), 0.5);

  const std::vector<double> f = structnum::frequencyList({}, kPeriods);
  // SubSteps::one mirrors --substeps one and must be passed to the component spectra below as
  // well; the values are compared exactly, so another sub-step rule on either side would fail.
  const auto r = structnum::rotatedSpectrum(a1, a2, 0.01, f, kDampings, structnum::SubSteps::one);
  const auto g = structnum::gmrotSpectrum(r, 0.5);
  const auto s1 = structnum::spectrum(a1, 0.01, f, kDampings, structnum::SubSteps::one);
  const auto s2 = structnum::spectrum(a2, 0.01, f, kDampings, structnum::SubSteps::one);
  // Takes its argument by value, so the library's curves stay in their own order and only the copy
  // is turned to ascending periods.
  const auto reversed = [](std::vector<double> v) {
    std::reverse(v.begin(), v.end());
    return v;
  };
  std::vector<double> periods;
  // Expected as the reciprocal of the frequency, not as the period typed: taking a reciprocal
  // twice need not give back the same double, and the comparison is exact.
  for (const double x : reversed(f)) periods.push_back(1.0 / x);
  EXPECT_EQ(j["periods"].get<std::vector<double>>(), periods);
  ASSERT_EQ(j["spectra"].size(), 2u);
  for (std::size_t d = 0; d < 2; ++d) {
    const auto& c = j["spectra"][d];
    EXPECT_EQ(c["damping"].get<double>(), kDampings[d]);
    EXPECT_EQ(c["rotd00"].get<std::vector<double>>(), reversed(r.curves[d].rotd[0]));
    EXPECT_EQ(c["rotd50"].get<std::vector<double>>(), reversed(r.curves[d].rotd[1]));
    EXPECT_EQ(c["rotd100"].get<std::vector<double>>(), reversed(r.curves[d].rotd[2]));
    EXPECT_EQ(c["rotd00_angle_deg"].get<std::vector<double>>(), reversed(r.curves[d].rotd00Angle));
    EXPECT_EQ(c["rotd100_angle_deg"].get<std::vector<double>>(),
              reversed(r.curves[d].rotd100Angle));
    EXPECT_EQ(c["psa_h1"].get<std::vector<double>>(), reversed(s1.curves[d].psa));
    EXPECT_EQ(c["psa_h2"].get<std::vector<double>>(), reversed(s2.curves[d].psa));
    EXPECT_EQ(c["gmrotd50"].get<std::vector<double>>(), reversed(g.curves[d].gmrotd50));
    EXPECT_EQ(c["gmroti50"].get<std::vector<double>>(), reversed(g.curves[d].gmroti50));
    // A single number and not a list, because GMRotI50 uses one rotation angle for all periods of
    // a damping.
    EXPECT_EQ(c["gmroti50_angle_deg"].get<double>(), g.curves[d].gmroti50Angle);
  }

  const std::string svg = file("r.svg");
  EXPECT_TRUE(st::contains(svg, "<svg")) << svg.substr(0, 200);
  EXPECT_TRUE(st::contains(svg, "PSA [g]"));
  for (const char* label :
       {"RotD00, damping 5 %", "RotD50, damping 2 %", "RotD100, damping 5 %",
        "GMRotI50, damping 2 %", "H1 h1.AT2, damping 5 %", "H2 h2.AT2, damping 2 %"}) {
    EXPECT_TRUE(st::contains(svg, label)) << label;
  }
}

// Half a unit of the last decimal of a number as printed: "0.123" has three decimals and gives
// 0.0005, "12" has none and gives 0.5. The text must be in plain decimal notation, since the
// characters of an exponent would be counted as decimals.
double halfUnitOf(const std::string& v) {
  const std::size_t dot = v.find('.');
  const std::size_t decimals = dot == std::string::npos ? 0 : v.size() - dot - 1;
  return 0.5 * std::pow(10.0, -static_cast<double>(decimals));
}

// The NGA-West2 RotD50 of RSN8883 at 5 % and 2 % through the tool at its defaults (the 111
// standard periods, automatic sub-steps): within half a unit of the last printed digit plus
// 1e-6 relative at every period, the API test's rule.
TEST_F(RotdCli, Rsn8883GivesThePublishedRotD50) {
  STRUCTNUM_REQUIRE_DATA("records/RSN8883_14383980_13849360.AT2");
  STRUCTNUM_REQUIRE_DATA("records/RSN8883_14383980_13849090.AT2");
  STRUCTNUM_REQUIRE_DATA("refs/PEER_NGAW2_RSN8883_psa.csv");
  const std::string d = st::dataDir().string() + "/records/";
  const st::Outcome o = run("rotd '" + d + "RSN8883_14383980_13849360.AT2' '" + d +
                            "RSN8883_14383980_13849090.AT2' --damping 0.05,0.02");
  ASSERT_EQ(o.code, 0) << o.err;
  const auto rows = st::csvRows(o.out);
  const auto table = st::readCsvCells(st::dataDir() / "refs/PEER_NGAW2_RSN8883_psa.csv");
  // The published table is read without a header row and the tool's output has one, hence 111
  // against 112 and the k + 1 below. These assertions stop the test before the loop could index
  // past either end.
  ASSERT_EQ(table.size(), 111u);
  ASSERT_EQ(rows.size(), 112u);
  // Without --gmroti a damping has five columns, so RotD50 stands at 3 + 5p, that is 3 and 8.
  // Checking the names first keeps a shifted column from being compared with the wrong reference.
  EXPECT_EQ(rows[0][3], "rotd50_psa_g_5pct");
  EXPECT_EQ(rows[0][8], "rotd50_psa_g_2pct");
  for (std::size_t k = 0; k < table.size(); ++k) {
    EXPECT_NEAR(std::stod(rows[k + 1][0]), std::stod(table[k][0]), 1e-9) << k;
    for (std::size_t p = 0; p < 2; ++p) {
      const std::string& cell = table[k][3 + p];
      const double published = std::stod(cell);
      const double ours = std::stod(rows[k + 1][3 + 5 * p]);
      // For a published cell of 0.1234 the allowance is 0.00005 plus about 1.2e-7.
      EXPECT_LE(std::fabs(ours - published), halfUnitOf(cell) + 1e-6 * published)
          << "damping " << kDampings[p] << ", T = " << table[k][0] << " s: " << ours << " against "
          << published;
    }
  }
}

// Components of 400 and 390 samples: the pair is taken over the 390 both have (the API's numbers
// of the first cut by hand), with a note of the 10 dropped; --pad-shorter pads the second with
// zeros instead (the API's numbers of it padded by hand).
TEST_F(RotdCli, ComponentsOfDifferentLengthsAreCutToTheShorterOrPadded) {
  a1.clear();
  a2.clear();
  write("h1.AT2",
        st::at2Header() + "NPTS=    400, DT=   .0100 SEC,\n" + st::at2Values(400, 0.01, &a1));
  write("short.AT2",
        st::at2Header() + "NPTS=    390, DT=   .0100 SEC,\n" + st::at2Values(390, 0.03, &a2));
  const std::vector<double> f = structnum::frequencyList({}, std::vector<double>{0.1, 1.0});
  const std::vector<double> one = {0.05};
  const struct {
    const char* flag;
    std::vector<double> first, second;
    const char* note;
  } cases[] = {
      {"", std::vector<double>(a1.begin(), a1.begin() + 390), a2,
       "structnum: note: h1.AT2 has 400 samples and short.AT2 390 samples: the pair is taken over "
       "the 390 samples they share, the last 10 samples of h1.AT2 dropped (--pad-shorter keeps "
       "them)\n"},
      {" --pad-shorter", a1,
       [&] {
         // Works on a copy, because a2 must keep its 390 samples for the first case; the lambda is
         // called on the spot to give the initializer its value.
         std::vector<double> v = a2;
         v.resize(400, 0.0);
         return v;
       }(),
       "structnum: note: h1.AT2 has 400 samples and short.AT2 390 samples: short.AT2 is padded "
       "with 10 zeros after its last sample to the 400 samples of the pair\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flag);
    const st::Outcome o = run(std::string("rotd h1.AT2 short.AT2 --periods 0.1,1") + c.flag);
    ASSERT_EQ(o.code, 0) << o.err;
    // The whole of the error output is compared, so any further note or warning would fail the
    // case.
    EXPECT_EQ(o.err, c.note);
    const auto rows = st::csvRows(o.out);
    ASSERT_EQ(rows.size(), 3u);
    const auto r = structnum::rotatedSpectrum(c.first, c.second, 0.01, f, one);
    for (std::size_t k = 0; k < 2; ++k) {
      const std::size_t j = f.size() - 1 - k;
      for (std::size_t p = 0; p < 3; ++p) {
        EXPECT_EQ(rows[k + 1][2 + p], tenDigits(r.curves[0].rotd[p][j])) << k << " " << p;
      }
    }
  }
}

// Time/value files whose times start 0.05 s apart: aligned by time, the first's first 5 samples
// left out (the API's numbers of the pair so cut by hand), with notes.
TEST_F(RotdCli, ComponentsAreAlignedByTheirStatedTimes) {
  std::string t1 = "time acc (g)\n", t2 = t1;
  std::vector<double> a, b;
  for (int k = 0; k < 300; ++k) {
    char line[64];
    // The first component repeats every 7 samples, so leaving out 5 really changes it; with a
    // cycle of 5 the cut would hardly show. The vectors keep the computed values while the files
    // hold two decimals, so last-bit differences are possible and the results are compared at ten
    // digits.
    a.push_back(0.01 * (k % 7) - 0.03);
    std::snprintf(line, sizeof line, "%.2f %.2f\n", 0.01 * k, a.back());
    t1 += line;
    b.push_back(0.01 * (k % 5) - 0.02);
    // Sample k of b.txt is stamped with the time of sample k + 5 of a.txt, which gives the shift
    // of 0.05 s.
    std::snprintf(line, sizeof line, "%.2f %.2f\n", 0.05 + 0.01 * k, b.back());
    t2 += line;
  }
  write("a.txt", t1);
  write("b.txt", t2);
  const st::Outcome o = run("rotd a.txt b.txt --periods 0.1,1");
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(st::contains(o.err,
                           "structnum: note: b.txt starts 5 samples (0.05 s) after a.txt by their "
                           "stated times; the pair is aligned by time, the first 5 samples of "
                           "a.txt left out\n"))
      << o.err;
  const std::vector<double> f = structnum::frequencyList({}, std::vector<double>{0.1, 1.0});
  const std::vector<double> one = {0.05};
  // Both cuts leave 295 samples: the first component loses the 5 before the second starts, and the
  // second loses the 5 that lie after the first has ended.
  const auto r =
      structnum::rotatedSpectrum(std::vector<double>(a.begin() + 5, a.end()),
                                 std::vector<double>(b.begin(), b.end() - 5), 0.01, f, one);
  const auto rows = st::csvRows(o.out);
  ASSERT_EQ(rows.size(), 3u);
  for (std::size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(rows[k + 1][3], tenDigits(r.curves[0].rotd[1][f.size() - 1 - k])) << k;
  }
}

TEST_F(RotdCli, BadInputIsRefusedWithOneMessageAndNoOutput) {
  write("h1.AT2", st::at2Text());
  write("h2.AT2", st::at2Header() + "NPTS=    400, DT=   .0100 SEC,\n" + st::at2Values(400, 0.03));
  write("short.AT2", st::at2Header() + "NPTS=    390, DT=   .0100 SEC,\n" + st::at2Values(390));
  write("coarse.AT2", st::at2Header() + "NPTS=    400, DT=   .0200 SEC,\n" + st::at2Values(400));
  // Each message is a part that the error output must contain, so a case can leave out the text
  // around it.
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"rotd h1.AT2 nope.AT2", "nope.AT2: cannot be opened"},
      {"rotd h1.AT2 coarse.AT2",
       "h1.AT2 has the time step 0.01 s and coarse.AT2 0.02 s; the components of a pair need one "
       "time step"},
      {"rotd h1.AT2 h1.AT2", "rotd: h1.AT2 is given twice"},
      {"rotd h1.AT2 ./h1.AT2", "rotd: h1.AT2 and ./h1.AT2 are the same record"},
      {"rotd h1.AT2", "structnum: H2 is required"},
      {"rotd h1.AT2 h2.AT2 short.AT2",
       "structnum: rotd: short.AT2 is a third file; give the two horizontal components H1 and H2 "
       "of one station"},
      {"rotd h1.AT2 h2.AT2 --jobs 8",
       "structnum: rotd: --jobs: rotd takes no --jobs; the rotated spectra of one pair are "
       "computed on one thread"},
      {"rotd h1.AT2 h2.AT2 --threads 8", "structnum: rotd: --threads is not an option of rotd"},
      {"rotd h1.AT2 h2.AT2 --percentiles 50,101", "--percentiles: 101 is outside [0, 100]"},
      {"rotd h1.AT2 h2.AT2 --percentiles 50,50", "--percentiles: 50 is given twice"},
      {"rotd h1.AT2 h2.AT2 --percentiles 0,,50", "--percentiles: item 2 of '0,,50' is empty"},
      {"rotd h1.AT2 h2.AT2 --percentiles x", "--percentiles: 'x' is not a number"},
      {"rotd h1.AT2 h2.AT2 --angle-step 0", "--angle-step: 0 degrees is outside [0.001, 180]"},
      {"rotd h1.AT2 h2.AT2 --angle-step 7 --gmroti",
       "--angle-step: 7 degrees does not divide 90; --gmroti pairs each angle"},
      {"rotd h1.AT2 h2.AT2 --gmroti-max-period 2",
       "structnum: --gmroti-max-period: bounds the periods of GMRotI50; give --gmroti as well"},
      {"rotd h1.AT2 h2.AT2 --gmroti --gmroti-max-period 0.001",
       "--gmroti-max-period: 0.001 s is below every period asked for (the shortest is 0.01 s)"},
      {"rotd h1.AT2 h2.AT2 --gmroti --gmroti-max-period -1",
       "--gmroti-max-period: -1 s must be positive"},
      {"rotd h1.AT2 h2.AT2 --damping 5", "--damping: damping 5 is outside [0, 1)"},
      {"rotd h1.AT2 h2.AT2 --periods 0", "--periods"},
      {"rotd h1.AT2 h2.AT2 --units furlong", "--units: 'furlong' is not a unit"},
      {"rotd h1.AT2 h2.AT2 --dt 0.01", "h1.AT2: a PEER AT2 file states its own time step"},
      {"rotd h1.AT2 h2.AT2 --plot r.pdf", "--plot: 'r.pdf' ends in neither .svg nor .png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // Written anew before each case, so that one case cannot affect the next. A refused run must
    // leave this earlier result as it was, neither emptied nor replaced.
    write("r.csv", "earlier\n");
    const st::Outcome o = run(std::string(c.args) + " --out r.csv");
    EXPECT_EQ(o.code, 2);
    EXPECT_TRUE(st::contains(o.err, c.message)) << o.err;
    // A message may take two lines; a third line end means that more than the one refusal was
    // reported.
    EXPECT_LE(std::count(o.err.begin(), o.err.end(), '\n'), 2) << o.err;
    EXPECT_FALSE(st::contains(o.err, "wrote")) << o.err;
    EXPECT_TRUE(o.out.empty());
    EXPECT_EQ(file("r.csv"), "earlier\n");
    // The list has to name every file the test itself writes; add a new input file here and in the
    // check after the loop.
    EXPECT_TRUE(others({"h1.AT2", "h2.AT2", "short.AT2", "coarse.AT2", "r.csv"}).empty());
  }
  // With a plot too, a pair refused leaves neither file.
  const st::Outcome o = run("rotd h1.AT2 coarse.AT2 --out r.json --plot r.svg");
  EXPECT_EQ(o.code, 2);
  // r.csv is listed because the last case of the loop left it there; r.json and r.svg are not, so
  // either of them would fail the check.
  EXPECT_TRUE(others({"h1.AT2", "h2.AT2", "short.AT2", "coarse.AT2", "r.csv"}).empty());
}

}  // namespace
