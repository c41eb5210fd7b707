// The C++ API's post-processing, plot layout, sections, combination and angles give the numbers
// of the exported routines bit for bit.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "structnum/structnum.h"
#include "structnum/structnum.hpp"

namespace {

using structnum::Abscissa;
using structnum::AxisKind;

// A 5 % spectrum of the synthetic record: three curves (Sd, PSV, PSA) over 40 frequencies.
structnum::SpectrumTable syntheticTable() {
  const structnum::TimeFunction f = structnum::syntheticAcceleration();
  const auto record = structnum::resample(f.times, f.values, 0.01, 2001);
  std::vector<double> periods;
  for (int k = 0; k < 40; ++k) periods.push_back(0.05 * std::pow(1.15, k));
  const auto freqs = structnum::frequencyList({}, periods);
  const auto s =
      structnum::spectrum(record, 0.01, freqs, std::vector<double>{0.05}, structnum::SubSteps::one);
  return {freqs, {s.curves[0].sd, s.curves[0].psv, s.curves[0].psa}};
}

std::vector<double> columns(const structnum::SpectrumTable& t, std::size_t ld) {
  std::vector<double> v(ld * t.curves.size(), std::nan(""));
  for (std::size_t k = 0; k < t.curves.size(); ++k) {
    for (std::size_t j = 0; j < t.abscissae.size(); ++j) v[j + k * ld] = t.curves[k][j];
  }
  return v;
}

void init(int32_t abscissa, int32_t x, int32_t y) {
  const int32_t kind = 5;
  INITRS(&abscissa, &x, &kind, &y);
}

TEST(ApiRoutines, PeaksBroadeningAndScaledCopies) {
  const structnum::SpectrumTable t = syntheticTable();
  const int32_t n = static_cast<int32_t>(t.abscissae.size()), nc = 3;
  const double percent = 15.0, scale = 980.665;
  init(1, 1, 1);

  std::vector<int32_t> cFlags(t.abscissae.size());
  int32_t nPeaks = 0;
  PEAKS(t.curves[2].data(), cFlags.data(), &n, &nPeaks, &percent);
  const std::vector<int> flags = structnum::peakFlags(t.curves[2], percent);
  ASSERT_EQ(flags, std::vector<int>(cFlags.begin(), cFlags.end()));
  ASSERT_GT(nPeaks, 2);

  const int32_t total = n + 2 * nPeaks;
  std::vector<double> abscissae(static_cast<std::size_t>(total));
  std::copy(t.abscissae.begin(), t.abscissae.end(), abscissae.begin());
  std::vector<double> values = columns(t, static_cast<std::size_t>(total));
  SPREAD(values.data(), abscissae.data(), cFlags.data(), &n, &total, &nc, &percent);
  const structnum::SpectrumTable b = structnum::broaden(t, 2, percent);
  ASSERT_EQ(b.abscissae, abscissae);
  EXPECT_EQ(columns(b, static_cast<std::size_t>(total)), values);

  // A scaled copy into a table of a larger leading dimension.
  const int32_t ld = total, packedLd = total + 3;
  std::vector<double> packed(static_cast<std::size_t>(packedLd * nc)),
      packedAbscissae(abscissae.size());
  SPACK(values.data(), abscissae.data(), packed.data(), packedAbscissae.data(), &ld, &total,
        &packedLd, &nc, &scale);
  const structnum::SpectrumTable c = structnum::scaled(b, scale);
  EXPECT_EQ(c.abscissae, packedAbscissae);
  for (std::size_t k = 0; k < 3; ++k) {
    for (std::size_t j = 0; j < c.abscissae.size(); ++j) {
      EXPECT_EQ(c.curves[k][j], packed[j + k * static_cast<std::size_t>(packedLd)]);
    }
  }
}

struct LayoutCase {
  const char* name;
  Abscissa abscissa;
  AxisKind x, y;
};

class ApiPlotLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ApiPlotLayout, EqualsSpscaleAndGetaxs) {
  const LayoutCase& c = GetParam();
  const structnum::SpectrumTable t = syntheticTable();
  const auto p = structnum::plotLayout(t, c.abscissa, c.x, c.y);

