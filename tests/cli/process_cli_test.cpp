// `structnum process` end to end: the CSV equal to the C++ API's processed record (to 10
// significant digits, and bit for bit with --round-trip), AT2 that reads back with the
// processing on its title line, several records into a folder, and bad input refused with exit
// code 2, one message naming the value, and no output file left behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "structnum/processing.hpp"
#include "structnum/records.hpp"
#include "tool_test.hpp"

namespace {

namespace st = structnum::testing;
namespace sn = structnum;

// Each test runs the tool on files in the fixture's folder dir_ and sets its output against the
// library called in the same process. The tool is given relative names such as r.AT2, so write(),
// run() and the checks on dir_ must all mean the same folder.
class ProcessCli : public st::ToolTest {
 protected:
  ProcessCli() : ToolTest("structnum_process_") {}

  // The small AT2 record (400 samples at 0.01 s, in g) and the API's processing of it.
  sn::ProcessedRecord expected(const sn::ProcessingSteps& steps) {
    // Besides returning the reference result this leaves r.AT2 on disk, so a test must call it
    // before it runs the tool on that name. The samples processed here are the ones at2Text
    // reports for the text it wrote; the bit-for-bit comparisons rest on them being the very
    // doubles the tool reads from the file.
    std::vector<double> samples;
    write("r.AT2", st::at2Text(&samples));
    sn::Record r;
    r.timeStep = 0.01;
    r.samples = samples;
    r.unit = sn::AccelerationUnit::g;
    return sn::process(r, steps);
  }
};

TEST_F(ProcessCli, WritesTimeAccelerationVelocityAndDisplacementAsTheApi) {
  sn::ProcessingSteps s;
  s.highpass = 0.5;
  s.lowpass = 20.0;
  s.order = 2;
  s.convention = sn::FilterConvention::causal;
  s.taperFraction = 0.1;
  s.mean = sn::MeanRemoval::whole;
  const sn::ProcessedRecord p = expected(s);
  // The same command runs twice against one reference, so the two passes differ only in how many
  // digits are printed.
  for (const bool roundTrip : {false, true}) {
    const st::Outcome o =
        run(std::string("process r.AT2 --highpass 0.5 --lowpass 20 --order 2 --filter causal "
                        "--taper 0.1 --demean") +
            (roundTrip ? " --round-trip" : ""));
    ASSERT_EQ(o.code, 0) << o.err;
    // The pads stay in the output because --strip-pads is not given: 300 samples at 0.01 s are 3 s
    // on each side, which turns the 400 samples read into 1000.
    EXPECT_TRUE(st::contains(o.err, "note: r.AT2: the zero pads (300 samples before, 300 after)"))
        << o.err;
    const auto rows = st::csvRows(o.out);
    ASSERT_EQ(rows.size(), 1 + p.acceleration.size());
    EXPECT_EQ(rows[0], (std::vector<std::string>{"time_s", "acc_g", "vel_cm_s", "disp_cm"}));
    for (std::size_t i = 0; i < p.acceleration.size(); ++i) {
      const auto& row = rows[1 + i];
      ASSERT_EQ(row.size(), 4u);
      // Time counts from startTime, not from zero, because the output begins with the leading pad.
      // With --round-trip this column is compared exactly too, so the tool has to form its times
      // as start plus index times step; adding up the step row by row would round differently.
      const double t = p.startTime + static_cast<double>(i) * 0.01;
      const std::vector<double> want{t, p.acceleration[i], p.velocity[i], p.displacement[i]};
      for (std::size_t c = 0; c < 4; ++c) {
        if (roundTrip) {
          EXPECT_EQ(std::stod(row[c]), want[c]) << i << " " << c;
        } else {
          // Rounding to 10 significant digits moves a value by at most 5e-10 of itself, which is
          // inside the relative tolerance of 1e-9. Where the expected value is zero only the
          // 1e-300 remains, so the printed value must be zero as well.
          EXPECT_NEAR(std::stod(row[c]), want[c], 1e-9 * std::fabs(want[c]) + 1e-300) << i;
        }
      }
    }
  }
}

TEST_F(ProcessCli, WritesAt2ThatReadsBackWithItsProcessing) {
  sn::ProcessingSteps s;
  // Order and filter convention are left unset here and on the command line, so the test also
  // holds the tool's defaults to the library's; the title checked below shows them as order 4,
  // acausal.
  s.highpass = 0.5;
  s.stripPads = true;
  s.baseline = sn::Baseline::nga;
  const sn::ProcessedRecord p = expected(s);
  // No --format is given: the extension of the --out name has to select AT2. A folder name cannot
  // do that, which is why the test with several records passes --format at2.
  const st::Outcome o =
      run("process r.AT2 --highpass 0.5 --strip-pads --baseline nga --round-trip --out p.AT2");
  ASSERT_EQ(o.code, 0) << o.err;
  const sn::Record back = sn::readRecord(dir_ / "p.AT2");
  EXPECT_TRUE(st::contains(back.title, "processed by structnum:")) << back.title;
  EXPECT_TRUE(st::contains(back.title, "Butterworth high-pass 0.5 Hz, order 4, acausal"));
  EXPECT_TRUE(st::contains(back.title, "NGA-West2"));
  EXPECT_EQ(back.timeStep, 0.01);
  // Stripping the pads brings the length back to the 400 samples read.
  ASSERT_EQ(back.samples.size(), 400u);
  for (std::size_t i = 0; i < 400; ++i) EXPECT_EQ(back.samples[i], p.acceleration[i]) << i;
}

TEST_F(ProcessCli, WritesSeveralRecordsIntoAFolder) {
  write("a.AT2", st::at2Text());
  write("b.AT2", st::at2Text());
  // The folder exists before the run, so --out names a folder and each record gets a file of its
  // own, named after its input.
  std::filesystem::create_directory(dir_ / "out");
  const st::Outcome o = run("process a.AT2 b.AT2 --highpass 1 --format at2 --out out");
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(std::filesystem::exists(dir_ / "out" / "a_processed.AT2"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "out" / "b_processed.AT2"));
  // Two records and an --out that is not a folder: the command is refused with a message saying
  // what to give instead.
  const st::Outcome none = run("process a.AT2 b.AT2 --highpass 1 --out x.csv");
  EXPECT_EQ(none.code, 2);
  EXPECT_TRUE(st::contains(none.err, "give --out FOLDER")) << none.err;
}

// spectrum and rotd with the processing options compute from the processed record: the same
// spectrum as of the record process writes (to 17 digits, so the same doubles).
TEST_F(ProcessCli, SpectrumAndRotdTakeTheProcessingOptions) {
  write("r.AT2", st::at2Text());
  const std::string steps = "--highpass 0.5 --lowpass 30 --taper 0.05 --baseline poly:2";
  // This must run before the spectrum of p.AT2 below. It needs --round-trip, since with fewer
  // digits that spectrum would start from slightly different samples and the exact comparison of
  // the two outputs could fail.
  ASSERT_EQ(run("process r.AT2 --round-trip --out p.AT2 " + steps).code, 0);
  const st::Outcome direct = run("spectrum p.AT2 --periods 0.05,0.2,1,3");
  const st::Outcome processed = run("spectrum r.AT2 --periods 0.05,0.2,1,3 " + steps);
  ASSERT_EQ(processed.code, 0) << processed.err;
  EXPECT_EQ(processed.out, direct.out);
  EXPECT_TRUE(st::contains(processed.err, "the zero pads")) << processed.err;
  const st::Outcome json = run("spectrum r.AT2 --periods 1 --format json " + steps);
  EXPECT_TRUE(st::contains(json.out, "processed: Butterworth band-pass 0.5-30 Hz")) << json.out;
  EXPECT_TRUE(st::contains(json.out, "processed: the least-squares polynomial of degree 2"));
  // 1 / (1.25 0.5 Hz) = 1.6 s: the period of 3 s is beyond the usable band.
  EXPECT_TRUE(st::contains(processed.err,
                           "warning: r.AT2: 1 period (3 s) beyond the longest usable period 1.6 s "
                           "of the high-pass corner 0.5 Hz"))
      << processed.err;
  // Guards against the options being accepted but ignored: the record as read must give another
  // spectrum.
  const st::Outcome raw = run("spectrum r.AT2 --periods 0.05,0.2,1,3");
  EXPECT_NE(raw.out, processed.out);
  write("s.AT2", st::at2Text());
  const st::Outcome rotd = run("rotd r.AT2 s.AT2 --periods 0.2,1,2,3 " + steps);
  ASSERT_EQ(rotd.code, 0) << rotd.err;
  // With the limit at 1.6 s, the periods 0.2 and 1 s are usable and 2 and 3 s are not, hence the
  // plural and the range in the message.
  EXPECT_TRUE(st::contains(rotd.err, "warning: 2 periods (2 to 3 s) beyond the longest usable"))
      << rotd.err;
  EXPECT_NE(rotd.out, run("rotd r.AT2 s.AT2 --periods 0.2,1,2,3").out);
  for (const char* command : {"spectrum r.AT2", "rotd r.AT2 s.AT2"}) {
    const st::Outcome bad = run(std::string(command) + " --highpass 50 --out x.csv");
    EXPECT_EQ(bad.code, 2) << command;
    EXPECT_TRUE(st::contains(bad.err, "high-pass corner 50 Hz is at or above the Nyquist"))
        << bad.err;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "x.csv"));
  }
}

