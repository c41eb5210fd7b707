// The structnum tool end to end: its CSV and JSON carry the API's numbers, bad input gives one
// message naming the file and line or the option with exit code 2, and nothing partial is left.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "structnum/structnum.hpp"
#include "support/test_data.hpp"
#include "tool_test.hpp"

namespace {

namespace fs = std::filesystem;
namespace st = structnum::testing;

using st::at2Text;
using st::csvRows;
using st::Outcome;
using st::slurp;

class Cli : public st::ToolTest {
 protected:
  Cli() : ToolTest("structnum_cli_") {}
};

void expectClose(const std::string& printed, double expected) {
  EXPECT_NEAR(std::stod(printed), expected, 1e-9 * std::fabs(expected) + 1e-300) << printed;
}

TEST_F(Cli, CsvHasOneColumnPerQuantityAndDampingWithTheApisValues) {
  std::vector<double> samples;
  write("test.AT2", at2Text(&samples));
  const Outcome r = run("spectrum test.AT2 --damping 0.02,0.05 --periods 0.05,0.5,2 --out s.csv");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const auto rows = csvRows(slurp(dir_ / "s.csv"));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0],
            (std::vector<std::string>{"period_s", "frequency_hz", "sd_cm_2pct", "sv_cm_s_2pct",
                                      "psv_cm_s_2pct", "sa_g_2pct", "psa_g_2pct", "sd_cm_5pct",
                                      "sv_cm_s_5pct", "psv_cm_s_5pct", "sa_g_5pct", "psa_g_5pct"}));
  const std::vector<double> periods = {0.05, 0.5, 2.0};
  const auto freqs = structnum::frequencyList({}, periods);
  const auto s = structnum::spectrum(samples, 0.01, freqs, std::vector<double>{0.02, 0.05},
                                     structnum::SubSteps::automatic);
  for (std::size_t k = 0; k < 3; ++k) {
    const auto& row = rows[k + 1];
    ASSERT_EQ(row.size(), 12u);
    const std::size_t j = 2 - k;
    expectClose(row[0], periods[k]);
    expectClose(row[1], freqs[j]);
    for (std::size_t c = 0; c < 2; ++c) {
      const auto& curve = s.curves[c];
      expectClose(row[2 + 5 * c], curve.sd[j] * 980.665);
      expectClose(row[3 + 5 * c], curve.sv[j] * 980.665);
      expectClose(row[4 + 5 * c], curve.psv[j] * 980.665);
      expectClose(row[5 + 5 * c], curve.sa[j]);
      expectClose(row[6 + 5 * c], curve.psa[j]);
    }
  }
}

TEST_F(Cli, JsonShapeForSeveralRecords) {
  std::vector<double> samples;
  write("a.AT2", at2Text(&samples));
  std::string two = "time,acc (cm/s2)\n";
  for (int k = 0; k <= 200; ++k)
    two += std::to_string(0.02 * k) + "," + std::to_string(k % 7) + "\n";
  write("b.csv", two);
  const Outcome r = run("spectrum a.AT2 b.csv --jobs 2 --substeps one --out s.json");
  ASSERT_EQ(r.code, 0) << r.err;
  const auto j = nlohmann::json::parse(slurp(dir_ / "s.json"));
  EXPECT_EQ(j["sub_steps"], "one");
  EXPECT_EQ(j["units"]["sd"], "cm");
  EXPECT_EQ(j["units"]["psa"], "g");  // the records' units differ: the first record's
  ASSERT_EQ(j["records"].size(), 2u);
  EXPECT_EQ(j["records"][0]["name"], "a.AT2");
  EXPECT_EQ(j["records"][0]["format"], "PEER AT2");
  EXPECT_EQ(j["records"][0]["samples"], 400);
  EXPECT_EQ(j["records"][1]["format"], "time/value text");
  EXPECT_EQ(j["records"][1]["record_unit"], "cm/s2");
  EXPECT_EQ(j["records"][1]["time_step_s"], 0.02);
  for (const auto& rec : j["records"]) {
    ASSERT_EQ(rec["periods"].size(), 111u);
    EXPECT_EQ(rec["periods"][0], 0.01);
    EXPECT_EQ(rec["periods"][110], 20.0);
    ASSERT_EQ(rec["spectra"].size(), 1u);
    EXPECT_EQ(rec["spectra"][0]["damping"], 0.05);
    for (const char* q : {"sd", "sv", "psv", "sa", "psa"}) {
      EXPECT_EQ(rec["spectra"][0][q].size(), 111u) << q;
    }
  }
  // With one sub-step the tool's numbers are the exported routine's.
  const auto freqs = structnum::frequencyList({}, structnum::kStandardPeriods);
  const auto s = structnum::spectrum(samples, 0.01, freqs, std::vector<double>{0.05},
                                     structnum::SubSteps::one);
  EXPECT_EQ(j["records"][0]["spectra"][0]["psa"][0].get<double>(), s.curves[0].psa[110]);
}

