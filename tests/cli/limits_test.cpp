// The structnum tool within its limits, end to end: storage sized to what a computation reads,
// problems too large refused with their numbers (exit 2), running out of memory reported as such
// (exit 1), no NaN or Inf printed as a result, periods where the oscillator loses its accuracy
// refused and periods longer than the record flagged, and options that would be ignored refused.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "structnum/structnum.hpp"
#include "support/test_data.hpp"
#include "tool_test.hpp"

namespace {

namespace fs = std::filesystem;
namespace st = structnum::testing;

using st::Outcome;
using st::slurp;

// A scratch folder per test, the working directory of the tool.
class Limits : public st::ToolTest {
 protected:
  Limits() : ToolTest("structnum_limits_") {}

  // Runs the tool with `args`; `prefix` goes before it in the shell (a ulimit, say).
  Outcome run(const std::string& args, const std::string& prefix = "") {
    const std::string command = "cd '" + dir_.string() + "' && " + prefix +
                                " '" STRUCTNUM_CLI "' " + args + " >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    return outcome(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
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
  EXPECT_EQ(srss.out, "item,combined,unit\n1,447.2135955,\n");
  const Outcome abs = run("combine modal.csv --method abs --format csv");
  ASSERT_EQ(abs.code, 0) << abs.err;
  EXPECT_EQ(abs.out, "item,combined,unit\n1,200000,\n");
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

// An AT2 record of n samples of a decaying sine in g at the step `dt` (as the header writes it).
std::string at2(int n, const char* dt) {
  return st::at2Header() + "NPTS=  " + std::to_string(n) + ", DT= " + dt + " SEC,\n" +
         st::at2Values(n);
}

// Many records shorter than some of their periods: one line that counts them, with the longest
// period and the shortest record in six digits (19.9 s, not 19.900000000000002 s), naming the
// first five; a record within its periods is not among them, and one record alone keeps its line.
TEST_F(Limits, PeriodsLongerThanManyRecordsAreToldInOneLine) {
  std::string args = "spectrum";
  for (int k = 1; k <= 7; ++k) {
    const std::string name = "r" + std::to_string(k) + ".AT2";
    write(name, at2(k == 3 ? 400 : 2000 - k, ".0100"));  // r3 3.99 s, r7 19.92 s
    args += " " + name;
  }
  write("long.AT2", at2(3000, ".0100"));  // 29.99 s, longer than every period
  const Outcome r = run(args + " long.AT2 --periods 0.5,4,20 --out s.csv");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err,
            "structnum: warning: 7 records are shorter than some of their periods (the longest "
            "20 s, the shortest record 3.99 s): r1.AT2, r2.AT2, r3.AT2, r4.AT2, r5.AT2 and 2 "
            "more; their oscillators do not complete a cycle within them\n"
            "structnum: wrote s.csv (24 rows)\n");
  const Outcome two = run("spectrum r1.AT2 long.AT2 --periods 0.5,20 --out s.csv");
  ASSERT_EQ(two.code, 0) << two.err;
  EXPECT_EQ(two.err,
            "structnum: warning: r1.AT2: 1 period, 20 s, is longer than the record (19.98 s); "
            "their oscillators do not complete a cycle within it\n"
            "structnum: wrote s.csv (4 rows)\n");
}

TEST_F(Limits, SpectrumRefusesPeriodsWhereTheOscillatorLosesItsAccuracy) {
  write("tiny.AT2", at2(400, "1e-20"));
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"spectrum --demo --periods 1e6 --out s.csv",
       "structnum: synthetic record: period 1e+06 s is 1e+08 time steps of 0.01 s; beyond T/dt = "
       "1e5 the oscillator's recurrence loses its accuracy (its terms cancel)\n"},
      {"spectrum --demo --periods 1e-160 --substeps one --out s.csv",
       "structnum: synthetic record: period 1e-160 s is 1e-158 time steps of 0.01 s; below T/dt "
       "= 1e-6 the oscillator's phase over a step is lost to rounding (the automatic sub-steps "
       "follow short periods)\n"},
      {"spectrum tiny.AT2 --periods 0.5 --out s.csv",
       "structnum: tiny.AT2: period 0.5 s is 5e+19 time steps of 1e-20 s; beyond T/dt = 1e5 the "
       "oscillator's recurrence loses its accuracy (its terms cancel)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome r = run(c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, c.message);
    EXPECT_FALSE(fs::exists(dir_ / "s.csv"));
  }
}

TEST_F(Limits, PeriodsLongerThanTheRecordAreFlaggedInJsonAndOnStandardError) {
  write("rec.AT2", at2(400, ".0100"));  // 3.99 s
  const Outcome r = run("spectrum rec.AT2 --periods 0.5,4,30 --format json");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err,
            "structnum: warning: rec.AT2: 2 periods from 4 s to 30 s are longer than the record "
            "(3.99 s); their oscillators do not complete a cycle within it\n");
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["records"][0]["long_periods"], nlohmann::json({4.0, 30.0}));
  for (const auto& curve : j["records"][0]["spectra"]) {
    for (const char* q : {"sd", "sv", "psv", "sa", "psa"}) {
      for (const auto& v : curve[q]) EXPECT_TRUE(v.is_number()) << q;  // no NaN, no Inf
    }
  }
  // One period is named once, as given rather than as 1 / its frequency (999.9900000000001).
  for (const auto& [command, message] : std::vector<std::pair<std::string, std::string>>{
           {"spectrum rec.AT2 --periods 0.5,999.99",
            "structnum: warning: rec.AT2: 1 period, 999.99 s, is longer than the record (3.99 "
            "s); their oscillators do not complete a cycle within it\n"},
           {"rotd rec.AT2 rec2.AT2 --periods 0.5,999.99",
            "structnum: warning: 1 period, 999.99 s, is longer than the records (3.99 s); their "
            "oscillators do not complete a cycle within them\n"},
           {"rotd rec.AT2 rec2.AT2 --periods 4,999.99",
            "structnum: warning: 2 periods from 4 s to 999.99 s are longer than the records "
            "(3.99 s); their oscillators do not complete a cycle within them\n"}}) {
    write("rec2.AT2", at2(400, ".0100"));
    const Outcome one = run(command + " --format json");
    ASSERT_EQ(one.code, 0) << one.err;
    EXPECT_EQ(one.err, message);
  }
  const Outcome within = run("spectrum rec.AT2 --periods 0.5,1 --format json");
  ASSERT_EQ(within.code, 0) << within.err;
  EXPECT_EQ(within.err, "");
  EXPECT_EQ(nlohmann::json::parse(within.out)["records"][0]["long_periods"],
            nlohmann::json::array());
}