// The K-NET record AOM005: --corners auto takes the 15 s before its trigger as the noise and
// gives the record the API processes with the corners snrCorners chooses; --raise-highpass from
// a corner too low reports each raise.
TEST_F(ProcessCli, ChoosesCornersAndRaisesTheHighPassOne) {
  STRUCTNUM_REQUIRE_DATA("records/formats/knet/AOM0051801241951.EW");
  const std::string file = (st::dataDir() / "records/formats/knet/AOM0051801241951.EW").string();
  const sn::Record record = sn::readRecord(file);
  sn::ProcessingSteps s;
  // The flag is on only while snrCorners chooses. It is then cleared and the corners are set by
  // hand, so the reference comes from explicit corners and shows that --corners auto amounts to
  // passing the chosen values.
  s.autoCorners = true;
  const sn::SnrCorners c = sn::snrCorners(record, s);
  s.autoCorners = false;
  s.highpass = c.highpass;
  s.lowpass = c.lowpass;
  const sn::ProcessedRecord p = sn::process(record, s);
  const st::Outcome o = run("process \"" + file + "\" --corners auto --round-trip");
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_TRUE(st::contains(o.err, "note: AOM0051801241951.EW: corners ")) << o.err;
  EXPECT_TRUE(st::contains(o.err, "chosen from the signal-to-noise ratio")) << o.err;
  EXPECT_TRUE(st::contains(o.err, "noise the first 15 s (1500 samples)")) << o.err;
  const auto rows = st::csvRows(o.out);
  ASSERT_EQ(rows.size(), 1 + p.acceleration.size());
  // The row count above covers the whole record; the values are sampled at every 97th row, in the
  // acceleration column only.
  for (std::size_t i = 0; i < p.acceleration.size(); i += 97) {
    EXPECT_EQ(std::stod(rows[1 + i][1]), p.acceleration[i]) << i;
  }
  // spectrum takes the corners chosen for the usable band: 1 / (1.25 fc) near 4.8 s.
  const st::Outcome spectrum =
      run("spectrum \"" + file + "\" --corners auto --periods 1,5,10 --out s.csv");
  ASSERT_EQ(spectrum.code, 0) << spectrum.err;
  // This holds as long as the chosen corner lies above 0.16 Hz, where 1 / (1.25 fc) is 5 s, and
  // does not exceed 0.8 Hz, beyond which the 1 s period would be counted too.
  EXPECT_TRUE(st::contains(spectrum.err, "2 periods (5 to 10 s) beyond the longest usable period"))
      << spectrum.err;
  const st::Outcome raised = run("process \"" + file +
                                 "\" --demean --taper 0.05 --highpass 0.011 --lowpass 20 "
                                 "--strip-pads --raise-highpass --out r.csv");
  ASSERT_EQ(raised.code, 0) << raised.err;
  // One raise multiplies the corner by 1.25: 0.011 x 1.25 = 0.01375 Hz.
  EXPECT_TRUE(st::contains(raised.err, "the high-pass corner raised from 0.011 to 0.01375 Hz"))
      << raised.err;
  EXPECT_TRUE(st::contains(raised.err, "the final displacement within 5 % of its peak"))
      << raised.err;
}

