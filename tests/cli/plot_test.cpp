// The tool's plots checked on their geometry: the axes span the data drawn with labels in one
// number style, a tripartite plot has decades of one length and diagonal labels that meet no
// other label, curve or tick label and lie on their own lines, a broadened plot draws the raw
// curve beneath, broadening by default never falls below the raw curve, and .smc plots carry the
// event and station. The SVG is read back as drawn: text boxes follow from the font size and the
// number of characters, curves from their path data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "structnum/structnum.hpp"
#include "support/test_data.hpp"
#include "tool_test.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* kElc180 = "records/RSN6_IMPVALL.I_I-ELC180.AT2";

std::string dataFile(const char* relative) {
  return (structnum::testing::dataDir() / relative).string();
}

// ---------------------------------------------------------------------------------------------
// The SVG as drawn.

struct Point {
  double x = 0.0, y = 0.0;
};

// A text's box: centre, half-extents and the angle of its baseline (degrees, clockwise). Half a
// width of 0.3 em per character is more than the average character of a sans-serif font takes.
struct Box {
  std::string text;
  double cx = 0.0, cy = 0.0, hw = 0.0, hh = 0.0, angle = 0.0;
};

struct Curve {
  std::vector<std::vector<Point>> runs;
  bool dashed = false;
};

struct Svg {
  double left = 0.0, top = 0.0, width = 0.0, height = 0.0;  // the plot area (its clip path)
  std::vector<Box> texts;
  std::vector<Curve> curves;
  std::string title;
};