  // The exported sequence, starting from axis records that hold the other kind's fields.
  const int32_t n = static_cast<int32_t>(t.abscissae.size()), nc = 3;
  std::vector<double> abscissae = t.abscissae;
  std::vector<double> values = columns(t, t.abscissae.size());
  for (const int32_t kind : {1, 2}) {
    init(1, kind, kind);
    std::vector<double> a = abscissae, v = values;
    SPSCALE(a.data(), v.data(), &n, &n, &nc);
  }
  init(c.abscissa == Abscissa::frequency ? 1 : 2, c.x == AxisKind::linear ? 1 : 2,
       c.y == AxisKind::linear ? 1 : 2);
  SPSCALE(abscissae.data(), values.data(), &n, &n, &nc);
  int32_t xd, yd, xe, ye;
  double xl, yl, xs, ys, xt, yt;
  GETAXS(&xd, &yd, &xl, &yl, &xs, &ys, &xt, &yt, &xe, &ye);

  EXPECT_EQ(p.table.abscissae, abscissae);
  EXPECT_EQ(columns(p.table, t.abscissae.size()), values);
  EXPECT_EQ(p.x.divisions, xd);
  EXPECT_EQ(p.y.divisions, yd);
  EXPECT_EQ(p.x.divisionLength, xl);
  EXPECT_EQ(p.y.divisionLength, yl);
  EXPECT_EQ(p.x.step, xt);
  EXPECT_EQ(p.y.step, yt);
  if (c.x == AxisKind::linear)
    EXPECT_EQ(p.x.start, xs);
  else
    EXPECT_EQ(p.x.firstDecade, xe);
  if (c.y == AxisKind::linear)
    EXPECT_EQ(p.y.start, ys);
  else
    EXPECT_EQ(p.y.firstDecade, ye);
  // Every value lies on the axes.
  for (const double a : p.table.abscissae) {
    EXPECT_LE(a, p.x.high());
  }
  for (const auto& curve : p.table.curves) {
    for (const double v : curve) EXPECT_LE(v, p.y.high());
  }
}

const LayoutCase kLayouts[] = {
    {"PeriodLogLog", Abscissa::period, AxisKind::logarithmic, AxisKind::logarithmic},
    {"PeriodLinLog", Abscissa::period, AxisKind::linear, AxisKind::logarithmic},
    {"FrequencyLinLin", Abscissa::frequency, AxisKind::linear, AxisKind::linear},
    {"FrequencyLogLin", Abscissa::frequency, AxisKind::logarithmic, AxisKind::linear},
};

INSTANTIATE_TEST_SUITE_P(Api, ApiPlotLayout, ::testing::ValuesIn(kLayouts), [](const auto& p) {
  return std::string(p.param.name);
});

