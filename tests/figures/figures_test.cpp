// Figures from their public description: the axes over the data or the ranges given, tripartite
// decades of one length, texts written as well-formed XML whatever bytes they hold, and the
// faults of a description named. The tool's figures are checked as drawn in tests/cli/plot_test.
#include "structnum/figures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "figures/figure_layout.hpp"
#include "figures/figure_parts.hpp"
#include "support/xml_check.hpp"

namespace {

namespace sf = structnum::figures;
using structnum::AxisKind;
using structnum::Figure;
using structnum::FigureRange;
using structnum::SeriesStyle;

Figure oneCurve() {
  Figure f;
  f.title = "a record";
  f.x.label = "Period T [s]";
  f.y.label = "PSA [g]";
  f.series.push_back({"a", {0.01, 0.1, 1.0, 20.0}, {1e-9, 2e-4, 0.9, 0.3}, 0, SeriesStyle::solid});
  return f;
}

// The logarithms of the ends an axis is drawn between, against the C library's.
void expectEnds(const sf::DrawnAxis& a, double least, double greatest, const std::string& what) {
  EXPECT_TRUE(a.log) << what;
  EXPECT_NEAR(a.lo, std::log10(least), 1e-15) << what;
  EXPECT_NEAR(a.hi, std::log10(greatest), 1e-15) << what;
}

TEST(FigureAxes, LogarithmicAxesRunFromTheLeastToTheGreatestValue) {
  struct Case {
    double least, greatest;
    int decades;  // the whole decades on the axis
  } cases[] = {
      {0.01, 20.0, 4},      // the standard periods: 0.01 s to 20 s, not to 100 s
      {0.0008, 0.85, 3},    // PSA in g
      {0.1, 10.0, 3},       // values on decades: both ends are decades
      {3.0e-7, 2.0e-5, 2},  // far from 1
      {0.3, 0.8, 0},        // within a decade
  };
  for (const Case& c : cases) {
    const sf::DrawnAxis a = sf::logarithmicAxis(c.least, c.greatest);
    expectEnds(a, c.least, c.greatest, std::to_string(c.least));
    EXPECT_EQ(a.divisions, c.decades) << c.least;
  }
  // One value: the decade centred on it.
  const sf::DrawnAxis one = sf::logarithmicAxis(0.5, 0.5);
  EXPECT_NEAR(one.lo, std::log10(0.5) - 0.5, 1e-15);
  EXPECT_NEAR(one.hi, std::log10(0.5) + 0.5, 1e-15);
  EXPECT_THROW(sf::logarithmicAxis(0.0, 1.0), std::invalid_argument);
}

TEST(FigureAxes, TheOrdinateSpansEveryValueAndTripartiteDecadesAreEqual) {
  Figure plot = oneCurve();
  sf::PlotFrame f = sf::plotFrame(plot);
  expectEnds(f.x, 0.01, 20.0, "x");
  expectEnds(f.y, 1e-9, 0.9, "y");  // the smallest value too: no floor below the peak
  // The curve fills the plot area: its first and last periods at the frame's sides, its least
  // and greatest values at the bottom and the top.
  EXPECT_NEAR(f.px(0.01), f.left, 1e-9);
  EXPECT_NEAR(f.px(20.0), f.left + f.width, 1e-9);
  EXPECT_NEAR(f.py(1e-9), f.top + f.height, 1e-9);
  EXPECT_NEAR(f.py(0.9), f.top, 1e-9);
  plot.tripartite = structnum::TripartiteGrid{"g", 980.665};
  f = sf::plotFrame(plot);
  EXPECT_DOUBLE_EQ(f.width / (f.x.hi - f.x.lo), f.height / (f.y.hi - f.y.lo));
  EXPECT_TRUE(f.width == 700.0 || f.height == 650.0);  // as large as the canvas allows
  // Linear axes are the library's layout over the data.
  plot.tripartite.reset();
  plot.x.kind = plot.y.kind = AxisKind::linear;
  f = sf::plotFrame(plot);
  EXPECT_EQ(f.x.lo, 0.0);
  EXPECT_EQ(f.x.hi, 20.0);
  EXPECT_NEAR(f.y.hi, 1.0, 1e-6);
}

TEST(FigureAxes, ARangeGivenIsSpannedWhateverTheData) {
  Figure plot = oneCurve();
  plot.x.range = FigureRange{0.05, 3.0};   // inside the data: the rest is clipped
  plot.y.range = FigureRange{1e-6, 50.0};  // beyond it
  const sf::PlotFrame f = sf::plotFrame(plot);
  expectEnds(f.x, 0.05, 3.0, "x");
  expectEnds(f.y, 1e-6, 50.0, "y");
  plot.x.kind = AxisKind::linear;
  plot.x.range = FigureRange{-5.0, 5.0};
  const sf::PlotFrame g = sf::plotFrame(plot);
  EXPECT_LE(g.x.lo, -5.0);
  EXPECT_GE(g.x.hi, 5.0);
}

// A logarithmic axis over a range given spans the range itself, and its ticks stop there: a
// Fourier spectrum's abscissa ends at its Nyquist frequency, not at the decade above it.
TEST(FigureAxes, ARangeGivenIsSpannedItselfWithTicksWithinIt) {
  Figure plot = oneCurve();
  plot.x.range = FigureRange{0.01, 50.0};
  const sf::PlotFrame f = sf::plotFrame(plot);
  EXPECT_DOUBLE_EQ(f.x.lo, -2.0);
  EXPECT_DOUBLE_EQ(f.x.hi, std::log10(50.0));
  EXPECT_DOUBLE_EQ(f.px(50.0), f.left + f.width);
  const std::vector<sf::Tick> ticks = sf::ticksOf(f.x, sf::axesStyle(f));
  ASSERT_FALSE(ticks.empty());
  EXPECT_DOUBLE_EQ(ticks.front().value, 0.01);
  EXPECT_DOUBLE_EQ(ticks.back().value, 50.0);  // the minor tick 5 x 10
  for (const sf::Tick& t : ticks) EXPECT_LE(t.value, 50.0 * (1 + 1e-12));
}

// The ticks of a logarithmic axis lie on it: the decades within it labelled, none beyond its ends.
TEST(FigureAxes, DecadeTicksLieWithinTheAxis) {
  Figure plot = oneCurve();
  plot.series.front().y = {0.01, 0.5, 0.2, 0.05};
  const std::string svg = structnum::renderSvg(plot);
  const std::regex label(
      R"re(<text x="([0-9.]+)" y="([0-9.]+)" class="tick-label"[^>]*>([^<]*)<)re");
  std::string xs;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), label); it != std::sregex_iterator();
       ++it) {
    if (std::stod((*it)[1]) >= 89.0) xs += (*it)[3].str() + " ";  // below the plot area
  }
  EXPECT_EQ(xs, "0.01 0.1 1 10 ");  // 0.01 s to 20 s: no 100
}

