// The structnum tool's options as a user meets them: help that says which sub-step rule matches
// which reference, options that would be ignored or odd refused with a reason, column names that
// other tools can use, one acceleration unit per run, and a line on standard error for every file
// written.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "structnum/structnum.hpp"
#include "support/test_data.hpp"
#include "tool_test.hpp"

namespace {

namespace fs = std::filesystem;
namespace st = structnum::testing;

using st::contains;
using st::csvRows;
using st::Outcome;
using st::slurp;

// A small AT2 record in g: a decaying sine of `samples` values at 0.01 s.
std::string at2Text(int samples = 400) {
  // The header's NPTS and the number of values come from the same argument, so a shorter record
  // such as at2Text(300) still states its own length correctly.
  return st::at2Header() + "NPTS=" + std::to_string(samples) + ", DT=   .0100 SEC,\n" +
         st::at2Values(samples) + "\n";
}

// Time/value text in cm/s2 at 0.02 s.
std::string textRecord() {
  // The unit stands in the column heading, so the tests that read this record without --units get
  // cm/s2 from the file itself.
  std::string t = "time,acc (cm/s2)\n";
  // 201 samples run from 0 to 4 s inclusive. The values climb 0, 10, ... 60 and start again every
  // seven samples, so sample 8 is 10.
  for (int k = 0; k <= 200; ++k) {
    t += std::to_string(0.02 * k) + "," + std::to_string((k % 7) * 10) + "\n";
  }
  return t;
}

class Options : public st::ToolTest {
 protected:
  Options() : ToolTest("structnum_options_") {}
};

TEST_F(Options, HelpSaysWhichSubStepRuleMatchesWhichReference) {
  const Outcome r = run("spectrum --help");
  ASSERT_EQ(r.code, 0);
  // CLI11 wraps nothing, so each statement is on one line of the help.
  EXPECT_TRUE(contains(r.out, "'auto' divides each step into ceil(10 dt / T)")) << r.out;
  EXPECT_TRUE(contains(r.out, "matches the NGA-West2 database's spectra")) << r.out;
  EXPECT_TRUE(contains(r.out,
                       "'one' follows the samples (this matches programs that step at the "
                       "record's own sample, such as smc2psa"))
      << r.out;
}

// The help of every command reads as written: no counts or requirements of CLI11's own in the
// usage line or beside an option's name; what an option needs is said in its text.
TEST_F(Options, HelpHasNoMarksOfTheParser) {
  for (const char* command :
       {"spectrum", "rotd", "measures", "fourier", "combine", "angles", "section"}) {
    const Outcome r = run(std::string(command) + " --help");
    ASSERT_EQ(r.code, 0) << command;
    EXPECT_FALSE(contains(r.out, "(2x)")) << r.out;
    EXPECT_FALSE(contains(r.out, "Needs:")) << r.out;
    EXPECT_FALSE(contains(r.out, " x 2 ")) << r.out;
  }
  const Outcome rotd = run("rotd --help");
  EXPECT_TRUE(contains(rotd.out, "rotd [OPTIONS] H1 H2\n")) << rotd.out;
  EXPECT_TRUE(contains(rotd.out, "With --gmroti, the longest period")) << rotd.out;
  EXPECT_TRUE(contains(run("spectrum --help").out, "With --broaden, how it treats"));
}

// One row of the refusal table: the command line to run and the exact complaint it must draw.
struct Refusal {
  // Also becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores, as GoogleTest requires.
  const char* name;
  const char* args;     // run with in.AT2, a small record, in the folder
  const char* message;  // the whole of standard error's first line
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Refusal. Without it a failing case would be shown as the raw bytes of the struct, which are
// pointers and say nothing to a reader.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

// Adds the table's parameter to the Options fixture, so that each row runs with a scratch folder
// of its own and the same helpers as the plain tests.
class Refused : public Options, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refused, WithItsReasonExitCodeTwoAndNoOutput) {
  const Refusal& c = GetParam();
  write("in.AT2", at2Text());
  // Every case also asks for an output file. A command line that slipped past its check would then
  // leave out.csv behind, and the folder check at the end would catch it.
  const Outcome r = run(std::string(c.args) + " --out out.csv");
  EXPECT_EQ(r.code, 2);
  // Compares the whole first line, not a part of it, so any change of wording in the tool has to
  // be repeated in the table. Lines after the first are not compared.
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.message);
  // Only the input may be in the folder afterwards. This covers the plot files some rows name as
  // well as out.csv.
  EXPECT_TRUE(others({"in.AT2"}).empty());
}