TEST_F(ProcessCli, RefusesBadInputNamingTheValue) {
  write("r.AT2", st::at2Text());  // 4 s at 0.01 s
  // Each pair holds the options and a part of the message they must produce. Several limits follow
  // from the record: a step of 0.01 s puts the Nyquist frequency at 1 / (2 x 0.01) = 50 Hz, and a
  // corner exactly there is refused; 3.99 s is the time of the last of 400 samples; and one period
  // of 0.1 Hz, 10 s, is longer than the 4 s recorded.
  for (const auto& [args, named] : std::vector<std::pair<std::string, std::string>>{
           {"--highpass 50", "high-pass corner 50 Hz is at or above the Nyquist frequency 50 Hz"},
           {"--lowpass 70", "low-pass corner 70 Hz is at or above the Nyquist"},
           {"--highpass 5 --lowpass 2", "high-pass corner 5 Hz is at or above the low-pass"},
           {"--highpass 1 --order 0", "filter order 0 is outside 1..12"},
           {"--highpass 1 --order 13", "filter order 13 is outside 1..12"},
           {"--order x", "--order: 'x' is not a whole number"},
           {"--taper 0.8", "taper fraction 0.8 is outside [0, 0.5]"},
           {"--pre-event 9", "pre-event window 9 s is outside (0, 3.99]"},
           {"--highpass 0.1", "shorter than one period of the high-pass corner 0.1 Hz"},
           {"--filter fast", "--filter: 'fast' is not acausal, causal or frequency"},
           {"--pad lots", "--pad: 'lots' is not auto, pow2, none"},
           {"--baseline poly:7", "detrend degree 7 is outside 1..6"},
           {"--baseline cubic", "--baseline: 'cubic' is not none, poly:N or nga"},
           {"--demean --pre-event 1", "--pre-event: give it or --demean, not both"},
           {"--corners auto", "has no noise window to choose corners from"},
           {"--corners auto --demean", "has no noise window"},
           {"--corners auto --highpass 1", "--corners auto: give it or --highpass and --lowpass"},
           {"--corners best", "--corners: 'best' is not auto"},
           {"--snr-threshold 2", "--snr-threshold: it goes with --corners auto"},
           {"--raise-highpass", "raising the high-pass corner for the drift needs a high-pass"}}) {
    // Naming an output file in every case is what gives the last check its meaning. The cases
    // share one folder and one name, so a file left by one of them would also fail those after it;
    // the first failure reported is the one to look at.
    const st::Outcome o = run("process r.AT2 --out p.csv " + args);
    EXPECT_EQ(o.code, 2) << args;
    EXPECT_TRUE(st::contains(o.err, named)) << args << ": " << o.err;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "p.csv")) << args;
  }
}

}  // namespace