TEST_F(Limits, OptionsThatWouldBeIgnoredAreRefused) {
  write("rec.AT2", at2(400, ".0100"));
  write("rec.smc", "");
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"spectrum rec.AT2 --dt 0.02",
       "structnum: rec.AT2: a PEER AT2 file states its own time step; --dt is for one-column and "
       "time/value text records\n"},
      {"spectrum --demo --dt 0.02",
       "structnum: --dt: the built-in record has its own time step; --dt is for one-column and "
       "time/value text records\n"},
      {"spectrum rec.AT2 --periods ''",
       "structnum: --periods: no values are given (leave --periods out for the 111 standard "
       "periods)\n"},
      {"spectrum rec.AT2 --plot - --out s.csv",
       "structnum: --plot: '-' names no file; the plot is written to a file (standard output is "
       "for the spectra, with --out -)\n"},
      {"spectrum rec.AT2 --max-samples 1",
       "structnum: --max-samples: 1 is outside 2 to 2147483647, the most samples a record can "
       "have\n"},
      {"spectrum rec.AT2 --max-samples 2147483648",
       "structnum: --max-samples: 2147483648 is outside 2 to 2147483647, the most samples a "
       "record can have\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome r = run(c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(dir_ / "-"));
    EXPECT_FALSE(fs::exists(dir_ / "s.csv"));
  }
}

TEST_F(Limits, TheHelpStatesTheSampleBounds) {
  const Outcome r = run("spectrum --help");
  ASSERT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("--max-samples"), std::string::npos);
  EXPECT_NE(r.out.find("1000 per row of the file and at most 100000000"), std::string::npos);
}

TEST_F(Limits, RecordsComputedInWavesGiveTheOneBatchOutput) {
  std::string args = "spectrum --demo --damping 0.02,0.05 --periods 0.05,0.3,1,2";
  for (int k = 0; k < 7; ++k) {
    const std::string name = "r" + std::to_string(k) + ".AT2";
    write(name, at2(200 + 37 * k, ".0100"));
    args += " " + name;
  }
  const Outcome one = run(args + " --jobs 3 --out one.csv");
  ASSERT_EQ(one.code, 0) << one.err;
  // 300 samples a wave: about one record at a time.
  const Outcome waves = run(args + " --jobs 2 --batch-samples 300 --out waves.csv");
  ASSERT_EQ(waves.code, 0) << waves.err;
  const std::string expected = slurp(dir_ / "one.csv");
  EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 1 + 8 * 4);
  EXPECT_EQ(slurp(dir_ / "waves.csv"), expected);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define STRUCTNUM_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define STRUCTNUM_SANITIZED 1
#endif
#endif

TEST_F(Limits, RunningOutOfMemoryIsReportedAsSuchWithExitOne) {
#ifdef STRUCTNUM_SANITIZED
  GTEST_SKIP() << "a sanitizer's shadow memory does not fit an address-space limit";
#else
  // 2 s resampled at 1e-8 s: 200 million samples (1.6 GB) within 1 GB of address space.
  write("tv.txt", "0 0\n2 1\n");
  const Outcome r = run("spectrum tv.txt --units g --dt 1e-8 --max-samples 300000000 --jobs 1",
                        "ulimit -v 1000000 &&");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "structnum: out of memory\n");
#endif
}

}  // namespace