// Well-formed XML by a small check of its own (every element closed in order), and the number
// of elements of one name.
std::size_t xmlElements(const std::string& xml, const std::string& name, std::string& error) {
  std::vector<std::string> open;
  std::size_t count = 0;
  for (std::size_t i = xml.find('<'); i != std::string::npos; i = xml.find('<', i + 1)) {
    const std::size_t end = xml.find('>', i);
    if (end == std::string::npos) {
      error = "unterminated tag";
      return 0;
    }
    const std::string tag = xml.substr(i + 1, end - i - 1);
    if (tag.empty() || tag[0] == '?' || tag[0] == '!') continue;
    if (tag[0] == '/') {
      if (open.empty() || open.back() != tag.substr(1)) {
        error = "</" + tag.substr(1) + "> closes " + (open.empty() ? "nothing" : open.back());
        return 0;
      }
      open.pop_back();
      continue;
    }
    const std::string element = tag.substr(0, tag.find_first_of(" \n/"));
    if (element == name) ++count;
    if (tag.back() != '/') open.push_back(element);
  }
  if (!open.empty()) error = "<" + open.back() + "> is not closed";
  return count;
}

// The host's python3 checks the SVG with a real XML parser where it can be run: not from the
// Windows test program under Wine, whose programs cannot start the host's.
bool havePython() {
#if defined(_WIN32)
  return false;
#else
  return std::system("python3 -c 'import xml.etree.ElementTree' 2>/dev/null") == 0;
#endif
}

// A record's title goes into the plot's title and legend as the file has it; control characters
// in it (a byte 0x01, an escape sequence) are left out, so the plot still parses.
TEST_F(Cli, ControlCharactersInATitleLeaveThePlotWellFormed) {
  write("a.AT2", st::at2Header("Te\x01st, 1/1/2000, \x1b[31mStation\x1b[0m, 000") +
                     "NPTS=    400, DT=   .0100 SEC,\n" + st::at2Values(400));
  const Outcome r = run("spectrum a.AT2 --periods 0.1,0.5,1 --out s.csv --plot p.svg");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string svg = slurp(dir_ / "p.svg");
  EXPECT_EQ(structnum::testing::xmlError(svg), "");
  EXPECT_TRUE(st::contains(svg, "Test, 1/1/2000, [31mStation[0m, 000")) << svg.substr(0, 600);
  EXPECT_FALSE(st::contains(svg, "\x01"));
  EXPECT_FALSE(st::contains(svg, "\x1b"));
}

TEST_F(Cli, DemoWritesItsCsvAndSvgAndSaysWhere) {
  const Outcome r = run("spectrum --demo --damping 0.02,0.05,0.1");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("structnum-demo.csv"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("structnum-demo.svg"), std::string::npos) << r.err;
  const std::string svg = slurp(dir_ / "structnum-demo.svg");
  std::string error;
  EXPECT_EQ(xmlElements(svg, "path", error), 3u);
  EXPECT_EQ(error, "");
  EXPECT_NE(svg.find("synthetic record"), std::string::npos);
  EXPECT_NE(svg.find("damping 10 %"), std::string::npos);
  if (havePython()) {
    EXPECT_EQ(
        run("spectrum --demo --damping 0.02,0.05,0.1 --tripartite --plot t.svg --out t.csv").code,
        0);
    const std::string check =
        "python3 -c \"import sys, xml.etree.ElementTree as E; "
        "n = len(E.parse(sys.argv[1]).getroot().findall('.//{http://www.w3.org/2000/svg}path')); "
        "sys.exit(0 if n == 3 else 1)\" ";
    EXPECT_EQ(std::system((check + "'" + (dir_ / "structnum-demo.svg").string() + "'").c_str()), 0);
    EXPECT_EQ(std::system((check + "'" + (dir_ / "t.svg").string() + "'").c_str()), 0);
  }
  const auto rows = csvRows(slurp(dir_ / "structnum-demo.csv"));
  ASSERT_EQ(rows.size(), 112u);
  ASSERT_EQ(rows[0].size(), 17u);
  const structnum::TimeFunction f = structnum::syntheticAcceleration();
  const auto record = structnum::resample(f.times, f.values, 0.01, 2001);
  const auto freqs = structnum::frequencyList({}, structnum::kStandardPeriods);
  const auto s = structnum::spectrum(record, 0.01, freqs, std::vector<double>{0.05},
                                     structnum::SubSteps::automatic);
  expectClose(rows[1][11], s.curves[0].psa[110]);
  expectClose(rows[111][11], s.curves[0].psa[0]);
}