std::map<std::string, std::string> attributes(const std::string& tag) {
  std::map<std::string, std::string> a;
  static const std::regex attribute(R"(([\w:-]+)="([^"]*)\")");
  for (std::sregex_iterator i(tag.begin(), tag.end(), attribute), end; i != end; ++i) {
    a[(*i)[1]] = (*i)[2];
  }
  return a;
}

Svg parseSvg(const std::string& svg) {
  Svg out;
  static const std::regex clip(R"(<clipPath id="plot-area"><rect ([^>]*)/>)");
  std::smatch m;
  if (std::regex_search(svg, m, clip)) {
    auto a = attributes(m[1]);
    out.left = std::stod(a["x"]);
    out.top = std::stod(a["y"]);
    out.width = std::stod(a["width"]);
    out.height = std::stod(a["height"]);
  }
  static const std::regex title(R"(<title>([^<]*)</title>)");
  if (std::regex_search(svg, m, title)) out.title = m[1];
  static const std::regex text(R"(<text ([^>]*)>([^<]*)</text>)");
  for (std::sregex_iterator i(svg.begin(), svg.end(), text), end; i != end; ++i) {
    auto a = attributes((*i)[1]);
    if (a.count("x") == 0) continue;  // the rotated y-axis title
    Box b;
    b.text = (*i)[2];
    const double fs = a.count("font-size") ? std::stod(a["font-size"]) : 14.0;
    b.hw = 0.3 * fs * static_cast<double>(b.text.size());
    b.hh = 0.6 * fs;
    double x = std::stod(a["x"]);
    const double y = std::stod(a["y"]) - 0.35 * fs;  // the baseline lies below the centre
    if (a["text-anchor"] == "end") x -= b.hw;
    if (a["text-anchor"].empty() || a["text-anchor"] == "start") x += b.hw;
    b.cx = x;
    b.cy = y;
    std::smatch r;
    static const std::regex rotate(R"(rotate\(([-\d.]+) ([-\d.]+) ([-\d.]+)\))");
    const std::string transform = a["transform"];
    if (std::regex_search(transform, r, rotate)) {
      b.angle = std::stod(r[1]);
      const double rx = std::stod(r[2]), ry = std::stod(r[3]);
      const double t = b.angle * std::numbers::pi / 180.0;
      b.cx = rx + (x - rx) * std::cos(t) - (y - ry) * std::sin(t);
      b.cy = ry + (x - rx) * std::sin(t) + (y - ry) * std::cos(t);
    }
    out.texts.push_back(b);
  }
  static const std::regex path(R"(<path class="curve" ([^>]*)>)");
  for (std::sregex_iterator i(svg.begin(), svg.end(), path), end; i != end; ++i) {
    auto a = attributes((*i)[1]);
    Curve c;
    c.dashed = a.count("stroke-dasharray") > 0;
    std::istringstream d(a["d"]);
    for (std::string op; d >> op;) {
      Point p;
      p.x = std::stod(op.substr(1));
      d >> p.y;
      if (op[0] == 'M') c.runs.emplace_back();
      c.runs.back().push_back(p);
    }
    out.curves.push_back(c);
  }
  return out;
}

bool isNumber(const std::string& s) {
  static const std::regex number(R"(-?[\d.]+(e-?\d+)?)");
  return std::regex_match(s, number);
}

// The tick labels: the numbers under the plot area (x), left of it (y), or either.
std::vector<Box> xTicks(const Svg& s) {
  std::vector<Box> out;
  for (const Box& b : s.texts) {
    if (isNumber(b.text) && b.cy > s.top + s.height + 8.0) out.push_back(b);
  }
  return out;
}
std::vector<Box> yTicks(const Svg& s) {
  std::vector<Box> out;
  for (const Box& b : s.texts) {
    if (isNumber(b.text) && b.cx < s.left && b.cy <= s.top + s.height + 8.0) out.push_back(b);
  }
  return out;
}
std::vector<Box> ticksOf(const Svg& s) {
  std::vector<Box> out = xTicks(s);
  for (const Box& b : yTicks(s)) out.push_back(b);
  return out;
}

// The labels of a tripartite plot's diagonals.
std::vector<Box> diagonalLabels(const Svg& s) {
  std::vector<Box> out;
  for (const Box& b : s.texts) {
    if (b.text.rfind("Sd ", 0) == 0 || b.text.rfind("PSA ", 0) == 0) out.push_back(b);
  }
  return out;
}

std::vector<std::string> textsOf(const std::vector<Box>& boxes) {
  std::vector<std::string> t;
  for (const Box& b : boxes) t.push_back(b.text);
  return t;
}

// One number style: all decimals ("0.01", "100") or all powers of ten ("1e-5").
bool oneStyle(const std::vector<std::string>& numbers) {
  static const std::regex decimal(R"(-?\d+(\.\d+)?)"), power(R"(\de-?\d+)");
  const bool decimals = std::all_of(numbers.begin(), numbers.end(), [](const std::string& s) {
    return std::regex_match(s, decimal);
  });
  const bool powers = std::all_of(numbers.begin(), numbers.end(),
                                  [](const std::string& s) { return std::regex_match(s, power); });
  return decimals || powers;
}

// Whether the segment a-b meets the box (Liang-Barsky clipping in the box's own frame).
bool segmentMeetsBox(Point a, Point b, const Box& box) {
  const double t = -box.angle * std::numbers::pi / 180.0;
  auto local = [&](Point p) {
    const double dx = p.x - box.cx, dy = p.y - box.cy;
    return Point{dx * std::cos(t) - dy * std::sin(t), dx * std::sin(t) + dy * std::cos(t)};
  };
  const Point p = local(a), q = local(b);
  double t0 = 0.0, t1 = 1.0;
  const double d[2] = {q.x - p.x, q.y - p.y}, o[2] = {p.x, p.y}, h[2] = {box.hw, box.hh};
  for (int k = 0; k < 2; ++k) {
    for (const double sign : {-1.0, 1.0}) {
      // sign * (o + s d) <= h
      const double num = h[k] - sign * o[k], den = sign * d[k];
      if (den == 0.0) {
        if (num < 0.0) return false;
      } else if (den > 0.0) {
        t1 = std::min(t1, num / den);
      } else {
        t0 = std::max(t0, num / den);
      }
    }
  }
  return t0 <= t1;
}

std::vector<Point> cornersOf(const Box& b) {
  const double t = b.angle * std::numbers::pi / 180.0, c = std::cos(t), s = std::sin(t);
  std::vector<Point> p;
  for (const auto& [u, v] : {std::pair{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}}) {
    p.push_back({b.cx + u * b.hw * c - v * b.hh * s, b.cy + u * b.hw * s + v * b.hh * c});
  }
  return p;
}

bool boxesMeet(const Box& a, const Box& b) {
  const std::vector<Point> pa = cornersOf(a), pb = cornersOf(b);
  for (std::size_t k = 0; k < 4; ++k) {
    if (segmentMeetsBox(pa[k], pa[(k + 1) % 4], b)) return true;
    if (segmentMeetsBox(pb[k], pb[(k + 1) % 4], a)) return true;
  }
  return false;
}

// The fraction of the plot area's width and of its height that the curves' points span, of those
// points that lie within the area's width and within its height respectively.
std::pair<double, double> dataSpan(const Svg& s) {
  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
  for (const Curve& c : s.curves) {
    for (const auto& run : c.runs) {
      for (const Point& p : run) {
        if (p.x >= s.left - 0.5 && p.x <= s.left + s.width + 0.5) {
          x0 = std::min(x0, p.x);
          x1 = std::max(x1, p.x);
        }
        if (p.y >= s.top - 0.5 && p.y <= s.top + s.height + 0.5) {
          y0 = std::min(y0, p.y);
          y1 = std::max(y1, p.y);
        }
      }
    }
  }
  return {(x1 - x0) / s.width, (y1 - y0) / s.height};
}

// ---------------------------------------------------------------------------------------------
// Running the tool in a scratch folder.

class Plot : public structnum::testing::ToolTest {
 protected:
  Plot() : ToolTest("structnum_plot_") {}

  // The exit code; what the tool printed stays in stdout.txt and stderr.txt.
  int run(const std::string& args) { return ToolTest::run(args).code; }
};

// ---------------------------------------------------------------------------------------------

// The standard periods' plots of a real record: the curves span most of each axis, the labels of
// an axis are in one style, and the quantity is written as in its long name.
TEST_F(Plot, AxesSpanTheDataDrawn) {
  STRUCTNUM_REQUIRE_DATA(kElc180);
  struct Case {
    const char* options;
    std::vector<std::string> xLabels;
    double minXSpan, minYSpan;
    const char* yLabel;
  } cases[] = {
      // Log axes run from the least to the greatest value drawn: the periods 0.01 s to 20 s
      // (no decade to 100 s), the whole of every curve.
      {"", {"0.01", "0.1", "1", "10"}, 0.999, 0.999, "PSA [g]"},
      {"--quantity sd", {"0.01", "0.1", "1", "10"}, 0.999, 0.999, "Sd [cm]"},
      {"--tripartite", {"0.01", "0.1", "1", "10"}, 0.999, 0.999, "PSV [cm/s]"},
      {"--axes lin-lin",
       {"0", "2", "4", "6", "8", "10", "12", "14", "16", "18", "20"},
       0.95,
       0.8,
       "PSA [g]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    ASSERT_EQ(run("spectrum '" + dataFile(kElc180) + "' --out s.csv --plot p.svg " + c.options), 0)
        << file("stderr.txt");
    const std::string text = file("p.svg");
    const Svg s = parseSvg(text);
    ASSERT_GT(s.width, 0.0);
    EXPECT_EQ(textsOf(xTicks(s)), c.xLabels);
    const auto [xSpan, ySpan] = dataSpan(s);
    EXPECT_GE(xSpan, c.minXSpan);
    EXPECT_GE(ySpan, c.minYSpan);
    EXPECT_TRUE(oneStyle(textsOf(xTicks(s))));
    EXPECT_TRUE(oneStyle(textsOf(yTicks(s))));
    EXPECT_GE(yTicks(s).size(), 3u);
    EXPECT_NE(text.find(">" + std::string(c.yLabel) + "</text>"), std::string::npos);
  }
}

// A tripartite plot: decades of one length on both axes, every label on its own line inside the
// plot area, clear of the other labels, the curves and the tick labels, in one number style.
TEST_F(Plot, TripartiteLabelsMeetNothing) {
  STRUCTNUM_REQUIRE_DATA(kElc180);
  STRUCTNUM_REQUIRE_DATA("records/A-CAT090.AT2.smc");
  // The fewest diagonal labels each plot carries: fewer where its axes span fewer decades (the
  // periods 0.05 s to 2 s: 1.6 decades, and so fewer diagonals through the plot).
  const std::pair<std::string, std::size_t> cases[] = {
      {"'" + dataFile(kElc180) + "'", 8},
      {"'" + dataFile(kElc180) + "' --damping 0.02,0.05,0.1", 8},
      {"'" + dataFile(kElc180) + "' --periods 0.05,0.1,0.2,0.5,1,2", 4},
      {"'" + dataFile("records/A-CAT090.AT2.smc") + "'", 8},
      {"--demo", 8},
  };
  for (const auto& [c, fewestLabels] : cases) {
    SCOPED_TRACE(c);
    ASSERT_EQ(run("spectrum " + c + " --tripartite --plot t.svg --out t.csv"), 0)
        << file("stderr.txt");
    const Svg s = parseSvg(file("t.svg"));
    const std::vector<Box> xs = xTicks(s), ys = yTicks(s);
    // Decades: the labels at 10^k, placed by their value.
    auto perDecade = [](const std::vector<Box>& ticks, bool x) {
      const Box& a = ticks.front();
      const Box& b = ticks.back();
      const double decades = std::log10(std::stod(b.text)) - std::log10(std::stod(a.text));
      return std::fabs(x ? b.cx - a.cx : b.cy - a.cy) / decades;
    };
    ASSERT_GE(xs.size(), 2u);
    ASSERT_GE(ys.size(), 2u);
    const double dx = perDecade(xs, true), dy = perDecade(ys, false);
    EXPECT_NEAR(dx, dy, 0.05);
    const double x0 = std::log10(std::stod(xs.front().text)) - (xs.front().cx - s.left) / dx;
    const double y0 = std::log10(std::stod(ys.front().text)) + (ys.front().cy - s.top) / dy;

    const std::vector<Box> labels = diagonalLabels(s);
    EXPECT_GE(labels.size(), fewestLabels);
    std::vector<std::string> numbers;
    static const std::regex form(R"((Sd|PSA) (\S+) (cm|g|cm/s2))");
    for (std::size_t i = 0; i < labels.size(); ++i) {
      const Box& b = labels[i];
      SCOPED_TRACE(b.text);
      std::smatch m;
      ASSERT_TRUE(std::regex_match(b.text, m, form));
      numbers.push_back(m[2]);
      // On its own line: PSV = 2 pi Sd / T, or PSA T / (2 pi) with PSA in cm/s2.
      const double t = x0 + (b.cx - s.left) / dx, v = y0 - (b.cy - s.top) / dy;
      const double value = std::stod(m[2]);
      const double inCm = m[3] == "g" ? 980.665 : 1.0;
      const double expected = m[1] == "Sd" ? std::log10(2 * std::numbers::pi * value) - t
                                           : std::log10(value * inCm / (2 * std::numbers::pi)) + t;
      EXPECT_NEAR(v, expected, 0.01);
      for (const Point& p : cornersOf(b)) {
        EXPECT_GT(p.x, s.left);
        EXPECT_LT(p.x, s.left + s.width);
        EXPECT_GT(p.y, s.top);
        EXPECT_LT(p.y, s.top + s.height);
      }
      for (std::size_t j = i + 1; j < labels.size(); ++j) {
        EXPECT_FALSE(boxesMeet(b, labels[j])) << labels[j].text;
      }
      for (const Box& tick : ticksOf(s)) {
        EXPECT_FALSE(boxesMeet(b, tick)) << tick.text;
      }
      for (const Curve& curve : s.curves) {
        for (const auto& run : curve.runs) {
          for (std::size_t k = 1; k < run.size(); ++k) {
            ASSERT_FALSE(segmentMeetsBox(run[k - 1], run[k], b)) << run[k].x << " " << run[k].y;
          }
        }
      }
    }
    EXPECT_TRUE(oneStyle(numbers));
    std::vector<std::string> ticks = textsOf(xs);
    for (const std::string& t : textsOf(ys)) ticks.push_back(t);
    for (const std::string& n : numbers) ticks.push_back(n);
    EXPECT_TRUE(oneStyle(ticks));
  }
}

// The values of a broadened spectrum in the JSON: the one array besides the abscissae.
std::vector<double> valuesOf(const nlohmann::json& spectrum) {
  for (const auto& [key, value] : spectrum.items()) {
    if (value.is_array() && key != "periods" && key != "frequencies") {
      return value.get<std::vector<double>>();
    }
  }
  return {};
}

// Log-log interpolation of the curve (ascending frequencies) at f, the end value beyond them.
double rawAt(const std::vector<double>& freqs, const std::vector<double>& values, double f) {
  if (f <= freqs.front()) return values.front();
  if (f >= freqs.back()) return values.back();
  const std::size_t k =
      static_cast<std::size_t>(std::upper_bound(freqs.begin(), freqs.end(), f) - freqs.begin());
  const double w = std::log(f / freqs[k - 1]) / std::log(freqs[k] / freqs[k - 1]);
  return std::exp(std::log(values[k - 1]) + w * std::log(values[k] / values[k - 1]));
}

// RSN6 ELC180 at 5 % damping broadened by 15 %: the band edge at T = 0.0765 s keeps the
// exported routine's 0.336 g under --broaden-rule plateau, and by default is raised to the raw
// curve there (about 0.39 g); no value of the default is below the raw curve.
TEST_F(Plot, BroadeningByDefaultStaysOnOrAboveTheRawCurve) {
  STRUCTNUM_REQUIRE_DATA(kElc180);
  const std::string record = "'" + dataFile(kElc180) + "' --damping 0.05 --broaden 15 ";
  ASSERT_EQ(run("spectrum " + record + "--out e.json --plot e.svg"), 0) << file("stderr.txt");
  ASSERT_EQ(run("spectrum " + record + "--broaden-rule plateau --out p.json"), 0)
      << file("stderr.txt");
  const auto envelope = nlohmann::json::parse(file("e.json"))["records"][0]["spectra"][0];
  const auto plateau = nlohmann::json::parse(file("p.json"))["records"][0]["spectra"][0];
  const auto freqs = envelope["frequencies"].get<std::vector<double>>();
  ASSERT_EQ(freqs, plateau["frequencies"].get<std::vector<double>>());
  const std::vector<double> e = valuesOf(envelope), p = valuesOf(plateau);
  ASSERT_EQ(e.size(), freqs.size());
  ASSERT_EQ(p.size(), freqs.size());

  const structnum::Record r = structnum::readRecord(dataFile(kElc180));
  const auto standard = structnum::frequencyList({}, structnum::kStandardPeriods);
  const std::vector<double> raw =
      structnum::spectrum(r.samples, r.timeStep, standard, std::vector<double>{0.05},
                          structnum::SubSteps::automatic)
          .curves[0]
          .psa;
  std::vector<double> ascending(standard), rawAscending(raw);
  if (ascending.front() > ascending.back()) {
    std::reverse(ascending.begin(), ascending.end());
    std::reverse(rawAscending.begin(), rawAscending.end());
  }
  bool edgeSeen = false;
  for (std::size_t k = 0; k < freqs.size(); ++k) {
    const double below = rawAt(ascending, rawAscending, freqs[k]);
    EXPECT_GE(e[k], below * (1 - 1e-12)) << "T = " << 1 / freqs[k];
    EXPECT_GE(e[k], p[k]);
    if (std::fabs(1 / freqs[k] - 0.0765) < 0.0005) {
      edgeSeen = true;
      EXPECT_NEAR(p[k], 0.3358715238, 1e-9);
      EXPECT_GT(e[k], 0.38);
    }
  }
  EXPECT_TRUE(edgeSeen);

  // The plot: the raw curve dashed beneath the broadened one, both in the legend.
  const std::string svg = file("e.svg");
  const Svg s = parseSvg(svg);
  ASSERT_EQ(s.curves.size(), 2u);
  EXPECT_TRUE(s.curves[0].dashed);
  EXPECT_FALSE(s.curves[1].dashed);
  EXPECT_NE(svg.find(">damping 5 %, raw</text>"), std::string::npos);
  EXPECT_NE(svg.find(">damping 5 %, broadened</text>"), std::string::npos);
}

TEST_F(Plot, BroadeningRuleIsExplainedAndNeedsBroadening) {
  EXPECT_EQ(run("spectrum --demo --broaden-rule plateau"), 2);
  EXPECT_NE(file("stderr.txt").find("--broaden"), std::string::npos);
  EXPECT_EQ(run("spectrum --demo --broaden 5 --broaden-rule flat"), 2);
  ASSERT_EQ(run("spectrum --help"), 0);
  const std::string help = file("stdout.txt");
  EXPECT_NE(help.find("--broaden-rule"), std::string::npos);
  EXPECT_NE(help.find("'envelope'"), std::string::npos);
  EXPECT_NE(help.find("'plateau' is the exported routine SPREAD's"), std::string::npos);
}

// USGS SMC records: the plot's title names the event and the station as for an AT2.
TEST_F(Plot, SmcTitlesNameTheEventAndStation) {
  struct Case {
    const char* file;
    const char* title;
  } cases[] = {
      {"records/A-CAT090.AT2.smc",
       "WHITTIER 10/01/87 14:42, CARSON-CATSKILL AVE, 090 (USC STATION 90040)"},
      {"records/A-CAT180.AT2.smc",
       "WHITTIER 10/01/87 14:42, CARSON-CATSKILL AVE, 180 (USC STATION 90040)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    STRUCTNUM_REQUIRE_DATA(c.file);
    ASSERT_EQ(run("spectrum '" + dataFile(c.file) + "' --plot p.svg --out s.json"), 0)
        << file("stderr.txt");
    const std::string name = fs::path(c.file).filename().string();
    EXPECT_EQ(parseSvg(file("p.svg")).title, name + " - " + c.title);
    EXPECT_EQ(nlohmann::json::parse(file("s.json"))["records"][0]["title"], c.title);
  }
}

}  // namespace
