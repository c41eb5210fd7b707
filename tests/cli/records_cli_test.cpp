// Records as the tool reads them, end to end: a time/value record sampled from its own first time
// and saying so, units taken from whole words in their places, values that overflow refused with
// their line, a byte-order mark ignored, header numbers that must be numbers, and results that
// cannot be finite refused rather than printed.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "structnum/records.hpp"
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
  // Runs the tool in the folder `sub` of the scratch folder, within `seconds` (0: no limit).
  int runIn(const std::string& args, const std::string& sub, int seconds = 0) {
    const std::string tool = "'" + std::string(STRUCTNUM_CLI) + "' ";
    return seconds == 0 ? st::runTool(STRUCTNUM_CLI, args, dir_ / sub, dir_ / "stdout.txt",
                                      dir_ / "stderr.txt")
                        : st::runTool("timeout", std::to_string(seconds) + " " + tool + args,
                                      dir_ / sub, dir_ / "stdout.txt", dir_ / "stderr.txt");
  }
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

// --units names the unit of values whose file states none; one that contradicts the file would
// relabel the values (the spectra of ELC180, in g, read as m/s2 are 9.80665 times too small), so
// it is refused naming both units and the two ways on; --units-override takes it anyway, and a
// header of two units is settled by --units alone.
TEST_F(RecordsCli, AUnitThatContradictsTheFileIsRefused) {
  write("r.AT2",
        at2("Test, 1/1/2000, Station, 000", "ACCELERATION TIME SERIES IN UNITS OF G", "  .0100"));
  write("two.AT2",
        at2("Test, 1/1/2000, Station, 000", "ACCELERATION IN UNITS OF G (cm/s2)", "  .0100"));
  struct Case {
    std::string args;
    int code;
    const char* said;  // a part of the message, or the record_unit in JSON
  } cases[] = {
      {"r.AT2 --units m/s^2", 2, "r.AT2: the file states its values in g, not m/s2"},
      {"r.AT2 --units cm/s2", 2, "convert them (the output units, --output-units)"},
      {"r.AT2 --units gal", 2, "override it (the unit override, --units-override)"},
      {"r.AT2 --units g", 0, "g"},
      {"r.AT2 --units m/s2 --units-override", 0, "m/s2"},
      {"two.AT2 --units m/s2", 0, "m/s2"},
      {"r.AT2 --units-override", 2, "--units-override: takes the unit of --units"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(run("spectrum " + c.args + " --periods 0.5 --format json"), c.code)
        << c.args << err();
    if (c.code == 0) {
      EXPECT_EQ(nlohmann::json::parse(out())["records"][0]["record_unit"], c.said) << c.args;
    } else {
      EXPECT_NE(err().find(c.said), std::string::npos) << c.args << ": " << err();
      EXPECT_EQ(out(), "") << c.args;
    }
  }
  // Every command that reads records holds to it.
  write("r2.AT2",
        at2("Test, 1/1/2000, Station, 090", "ACCELERATION TIME SERIES IN UNITS OF G", "  .0100"));
  for (const char* command : {"measures r.AT2", "fourier r.AT2", "rotd r.AT2 r2.AT2"}) {
    EXPECT_EQ(run(std::string(command) + " --units cm/s2"), 2) << command;
    EXPECT_NE(err().find("not cm/s2"), std::string::npos) << command << ": " << err();
  }
}

// The published case: ELC180 (in g) and A-CAT090 (in cm/s2) with a contradicting --units are
// refused; --output-units converts, giving Sd 11.67 cm at 1 s whichever unit PSA is given in.
TEST_F(RecordsCli, RealRecordsWithAContradictingUnitAreRefusedAndConvertedOnRequest) {
  STRUCTNUM_REQUIRE_DATA("records/RSN6_IMPVALL.I_I-ELC180.AT2");
  STRUCTNUM_REQUIRE_DATA("records/A-CAT090.AT2.smc");
  const std::string d = st::dataDir().string() + "/records/";
  const std::string elc = "'" + d + "RSN6_IMPVALL.I_I-ELC180.AT2'";
  const std::string cat = "'" + d + "A-CAT090.AT2.smc'";
  ASSERT_EQ(run("spectrum " + elc + " --units m/s^2 --periods 1"), 2);
  EXPECT_NE(err().find("states its values in g, not m/s2"), std::string::npos) << err();
  ASSERT_EQ(run("spectrum " + cat + " --units g --periods 1"), 2);
  EXPECT_NE(err().find("states its values in cm/s2, not g"), std::string::npos) << err();
  for (const char* unit : {"g", "m/s2", "cm/s2"}) {
    ASSERT_EQ(run("spectrum " + elc + " --output-units " + unit + " --periods 1 --format json"), 0)
        << err();
    const auto j = nlohmann::json::parse(out());
    EXPECT_NEAR(j["records"][0]["spectra"][0]["sd"][0].get<double>(), 11.67, 0.005) << unit;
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

// Every command that reads records lists the formats of the readers' table in its help, and
// --format-in takes each by its short name and refuses another, naming them all.
TEST_F(RecordsCli, TheHelpListsEveryFormatRead) {
  for (const char* command : {"spectrum", "rotd", "measures", "fourier"}) {
    ASSERT_EQ(run(std::string(command) + " --help"), 0) << command;
    const std::string help = out();
    std::string choices;
    for (const structnum::RecordFormatInfo& f : structnum::recordFormats()) {
      EXPECT_NE(help.find(std::string(f.name) + " (" + std::string(f.usualNames) + ")"),
                std::string::npos)
          << command << ": " << f.name;
      choices += (choices.empty() ? "" : ", ") + std::string(f.optionName);
    }
    EXPECT_NE(help.find(choices.substr(0, choices.rfind(", ")) + " or "), std::string::npos)
        << command << ": --format-in";
  }
  write("r.AT2", at2("Event, 1/1/2000, Station, 090", "ACCELERATION IN UNITS OF G", "0.01"));
  for (const structnum::RecordFormatInfo& f : structnum::recordFormats()) {
    run("spectrum r.AT2 --periods 0.1 --format-in " + std::string(f.optionName));
    EXPECT_EQ(err().find("--format-in"), std::string::npos) << f.optionName << ": " << err();
  }
  EXPECT_EQ(run("spectrum r.AT2 --format-in peer"), 2);
  EXPECT_NE(err().find("at2"), std::string::npos) << err();
}

// An SMC file of velocity is refused by its type, not read as acceleration.
TEST_F(RecordsCli, AnSmcFileOfVelocityIsRefusedByItsType) {
  std::string smc = "3 VELOCITY\n";
  for (int i = 0; i < 10; ++i) smc += "*\n";
  for (int i = 0; i < 6; ++i) {
    smc +=
        i == 1
            ? "    -32768    -32768    -32768    -32768    -32768    -32768    -32768         0\n"
        : i == 2
            ? "         3    -32768    -32768    -32768    -32768    -32768    -32768    -32768\n"
            : "    -32768    -32768    -32768    -32768    -32768    -32768    -32768    -32768\n";
  }
  for (int i = 0; i < 10; ++i) {
    smc += i == 0 ? "  0.1700000E+39  0.1000000E+03  0.1700000E+39  0.1700000E+39  0.1700000E+39\n"
                  : "  0.1700000E+39  0.1700000E+39  0.1700000E+39  0.1700000E+39  0.1700000E+39\n";
  }
  smc += " 1.0000000E+00 2.0000000E+00 3.0000000E+00\n";
  write("v.smc", smc);
  EXPECT_EQ(run("spectrum v.smc --periods 0.1"), 2);
  EXPECT_EQ(err(),
            "structnum: v.smc:1: the SMC data type is '3 VELOCITY', not an accelerogram (0 "
            "unknown, 1 uncorrected or 2 corrected): only acceleration records are read\n");
  EXPECT_EQ(out(), "");
}

// The bound on a header's count is said in the tool's words, whichever bound it is.
TEST_F(RecordsCli, SampleBoundsNameTheToolsOption) {
  write("r.AT2", at2("Event, 1/1/2000, Station, 090", "ACCELERATION IN UNITS OF G", "0.01"));
  EXPECT_EQ(run("spectrum r.AT2 --max-samples 100 --periods 0.1"), 2);
  EXPECT_EQ(err(),
            "structnum: r.AT2:4: NPTS= 200 exceeds the 100 samples allowed (--max-samples raises "
            "the bound)\n");
  write("tv.txt", "t a (g)\n0 0\n1 1\n");
  EXPECT_EQ(run("spectrum tv.txt --dt 0.001 --max-samples 100 --periods 0.1"), 2);
  EXPECT_EQ(
      err(),
      "structnum: tv.txt: resampling at 0.001 s would give about 1001 samples from the 2 rows "
      "of the file, more than the 100 allowed (100 per row, at most 100; --max-samples raises "
      "the bound)\n");
}

#ifndef _WIN32
// A FIFO that a thread fills with `text` once a reader opens it; the writer gives up after 60 s
// without one.
class FifoWriter {
 public:
  FifoWriter(const std::filesystem::path& path, std::string text) {
    if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    thread_ = std::thread([path, t = std::move(text)] {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      int fd = -1;
      while ((fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      if (fd < 0) return;
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      for (std::size_t at = 0; at < t.size();) {
        const ssize_t n = ::write(fd, t.data() + at, t.size() - at);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
      }
      ::close(fd);
    });
  }
  ~FifoWriter() { thread_.join(); }
  FifoWriter(const FifoWriter&) = delete;
  FifoWriter& operator=(const FifoWriter&) = delete;

 private:
  std::thread thread_;
};

// Every command reads a FIFO as it reads the same text from a file: once (a second opening would
// wait for a writer that is gone), the format told by the content. The run is limited to 60 s.
TEST_F(RecordsCli, EveryCommandReadsAFifoOnce) {
  const std::string text =
      at2("Event, 1/1/2000, Station, 090", "ACCELERATION IN UNITS OF G", "0.01");
  write("file/rec.AT2", text);
  write("file/h2.AT2", text);
  std::filesystem::create_directories(dir_ / "fifo");
  write("fifo/h2.AT2", text);
  for (const char* command : {"spectrum rec.AT2 --periods 0.1,1", "measures rec.AT2",
                              "fourier rec.AT2", "rotd rec.AT2 h2.AT2 --periods 0.1,1"}) {
    ASSERT_EQ(runIn(std::string(command) + " --out ../file.csv", "file"), 0) << command << err();
    const std::filesystem::path fifo = dir_ / "fifo" / "rec.AT2";
    std::filesystem::remove(fifo);
    {
      const FifoWriter writer(fifo, text);
      EXPECT_EQ(runIn(std::string(command) + " --out ../fifo.csv", "fifo", 60), 0)
          << command << ": " << err();
    }
    EXPECT_EQ(file("fifo.csv"), file("file.csv")) << command;
  }
}

// A file of several channels through a FIFO: every channel, read at once.
TEST_F(RecordsCli, AFileOfSeveralChannelsThroughAFifo) {
  STRUCTNUM_REQUIRE_DATA("records/formats/dmg/ce36456p_CE36456.V2");
  const std::string text = st::slurp(st::dataDir() / "records/formats/dmg/ce36456p_CE36456.V2");
  write("file/ce.V2", text);
  ASSERT_EQ(runIn("spectrum ce.V2 --periods 0.1,1 --out ../file.csv", "file"), 0) << err();
  std::filesystem::create_directories(dir_ / "fifo");
  {
    const FifoWriter writer(dir_ / "fifo" / "ce.V2", text);
    EXPECT_EQ(runIn("spectrum ce.V2 --periods 0.1,1 --out ../fifo.csv", "fifo", 60), 0) << err();
  }
  EXPECT_EQ(file("fifo.csv"), file("file.csv"));
  EXPECT_NE(file("fifo.csv").find("ce.V2 chan 3"), std::string::npos);
}
#endif

}  // namespace