const Refusal kRefusals[] = {
    {"TripartiteWithoutPlot", "spectrum in.AT2 --tripartite",
     "structnum: --tripartite: it is a kind of plot; give --plot FILE.svg as well"},
    {"TripartiteOnLinearAxes", "spectrum in.AT2 --tripartite --plot t.svg --axes lin-lin",
     "structnum: --tripartite: the tripartite plot has log-log axes; --axes lin-lin cannot apply"},
    {"TripartiteOfSd", "spectrum --demo --tripartite --quantity sd",
     "structnum: --tripartite: the tripartite plot draws PSV (with Sd and PSA as its diagonals); "
     "--quantity sd cannot apply"},
    {"PlotNotSvg", "spectrum in.AT2 --plot x.pdf",
     "structnum: --plot: 'x.pdf' ends in neither .svg nor .png; give a name ending in .svg or "
     ".png"},
    {"PlotWithoutExtension", "spectrum in.AT2 --plot plot",
     "structnum: --plot: 'plot' ends in neither .svg nor .png; give a name ending in .svg or "
     ".png"},
    {"DampingTwice", "spectrum in.AT2 --damping 0.02,0.05,0.050",
     "structnum: --damping: 0.05 is given twice; each damping has its own columns"},
    {"DampingEmptyItem", "spectrum in.AT2 --damping 0.02,",
     "structnum: --damping: item 2 of '0.02,' is empty"},
    {"PeriodsEmptyItem", "spectrum in.AT2 --periods 1,,2",
     "structnum: --periods: item 2 of '1,,2' is empty"},
    {"PeriodsBlankItem", "spectrum in.AT2 --periods '1, ;2'",
     "structnum: --periods: item 2 of '1, ;2' is empty"},
    {"RecordTwice", "spectrum in.AT2 in.AT2",
     "structnum: spectrum: in.AT2 is given twice; give each record once"},
    {"RecordTwiceUnderTwoNames", "spectrum in.AT2 ./in.AT2",
     "structnum: spectrum: in.AT2 and ./in.AT2 are the same record; give each record once"},
    {"LongLayoutOfJson", "spectrum in.AT2 --layout long --format json",
     "structnum: --layout long: arranges the CSV output; JSON has a layout of its own"},
    {"UnknownCommand", "foo",
     "structnum: 'foo' is not a command; the commands are spectrum, section, combine, angles, "
     "measures, fourier, rotd, inelastic, process, history, target, scale, check, index, select, "
     "match, inspect, serve"},
    {"BroadenRuleWithoutBroaden", "spectrum in.AT2 --broaden-rule plateau",
     "structnum: --broaden-rule: chooses how --broaden broadens the peaks; give --broaden PCT as "
     "well"},
    {"BatchSamplesNegative", "spectrum in.AT2 --batch-samples -1",
     "structnum: --batch-samples: '-1' is not a whole number of samples"},
    {"MaxSamplesNegative", "spectrum in.AT2 --max-samples -1",
     "structnum: --max-samples: '-1' is not a whole number of samples"},
    {"RotdMaxSamplesNegative", "rotd in.AT2 in2.AT2 --max-samples -5",
     "structnum: --max-samples: '-5' is not a whole number of samples"},
    {"IShapeOfFiveDimensions", "section ishape 400 200 16 10 150",
     "structnum: section: ishape takes 6 dimensions (depth top_flange_width top_flange_thickness "
     "web_thickness bottom_flange_width bottom_flange_thickness), or 4 for equal flanges (depth "
     "flange_width flange_thickness web_thickness); 5 are given"},
};