TEST_F(Cli, BroadenedPeaksNeverLowerTheSpectrum) {
  ASSERT_EQ(run("spectrum --demo --out plain.csv --plot p.svg").code, 0);
  const Outcome r = run("spectrum --demo --broaden 15 --out wide.csv --plot w.svg");
  ASSERT_EQ(r.code, 0) << r.err;
  const auto plain = csvRows(slurp(dir_ / "plain.csv"));
  const auto wide = csvRows(slurp(dir_ / "wide.csv"));
  EXPECT_EQ(wide[0], (std::vector<std::string>{"period_s", "frequency_hz", "psa_g_5pct"}));
  ASSERT_GT(wide.size(), plain.size());
  // At every standard period the broadened value is at least the computed one.
  std::size_t matched = 0;
  for (std::size_t i = 1; i < plain.size(); ++i) {
    for (std::size_t k = 1; k < wide.size(); ++k) {
      if (wide[k][0] == plain[i][0]) {
        EXPECT_GE(std::stod(wide[k][2]), std::stod(plain[i][6]) * (1 - 1e-9)) << plain[i][0];
        ++matched;
        break;
      }
    }
  }
  EXPECT_EQ(matched, 111u);
  std::string error;
  // The broadened curve and the raw one beneath it.
  EXPECT_EQ(xmlElements(slurp(dir_ / "w.svg"), "path", error), 2u);
  EXPECT_EQ(error, "");
}

// A section given by its shape code is named by the shape of that code, and its dimensions by
// the names of their positions in the routine's vector, in the text and in JSON.
TEST_F(Cli, SectionByCodeNamesTheShapeAndItsDimensions) {
  const struct {
    const char* args;
    const char* firstLine;
    std::vector<std::string> keys;
  } cases[] = {
      {"section 8 20 10", "rectangle (shape code 8): depth 20 width 10 (mm)", {"depth", "width"}},
      {"section 7 100 0 0 5",
       "pipe (shape code 7): diameter 100 unused_2 0 unused_3 0 wall_thickness 5 (mm)",
       {"diameter", "unused_2", "unused_3", "wall_thickness"}},
      {"section 9 100 0 0 0",
       "circle (shape code 9): diameter 100 unused_2 0 unused_3 0 wall_thickness 0 (mm)",
       {"diameter", "unused_2", "unused_3", "wall_thickness"}},
      {"section 3 200 180 14 10",
       "tee (shape code 3): depth 200 flange_width 180 flange_thickness 14 stem_thickness 10 (mm)",
       {"depth", "flange_width", "flange_thickness", "stem_thickness"}},
  };
  for (const auto& c : cases) {
    const Outcome t = run(c.args);
    ASSERT_EQ(t.code, 0) << t.err;
    EXPECT_EQ(t.out.substr(0, t.out.find('\n')), c.firstLine);
    const Outcome j = run(std::string(c.args) + " --format json");
    ASSERT_EQ(j.code, 0) << j.err;
    const auto parsed = nlohmann::ordered_json::parse(j.out);
    std::vector<std::string> keys;
    for (const auto& [key, value] : parsed["dimensions"].items()) keys.push_back(key);
    EXPECT_EQ(keys, c.keys) << c.args;
  }
}