struct ShapeCase {
  const char* name;
  structnum::Shape shape;
  int32_t code;
  std::array<double, 6> dims;  // as CPROPS reads them
  structnum::SectionProperties (*typed)(const std::array<double, 6>&);
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class ApiSections : public ::testing::TestWithParam<ShapeCase> {};

// The typed struct, the code form and the shape table (its dimensions gathered from their
// positions) all give the record of CPROPS.
TEST_P(ApiSections, TypedByCodeAndByTableEqualCprops) {
  const ShapeCase& c = GetParam();
  std::array<double, 12> expected{};
  CPROPS(c.dims.data(), expected.data(), &c.code);
  EXPECT_EQ(c.typed(c.dims).values(), expected);
  EXPECT_EQ(structnum::sectionProperties(c.code, c.dims).values(), expected);
  std::vector<double> inTableOrder;
  for (const auto& d : structnum::shapeInfo(c.shape).dimensions)
    inTableOrder.push_back(c.dims[static_cast<std::size_t>(d.position - 1)]);
  EXPECT_EQ(structnum::sectionProperties(c.shape, inTableOrder).values(), expected);
  EXPECT_GT(expected[0], 0.0);
  for (const double v : expected) EXPECT_TRUE(std::isfinite(v));
}

using D = std::array<double, 6>;
using structnum::Shape;
const auto kIShape = [](const D& d) {
  return structnum::sectionProperties(structnum::IShape{d[0], d[1], d[2], d[3], d[4], d[5]});
};
const auto kChannel = [](const D& d) {
  return structnum::sectionProperties(structnum::Channel{d[0], d[1], d[2], d[3]});
};
const auto kTee = [](const D& d) {
  return structnum::sectionProperties(structnum::Tee{d[0], d[1], d[2], d[3]});
};
const auto kBox = [](const D& d) {
  return structnum::sectionProperties(structnum::Box{d[0], d[1], d[2], d[3]});
};
const auto kDoubleChannel = [](const D& d) {
  return structnum::sectionProperties(structnum::DoubleChannel{d[0], d[1], d[2], d[3], d[4]});
};

const ShapeCase kShapes[] = {
    {"IShape", Shape::ishape, 1, {400, 200, 16, 10, 150, 12}, kIShape},
    {"Channel", Shape::channel, 2, {300, 90, 14, 9, 0, 0}, kChannel},
    {"Tee", Shape::tee, 3, {200, 180, 14, 9, 0, 0}, kTee},
    {"Angle",
     Shape::angle,
     4,
     {150, 100, 12, 10, 0, 0},
     [](const D& d) {
       return structnum::sectionProperties(structnum::Angle{d[0], d[1], d[2], d[3]});
     }},
    {"DoubleAngle",
     Shape::doubleAngle,
     5,
     {150, 210, 12, 10, 10, 0},
     [](const D& d) {
       return structnum::sectionProperties(structnum::DoubleAngle{d[0], d[1], d[2], d[3], d[4]});
     }},
    {"Box", Shape::box, 6, {300, 200, 12, 10, 0, 0}, kBox},
    {"Pipe",
     Shape::pipe,
     7,
     {273, 0, 0, 8, 0, 0},
     [](const D& d) {
       return structnum::sectionProperties(structnum::Pipe{d[0], d[3]});
     }},
    {"Circle",
     Shape::circle,
     9,
     {50, 0, 0, 0, 0, 0},
     [](const D& d) { return structnum::sectionProperties(structnum::Circle{d[0]}); }},
    {"Rectangle",
     Shape::rectangle,
     8,
     {20, 10, 0, 0, 0, 0},
     [](const D& d) {
       return structnum::sectionProperties(structnum::Rectangle{d[0], d[1]});
     }},
    {"DoubleChannel", Shape::doubleChannel, 11, {300, 200, 14, 9, 12, 0}, kDoubleChannel},
    // Limit cases the formulas hold for: a tee cut from a bar, a bottom flange that is only the
    // web's foot, a box whose walls meet, a channel or a pair of them whose web is the flange.
    {"TeeStemAsWideAsFlange", Shape::tee, 3, {200, 180, 14, 180, 0, 0}, kTee},
    {"IShapeWebAsWideAsBottomFlange", Shape::ishape, 1, {400, 200, 16, 10, 10, 12}, kIShape},
    {"BoxHoleClosed", Shape::box, 6, {300, 200, 150, 100, 0, 0}, kBox},
    {"ChannelWebAsWideAsFlange", Shape::channel, 2, {300, 90, 14, 90, 0, 0}, kChannel},
    {"DoubleChannelWebsAsWideAsFlanges",
     Shape::doubleChannel,
     11,
     {300, 200, 14, 94, 12, 0},
     kDoubleChannel},
};

INSTANTIATE_TEST_SUITE_P(Api, ApiSections, ::testing::ValuesIn(kShapes), [](const auto& p) {
  return std::string(p.param.name);
});

TEST(Broadening, EnvelopeKeepsEveryValueAtLeastTheRawCurve) {
  // Curve 1 peaks at 2 Hz; curve 2 is a power law, 0.1 f^3, so that its raw curve between rows is
  // known exactly where log-log interpolation follows it. The plateau rule copies the peak row's
  // 0.8 of curve 2 to the band edge at 2.2 Hz, where the raw curve is 0.1 x 2.2^3 = 1.0648.
  const structnum::SpectrumTable t{{1.0, 2.0, 3.0, 4.0},
                                   {{1.0, 5.0, 2.0, 1.0}, {0.1, 0.8, 2.7, 6.4}}};
  const structnum::SpectrumTable plateau = structnum::broaden(t, 0, 10.0);
  const structnum::SpectrumTable envelope =
      structnum::broaden(t, 0, 10.0, structnum::BroadeningRule::envelope);
  ASSERT_EQ(envelope.abscissae, plateau.abscissae);
  ASSERT_EQ(plateau.abscissae.size(), 6u);
  EXPECT_EQ(envelope.curves[0], plateau.curves[0]);  // the peak's own curve is not below itself
  std::size_t raised = 0;
  for (std::size_t j = 0; j < envelope.abscissae.size(); ++j) {
    const double f = envelope.abscissae[j];
    EXPECT_GE(envelope.curves[1][j], plateau.curves[1][j]) << f;
    EXPECT_NEAR(envelope.curves[1][j], std::max(plateau.curves[1][j], 0.1 * f * f * f), 1e-12) << f;
    if (envelope.curves[1][j] > plateau.curves[1][j]) ++raised;
  }
  EXPECT_EQ(raised, 1u);  // the upper band edge
  // Curves that are not positive are interpolated linearly in the ordinate.
  const structnum::SpectrumTable signedTable{{1.0, 2.0, 3.0}, {{1.0, 5.0, 1.0}, {0.0, 0.0, 4.0}}};
  const structnum::SpectrumTable e =
      structnum::broaden(signedTable, 0, 10.0, structnum::BroadeningRule::envelope);
  EXPECT_EQ(e.abscissae[3], 2.2);
  EXPECT_NEAR(e.curves[1][3], 0.2 * 4.0, 1e-12);
}

TEST(ApiRoutines, ShapeNamesReadBack) {
  for (const structnum::ShapeInfo& s : structnum::shapes()) {
    EXPECT_EQ(structnum::shapeFromName(s.name), s.shape) << s.name;
    EXPECT_EQ(&structnum::shapeInfo(s.shape), &s) << s.name;
    EXPECT_LE(s.dimensions.back().position, structnum::dimensionCount(s.code)) << s.name;
  }
  EXPECT_EQ(structnum::shapeFromName("Double_Angle"), Shape::doubleAngle);
  EXPECT_EQ(structnum::shapeFromName("hexagon"), std::nullopt);
}

// The codes the table names and the number of dimensions each reads, as CPROPS takes them.
TEST(ApiRoutines, ShapeCodesAndTheirDimensionCounts) {
  const std::vector<std::pair<int, int>> counts = {{1, 6}, {2, 4}, {3, 4}, {4, 4}, {5, 5},
                                                   {6, 4}, {7, 4}, {8, 2}, {9, 4}, {11, 5}};
  std::vector<int> codes;
  for (const auto& [code, count] : counts) {
    codes.push_back(code);
    EXPECT_EQ(structnum::dimensionCount(code), count) << code;
  }
  const auto listed = structnum::shapeCodes();
  EXPECT_EQ(std::vector<int>(listed.begin(), listed.end()), codes);
  for (const int code : {-1, 0, 10, 12, 99}) EXPECT_EQ(structnum::dimensionCount(code), 0) << code;
  EXPECT_EQ(structnum::listOfCodes(" to ", ", ", " and "), "1 to 9 and 11");
  EXPECT_EQ(structnum::listOfCodes("-", ", ", ", "), "1-9, 11");
}

// The first case of kShapes for the shape: dimensions it accepts, as CPROPS reads them.
const ShapeCase* caseOf(structnum::Shape shape) {
  for (const ShapeCase& c : kShapes) {
    if (c.shape == shape) return &c;
  }
  return nullptr;
}

std::vector<double> inTableOrder(const structnum::ShapeInfo& s, const std::array<double, 6>& v) {
  std::vector<double> d;
  for (const auto& dim : s.dimensions) d.push_back(v[static_cast<std::size_t>(dim.position - 1)]);
  return d;
}

// Every shape of the table computes, by shape and by its code (the code's dimension count given,
// no more), the record CPROPS gives for its code, and takes exactly its dimension count.
TEST(ApiRoutines, EveryShapeOfTheTableDispatchesToItsCode) {
  for (const structnum::ShapeInfo& s : structnum::shapes()) {
    const ShapeCase* c = caseOf(s.shape);
    ASSERT_NE(c, nullptr) << s.name << " has no case in kShapes";
    std::array<double, 12> expected{};
    const int32_t code = s.code;
    CPROPS(c->dims.data(), expected.data(), &code);
    std::vector<double> d = inTableOrder(s, c->dims);
    EXPECT_EQ(structnum::sectionProperties(s.shape, d).values(), expected) << s.name;
    const auto count = static_cast<std::size_t>(structnum::dimensionCount(s.code));
    const std::span<const double> byCode(c->dims.data(), count);
    EXPECT_EQ(structnum::sectionProperties(s.code, byCode).values(), expected) << s.name;
    EXPECT_THROW(structnum::sectionProperties(s.code, byCode.first(count - 1)),
                 std::invalid_argument)
        << s.name;
    d.push_back(1.0);
    EXPECT_THROW(structnum::sectionProperties(s.shape, d), std::invalid_argument) << s.name;
    d.resize(d.size() - 2);
    EXPECT_THROW(structnum::sectionProperties(s.shape, d), std::invalid_argument) << s.name;
  }
  // Code 9 names the circular sections as 7 does: the tube, or the circle for a wall of zero.
  for (const Shape shape : {Shape::pipe, Shape::circle}) {
    const std::array<double, 6>& v = caseOf(shape)->dims;
    for (const int32_t code : {7, 9}) {
      std::array<double, 12> expected{};
      CPROPS(v.data(), expected.data(), &code);
      EXPECT_EQ(structnum::sectionProperties(code, v).values(), expected) << code;
    }
  }
}

// A dimension made negative is refused by the shape's checks, with the same message by shape and
// by code, naming that dimension: each dimension is checked where the code's vector holds it.
TEST(ApiRoutines, EveryDimensionIsCheckedAtItsPosition) {
  const auto message = [](const auto& call) -> std::string {
    try {
      call();
    } catch (const std::invalid_argument& e) {
      return e.what();
    }
    return "nothing thrown";
  };
  for (const structnum::ShapeInfo& s : structnum::shapes()) {
    for (std::size_t k = 0; k < s.dimensions.size(); ++k) {
      std::array<double, 6> v = caseOf(s.shape)->dims;
      v[static_cast<std::size_t>(s.dimensions[k].position - 1)] = -1.0;
      const std::vector<double> d = inTableOrder(s, v);
      const std::string byShape = message([&] { structnum::sectionProperties(s.shape, d); });
      std::string name(s.dimensions[k].name);
      for (char& ch : name) ch = ch == '_' ? ' ' : ch;
      EXPECT_EQ(byShape.find(name + " -1 must"), 0u) << s.name << ": " << byShape;
      EXPECT_EQ(message([&] { structnum::sectionProperties(s.code, v); }), byShape) << s.name;
    }
  }
}

TEST(ApiRoutines, CombinationEqualsCqc) {
  // Three items in three modes, coefficients that differ per direction.
  const std::vector<double> modal = {3.0, -1.0, 0.0, 4.0, 2.0, 0.0, -2.0, 0.5, 0.0};
  std::vector<double> coefficients(27);
  for (int d = 0; d < 3; ++d) {
    for (int m = 0; m < 3; ++m) {
      for (int j = 0; j < 3; ++j) {
        coefficients[static_cast<std::size_t>(j + 3 * m + 9 * d)] =
            j == m ? 1.0 + d : 0.3 / (1.0 + std::abs(j - m) + d);
      }
    }
  }
  const int32_t nItems = 3, nModes = 3;
  for (const auto rule :
       {structnum::ModalRule::cqc, structnum::ModalRule::srss, structnum::ModalRule::absoluteSum}) {
    for (const double factor : {0.0, 0.3}) {
      const std::array<bool, 3> on = {true, false, true};
      const double directions[3] = {1.0, 0.0, 1.0};
      const int32_t method = static_cast<int32_t>(rule);
      std::vector<double> expected(3);
      CQC(expected.data(), modal.data(), &method, &factor, directions, coefficients.data(), &nItems,
          &nItems, &nModes);
      EXPECT_EQ(structnum::combine(modal, 3, 3, rule, coefficients, on, factor), expected)
          << structnum::name(rule) << " " << factor;
      EXPECT_EQ(expected[2], 0.0);
    }
  }
}

TEST(ApiRoutines, DirectionAnglesEqualTangta) {
  const double d = std::atan(1.0) / 45.0;
  const double a = 30 * d, b = 20 * d, g = 10 * d;
  const std::array<double, 9> exact = {
      std::cos(a) * std::cos(b),
      std::sin(a) * std::cos(b),
      -std::sin(b),
      std::cos(a) * std::sin(b) * std::sin(g) - std::sin(a) * std::cos(g),
      std::sin(a) * std::sin(b) * std::sin(g) + std::cos(a) * std::cos(g),
      std::cos(b) * std::sin(g),
      std::cos(a) * std::sin(b) * std::cos(g) + std::sin(a) * std::sin(g),
      std::sin(a) * std::sin(b) * std::cos(g) - std::cos(a) * std::sin(g),
      std::cos(b) * std::cos(g)};
  // Axis 1 along the space diagonal, to four decimals: 0.86e-4 too long, its squared length
  // 1.7e-4 off, yet within the default tolerance.
  const std::array<double, 9> fourDecimals = {0.5774, 0.5774,  0.5774,  -0.7071, 0.7071,
                                              0.0,    -0.4082, -0.4082, 0.8165};
  for (const auto& c : {exact, fourDecimals}) {
    std::array<double, 3> expected{};
    TANGTA(c.data(), expected.data());
    const structnum::DirectionAngles angles = structnum::directionAngles(c);
    EXPECT_EQ(angles.alpha, expected[0]);
    EXPECT_EQ(angles.beta, expected[1]);
    EXPECT_EQ(angles.gamma, expected[2]);
  }
  EXPECT_NEAR(structnum::directionAngles(exact).alpha, 30.0, 1e-12);
}

}  // namespace