// Names each case after its row, as in
// Options/Refused.WithItsReasonExitCodeTwoAndNoOutput/DampingTwice, so that one row can be picked
// with a test filter. The name generator has to return a std::string, hence the conversion.
INSTANTIATE_TEST_SUITE_P(Options, Refused, ::testing::ValuesIn(kRefusals), [](const auto& p) {
  return std::string(p.param.name);
});

TEST_F(Options, MergedAndReorderedPeriodsAreToldOnStandardError) {
  write("in.AT2", at2Text());
  // One list draws all three notes: 0.5 is repeated exactly, 0.1000000001 is close enough to 0.1
  // to be merged with it, and 0.5 comes before 0.1. Three of the five periods remain.
  const Outcome r = run("spectrum in.AT2 --periods 0.5,0.1,0.5,0.1000000001,2 --out s.csv");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(contains(r.err,
                       "structnum: note: --periods: 0.1 and 0.1000000001 s are merged into "
                       "one row, at 0.1 s\n"))
      << r.err;
  EXPECT_TRUE(
      contains(r.err, "structnum: note: --periods: 0.5 s is given twice; the output has it once\n"))
      << r.err;
  EXPECT_TRUE(contains(r.err,
                       "structnum: note: --periods: the rows run by ascending period, not "
                       "in the order given\n"))
      << r.err;
  EXPECT_EQ(csvRows(slurp(dir_ / "s.csv")).size(), 4u);  // header, 0.1, 0.5 and 2 s
  // Periods given once each in ascending order need no note; nor do the standard periods.
  for (const char* args : {"--periods 0.1,0.5,2", ""}) {
    // The options go last because the second case has none: it runs with the standard periods.
    const Outcome plain = run(std::string("spectrum in.AT2 --out s.csv ") + args);
    ASSERT_EQ(plain.code, 0) << plain.err;
    // Standard error is not empty here, since the run still tells of the file it wrote, so only
    // the word that marks a note is looked for.
    EXPECT_FALSE(contains(plain.err, "note")) << args << ": " << plain.err;
  }
}

