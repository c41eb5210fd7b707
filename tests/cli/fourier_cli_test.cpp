// `structnum fourier` end to end: the raw and smoothed amplitude spectra as CSV equal to the C++
// API's in columns of their own, several records, the output units, JSON with its units, bandwidth,
// frequencies and lobe counts, the log-log plot to the Nyquist frequency, and bad input refused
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

// The raw spectrum at the transform's frequencies and the smoothed one beside it, in columns of
// their own, each record's rows after the last's.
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
  ASSERT_EQ(rows.size(), 1 + raw.frequencies.size());
  EXPECT_EQ(rows[0],
            (std::vector<std::string>{"record", "frequency_hz", "fas_g_s", "smoothed_frequency_hz",
                                      "smoothed_fas_g_s", "smoothed_lobe_frequencies"}));
  // 0.25 Hz (1 / 4 s) to 50 Hz; the grid 10^(i/20) up to 10^(33/20) from where the main lobe at
  // b = 40 (fc 10^(-pi/40) to fc 10^(pi/40)) holds 3 frequencies 0.25 Hz apart: at 10^(5/20) =
  // 1.78 Hz, 1.49 to 2.13 Hz holds 1.5, 1.75 and 2 Hz; at 10^(4/20) = 1.58 Hz only 1.5 and 1.75.
  EXPECT_EQ(raw.frequencies.size(), 201u);
  ASSERT_EQ(grid.size(), 29u);
  EXPECT_NEAR(grid.front(), std::pow(10.0, 5.0 / 20.0), 1e-12);
  for (std::size_t k = 0; k < raw.frequencies.size(); ++k) {
    std::vector<std::string> row = rows[1 + k];
    row.resize(6);  // the blank cells of the smoothed columns below its last
    EXPECT_EQ(row[0], "r.AT2");
    EXPECT_NEAR(std::stod(row[1]), raw.frequencies[k], 1e-9 * raw.frequencies[k]);
    EXPECT_NEAR(std::stod(row[2]), raw.amplitudes[k], 1e-9 * raw.amplitudes[k]) << k;
    if (k < grid.size()) {
      EXPECT_NEAR(std::stod(row[3]), grid[k], 1e-9 * grid[k]);
      EXPECT_NEAR(std::stod(row[4]), smoothed[k], 1e-9 * smoothed[k]) << k;
      EXPECT_EQ(std::stoul(row[5]), structnum::mainLobeFrequencies(raw, grid[k]));
      EXPECT_GE(std::stoul(row[5]), structnum::kSmoothingLobeFrequencies);
    } else {
      EXPECT_EQ(row[3] + row[4] + row[5], "") << k;
    }
  }
  // Several records in one run, one after the other; amplitudes converted to cm/s.
  write("s.AT2", st::at2Text());
  const st::Outcome two = run("fourier r.AT2 s.AT2 --output-units cm/s2");
  ASSERT_EQ(two.code, 0) << two.err;
  const auto both = st::csvRows(two.out);
  ASSERT_EQ(both.size(), 1 + 2 * raw.frequencies.size());
  EXPECT_EQ(both[0][2], "fas_cm_s");
  EXPECT_EQ(both[0][4], "smoothed_fas_cm_s");
  EXPECT_EQ(both[1][0], "r.AT2");
  EXPECT_EQ(both[1 + raw.frequencies.size()][0], "s.AT2");
  for (std::size_t k = 1; k < 5; ++k) {
    EXPECT_NEAR(std::stod(both[1 + k][2]), raw.amplitudes[k] * 980.665,
                1e-9 * raw.amplitudes[k] * 980.665);
    EXPECT_NEAR(std::stod(both[1 + k][4]), smoothed[k] * 980.665, 1e-9 * smoothed[k] * 980.665);
  }
}

// --window: the truncated window of other programs, the API's, named in the JSON.
TEST_F(FourierCli, SmoothsOverATruncatedWindowWhenAsked) {
  std::vector<double> samples;
  write("r.AT2", st::at2Text(&samples));
  const st::Outcome o = run("fourier r.AT2 --window 3 --frequencies 2,5,20 --out s.json");
  ASSERT_EQ(o.code, 0) << o.err;
  const auto j = nlohmann::json::parse(file("s.json"));
  EXPECT_EQ(j["smoothing"]["window"], 3.0);
  const structnum::FourierSpectrum raw = structnum::fourierSpectrum(samples, 0.01);
  const std::vector<double> fcs = {2.0, 5.0, 20.0};
  const std::vector<double> windowed =
      structnum::konnoOhmachi(raw, fcs, {40.0, structnum::kSmoothingTolerance, 3.0});
  const std::vector<double> full = structnum::konnoOhmachi(raw, fcs);
  const std::vector<double> got = j["records"][0]["smoothed"]["fas_g_s"];
  ASSERT_EQ(got.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(got[i], windowed[i]) << fcs[i];
    EXPECT_NE(got[i], full[i]) << fcs[i];
  }
  const st::Outcome plain = run("fourier r.AT2 --frequencies 2 --out p.json");
  ASSERT_EQ(plain.code, 0) << plain.err;
  EXPECT_FALSE(nlohmann::json::parse(file("p.json"))["smoothing"].contains("window"));
}

