// `structnum history` end to end, and the PNG plots of every command.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tool_test.hpp"

namespace structnum::testing {
namespace {

class HistoryTool : public ToolTest {
 protected:
  HistoryTool() : ToolTest("structnum_history_") {}
};

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The CSV's velocity and displacement are the trapezoidal integrals from rest of the samples as
// written, in cm/s2 (g times 980.665), computed here on their own.
TEST_F(HistoryTool, CsvIntegratesFromRestByTheTrapezoidalRule) {
  std::vector<double> a;
  write("rec.AT2", at2Text(&a));
  const Outcome o = run("history rec.AT2");
  ASSERT_EQ(o.code, 0) << o.err;
  const auto rows = csvRows(o.out);
  ASSERT_EQ(rows.size(), a.size() + 1);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"time_s", "acc_g", "vel_cm_s", "disp_cm"}));
  double v = 0.0, d = 0.0;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (k > 0) {
      const double vNext = v + 0.5 * 0.01 * (a[k - 1] + a[k]) * 980.665;
      d += 0.5 * 0.01 * (v + vNext);
      v = vNext;
    }
    const auto& r = rows[k + 1];
    ASSERT_EQ(r.size(), 4u);
    EXPECT_NEAR(std::stod(r[0]), 0.01 * static_cast<double>(k), 1e-12);
    EXPECT_NEAR(std::stod(r[1]), a[k], 1e-12);
    EXPECT_NEAR(std::stod(r[2]), v, 1e-8 * (1.0 + std::fabs(v)));
    EXPECT_NEAR(std::stod(r[3]), d, 1e-8 * (1.0 + std::fabs(d)));
  }
}

// The peaks marked on the plot are those measures reports.
TEST_F(HistoryTool, PlotStacksThreePanelsWithTheirPeaksMarked) {
  write("rec.AT2", at2Text());
  const Outcome m = run("measures rec.AT2");
  ASSERT_EQ(m.code, 0) << m.err;
  const auto cells = csvRows(m.out);
  const Outcome o = run("history rec.AT2 --plot h.svg");
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "");
  const std::string svg = file("h.svg");
  EXPECT_EQ(occurrences(svg, "<g class=\"panel\">"), 3u);
  EXPECT_EQ(occurrences(svg, "<circle "), 3u);
  EXPECT_EQ(occurrences(svg, "class=\"marker-label\""), 3u);
  EXPECT_EQ(occurrences(svg, ">time [s]<"), 1u);
  // PGA, PGV and PGD of measures, to the six digits the labels carry, in panel order.
  std::vector<double> marked;
  for (std::size_t at = svg.find(">peak "); at != std::string::npos;
       at = svg.find(">peak ", at + 1)) {
    marked.push_back(std::stod(svg.substr(at + 6)));
  }
  ASSERT_EQ(marked.size(), 3u);
  for (std::size_t c = 1; c <= 3; ++c) {
    const double peak = std::stod(cells[1][c]);
    EXPECT_NEAR(std::fabs(marked[c - 1]), peak, 1e-5 * peak) << cells[0][c];
  }
}

TEST_F(HistoryTool, PlotAsPng) {
  write("rec.AT2", at2Text());
  const Outcome o = run("history rec.AT2 --plot h.png");
  if (o.code == 2 && contains(o.err, "librsvg")) GTEST_SKIP() << "built without PNG: " << o.err;
  ASSERT_EQ(o.code, 0) << o.err;
  const std::string png = file("h.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  const auto be32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>(png[at + k]);
    return v;
  };
  // The SVG document's own size in pixels.
  ASSERT_EQ(run("history rec.AT2 --plot h.svg").code, 0);
  const std::string svg = file("h.svg");
  const std::size_t w = svg.find("width=\""), h = svg.find("height=\"");
  EXPECT_EQ(be32(16), std::stoul(svg.substr(w + 7)));
  EXPECT_EQ(be32(20), std::stoul(svg.substr(h + 8)));
}

// Every command's --plot writes a PNG image for a name ending in .png: the SVG it writes for the
// same run, drawn at that document's size.
TEST_F(HistoryTool, EveryPlotTakesPng) {
  write("a.AT2", at2Text());
  write("b.AT2", at2Header("Test, 1/1/2000, Station, 090") + "NPTS=    400, DT=   .0100 SEC,\n" +
                     at2Values(400, 0.02));
  for (const char* args :
       {"spectrum a.AT2 --plot p", "spectrum a.AT2 --tripartite --plot p", "fourier a.AT2 --plot p",
        "rotd a.AT2 b.AT2 --plot p", "inelastic a.AT2 --periods 0.5,1 --ductility 2 --plot p",
        "history a.AT2 --plot p"}) {
    SCOPED_TRACE(args);
    const Outcome svg = run(std::string(args) + ".svg --out o.txt --force");
    ASSERT_EQ(svg.code, 0) << svg.err;
    const Outcome png = run(std::string(args) + ".png --out o.txt --force");
    if (png.code == 2 && contains(png.err, "librsvg")) GTEST_SKIP() << png.err;
    ASSERT_EQ(png.code, 0) << png.err;
    const std::string image = file("p.png"), document = file("p.svg");
    ASSERT_GT(image.size(), 24u);
    EXPECT_EQ(image.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    const auto be32 = [&](std::size_t at) {
      std::uint32_t v = 0;
      for (std::size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>(image[at + k]);
      return v;
    };
    EXPECT_EQ(be32(16), std::stoul(document.substr(document.find("width=\"") + 7)));
    EXPECT_EQ(be32(20), std::stoul(document.substr(document.find("height=\"") + 8)));
  }
}

TEST_F(HistoryTool, RefusesOtherPlotNamesAndSeveralRecords) {
  write("a.AT2", at2Text());
  write("b.AT2", at2Text());
  struct Case {
    const char* args;
    const char* says;
  };
  for (const Case& c : {Case{"history a.AT2 --plot h.pdf", "neither .svg nor .png"},
                        Case{"history a.AT2 b.AT2 --plot h.svg", "give one RECORD"},
                        Case{"history", "give one or more RECORD"}}) {
    const Outcome o = run(c.args);
    EXPECT_EQ(o.code, 2) << c.args;
    EXPECT_TRUE(contains(o.err, c.says)) << c.args << ": " << o.err;
  }
  EXPECT_TRUE(others({"a.AT2", "b.AT2"}).empty());
}

}  // namespace
}  // namespace structnum::testing