TEST_F(Options, ShapeCodeHelpListsEveryCodeOnce) {
  const Outcome r = run("section --help");
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(contains(r.out, "  pipe (code 7 or 9): diameter wall_thickness\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "  circle (code 7 or 9, wall thickness 0): diameter\n")) << r.out;
  // Every code the library takes appears in the list of shapes.
  for (const int code : structnum::shapeCodes()) {
    const std::string c = std::to_string(code);
    // The four patterns cover a code that stands alone, comes first, or comes second before a
    // bracket or a comma. In "(code 7 or 9, wall thickness 0)" the 7 matches "(code 7 or" and the
    // 9 matches "or 9,". The characters around the number keep code 1 from being found inside a
    // code such as 11.
    EXPECT_TRUE(contains(r.out, "(code " + c + ")") || contains(r.out, "(code " + c + " or") ||
                contains(r.out, "or " + c + ")") || contains(r.out, "or " + c + ","))
        << code;
  }
}

// A column name that spreadsheets, R and pandas take as it is.
bool plainName(const std::string& name) {
  // The loop below would pass an empty name, having no character to object to.
  if (name.empty()) return false;
  for (const char c : name) {
    // The cast is needed because islower and isdigit are undefined for negative values, which a
    // plain char may hold for a byte outside ASCII. The dot is allowed for dampings such as
    // 0.5pct; capitals, spaces, slashes, brackets and percent signs are refused.
    if (!(std::islower(static_cast<unsigned char>(c)) ||
          std::isdigit(static_cast<unsigned char>(c)) || c == '_' || c == '.')) {
      return false;
    }
  }
  return true;
}

TEST_F(Options, EveryCommandNamesItsColumnsPlainly) {
  write("in.csv", textRecord());
  const Outcome r = run("spectrum in.csv --damping 0.005,0.02,0.05 --periods 0.1,1");
  ASSERT_EQ(r.code, 0) << r.err;
  const auto header = csvRows(r.out).front();
  EXPECT_EQ(header,
            (std::vector<std::string>{
                "period_s", "frequency_hz", "sd_cm_0.5pct", "sv_cm_s_0.5pct", "psv_cm_s_0.5pct",
                "sa_cm_s2_0.5pct", "psa_cm_s2_0.5pct", "sd_cm_2pct", "sv_cm_s_2pct",
                "psv_cm_s_2pct", "sa_cm_s2_2pct", "psa_cm_s2_2pct", "sd_cm_5pct", "sv_cm_s_5pct",
                "psv_cm_s_5pct", "sa_cm_s2_5pct", "psa_cm_s2_5pct"}));
  write("modal.csv", "item,mode 1,mode 2\nM1,3,4\n");
  for (const char* args :
       {"spectrum in.csv --broaden 10", "spectrum in.csv --layout long",
        "spectrum in.csv --output-units m/s2 --periods 1", "section box 300 200 10 8 --format csv",
        "combine modal.csv --method srss --format csv", "angles 1 0 0 0 1 0 0 0 1 --format csv"}) {
    const Outcome c = run(args);
    ASSERT_EQ(c.code, 0) << args << ": " << c.err;
    const auto rows = csvRows(c.out);
    ASSERT_FALSE(rows.empty()) << args;
    for (const std::string& name : rows.front()) {
      EXPECT_TRUE(plainName(name)) << args << ": '" << name << "'";
    }
  }
}

TEST_F(Options, SeveralRecordsShareTheFirstRecordsAccelerationUnit) {
  write("a.csv", textRecord());  // cm/s2
  write("b.AT2", at2Text());     // g
  const Outcome mixed = run("spectrum a.csv b.AT2 --periods 0.2,1 --out s.csv");
  ASSERT_EQ(mixed.code, 0) << mixed.err;
  EXPECT_EQ(mixed.err.substr(0, mixed.err.find('\n')),
            "structnum: note: the records' units differ (cm/s2, g); accelerations are given in "
            "cm/s2, the unit of the first record, a.csv");
  const auto rows = csvRows(slurp(dir_ / "s.csv"));
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0][7], "psa_cm_s2_5pct");
  EXPECT_EQ(rows[4][0], "b.AT2");
  // The g record's accelerations converted, its lengths as they were.
  const auto alone = csvRows(run("spectrum b.AT2 --periods 0.2,1").out);
  ASSERT_EQ(alone.size(), 3u);
  EXPECT_NEAR(std::stod(rows[4][7]), std::stod(alone[2][6]) * 980.665,
              1e-8 * std::stod(rows[4][7]));
  EXPECT_EQ(rows[4][3], alone[2][2]);  // sd in cm

  const auto j = nlohmann::json::parse(run("spectrum a.csv b.AT2 --periods 1 --format json").out);
  EXPECT_EQ(j["acceleration_unit"], "cm/s2");
  EXPECT_EQ(j["acceleration_unit_from"], "the first record");
  EXPECT_EQ(j["units"]["psa"], "cm/s2");
  const auto k = nlohmann::json::parse(run("spectrum b.AT2 a.csv --periods 1 --format json").out);
  EXPECT_EQ(k["acceleration_unit"], "g");
  // --units names the unit of files that state none: a.csv states cm/s2, so "g" is refused
  // (it would relabel the values, not convert them) unless --units-override says it is wrong.
  const Outcome relabel = run("spectrum a.csv b.AT2 --units g --periods 1 --format json");
  EXPECT_EQ(relabel.code, 2);
  EXPECT_TRUE(contains(relabel.err, "a.csv: the file states its values in cm/s2, not g"))
      << relabel.err;
  EXPECT_TRUE(contains(relabel.err, "--output-units")) << relabel.err;
  EXPECT_TRUE(contains(relabel.err, "--units-override")) << relabel.err;
  const Outcome same =
      run("spectrum a.csv b.AT2 --units g --units-override --periods 1 --format json");
  ASSERT_EQ(same.code, 0) << same.err;
  EXPECT_EQ(nlohmann::json::parse(same.out)["acceleration_unit_from"], "--units");
  EXPECT_FALSE(contains(same.err, "note")) << same.err;
  // --output-units converts every record's accelerations to the unit it names.
  const Outcome chosen = run("spectrum a.csv b.AT2 --periods 0.2,1 --output-units g --out g.csv");
  ASSERT_EQ(chosen.code, 0) << chosen.err;
  EXPECT_FALSE(contains(chosen.err, "note")) << chosen.err;
  const auto inG = csvRows(slurp(dir_ / "g.csv"));
  ASSERT_EQ(inG.size(), 5u);
  EXPECT_EQ(inG[0][7], "psa_g_5pct");
  EXPECT_EQ(inG[4][7], alone[2][6]);  // the g record as it was
  EXPECT_NEAR(std::stod(inG[2][7]) * 980.665, std::stod(rows[2][7]), 1e-8 * std::stod(rows[2][7]));
  EXPECT_EQ(run("spectrum a.csv --output-units furlong").code, 2);
}

