// The tool's list and file parsers, called directly: what they accept and what they refuse.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common.hpp"
#include "support/test_data.hpp"

namespace cli = structnum::cli;

namespace {

std::filesystem::path writeFile(const std::string& name, const std::string& text) {
  const std::filesystem::path path = structnum::testing::privateTempPath(name);
  // Binary mode keeps "\r\n" and the byte-order mark exactly as given on every system. The unnamed
  // stream is destroyed at the end of this statement, so the file is flushed and closed before a
  // parser opens it.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(Parsers, FirstColumnOfAFile) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<double> values;
  } cases[] = {
      {"plain", "0.1\n0.2\n", {0.1, 0.2}},
      {"header and comments", "period_s,psa\n# note\n0.1,1\n\n0.2,2\n", {0.1, 0.2}},
      {"crlf", "0.1\r\n0.2\r\n", {0.1, 0.2}},
      // A byte-order mark before the first number must not turn it into a header.
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "0.1\n0.2\n0.5\n",
       {0.1, 0.2, 0.5}},
      {"byte-order mark and header", "\xEF\xBB\xBFperiod\n0.1\n", {0.1}},
  };
  for (const Case& c : cases) {
    const auto path = writeFile("column.txt", c.text);
    // Exact comparison: each parsed value must be the same double as the literal, and "0.1,1" must
    // yield 0.1 alone.
    EXPECT_EQ(cli::readFirstColumn(path, "period"), c.values) << c.name;
    std::filesystem::remove(path);
  }
}

TEST(Parsers, FirstColumnRefusals) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  } cases[] = {
      {"two headers", "a\nb\n0.1\n", ":2: 'b' is not a period"},
      {"not positive", "0.1\n-2\n", ":2: period -2 must be positive"},
      {"empty", "# nothing\n", "holds no periods"},
      {"not finite", "0.1\n1e999\n", ":2: '1e999' is not a period"},
  };
  for (const Case& c : cases) {
    const auto path = writeFile("column.txt", c.text);
    try {
      cli::readFirstColumn(path, "period");
      // Reached only when nothing was thrown; the failure is non-fatal, so the file is still
      // removed and the remaining cases run.
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const cli::InputError& e) {
      // A substring search leaves the text around the fragment free.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.name << ": " << e.what();
    }
    std::filesystem::remove(path);
  }
}

TEST(Parsers, Lists) {
  EXPECT_EQ(cli::parseList("0.02,0.05", "--damping"), (std::vector<double>{0.02, 0.05}));
  // Spaces and semicolons separate values as commas do, and a leading plus sign is accepted.
  EXPECT_EQ(cli::parseList("1 +2;3", "--periods"), (std::vector<double>{1, 2, 3}));
  EXPECT_THROW(cli::parseList("1,x", "--periods"), cli::InputError);
  EXPECT_THROW(cli::parseList("", "--periods"), cli::InputError);
  EXPECT_THROW(cli::parseList("nan", "--periods"), cli::InputError);
  // 1e400 exceeds the largest double, about 1.8e308, so it must be refused rather than become
  // infinity.
  EXPECT_THROW(cli::parseList("1e400", "--periods"), cli::InputError);
}

}  // namespace