TEST_F(FourierCli, WritesJsonAndAPlotWithTheOptionsGiven) {
  std::vector<double> samples;
  write("r.AT2", st::at2Text(&samples));
  write("f.txt", "frequency\n0.5\n2\n# a comment\n20\n");
  for (const char* frequencies : {"0.5,2,20", "f.txt"}) {
    const st::Outcome o = run(std::string("fourier r.AT2 --output-units cm/s2 --bandwidth 20 ") +
                              "--frequencies " + frequencies + " --out s.json --plot s.svg");
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_TRUE(st::contains(o.err, "wrote s.json (201 raw and 3 smoothed frequencies)")) << o.err;
    EXPECT_TRUE(st::contains(o.err, "wrote s.svg (plot of r.AT2)")) << o.err;
    // At 0.5 Hz the main lobe at b = 20 (0.35 to 0.72 Hz) holds only the 0.5 Hz of the transform.
    EXPECT_TRUE(st::contains(o.err,
                             "warning: r.AT2: the smoothing window's main lobe holds fewer "
                             "than 3 of the transform's frequencies at 0.5 Hz"))
        << o.err;
    const auto j = nlohmann::json::parse(file("s.json"));
    EXPECT_EQ(j["unit"], "cm/s");
    EXPECT_EQ(j["smoothing"]["bandwidth"], 20.0);
    ASSERT_EQ(j["records"].size(), 1u);
    const auto& r = j["records"][0];
    EXPECT_EQ(r["samples"], 400);
    EXPECT_EQ(r["record_unit"], "g");
    EXPECT_EQ(r["nyquist_hz"], 50.0);
    EXPECT_EQ(r["smoothed"]["bandwidth"], 20.0);
    EXPECT_EQ(r["smoothed"]["frequency_hz"], (std::vector<double>{0.5, 2.0, 20.0}));
    EXPECT_EQ(r["smoothed"]["lobe_frequencies"], (std::vector<std::size_t>{1, 6, 59}));
    const structnum::FourierSpectrum raw = structnum::fourierSpectrum(samples, 0.01);
    const std::vector<double> fcs = {0.5, 2.0, 20.0};
    std::vector<double> smoothed = structnum::konnoOhmachi(raw, fcs, {20.0});
    for (double& v : smoothed) v *= 980.665;
    std::vector<double> amplitudes = raw.amplitudes;
    for (double& v : amplitudes) v *= 980.665;
    EXPECT_EQ(r["smoothed"]["fas_cm_s"].get<std::vector<double>>(), smoothed);
    EXPECT_EQ(r["raw"]["fas_cm_s"].get<std::vector<double>>(), amplitudes);
    EXPECT_TRUE(st::contains(j["processing"].get<std::string>(), "without taper"));
    const std::string svg = file("s.svg");
    EXPECT_TRUE(st::contains(svg, "<svg")) << svg.substr(0, 200);
    EXPECT_TRUE(st::contains(svg, "Frequency f [Hz]"));
    EXPECT_TRUE(st::contains(svg, "Fourier amplitude [cm/s]"));
    EXPECT_TRUE(st::contains(svg, "smoothed (b = 20)"));
    // The raw spectrum a thin light line, not dashed; the axis ends at 50 Hz, no tick beyond.
    EXPECT_FALSE(st::contains(svg, "stroke-dasharray")) << svg;
    EXPECT_TRUE(st::contains(svg, "stroke-width=\"0.75\" stroke-opacity=\"0.35\""));
    EXPECT_TRUE(st::contains(svg, "text-anchor=\"middle\">10</text>"));
    EXPECT_FALSE(st::contains(svg, "text-anchor=\"middle\">100</text>"));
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
           {"r.AT2 --output-units furlong", "--output-units: 'furlong' is not a unit"},
           {"r.AT2 --units cm/s2", "r.AT2: the file states its values in g, not cm/s2"},
           {"r.AT2 missing.AT2", "missing.AT2: cannot be opened"},
           {"r.AT2 --format-in xyz", "--format-in: xyz not in {at2,smc,"},
           {"r.AT2 --channel -1", "--channel: Value -1 not in range 1 to 1000000"},
           {"r.AT2 --bandwidth 0", "--bandwidth: 0 must be positive"},
           {"r.AT2 --bandwidth -40", "--bandwidth: -40 must be positive"},
           {"r.AT2 --window -1", "--window: -1 must be 0 or positive and finite"},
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
  const st::Outcome pdf = run("fourier r.AT2 --plot s.pdf");
  EXPECT_EQ(pdf.code, 2);
  EXPECT_TRUE(st::contains(pdf.err, "--plot: 's.pdf' ends in neither .svg nor .png")) << pdf.err;
}

}  // namespace