TEST_F(Options, BroadenedSpectraInTheWideLayoutAndEveryOutputInTheLongOne) {
  write("in.AT2", at2Text());
  // The synthetic record's peaks differ between the dampings, and so do the band edges.
  const std::string base = "spectrum --demo --damping 0.02,0.05 --broaden 15";
  // The two runs differ only in --layout, so their files must hold the same values in different
  // arrangements.
  const Outcome w = run(base + " --out w.csv");
  const Outcome l = run(base + " --out l.csv --layout long");
  ASSERT_EQ(w.code, 0) << w.err;
  ASSERT_EQ(l.code, 0) << l.err;
  const auto wide = csvRows(slurp(dir_ / "w.csv"));
  const auto tidy = csvRows(slurp(dir_ / "l.csv"));
  EXPECT_EQ(wide[0],
            (std::vector<std::string>{"period_s", "frequency_hz", "psa_g_2pct", "psa_g_5pct"}));
  EXPECT_EQ(tidy[0], (std::vector<std::string>{"record", "damping", "period_s", "quantity", "unit",
                                               "value"}));
  // Every value of the long layout stands in the wide one at its period and damping, and every
  // filled cell of the wide one is one of them.
  std::size_t filled = 0, bothFilled = 0;
  for (std::size_t k = 1; k < wide.size(); ++k) {
    // Row 1 follows the header, which is no number to compare with. From row 2 on the periods must
    // strictly increase, so a period that both curves share has to be one row and not two.
    if (k > 1) {
      EXPECT_GT(std::stod(wide[k][0]), std::stod(wide[k - 1][0]));
    }
    // A row belongs to one damping's curve or to both. A missing 2 % value leaves an empty cell in
    // the middle of the row, while a missing 5 % value is the last cell and must show as a shorter
    // row, so the row's size alone settles the second.
    const bool first = wide[k].size() > 2 && !wide[k][2].empty(), second = wide[k].size() > 3;
    filled += (first ? 1 : 0) + (second ? 1 : 0);
    bothFilled += first && second ? 1 : 0;
  }
  // With equal counts, the search below needs to run in one direction only: if each long row is
  // found in a cell of its own, no filled cell of the wide table is left over.
  EXPECT_EQ(filled, tidy.size() - 1);
  EXPECT_GE(bothFilled, 111u);             // the standard periods
  EXPECT_LT(bothFilled, wide.size() - 1);  // each curve's band edges are its own
  for (std::size_t t = 1; t < tidy.size(); ++t) {
    ASSERT_EQ(tidy[t].size(), 6u);
    EXPECT_EQ(tidy[t][0], "synthetic record");
    EXPECT_EQ(tidy[t][3], "psa");
    EXPECT_EQ(tidy[t][4], "g");
    const std::size_t column = tidy[t][1] == "0.02" ? 2 : 3;
    bool found = false;
    for (std::size_t k = 1; k < wide.size() && !found; ++k) {
      // Period and value are compared as text, so both layouts must print the same digits. The
      // size is tested before the cell is read because rows without a 5 % value are shorter.
      found = wide[k][0] == tidy[t][2] && wide[k].size() > column && wide[k][column] == tidy[t][5];
    }
    EXPECT_TRUE(found) << tidy[t][1] << " " << tidy[t][2];
  }

  // The spectra in the long layout: five quantities a period, the wide layout's numbers.
  const Outcome sw = run("spectrum in.AT2 --damping 0.02,0.05 --periods 0.1,1");
  const Outcome sl = run("spectrum in.AT2 --damping 0.02,0.05 --periods 0.1,1 --layout long");
  ASSERT_EQ(sl.code, 0) << sl.err;
  const auto spectraWide = csvRows(sw.out), spectraTidy = csvRows(sl.out);
  // A header, then two dampings by two periods by five quantities: 21 rows.
  ASSERT_EQ(spectraTidy.size(), 1u + 2 * 2 * 5);
  // The rows run by damping, then period, then quantity. The first is therefore sd at 2 % and 0.1
  // s, which is column 2 of the wide table, and the last is psa at 5 % and 1 s, its column 11 (2 +
  // 2 * 5 - 1).
  const std::vector<std::string> first = {"in.AT2", "0.02", "0.1", "sd", "cm", spectraWide[1][2]};
  EXPECT_EQ(spectraTidy[1], first);
  const std::vector<std::string> last = {"in.AT2", "0.05", "1", "psa", "g", spectraWide[2][11]};
  EXPECT_EQ(spectraTidy.back(), last);
}

