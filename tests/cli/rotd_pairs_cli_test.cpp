// `structnum rotd --pairs FILE`: every pair's rows as `rotd H1 H2` gives them after its two files,
// one JSON document listing the pairs, the same bytes on any number of threads, paths relative to
// the file's folder, notes of one kind over the pairs in one line, and every fault of the file
// or of its pairs told at once with nothing written.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tool_test.hpp"

namespace {

namespace fs = std::filesystem;
namespace st = structnum::testing;

class RotdPairs : public st::ToolTest {
 protected:
  RotdPairs() : ToolTest("structnum_rotd_pairs_") {}

  // Three stations under st/: a, b (the second component 50 samples shorter) and c, each H1 and
  // H2 decaying sines of their own decays.
  void writeStations() {
    fs::create_directories(dir_ / "st");
    const auto at2 = [](int n, double decay) {
      return st::at2Header() + "NPTS=  " + std::to_string(n) + ", DT=   .0100 SEC,\n" +
             st::at2Values(n, decay);
    };
    write("st/a1.AT2", at2(400, 0.01));
    write("st/a2.AT2", at2(400, 0.03));
    write("st/b1.AT2", at2(450, 0.02));
    write("st/b2.AT2", at2(400, 0.005));
    write("st/c1.AT2", at2(300, 0.04));
    write("st/c2.AT2", at2(350, 0.01));
    write("st/a_UP.AT2", at2(400, 0.02));
    write("st/a-DWN.AT2", at2(400, 0.02));
    write("st/pairs.csv",
          "h1,h2\n# the three stations\na1.AT2, a2.AT2\n\nb1.AT2,b2.AT2\nc1.AT2,c2.AT2\n");
  }
};

const char* kOptions = " --periods 0.1,0.5,1 --damping 0.05,0.02 --gmroti";

TEST_F(RotdPairs, EachPairsRowsAsItsOwnRunAfterItsFiles) {
  writeStations();
  const st::Outcome all = run(std::string("rotd --pairs st/pairs.csv --out all.csv") + kOptions);
  ASSERT_EQ(all.code, 0) << all.err;
  std::istringstream lines(file("all.csv"));
  std::string header;
  std::getline(lines, header);
  std::vector<std::string> rows;
  for (std::string row; std::getline(lines, row);) rows.push_back(row);
  const char* pairs[][2] = {{"a1.AT2", "a2.AT2"}, {"b1.AT2", "b2.AT2"}, {"c1.AT2", "c2.AT2"}};
  ASSERT_EQ(rows.size(), 9u);
  for (std::size_t k = 0; k < 3; ++k) {
    const st::Outcome one = run(std::string("rotd st/") + pairs[k][0] + " st/" + pairs[k][1] +
                                " --out one.csv" + kOptions);
    ASSERT_EQ(one.code, 0) << one.err;
    std::istringstream own(file("one.csv"));
    std::string ownHeader;
    std::getline(own, ownHeader);
    EXPECT_EQ(header, "h1,h2," + ownHeader);
    std::size_t r = 0;
    for (std::string row; std::getline(own, row); ++r) {
      EXPECT_EQ(rows[3 * k + r], std::string(pairs[k][0]) + "," + pairs[k][1] + "," + row);
    }
    EXPECT_EQ(r, 3u);
  }
  // The same bytes on one thread and on three.
  for (const char* jobs : {" --jobs 1", " --jobs 3"}) {
    const st::Outcome again =
        run(std::string("rotd --pairs st/pairs.csv --out again.csv") + kOptions + jobs);
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(file("again.csv"), file("all.csv")) << jobs;
  }
  // Two pairs of different lengths: their notes in one line, counted.
  EXPECT_EQ(all.err,
            "structnum: note: 2 pairs have samples of a component outside the part both share, "
            "left out: b1.AT2 and b2.AT2, c1.AT2 and c2.AT2 (--pad-shorter keeps them)\n"
            "structnum: wrote all.csv (9 rows)\n");
}

TEST_F(RotdPairs, OneJsonDocumentListsThePairs) {
  writeStations();
  const st::Outcome all = run(std::string("rotd --pairs st/pairs.csv --format json") + kOptions);
  ASSERT_EQ(all.code, 0) << all.err;
  const auto j = nlohmann::ordered_json::parse(all.out);
  ASSERT_EQ(j["pairs"].size(), 3u);
  EXPECT_TRUE(j["generator"].is_string());
  const st::Outcome one = run(std::string("rotd st/b1.AT2 st/b2.AT2 --format json") + kOptions);
  ASSERT_EQ(one.code, 0) << one.err;
  auto own = nlohmann::ordered_json::parse(one.out);
  own.erase("generator");
  auto listed = j["pairs"][1];
  EXPECT_EQ(listed["h1"], "b1.AT2");
  EXPECT_EQ(listed["h2"], "b2.AT2");
  listed.erase("h1");
  listed.erase("h2");
  EXPECT_EQ(listed, own);
}

TEST_F(RotdPairs, FaultsAreToldTogetherAndNothingIsWritten) {
  writeStations();
  write("st/bad.csv", "a1.AT2,a2.AT2\nnope.AT2,b2.AT2\nc1.AT2,missing.AT2\n");
  const st::Outcome r = run("rotd --pairs st/bad.csv --periods 0.5 --out out.csv");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("st/nope.AT2: cannot be opened"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("st/missing.AT2: cannot be opened"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "out.csv"));
  const struct {
    const char* pairs;
    const char* args;
    const char* message;
  } cases[] = {
      {"a1.AT2\n", "", "structnum: --pairs: st/p.csv:1: 'a1.AT2' is not a pair H1,H2 of two files"},
      {"a1.AT2,a2.AT2,b1.AT2\n", "",
       "structnum: --pairs: st/p.csv:1: 'a1.AT2,a2.AT2,b1.AT2' is not a pair H1,H2 of two files"},
      {"a1.AT2,./a1.AT2\n", "",
       "structnum: --pairs: st/p.csv:1: a1.AT2 and ./a1.AT2 are one file; give the two "
       "components of one station"},
      {"# none\n", "", "structnum: --pairs: st/p.csv: holds no pairs (lines H1,H2)"},
      {"a1.AT2,a_UP.AT2\n", "",
       "structnum: --pairs: a1.AT2,a_UP.AT2: a_UP.AT2 is a vertical component; give the two "
       "horizontal components of one station"},
      {"a-DWN.AT2,a2.AT2\n", "",
       "structnum: --pairs: a-DWN.AT2,a2.AT2: a-DWN.AT2 is a vertical component; give the two "
       "horizontal components of one station"},
      {"a1.AT2,a2.AT2\n", " st/a1.AT2 st/a2.AT2",
       "structnum: rotd: --pairs names the pairs; give no H1 H2 beside it"},
      {"a1.AT2,a2.AT2\n", " --plot p.svg",
       "structnum: rotd: --plot draws one pair; give H1 H2 rather than --pairs to plot it"},
      {"a1.AT2,a2.AT2\n", " --jobs 0",
       "structnum: --jobs: '0' is not a number of threads from 1 to 9999"},
      {"a1.AT2,a2.AT2\n", " --out st/a1.AT2", "structnum: --out st/a1.AT2 is an input of the run"},
  };
  for (const auto& c : cases) {
    write("st/p.csv", c.pairs);
    const st::Outcome o = run(std::string("rotd --pairs st/p.csv --periods 0.5") + c.args);
    EXPECT_EQ(o.code, 2) << c.message;
    EXPECT_EQ(o.err.substr(0, std::string(c.message).size()), c.message) << o.err;
  }
}

}  // namespace
