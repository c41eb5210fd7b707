// The structnum tool's options as a user meets them: help that says which sub-step rule matches
// which reference, options that would be ignored or odd refused with a reason, column names that
// other tools can use, one acceleration unit per run, and a line on standard error for every file
// written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "structnum/structnum.hpp"
#include "support/test_data.hpp"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int code = -1;
  std::string out, err;
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::vector<std::string>> csvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::stringstream cs(line);
    for (std::string c; std::getline(cs, c, ',');) cells.push_back(c);
    rows.push_back(cells);
  }
  return rows;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A small AT2 record in g: a decaying sine of `samples` values at 0.01 s.
std::string at2Text(int samples = 400) {
  std::string t =
      "PEER NGA STRONG MOTION DATABASE RECORD\nTest, 1/1/2000, Station, 000\n"
      "ACCELERATION TIME SERIES IN UNITS OF G\nNPTS=" +
      std::to_string(samples) + ", DT=   .0100 SEC,\n";
  char cell[32];
  for (int k = 0; k < samples; ++k) {
    std::snprintf(cell, sizeof cell, "%15.7E", std::exp(-0.01 * k) * std::sin(0.3 * k) * 0.25);
    t += cell;
    if (k % 5 == 4) t += "\n";
  }
  return t + "\n";
}

// A scratch folder per test, the working directory of the tool.
class Options : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        std::string("structnum_options_") + info->test_suite_name() + "_" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    dir_ = structnum::testing::privateTempPath(name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path write(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }

  Outcome run(const std::string& args) {
    const std::string command =
        "cd '" + dir_.string() + "' && '" STRUCTNUM_CLI "' " + args + " >stdout.txt 2>stderr.txt";
    Outcome r;
    const int status = std::system(command.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(dir_ / "stdout.txt");
    r.err = slurp(dir_ / "stderr.txt");
    return r;
  }

  // Files in the scratch folder besides the tool's captured output and the ones named.
  std::vector<std::string> others(std::initializer_list<const char*> known) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string n = e.path().filename().string();
      bool listed = n == "stdout.txt" || n == "stderr.txt";
      for (const char* k : known) listed = listed || n == k;
      if (!listed) names.push_back(n);
    }
    return names;
  }

  fs::path dir_;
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

struct Refusal {
  const char* name;
  const char* args;     // run with in.AT2, a small record, in the folder
  const char* message;  // the whole of standard error's first line
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class Refused : public Options, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refused, WithItsReasonExitCodeTwoAndNoOutput) {
  const Refusal& c = GetParam();
  write("in.AT2", at2Text());
  const Outcome r = run(std::string(c.args) + " --out out.csv");
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.message);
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
    {"PlotNotSvg", "spectrum in.AT2 --plot x.png",
     "structnum: --plot: 'x.png' does not end in .svg; the plot is written as SVG, give a name "
     "ending in .svg"},
    {"PlotWithoutExtension", "spectrum in.AT2 --plot plot",
     "structnum: --plot: 'plot' does not end in .svg; the plot is written as SVG, give a name "
     "ending in .svg"},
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
    {"UnknownCommand", "foo",
     "structnum: 'foo' is not a command; the commands are spectrum, section, combine, angles"},
    {"IShapeOfFiveDimensions", "section ishape 400 200 16 10 150",
     "structnum: section: ishape takes 6 dimensions (depth top_flange_width top_flange_thickness "
     "web_thickness bottom_flange_width bottom_flange_thickness), or 4 for equal flanges (depth "
     "flange_width flange_thickness web_thickness); 5 are given"},
};

INSTANTIATE_TEST_SUITE_P(Options, Refused, ::testing::ValuesIn(kRefusals), [](const auto& p) {
  return std::string(p.param.name);
});

TEST_F(Options, MergedAndReorderedPeriodsAreToldOnStandardError) {
  write("in.AT2", at2Text());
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
    const Outcome plain = run(std::string("spectrum in.AT2 --out s.csv ") + args);
    ASSERT_EQ(plain.code, 0) << plain.err;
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
    EXPECT_TRUE(contains(r.out, "(code " + c + ")") || contains(r.out, "(code " + c + " or") ||
                contains(r.out, "or " + c + ")") || contains(r.out, "or " + c + ","))
        << code;
  }
}

}  // namespace