TEST(FigureAxes, FaultsOfTheDescriptionAreNamed) {
  struct Case {
    const char* name;
    void (*change)(Figure&);
    const char* message;
  } cases[] = {
      {"DescendingRange",
       [](Figure& f) {
         f.x.range = FigureRange{2.0, 1.0};
       },
       "figure.x.range: 2 to 1 is not an ascending finite range"},
      {"NotFinite",
       [](Figure& f) {
         f.y.range = FigureRange{0.0, std::numeric_limits<double>::infinity()};
       },
       "figure.y.range: 0 to inf is not an ascending finite range"},
      {"NotPositiveOnLog",
       [](Figure& f) {
         f.y.range = FigureRange{0.0, 1.0};
       },
       "figure.y.range: 0 is not positive, on a logarithmic axis"},
      {"NoSeries", [](Figure& f) { f.series.clear(); },
       "a logarithmic x axis needs a positive abscissa"},
      {"BadGrid",
       [](Figure& f) {
         f.tripartite = structnum::TripartiteGrid{"g", -1.0};
       },
       "figure.tripartite.accelerationInCm: -1 is not positive and finite"},
  };
  for (const Case& c : cases) {
    Figure f = oneCurve();
    c.change(f);
    try {
      (void)structnum::renderSvg(f);
      ADD_FAILURE() << c.name << ": not refused";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.name;
    }
  }
}

