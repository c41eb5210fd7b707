// Records as the tool reads them, end to end: a time/value record sampled from its own first time
// and saying so, units taken from whole words in their places, values that overflow refused with
// their line, a byte-order mark ignored, header numbers that must be numbers, and results that
// cannot be finite refused rather than printed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "support/test_data.hpp"
#include "tool_test.hpp"

namespace {

namespace st = structnum::testing;

// An AT2 record of 200 samples at 0.01 s with the given header lines 2 and 3 and DT field.
std::string at2(const std::string& title, const std::string& units, const std::string& dt) {
  return st::at2Header(title, units) + "NPTS=    200, DT= " + dt + " SEC,\n" +
         st::at2Values(200, 0.02);
}

// Time/value text: 201 points at 0.02 s from t0, the value a ramp.
std::string timeValue(double t0, const std::string& prefix = "") {
  std::string t = prefix + "time,acc (g)\n";
  for (int k = 0; k <= 200; ++k) {
    t += std::to_string(t0 + 0.02 * k) + "," + std::to_string(0.001 * (k % 9)) + "\n";
  }
  return t;
}

class RecordsCli : public st::ToolTest {
 protected:
  RecordsCli() : ToolTest("structnum_records_") {}

  // The exit code; what the tool printed is read by out() and err().
  int run(const std::string& args) { return ToolTest::run(args).code; }
  std::string out() { return file("stdout.txt"); }
  std::string err() { return file("stderr.txt"); }
};

TEST_F(RecordsCli, ATimeValueRecordIsSampledFromItsFirstTimeAndSaysSo) {
  write("late.csv", timeValue(10.0));
  write("early.csv", timeValue(0.0));
  ASSERT_EQ(run("spectrum late.csv --periods 0.5,1 --format json"), 0) << err();
  const auto late = nlohmann::json::parse(out());
  EXPECT_NE(err().find("late.csv starts at t = 10 s"), std::string::npos) << err();
  ASSERT_EQ(run("spectrum early.csv --periods 0.5,1 --format json"), 0) << err();
  const auto early = nlohmann::json::parse(out());
  EXPECT_EQ(err(), "");
  // The same motion from 10 s as from 0 s: the same spectra, not one extrapolated from t = 0.
  EXPECT_EQ(late["records"][0]["start_time_s"], 10.0);
  EXPECT_EQ(early["records"][0]["start_time_s"], 0.0);
  // (The last sample may fall on either side of the end, the times being rounded differently.)
  const int lateSamples = late["records"][0]["samples"],
            earlySamples = early["records"][0]["samples"];
  EXPECT_LE(std::abs(lateSamples - earlySamples), 1);
  const double a = late["records"][0]["spectra"][0]["psa"][1];
  const double b = early["records"][0]["spectra"][0]["psa"][1];
  EXPECT_NEAR(a, b, 1e-9 * b);
  // Times that go back are refused with their line.
  write("back.csv", "time,acc (g)\n0,0\n0.02,0.1\n0.01,0.2\n0.04,0\n");
  EXPECT_EQ(run("spectrum back.csv"), 2);
  EXPECT_NE(err().find("back.csv:4:"), std::string::npos) << err();
}

TEST_F(RecordsCli, UnitsComeFromWholeWordsInTheirPlaces) {
  struct Case {
    const char* name;
    std::string title, units;
    int code;
    const char* unit;  // the record_unit in JSON, or a part of the message
  } cases[] = {
      {"GalwayIsAPlace", "Galway Bay, 1/1/2000, Station, 000",
       "ACCELERATION TIME SERIES IN UNITS OF G", 0, "g"},
      {"ExplicitUnitWins", "m/s sensor, 1/1/2000, Station, 000", "ACCELERATION (g)", 0, "g"},
      {"TwoUnitsAskForUnits", "Test, 1/1/2000, Station, 000", "ACCELERATION IN UNITS OF G (cm/s2)",
       2, "--units"},
  };
  for (const Case& c : cases) {
    write("r.AT2", at2(c.title, c.units, "  .0100"));
    ASSERT_EQ(run("spectrum r.AT2 --periods 0.5 --format json"), c.code) << c.name << err();
    if (c.code == 0) {
      EXPECT_EQ(nlohmann::json::parse(out())["records"][0]["record_unit"], c.unit) << c.name;
    } else {
      EXPECT_NE(err().find(c.unit), std::string::npos) << c.name << ": " << err();
    }
  }
}

TEST_F(RecordsCli, MalformedNumbersAreRefusedWithTheirLine) {
  struct Case {
    const char* name;
    std::string file, text, options, message;
  } cases[] = {
      {"OverflowingValues", "o.csv", "time,acc (g)\n0,1e308\n1,-1e308\n2,0\n", "", "o.csv:"},
      {"HexStep", "h.AT2", at2("Test, 1/1/2000, Station, 000", "UNITS OF G", "0x10"), "",
       "h.AT2:4:"},
      {"TinyStep", "t.AT2", at2("Test, 1/1/2000, Station, 000", "UNITS OF G", "1e-20"), "",
       "t.AT2"},
      {"PeriodFarBeyondTheRecord", "p.csv", timeValue(0.0), "--periods 1e6", "1e5"},
  };
  for (const Case& c : cases) {
    write(c.file, c.text);
    EXPECT_EQ(run("spectrum " + c.file + " " + c.options), 2) << c.name;
    EXPECT_NE(err().find(c.message), std::string::npos) << c.name << ": " << err();
    EXPECT_EQ(out().find("nan"), std::string::npos) << c.name;
    EXPECT_EQ(out().find("inf"), std::string::npos) << c.name;
  }
}

TEST_F(RecordsCli, AByteOrderMarkIsNoPartOfTheText) {
  write("bom.txt",
        "\xEF\xBB\xBF"
        "0.1\n0.2\n0.3\n0.2\n0.1\n");
  ASSERT_EQ(run("spectrum bom.txt --dt 0.01 --units g --periods 0.5 --format json"), 0) << err();
  EXPECT_EQ(nlohmann::json::parse(out())["records"][0]["samples"], 5);
  write("periods.txt",
        "\xEF\xBB\xBF"
        "0.5\n1\n");
  ASSERT_EQ(run("spectrum bom.txt --dt 0.01 --units g --periods periods.txt --format json"), 0)
      << err();
  EXPECT_EQ(nlohmann::json::parse(out())["records"][0]["periods"].size(), 2u);
}

TEST_F(RecordsCli, ResultsThatCannotBeFiniteAreRefused) {
  EXPECT_EQ(run("section rectangle 1e308 1e308"), 2);
  EXPECT_NE(err().find("too large"), std::string::npos) << err();
  write("modal.csv", "1e200,1e200\n");
  EXPECT_EQ(run("combine modal.csv --method srss"), 2);
  EXPECT_EQ(out().find("inf"), std::string::npos);
}

}  // namespace
