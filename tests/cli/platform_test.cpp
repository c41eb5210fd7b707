// The structnum tool gives the same bytes on every system it is built for: what it writes to
// standard output is the file --out writes, lines end in "\n" (also on Windows, whose C runtime
// would otherwise end them in "\r\n"), and records are found by paths with spaces.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/test_data.hpp"
#include "tool_test.hpp"

namespace {

namespace fs = std::filesystem;
namespace st = structnum::testing;

using st::slurp;

class Platform : public st::ToolTest {
 protected:
  Platform() : ToolTest("structnum_platform_") {}

  void SetUp() override {
    ToolTest::SetUp();
    fs::create_directories(dir_ / "my records");
    // A two-column record in g: 201 samples at 0.01 s of a wave train.
    std::ofstream record(dir_ / "my records" / "wave.txt", std::ios::binary);
    record << "time,acc (g)\n";
    for (int k = 0; k <= 200; ++k) record << 0.01 * k << "," << (k % 9) * 0.01 - 0.04 << "\n";
  }

  // Runs the tool; its exit code, with standard output and standard error in out_ and err_.
  int run(const std::string& args) {
    const st::Outcome r = ToolTest::run(args);
    out_ = r.out;
    err_ = r.err;
    return r.code;
  }

  std::string out_, err_;
};

TEST_F(Platform, StandardOutputCarriesTheBytesOfTheOutFile) {
  const std::string record = "'" + (dir_ / "my records" / "wave.txt").string() + "'";
  for (const char* format : {"csv", "json"}) {
    const std::string args = "spectrum " + record + " --periods 0.1,1 --format " + format;
    ASSERT_EQ(run(args + " --out s." + format), 0) << err_;
    const std::string file = slurp(dir_ / ("s." + std::string(format)));
    ASSERT_EQ(run(args), 0) << err_;
    EXPECT_EQ(out_, file) << format;
    EXPECT_EQ(out_.find('\r'), std::string::npos) << format;
    EXPECT_GT(out_.size(), 100u) << format;
  }
  ASSERT_EQ(run("section ishape 400 200 16 10 150 12"), 0) << err_;
  EXPECT_EQ(out_.find('\r'), std::string::npos);
  EXPECT_EQ(out_.back(), '\n');
}

TEST_F(Platform, MessagesEndTheirLinesInNewlines) {
  EXPECT_EQ(run("spectrum 'my records/none.AT2'"), 2);
  EXPECT_EQ(err_, "structnum: my records/none.AT2: cannot be opened: No such file or directory\n");
  EXPECT_EQ(run("--version"), 0);
  EXPECT_EQ(out_, "structnum " STRUCTNUM_VERSION "\n");
}

}  // namespace
