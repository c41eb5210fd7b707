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

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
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

}  // namespace