TEST_F(Options, EveryFileWrittenIsToldOnStandardError) {
  write("a.AT2", at2Text());
  write("b.AT2", at2Text(300));
  write("modal.csv", "item,mode 1,mode 2\nM1,3,4\nM2,1,2\n");
  struct Told {
    const char* args;
    std::vector<std::string> lines;  // the whole of standard error
  };
  // The count is in the terms of the format: rows for CSV without the header, records or items for
  // JSON, properties or angles for text. One period in the long layout is 5 rows, one for each
  // quantity. With two records the plot's name takes in each record's name, so p.svg becomes
  // p-a.svg and p-b.svg.
  const Told runs[] = {
      {"spectrum a.AT2 --out s.csv", {"structnum: wrote s.csv (111 rows)"}},
      {"spectrum a.AT2 b.AT2 --periods 0.1,1 --out s.json --plot p.svg",
       {"structnum: wrote s.json (2 records)", "structnum: wrote p-a.svg (plot of a.AT2)",
        "structnum: wrote p-b.svg (plot of b.AT2)"}},
      {"spectrum a.AT2 --periods 1 --layout long --out l.csv", {"structnum: wrote l.csv (5 rows)"}},
      {"section rectangle 20 10 --format csv --out r.csv", {"structnum: wrote r.csv (12 rows)"}},
      {"section rectangle 20 10 --out r.txt", {"structnum: wrote r.txt (12 properties)"}},
      {"combine modal.csv --method srss --format csv --out c.csv",
       {"structnum: wrote c.csv (2 rows)"}},
      {"combine modal.csv --method srss --format json --out c.json",
       {"structnum: wrote c.json (2 items)"}},
      {"angles 1 0 0 0 1 0 0 0 1 --out a.txt", {"structnum: wrote a.txt (3 angles)"}},
      // To standard output nothing is told.
      {"spectrum a.AT2 --periods 1", {}},
      {"combine modal.csv --method srss", {}},
  };
  for (const Told& t : runs) {
    const Outcome r = run(t.args);
    ASSERT_EQ(r.code, 0) << t.args << ": " << r.err;
    std::string expected;
    for (const std::string& line : t.lines) expected += line + "\n";
    // The 4 s records draw a warning of the periods longer than they are: not what is told here.
    std::string told;
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);) {
      // Only warnings are dropped. A note or any other unexpected line stays in and fails the
      // comparison. getline removes the line end, so it is put back.
      if (!line.starts_with("structnum: warning: ")) told += line + "\n";
    }
    EXPECT_EQ(told, expected) << t.args;
  }
  // The demonstration's files go into the working directory, told with their whole path.
  const Outcome demo = run("spectrum --demo");
  ASSERT_EQ(demo.code, 0) << demo.err;
  EXPECT_EQ(demo.out, "");
  // The path is resolved with canonical because the temporary folder may itself be reached through
  // a symbolic link, and the tool is expected to print the resolved path.
  EXPECT_EQ(demo.err, "structnum: wrote " + (fs::canonical(dir_) / "structnum-demo.csv").string() +
                          " (111 rows)\nstructnum: wrote " +
                          (fs::canonical(dir_) / "structnum-demo.svg").string() +
                          " (plot of synthetic record)\n");
}

