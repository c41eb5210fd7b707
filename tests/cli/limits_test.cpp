// The structnum tool within its limits, end to end: storage sized to what a computation reads,
// problems too large refused with their numbers (exit 2), running out of memory reported as such
// (exit 1), no NaN or Inf printed as a result, periods where the oscillator loses its accuracy
// refused and periods longer than the record flagged, and options that would be ignored refused.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// A scratch folder per test, the working directory of the tool.
class Limits : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = structnum::testing::privateTempPath(std::string("structnum_limits_") + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path write(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }

  // Runs the tool with `args`; `prefix` goes before it in the shell (a ulimit, say).
  Outcome run(const std::string& args, const std::string& prefix = "") {
    const std::string command = "cd '" + dir_.string() + "' && " + prefix +
                                " '" STRUCTNUM_CLI "' " + args + " >stdout.txt 2>stderr.txt";
    Outcome r;
    const int status = std::system(command.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(dir_ / "stdout.txt");
    r.err = slurp(dir_ / "stderr.txt");
    return r;
  }

  fs::path dir_;
};

// One row of n modal responses, all `value`.
std::string oneRow(std::size_t n, const char* value) {
  std::string row;
  for (std::size_t k = 0; k < n; ++k) row += (k == 0 ? "" : ",") + std::string(value);
  return row + "\n";
}

TEST_F(Limits, CombineOfManyModesStoresOnlyTheDiagonalForSrssAndAbs) {
  // A full coefficient array of 200,000 modes would take 960 GB.
  write("modal.csv", oneRow(200000, "1"));
  const Outcome srss = run("combine modal.csv --method srss --format csv");
  ASSERT_EQ(srss.code, 0) << srss.err;
  EXPECT_EQ(srss.out, "item,combined\n1,447.2135955\n");
  const Outcome abs = run("combine modal.csv --method abs --format csv");
  ASSERT_EQ(abs.code, 0) << abs.err;
  EXPECT_EQ(abs.out, "item,combined\n1,200000\n");
}

TEST_F(Limits, CombineRefusesACqcProblemTooLargeWithItsNumbers) {
  write("modal.csv", oneRow(50000, "1"));
  write("rho.csv", "1\n");
  const Outcome r = run("combine modal.csv --coefficients rho.csv");
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err,
            "structnum: combine: 50000 modes need 50000 x 50000 mode-pair coefficients for cqc, "
            "more than the 2147483647 a combination takes; srss and abs read only the diagonal\n");
}

TEST_F(Limits, CombineRefusesValuesWhoseCombinationOverflows) {
  write("modal.csv", "1e200,1e200\n");
  const Outcome r = run("combine modal.csv --method srss");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("structnum: combine: the combined value of item 1 overflows"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out, "");
}

}  // namespace