TEST_F(Cli, SectionCombineAndAnglesCarryTheApisNumbers) {
  const Outcome s = run("section ishape 400 200 16 10 150 12 --format csv");
  ASSERT_EQ(s.code, 0) << s.err;
  const auto rows = csvRows(s.out);
  ASSERT_EQ(rows.size(), 13u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"property", "value", "unit"}));
  const auto p =
      structnum::sectionProperties(structnum::IShape{400, 200, 16, 10, 150, 12}).values();
  for (std::size_t k = 0; k < 12; ++k) {
    EXPECT_EQ(rows[k + 1][0], structnum::kSectionPropertyInfo[k].name);
    expectClose(rows[k + 1][1], p[k]);
  }
  EXPECT_EQ(rows[1][2], "mm^2");
  const auto j = nlohmann::json::parse(run("section 8 20 10 --format json --unit in").out);
  EXPECT_EQ(j["properties"]["area"], 200.0);
  EXPECT_EQ(j["units"]["inertia_x"], "in^4");

  write("modal.csv", "item,mode 1,mode 2\nM1,3,4\nM2,1,-2\n");
  write("rho.csv", "1,0\n0.5,1\n");
  const Outcome c = run("combine modal.csv --coefficients rho.csv --format csv");
  ASSERT_EQ(c.code, 0) << c.err;
  const auto combined = csvRows(c.out);
  ASSERT_EQ(combined.size(), 3u);
  EXPECT_EQ(combined[1][0], "M1");
  expectClose(combined[1][1], std::sqrt(37.0));
  expectClose(combined[2][1], std::sqrt(3.0));

  // The coefficients computed from the modes' periods and damping: rho = 0.4730 for 5 % and a
  // frequency ratio of 0.9 (Der Kiureghian's formula), M1 = sqrt(9 + 16 + 24 rho).
  for (const char* modes : {"--periods 1,1.1111111111111111 --damping 0.05", "--frequencies 1,0.9",
                            "--periods 1,1.1111111111111111 -m srss"}) {
    const Outcome m = run(std::string("combine modal.csv --format csv ") + modes);
    ASSERT_EQ(m.code, 0) << modes << ": " << m.err;
    const auto byModes = csvRows(m.out);
    ASSERT_EQ(byModes.size(), 3u) << modes;
    const bool srss = std::string(modes).find("srss") != std::string::npos;
    const double rho = srss ? 0.0 : 0.473027683238483;
    expectClose(byModes[1][1], std::sqrt(9.0 + 16.0 + 24.0 * rho));
    expectClose(byModes[2][1], std::sqrt(1.0 + 4.0 - 4.0 * rho));
  }

  const Outcome a = run("angles 0 1 0 -1 0 0 0 0 1 --format csv");
  ASSERT_EQ(a.code, 0) << a.err;
  EXPECT_EQ(a.out, "alpha_deg,beta_deg,gamma_deg\n90,0,0\n");
}

TEST_F(Cli, HelpOnEveryCommandAndVersion) {
  for (const char* args :
       {"--help", "spectrum --help", "section --help", "combine --help", "angles --help"}) {
    const Outcome r = run(args);
    EXPECT_EQ(r.code, 0) << args;
    EXPECT_NE(r.out.find("Usage"), std::string::npos) << args << ": " << r.out;
  }
  const Outcome v = run("--version");
  EXPECT_EQ(v.code, 0);
  EXPECT_EQ(v.out, "structnum " STRUCTNUM_VERSION "\n");
}

struct BadRun {
  const char* name;
  const char* file;  // written as in.AT2 or in.txt when not empty
  const char* args;
  const char* message;  // the whole of standard error's first line
};

void PrintTo(const BadRun& b, std::ostream* os) { *os << b.name; }

class BadInput : public Cli, public ::testing::WithParamInterface<BadRun> {};

TEST_P(BadInput, OneMessageExitCodeTwoAndNoOutput) {
  const BadRun& b = GetParam();
  if (*b.file != '\0')
    write(std::string(b.name).rfind("At2", 0) == 0 ? "in.AT2" : "in.txt", b.file);
  const Outcome r = run(std::string(b.args) + " --out out.csv");
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')), b.message);
  EXPECT_TRUE(others({"in.AT2", "in.txt"}).empty());
}

#define AT2_HEADER \
  "PEER NGA STRONG MOTION DATABASE RECORD\nEvent\nACCELERATION TIME SERIES IN UNITS OF G\n"