TEST_F(Options, CombineNamesItsColumnsUnitAndDirections) {
  // Per-direction responses: mode-shape responses, and each direction's squared modal
  // amplitudes as the srss weights (X: 1 and 0.5, Y: 0.2 and 0.8).
  write("modal.csv", "item,mode 1,mode 2\nM1,3,4\nM2,1,-2\n");
  // Each heading starts a 2 by 2 matrix with a row and a column per mode. The squared amplitudes
  // are on the diagonal, as 0.25 = 0.5 * 0.5 and 0.64 = 0.8 * 0.8, and the zeros beside them fit
  // srss, which has no cross terms between modes. The runs with --directions x,y do not ask for
  // the Z block.
  write("weights.csv", "# X\n1,0\n0,0.25\n# Y\n0.04,0\n0,0.64\n# Z\n0,0\n0,0\n");
  const std::string base =
      "combine modal.csv --method srss --coefficients weights.csv --directions x,y";
  const Outcome table = run(base);
  ASSERT_EQ(table.code, 0) << table.err;
  EXPECT_EQ(table.out.substr(0, table.out.find('\n')),
            "item                     combined (in the unit of the modal responses)");
  const Outcome labelled = run(base + " --unit kNm");
  EXPECT_EQ(labelled.out.substr(0, labelled.out.find('\n')),
            "item                     combined [kNm]");
  // M1: X gives 3 and 2, Y 0.6 and 3.2.
  EXPECT_EQ(labelled.out.substr(labelled.out.find('\n') + 1, 29),
            "M1                    " + std::string("4.85798"));

  const auto csv = csvRows(run(base + " --unit kNm --format csv").out);
  ASSERT_EQ(csv.size(), 3u);
  EXPECT_EQ(csv[0], (std::vector<std::string>{"item", "combined", "unit"}));
  EXPECT_EQ(csv[2][0], "M2");
  EXPECT_EQ(csv[2][2], "kNm");

  const auto j = nlohmann::json::parse(run(base + " --format json").out);
  EXPECT_EQ(j["directions"], nlohmann::json::array({"x", "y"}));
  EXPECT_TRUE(j["unit"].is_null());
  // 13.0 is the share of X (9 + 4) and 10.6 that of Y (0.36 + 10.24). The narrow tolerance
  // requires JSON to carry far more digits than the printed table.
  EXPECT_NEAR(j["items"][0]["combined"].get<double>(), std::sqrt(13.0 + 10.6), 1e-12);
  // No coefficients are given here: the direction and the unit must reach the output all the same.
  const auto k = nlohmann::json::parse(
      run("combine modal.csv --method srss --directions z --unit kN --format json").out);
  EXPECT_EQ(k["directions"], nlohmann::json::array({"z"}));
  EXPECT_EQ(k["unit"], "kN");
}

}  // namespace
