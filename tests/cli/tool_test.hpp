// What the end-to-end tests of the structnum tool share: a scratch folder per test that is the
// tool's working directory (ToolTest), the tool's exit code with what it printed (Outcome), files
// read whole, CSV cut into cells, and the small AT2 records the tests write. The tool is the one
// STRUCTNUM_CLI names; it is started as run_tool.hpp starts it, so this compiles for Windows too.
#ifndef STRUCTNUM_TESTS_CLI_TOOL_TEST_HPP
#define STRUCTNUM_TESTS_CLI_TOOL_TEST_HPP

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "run_tool.hpp"
#include "support/test_data.hpp"
#include "support/xml_check.hpp"

#ifndef STRUCTNUM_CLI
#error "STRUCTNUM_CLI must name the structnum tool the tests run"
#endif

namespace structnum::testing {

// A run of the tool: its exit code, standard output and standard error.
struct Outcome {
  int code = -1;
  std::string out, err;
};

// The bytes of a file; empty when it cannot be read.
inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// CSV text as rows of cells, split at every comma.
inline std::vector<std::vector<std::string>> csvRows(const std::string& text) {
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

// The first three lines of an AT2 record: the database's line, the title and the units.
inline std::string at2Header(const std::string& title = "Test, 1/1/2000, Station, 000",
                             const std::string& units = "ACCELERATION TIME SERIES IN UNITS OF G") {
  return "PEER NGA STRONG MOTION DATABASE RECORD\n" + title + "\n" + units + "\n";
}

// The values of an AT2 record: n samples of the decaying sine exp(-decay k) sin(0.3 k) / 4, five
// to a line as %15.7E. The values as written (so as read back) are added to `written` if given.
inline std::string at2Values(int n, double decay = 0.01, std::vector<double>* written = nullptr) {
  std::string t;
  char cell[32];
  for (int k = 0; k < n; ++k) {
    const double v = std::exp(-decay * k) * std::sin(0.3 * k) * 0.25;
    std::snprintf(cell, sizeof cell, "%15.7E", v);
    if (written != nullptr) written->push_back(std::stod(cell));
    t += cell;
    if (k % 5 == 4) t += "\n";
  }
  return t;
}

// A small AT2 record in g: 400 samples of the decaying sine at 0.01 s.
inline std::string at2Text(std::vector<double>* written = nullptr) {
  return at2Header() + "NPTS=    400, DT=   .0100 SEC,\n" + at2Values(400, 0.01, written);
}

// A scratch folder per test, the working directory of the tool: a private temporary folder named
// by `prefix`, the test suite and the test ('/' of parameterised names made '_'), made empty
// before the test and removed after it.
class ToolTest : public ::testing::Test {
 protected:
  explicit ToolTest(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix_ + info->test_suite_name() + "_" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    dir_ = privateTempPath(name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    expectWellFormedFigures();
    std::filesystem::remove_all(dir_);
  }

  // Every figure the test left in its folder, at any depth, is well-formed XML (a file named .svg
  // that a test wrote to be left alone, such as "old plot", is no figure).
  void expectWellFormedFigures() const {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->path().extension() != ".svg" || !it->is_regular_file(ec)) continue;
      const std::string svg = slurp(it->path());
      if (!svg.starts_with("<")) continue;
      const std::string error = xmlError(svg);
      EXPECT_EQ(error, "") << it->path().filename().string() << " is not well-formed XML";
    }
  }

  // Writes a file in the scratch folder, making the folders of its path.
  std::filesystem::path write(const std::string& name, const std::string& text) {
    const std::filesystem::path p = dir_ / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }

  // A file of the scratch folder, whole.
  std::string file(const std::string& name) const { return slurp(dir_ / name); }

  // The outcome of a run that exited with `code` and left its output in stdout.txt and
  // stderr.txt.
  Outcome outcome(int code) const { return {code, file("stdout.txt"), file("stderr.txt")}; }

  // Runs the tool with `args` (words as for a POSIX shell) in the scratch folder.
  Outcome run(const std::string& args) {
    return outcome(runTool(STRUCTNUM_CLI, args, dir_, dir_ / "stdout.txt", dir_ / "stderr.txt"));
  }

  // Files in the scratch folder besides the tool's captured output and the ones named.
  std::vector<std::string> others(std::initializer_list<const char*> known) const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      const std::string n = e.path().filename().string();
      bool listed = n == "stdout.txt" || n == "stderr.txt";
      for (const char* k : known) listed = listed || n == k;
      if (!listed) names.push_back(n);
    }
    return names;
  }

  std::filesystem::path dir_;

 private:
  std::string prefix_;
};

}  // namespace structnum::testing

#endif  // STRUCTNUM_TESTS_CLI_TOOL_TEST_HPP