// Whatever bytes the texts hold, the document parses; the characters XML allows are kept.
TEST(FigureText, ControlCharactersAndStrayBytesLeaveTheDocumentWellFormed) {
  struct Case {
    const char* name;
    std::string raw, written;
  } cases[] = {
      {"Plain", "ELC180 - Imperial Valley", "ELC180 - Imperial Valley"},
      {"Markup", "a<b & \"c\">d", "a&lt;b &amp; &quot;c&quot;&gt;d"},
      {"StartOfHeading",
       "a\x01"
       "b",
       "ab"},
      {"Escape", "\x1b[31mred\x1b[0m", "[31mred[0m"},
      {"NulAndDel",
       std::string("a\0b\x7f"
                   "c",
                   5),
       "abc"},
      {"TabAndLineBreaksKept", "a\tb\nc\rd", "a\tb\nc\rd"},
      {"Utf8Kept", "D\xc3\xbczce \xe2\x80\x93 \xf0\x9f\x8c\x8d",
       "D\xc3\xbczce \xe2\x80\x93 \xf0\x9f\x8c\x8d"},
      {"Latin1Read", "D\xfczce", "D\xc3\xbczce"},
      {"TruncatedSequence", "a\xe2\x80", "a\xc3\xa2"},  // 0x80 as Latin-1 is a C1 control: left out
      {"C1ControlLeftOut",
       "a\xc2\x85"
       "b",
       "ab"},
      {"NonCharacter",
       "a\xef\xbf\xbf"
       "b",
       "ab"},
      // A surrogate is not UTF-8: 0xED and 0xA0 read as Latin-1, 0x80 a C1 control left out.
      {"Surrogate",
       "a\xed\xa0\x80"
       "b",
       "a\xc3\xad\xc2\xa0"
       "b"},
  };
  for (const Case& c : cases) {
    const std::string& expected = c.written;
    EXPECT_EQ(sf::xmlText(c.raw), expected) << c.name;
    Figure f = oneCurve();
    f.title = c.raw;
    f.subtitle = c.raw;
    f.x.label = c.raw;
    f.y.label = c.raw;
    f.series[0].label = c.raw;
    const std::string svg = structnum::renderSvg(f);
    EXPECT_EQ(structnum::testing::xmlError(svg), "") << c.name;
    EXPECT_NE(svg.find("<title>" + expected + "</title>"), std::string::npos) << c.name;
  }
}

TEST(FigureText, TheCheckerRefusesWhatAParserWould) {
  const std::string good =
      "<?xml version=\"1.0\"?>\n<svg a=\"1\"><g><text>x &amp; y</text></g><rect/></svg>\n";
  EXPECT_EQ(structnum::testing::xmlError(good), "");
  for (const std::string& bad :
       {std::string("<svg><title>a\x01</title></svg>"), std::string("<svg>a & b</svg>"),
        std::string("<svg><g></svg>"), std::string("<svg a=1/>"), std::string("<svg/><svg/>"),
        std::string("<svg>\xff</svg>"), std::string("<svg a=\"1\" a=\"2\"/>")}) {
    EXPECT_NE(structnum::testing::xmlError(bad), "") << bad;
  }
}

// The series are drawn in their palette colours, the underlays first and dashed.
TEST(FigureSeries, UnderlaysAreDrawnFirstInThePaletteColours) {
  Figure f = oneCurve();
  f.series.push_back({"raw", {0.01, 20.0}, {0.1, 0.2}, 9, SeriesStyle::underlay});
  const std::string svg = structnum::renderSvg(f);
  const std::string second(structnum::figurePalette()[9 % structnum::figurePalette().size()]);
  const std::size_t raw = svg.find("<path class=\"curve\" stroke=\"" + second +
                                   "\" stroke-width=\"1.5\" stroke-dasharray");
  const std::size_t solid = svg.find("<path class=\"curve\" stroke=\"#1f77b4\" stroke-width=\"2\"");
  ASSERT_NE(raw, std::string::npos) << svg;
  ASSERT_NE(solid, std::string::npos);
  EXPECT_LT(raw, solid);
  EXPECT_EQ(structnum::figurePalette().size(), 8u);
}

