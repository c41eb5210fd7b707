// `structnum fourier` end to end: the raw and smoothed amplitude spectra as CSV equal to the C++
// API's, JSON with its units, bandwidth and frequencies, the log-log plot, and bad input refused
// with exit code 2, one message naming the file or option, and no output file left behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "structnum/fourier.hpp"
#include "tool_test.hpp"

namespace {

namespace st = structnum::testing;

class FourierCli : public st::ToolTest {
 protected:
  FourierCli() : ToolTest("structnum_fourier_") {}
};

TEST_F(FourierCli, WritesTheRawAndSmoothedSpectraAsTheApiComputesThem) {
  std::vector<double> samples;
  write("r.AT2", st::at2Text(&samples));  // 400 samples at 0.01 s, in g
  const st::Outcome o = run("fourier r.AT2");
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.err, "");
  const structnum::FourierSpectrum raw = structnum::fourierSpectrum(samples, 0.01);
  const std::vector<double> grid = structnum::smoothingFrequencies(raw);
  const std::vector<double> smoothed = structnum::konnoOhmachi(raw, grid);
  const auto rows = st::csvRows(o.out);
  ASSERT_EQ(rows.size(), 1 + raw.frequencies.size() + grid.size());
  EXPECT_EQ(rows[0], (std::vector<std::string>{"spectrum", "frequency_hz", "fas_g_s"}));
  // 0.25 Hz (1 / 4 s) to 50 Hz, the grid 10^(i/20) from 10^(-12/20) to 10^(33/20).
  EXPECT_EQ(raw.frequencies.size(), 201u);
  EXPECT_EQ(grid.size(), 46u);
  for (std::size_t k = 0; k < raw.frequencies.size(); ++k) {
    const auto& row = rows[1 + k];
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[0], "raw");
    EXPECT_NEAR(std::stod(row[1]), raw.frequencies[k], 1e-9 * raw.frequencies[k]);
    EXPECT_NEAR(std::stod(row[2]), raw.amplitudes[k], 1e-9 * raw.amplitudes[k]) << k;
  }
  for (std::size_t k = 0; k < grid.size(); ++k) {
    const auto& row = rows[1 + raw.frequencies.size() + k];
    EXPECT_EQ(row[0], "smoothed");
    EXPECT_NEAR(std::stod(row[1]), grid[k], 1e-9 * grid[k]);
    EXPECT_NEAR(std::stod(row[2]), smoothed[k], 1e-9 * smoothed[k]) << k;
  }
}

TEST_F(FourierCli, WritesJsonAndAPlotWithTheOptionsGiven) {
  std::vector<double> samples;
  write("r.AT2", st::at2Text(&samples));
  write("f.txt", "frequency\n0.5\n2\n# a comment\n20\n");
  for (const char* frequencies : {"0.5,2,20", "f.txt"}) {
    const st::Outcome o = run(std::string("fourier r.AT2 --units cm/s2 --bandwidth 20 ") +
                              "--frequencies " + frequencies + " --out s.json --plot s.svg");
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_TRUE(st::contains(o.err, "wrote s.json (201 raw and 3 smoothed frequencies)")) << o.err;
    EXPECT_TRUE(st::contains(o.err, "wrote s.svg (plot of r.AT2)")) << o.err;
    const auto j = nlohmann::json::parse(file("s.json"));
    EXPECT_EQ(j["unit"], "cm/s2 s");
    EXPECT_EQ(j["samples"], 400);
    EXPECT_EQ(j["smoothed"]["bandwidth"], 20.0);
    EXPECT_EQ(j["smoothed"]["frequency_hz"], (std::vector<double>{0.5, 2.0, 20.0}));
    const structnum::FourierSpectrum raw = structnum::fourierSpectrum(samples, 0.01);
    const std::vector<double> fcs = {0.5, 2.0, 20.0};
    EXPECT_EQ(j["smoothed"]["fas_cm_s2_s"].get<std::vector<double>>(),
              structnum::konnoOhmachi(raw, fcs, {20.0}));
    EXPECT_EQ(j["raw"]["fas_cm_s2_s"].get<std::vector<double>>(), raw.amplitudes);
    EXPECT_TRUE(st::contains(j["processing"].get<std::string>(), "without taper"));
    const std::string svg = file("s.svg");
    EXPECT_TRUE(st::contains(svg, "<svg")) << svg.substr(0, 200);
    EXPECT_TRUE(st::contains(svg, "Frequency f [Hz]"));
    EXPECT_TRUE(st::contains(svg, "Fourier amplitude [cm/s2 s]"));
    EXPECT_TRUE(st::contains(svg, "smoothed (b = 20)"));
  }
}

TEST_F(FourierCli, RefusesBadInputWithOneMessageAndWritesNothing) {
  write("r.AT2", st::at2Text());
  write("one.txt", "0.1\n0.2\n0.3\n0.1\n");
  write("nounit.AT2", st::at2Header("Test, 1/1/2000, Station, 000", "ACCELERATION TIME SERIES") +
                          "NPTS=    400, DT=   .0100 SEC,\n" + st::at2Values(400));
  struct Case {
    std::string args, message;
  };
  for (const Case& c : std::vector<Case>{
           {"missing.AT2", "missing.AT2: cannot be opened"},
           {"one.txt", "one.txt: holds one column of values; give its time step with --dt"},
           {"r.AT2 --dt 0.02", "r.AT2: a PEER AT2 file states its own time step"},
           {"nounit.AT2", "nounit.AT2: the file does not state the unit"},
           {"r.AT2 --units furlong", "--units: 'furlong' is not a unit"},
           {"r.AT2 --format-in xyz", "--format-in: xyz not in {at2,smc,"},
           {"r.AT2 --channel -1", "--channel: Value -1 not in range 1 to 1000000"},
           {"r.AT2 --bandwidth 0", "--bandwidth: 0 must be positive"},
           {"r.AT2 --bandwidth -40", "--bandwidth: -40 must be positive"},
           {"r.AT2 --frequencies 1,e", "--frequencies: 'e' is not a number"},
           {"r.AT2 --frequencies 0,1", "--frequencies: 0 Hz is not positive"},
           {"r.AT2 --frequencies 1,60",
            "--frequencies: 60 Hz is above 50 Hz, the Nyquist "
            "frequency of r.AT2"},
           {"r.AT2 --frequencies missing.txt", "--frequencies: missing.txt"},
           {"r.AT2 --format xml", "--format"},
       }) {
    const st::Outcome o = run("fourier " + c.args + " --out s.csv --plot s.svg");
    EXPECT_EQ(o.code, 2) << c.args;
    EXPECT_EQ(o.out, "") << c.args;
    EXPECT_TRUE(st::contains(o.err, c.message)) << c.args << ": " << o.err;
    EXPECT_EQ(o.err.find("structnum:"), o.err.rfind("structnum:")) << o.err;  // one message
    EXPECT_EQ(others({"r.AT2", "one.txt", "nounit.AT2"}), std::vector<std::string>{}) << c.args;
  }
  const st::Outcome png = run("fourier r.AT2 --plot s.png");
  EXPECT_EQ(png.code, 2);
  EXPECT_TRUE(st::contains(png.err, "--plot: 's.png' does not end in .svg")) << png.err;
}

}  // namespace