const BadRun kBadRuns[] = {
    {"MissingFile", "", "spectrum none.AT2",
     "structnum: none.AT2: cannot be opened: No such file or directory"},
    {"At2CountDisagrees", AT2_HEADER "NPTS=  4, DT= .01 SEC,\n .1E-01 .2E-01 .3E-01\n",
     "spectrum in.AT2",
     "structnum: in.AT2:5: the data end after 3 values; NPTS= on line 4 announces 4"},
    {"At2MalformedHeader", AT2_HEADER "POINTS= 3\n .1E-01 .2E-01 .3E-01\n", "spectrum in.AT2",
     "structnum: in.AT2:4: the header line has no NPTS= count"},
    {"At2NonNumeric", AT2_HEADER "NPTS=  3, DT= .01 SEC,\n .1E-01 x .3E-01\n", "spectrum in.AT2",
     "structnum: in.AT2:5: 'x' is not a number"},
    {"At2NonFinite", AT2_HEADER "NPTS=  3, DT= .01 SEC,\n .1E-01 inf .3E-01\n", "spectrum in.AT2",
     "structnum: in.AT2:5: value inf is not finite"},
    {"At2NegativeStep", AT2_HEADER "NPTS=  3, DT= -.01 SEC,\n .1E-01 .2E-01 .3E-01\n",
     "spectrum in.AT2", "structnum: in.AT2:4: DT= -0.01 must be positive"},
    {"At2OneSample", AT2_HEADER "NPTS=  1, DT= .01 SEC,\n .1E-01\n", "spectrum in.AT2",
     "structnum: in.AT2: the record has 1 sample; at least 2 are needed"},
    {"TextInconsistentStep", "0 0\n0.01 1\n0.03 0\n", "spectrum in.txt --units g",
     "structnum: in.txt:3: the time step 0.02 s differs from the step 0.01 s of the first lines; "
     "give a time step to resample at"},
    {"TextNoUnits", "0 0\n0.01 1\n0.02 0\n", "spectrum in.txt",
     "structnum: in.txt: the file does not state the unit of its values; give --units g, cm/s2 "
     "or m/s2"},
    {"OneColumnNoStep", "0\n1\n0\n", "spectrum in.txt --units g",
     "structnum: in.txt: holds one column of values; give its time step with --dt"},
    {"DampingOutOfRange", "", "spectrum --demo --damping 0.05,1.2",
     "structnum: --damping: damping 1.2 is outside [0, 1)"},
    {"PeriodNotPositive", "", "spectrum --demo --periods 0.1,0.2,0",
     "structnum: --periods: period 0 at position 3 must be positive"},
    {"PeriodFileBadLine", "T\n0.1\nx\n", "spectrum --demo --periods in.txt",
     "structnum: --periods: in.txt:3: 'x' is not a period"},
    {"NoRecords", "", "spectrum",
     "structnum: spectrum: give one or more RECORD files, or --demo for the built-in record"},
    {"UnknownSubSteps", "", "spectrum --demo --substeps two",
     "structnum: --substeps: two not in {one,auto}"},
    {"PeriodFarBelowTheStep", "", "spectrum --demo --periods 1e-6,1",
     "structnum: synthetic record: period 1e-06 s is below 1e-05 s, a thousandth of the "
     "record's time step, too short for automatic sub-steps"},
    {"BroadenNegative", "", "spectrum --demo --broaden -5",
     "structnum: --broaden: -5 % is outside [0, 100)"},
    {"SectionTooFewDims", "", "section channel 300 90 14",
     "structnum: section: channel takes 4 dimensions (depth flange_width flange_thickness "
     "web_thickness); 3 are given"},
    {"SectionBadGeometry", "", "section tee 200 180 14 190",
     "structnum: section: stem thickness 190 must not exceed the flange width 180"},
    {"SectionUnknownShape", "", "section hexagon 1",
     "structnum: section: 'hexagon' is not a shape; use one of ishape, channel, tee, angle, "
     "double-angle, box, pipe, circle, rectangle, double-channel, or a shape code"},
    {"CombineRaggedRow", "1,2\n3\n", "combine in.txt --method srss",
     "structnum: in.txt:2: the row has 1 values; the rows before it have 2"},
    {"CombineCqcWithoutCoefficients", "1,2\n", "combine in.txt",
     "structnum: combine: the cqc method needs --coefficients (mode-pair coefficients), or the "
     "modes' --periods or --frequencies (and --damping) to compute them from"},
    {"CombinePeriodsAndCoefficients", "1,2\n", "combine in.txt --periods 1,0.9 -c in.txt",
     "structnum: combine: --coefficients and --periods are two ways to give the mode-pair "
     "coefficients; give one"},
    {"CombinePeriodsAndFrequencies", "1,2\n", "combine in.txt --periods 1,0.9 --frequencies 1,2",
     "structnum: combine: give the modes' --periods or their --frequencies, not both"},
    {"CombinePeriodsPerMode", "1,2\n", "combine in.txt --periods 1,0.9,0.5",
     "structnum: --periods: 3 modes are given; in.txt has 2"},
    {"CombinePeriodNotPositive", "1,2\n", "combine in.txt --periods 1,-0.9",
     "structnum: --periods: -0.9 is not positive and finite"},
    {"CombineDampingOutOfRange", "1,2\n", "combine in.txt --frequencies 1,2 --damping 1.5",
     "structnum: --damping: damping 1.5 is outside [0, 1)"},
    {"CombineDampingAlone", "1,2\n", "combine in.txt --damping 0.05",
     "structnum: --damping: is the damping of the modes of --periods or --frequencies; give "
     "those as well"},
    {"AnglesNotOrthogonal", "", "angles 1 0 0 0.1 0.995 0 0 0 1",
     "structnum: angles: local axes 1 and 2 are not orthogonal: dot product 0.1, beyond 0.0002 "
     "(twice the tolerance 0.0001)"},
    {"AnglesTooFew", "", "angles 1 0 0",
     "structnum: angles: 9 direction cosines are needed (local axis 1, 2, 3, each X Y Z); 3 are "
     "given"},
};