// A background series (a raw spectrum of many close points) is thin, light and continuous, and
// lies beneath the underlays and the solid series.
TEST(FigureSeries, BackgroundsAreThinContinuousAndDrawnFirst) {
  Figure f = oneCurve();
  f.series.push_back({"dashed", {0.01, 20.0}, {0.1, 0.2}, 3, SeriesStyle::underlay});
  f.series.push_back({"raw", {0.01, 20.0}, {0.1, 0.2}, 5, SeriesStyle::background});
  const std::string svg = structnum::renderSvg(f);
  const std::string colour(structnum::figurePalette()[5]);
  const std::size_t raw = svg.find("<path class=\"curve\" stroke=\"" + colour +
                                   "\" stroke-width=\"0.75\" stroke-opacity=\"0.35\" d=");
  const std::size_t dashed = svg.find("stroke-dasharray");
  ASSERT_NE(raw, std::string::npos) << svg;
  ASSERT_NE(dashed, std::string::npos);
  EXPECT_LT(raw, dashed);
  EXPECT_EQ(svg.find("stroke-dasharray", dashed + 1),
            svg.find("stroke-dasharray", svg.find("class=\"legend\"")));  // the legend's only
  EXPECT_EQ(structnum::testing::xmlError(svg), "");
}

// Stacked panels: one document, each panel in its own group with its own clipping area, the
// markers where their values are drawn, and the faults of the description named.
TEST(StackedFigure, PanelsStackWithTheirMarkersInOneDocument) {
  structnum::StackedFigure stack;
  stack.title = "three panels";
  for (int k = 0; k < 3; ++k) {
    structnum::FigurePanel p;
    p.figure.x.kind = AxisKind::linear;
    p.figure.y.kind = AxisKind::linear;
    p.figure.x.label = k == 2 ? "time [s]" : "";
    p.figure.series.push_back(
        {"s", {0.0, 1.0, 2.0, 3.0}, {0.0, -2.0, 1.0, 0.5}, 0, SeriesStyle::solid});
    p.markers.push_back({1.0, -2.0, "peak -2 at 1 s", static_cast<std::size_t>(k)});
    stack.panels.push_back(p);
  }
  const std::string svg = structnum::renderSvg(stack);
  EXPECT_EQ(structnum::testing::xmlError(svg), "");
  EXPECT_EQ(svg.find("<?xml"), 0u);
  EXPECT_EQ(svg.find("<?xml", 1), std::string::npos);
  for (const char* id : {"plot-area-1\"", "plot-area-2\"", "plot-area-3\""}) {
    EXPECT_NE(svg.find(std::string("id=\"") + id), std::string::npos) << id;
  }
  // Each marker sits on its panel's point (1, -2): the panels are kPanelHeight high, one below
  // the other.
  std::vector<double> ys;
  const std::regex circle("<circle cx=\"([0-9.]+)\" cy=\"([0-9.]+)\"");
  for (std::sregex_iterator it(svg.begin(), svg.end(), circle), end; it != end; ++it) {
    ys.push_back(std::stod((*it)[2]));
  }
  ASSERT_EQ(ys.size(), 3u);
  EXPECT_GT(ys[1] - ys[0], structnum::kPanelHeight);
  EXPECT_NEAR(ys[2] - ys[1], ys[1] - ys[0], 1e-9);
  EXPECT_NE(svg.find(">peak -2 at 1 s</text>"), std::string::npos);

  // A lone figure is drawn as it was: no marker, one clipping area.
  const std::string one = structnum::renderSvg(oneCurve());
  EXPECT_EQ(one.find("<circle"), std::string::npos);
  EXPECT_NE(one.find("id=\"plot-area\""), std::string::npos);

  EXPECT_THROW(structnum::renderSvg(structnum::StackedFigure{}), std::invalid_argument);
  stack.panels[1].markers[0].y = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(structnum::renderSvg(stack), std::invalid_argument);
}

}  // namespace