INSTANTIATE_TEST_SUITE_P(Cli, BadInput, ::testing::ValuesIn(kBadRuns), [](const auto& p) {
  return std::string(p.param.name);
});

TEST_F(Cli, SeveralRecordsGetOnePlotEach) {
  std::vector<double> samples;
  write("a.AT2", at2Text(&samples));
  write("b.AT2", at2Text(&samples));
  const Outcome r = run("spectrum a.AT2 b.AT2 --plot p.svg --out s.csv");
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* name : {"p-a.svg", "p-b.svg"}) {
    std::string error;
    EXPECT_EQ(xmlElements(slurp(dir_ / name), "path", error), 1u) << name;
    EXPECT_EQ(error, "") << name;
  }
  EXPECT_FALSE(fs::exists(dir_ / "p.svg"));
}

TEST_F(Cli, OutputIsTheSameOnAnyNumberOfThreads) {
  std::vector<double> samples;
  write("a.AT2", at2Text(&samples));
  std::string two = "time,acc (m/s2)\n";
  for (int k = 0; k <= 300; ++k)
    two += std::to_string(0.01 * k) + "," + std::to_string(k % 5) + "\n";
  write("b.csv", two);
  write("c.AT2", at2Text(&samples));
  const std::string args = "spectrum a.AT2 b.csv c.AT2 --damping 0,0.02,0.05,0.1,0.2 --format json";
  const Outcome one = run(args + " --jobs 1");
  ASSERT_EQ(one.code, 0) << one.err;
  for (const char* jobs : {"2", "3", "16"}) {
    const Outcome many = run(args + " --jobs " + jobs);
    ASSERT_EQ(many.code, 0) << many.err;
    EXPECT_EQ(many.out, one.out) << jobs << " jobs";
  }
}

TEST_F(Cli, OneBadRecordAmongGoodOnesWritesNothing) {
  std::vector<double> samples;
  write("good.AT2", at2Text(&samples));
  write("bad.AT2", AT2_HEADER "NPTS=  3, DT= .01 SEC,\n .1E-01 .2E-01\n");
  const Outcome r = run("spectrum good.AT2 bad.AT2 --out out.csv");
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err,
            "structnum: bad.AT2:5: the data end after 2 values; NPTS= on line 4 announces 3\n");
  EXPECT_TRUE(others({"good.AT2", "bad.AT2"}).empty());
}

TEST_F(Cli, RealRecordsOfEveryFormat) {
  STRUCTNUM_REQUIRE_DATA("records/A-CAT090.AT2.smc");
  const fs::path d = st::dataDir() / "records";
  const std::string files = "'" + (d / "RSN6_IMPVALL.I_I-ELC180.AT2").string() + "' '" +
                            (d / "A-CAT090.AT2.smc").string() + "' '" +
                            (d / "elcentro_chopra_appendix6.csv").string() + "' '" +
                            (d / "elCentro_Peknold_NS.AT2").string() + "'";
  const Outcome r = run("spectrum " + files + " --periods 1 --jobs 4");
  ASSERT_EQ(r.code, 0) << r.err;
  const auto rows = csvRows(r.out);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0][0], "record");
  EXPECT_EQ(rows[1][0], "RSN6_IMPVALL.I_I-ELC180.AT2");
  EXPECT_EQ(rows[2][0], "A-CAT090.AT2.smc");
  EXPECT_EQ(rows[3][0], "elcentro_chopra_appendix6.csv");
  // The textbook table and the older digitisation are one record.
  EXPECT_NEAR(std::stod(rows[3][7]), std::stod(rows[4][7]), 1e-3 * std::stod(rows[4][7]));
}

}  // namespace
