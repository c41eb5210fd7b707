// CPROPS through the exported routine and its kernels: worked sections of every shape, the record
// that persists between calls, the dimensions each shape reads, and degenerate dimensions.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "sections/section_kernels.hpp"
#include "structnum/structnum.h"
#include "support/elementary.hpp"

namespace sn = structnum::detail;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using Props = std::array<double, 12>;

// Positions in the record.
enum Field : std::size_t {
  kArea,
  kTorsion,
  kInertiaX,
  kInertiaY,
  kShearY,
  kShearX,
  kModulusX,
  kModulusY,
  kPlasticX,
  kPlasticY,
  kGyrationX,
  kGyrationY,
};

const char* const kFieldNames[12] = {"area",       "torsionConstant", "inertiaX",  "inertiaY",
                                     "shearAreaY", "shearAreaX",      "modulusX",  "modulusY",
                                     "plasticX",   "plasticY",        "gyrationX", "gyrationY"};

// How many entries of dims each shape code reads (codes 7 and 9 read positions 1 and 4).
std::size_t positionsRead(int32_t code) {
  switch (code) {
    case 1:
      return 6;
    case 5:
    case 11:
      return 5;
    case 8:
      return 2;
    default:
      return 4;
  }
}

Props cprops(const double* dims, int32_t code) {
  Props p;
  p.fill(-7.0e77);
  CPROPS(dims, p.data(), &code);
  return p;
}

// A value stated to a number of decimals matches when it lies within half a unit of the last
// decimal; one written "=x" must match exactly.
::testing::AssertionResult matchesStated(const char* actualExpr,
                                         const char* statedExpr,
                                         double actual,
                                         const char* stated) {
  const bool exact = stated[0] == '=';
  const char* digits = exact ? stated + 1 : stated;
  const double value = std::strtod(digits, nullptr);
  const char* point = std::strchr(digits, '.');
  const int decimals = point == nullptr ? 0 : static_cast<int>(std::strlen(point + 1));
  const double tolerance = exact ? 0.0 : 0.5 * std::pow(10.0, -decimals) * (1.0 + 1e-9);
  if (std::fabs(actual - value) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << actualExpr << " = " << std::hexfloat << actual << std::defaultfloat << " (" << actual
         << ") is not " << statedExpr << " = " << stated;
}

// ---- Worked sections ----------------------------------------------------------------------

struct WorkedSection {
  const char* name;
  int32_t code;
  std::vector<double> dims;              // the positions the shape reads, in order
  std::array<const char*, 12> stated;    // in record order; nullptr where nothing is stated
  const char* centroidOffset = nullptr;  // channels and angles: back of the web or leg to centroid
};

void PrintTo(const WorkedSection& c, std::ostream* os) { *os << c.name; }

class Worked : public ::testing::TestWithParam<WorkedSection> {};

TEST_P(Worked, GivesTheStatedProperties) {
  const WorkedSection& c = GetParam();
  // Six entries, those the shape does not read filled with NaN.
  std::array<double, 6> dims;
  dims.fill(kNaN);
  if (c.code == 7 || c.code == 9) {
    dims[0] = c.dims[0];
    dims[3] = c.dims[1];
  } else {
    for (std::size_t i = 0; i < c.dims.size(); ++i) dims[i] = c.dims[i];
  }
  const Props p = cprops(dims.data(), c.code);
  for (std::size_t i = 0; i < 12; ++i) {
    if (c.stated[i] != nullptr) {
      EXPECT_PRED_FORMAT2(matchesStated, p[i], c.stated[i]) << kFieldNames[i];
    }
  }
  if (c.centroidOffset != nullptr) {
    sn::SectionProperties s;
    double offset = kNaN;
    if (c.code == 2) sn::channelSection(dims.data(), s, offset);
    if (c.code == 4) sn::angleSection(dims.data(), s, offset);
    EXPECT_PRED_FORMAT2(matchesStated, offset, c.centroidOffset);
  }
}

// clang-format off
const WorkedSection kWorked[] = {
    // area, torsion, Ix, Iy, shear area y, shear area x, Sx, Sy, Zx, Zy, rx, ry
    {"IShapeAxisInWeb", 1, {20, 10, 1, 0.5, 8, 1.5},
     {"=30.75", "11.7763", "2149.98", "147.516", "=10", "18.3333", "205.756", "29.5031", "242.781",
      "50.0938", "8.36171", "2.19026"}},
    {"IShapeAxisInTopFlange", 1, {20, 40, 3, 0.5, 8, 1},
     {"=136", "346.1", "3219.45", "16042.8", nullptr, "106.667", "190.699", "802.142", "308.4",
      "=1217", nullptr, nullptr}},
    {"IShapeUpsideDownAxisInBottomFlange", 1, {20, 8, 1, 0.5, 40, 3},
     {"=136", "346.1", "3219.45", "16042.8", nullptr, "106.667", "190.699", "802.142", "308.4",
      "=1217", nullptr, nullptr}},
    {"IShapeEqualFlanges", 1, {20, 10, 1, 0.5, 10, 1},
     {nullptr, "6.98354", nullptr, nullptr, nullptr, nullptr, "204.967", nullptr, "=230.5",
      "=51.125", nullptr, nullptr}},
    // Half the area is the top flange: the axis lies exactly on its underside (top-flange case).
    {"IShapeAxisAtTopFlangeUnderside", 1, {20, 10, 1, 0.5, 1, 1},
     {"=20", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "=104.5", nullptr,
      nullptr, nullptr}},
    // The same turned over: the axis lies exactly on the bottom flange's inner face (web case).
    {"IShapeAxisAtBottomFlangeTop", 1, {20, 1, 1, 0.5, 10, 1},
     {"=20", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "=104.5", nullptr,
      nullptr, nullptr}},
    {"ChannelAxisInFlanges", 2, {20, 6, 1, 0.5},
     {"=21", "4.31688", "=1327", "75.0804", "=10", "=12", "132.7", "17.9679", "=154.5", "=32.625",
      "7.94924", "1.89083"}, "1.82143"},
    {"ChannelAxisInWeb", 2, {20, 3, 0.5, 2},
     {"=41", nullptr, nullptr, "15.6118", nullptr, nullptr, nullptr, "7.95135", "=209.75",
      "21.4875", nullptr, nullptr}},
    // Axis exactly at the inner face of the web (flange case).
    {"ChannelAxisAtWebFace", 2, {10, 6, 1, 1},
     {"=20", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "=30",
      nullptr, nullptr}},
    {"DoubleChannelWithGap", 11, {20, 13, 1, 0.5, 1},
     {"=42", "8.63375", "=2654", "376.5", "=20", "=24", "265.4", "57.9231", "=309", "97.5",
      "7.94924", "2.99404"}},
    {"DoubleChannelTouching", 11, {20, 12, 1, 0.5, 0},
     {"=42", "8.63375", "=2654", "289.5", "=20", "=24", "265.4", "48.25", "=309", "76.5",
      "7.94924", nullptr}},
    {"TeeAxisInFlange", 3, {10, 8, 1, 0.5},
     {"=12.5", "2.9001", "103.042", "42.7604", "=5", "6.66667", "13.382", "10.6901", "23.8672",
      "=16.5625", "2.87112", "1.84955"}},
    {"TeeAxisInStem", 3, {10, 4, 0.5, 1},
     {"=11.5", "3.29021", "112.794", "3.45833", "=10", "1.66667", "20.0716", "1.72917",
      "=31.5625", "=4.375", nullptr, nullptr}},
    // First estimate exactly at the flange's inner face (stem case); equal thicknesses.
    {"TeeAxisAtFlangeFace", 3, {7, 6, 1, 1},
     {nullptr, "3.835", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "=21", nullptr,
      nullptr, nullptr}},
    {"Angle", 4, {6, 4, 0.5, 0.5},
     {"=4.75", "0.380521", "17.395", "6.27001", "=3", "=2", "4.33449", "2.08088", "=7.78125",
      "3.7474", "1.91366", "1.14891"}, "0.986842"},
    // First estimate exactly at the horizontal leg's inner face (vertical-leg case).
    {"AngleAxisAtLegFace", 4, {5, 4, 1, 1},
     {"=8", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "=10", nullptr,
      nullptr, nullptr}},
    {"DoubleAngleWithGap", 5, {6, 8.5, 0.5, 0.5, 0.5},
     {"=9.5", "0.761042", "34.79", "27.0729", "=6", "=4", nullptr, "6.3701", nullptr, "=11.75",
      "1.91366", "1.68813"}},
    {"DoubleAngleTouching", 5, {6, 8, 0.5, 0.5, 0},
     {"=9.5", "0.761042", "34.79", "21.7917", "=6", "=4", nullptr, "5.44792", nullptr, "=9.375",
      "1.91366", nullptr}},
    {"Box", 6, {10, 6, 0.5, 0.4},
     {"13.2", "161.959", "184.1", "74.544", "=8", "=6", "36.82", "24.848", "44.7", "29.16",
      "3.73456", "2.3764"}},
    {"Tube", 7, {10, 1},
     {"28.2743", "579.624", "289.812", "289.812", "16.3991", "16.3991", "57.9624", "57.9624",
      "81.3333", "81.3333", "3.20156", "3.20156"}},
    {"SolidCircle", 9, {10, 0},
     {"78.5398", "981.748", "490.874", "490.874", "70.6858", "70.6858", "98.1748", "98.1748",
      "166.667", "166.667", "2.5", "2.5"}},
    {"RectangleUpright", 8, {2, 1},
     {"=2", "0.45776", "0.666667", "0.166667", "1.66667", "1.66667", "0.666667", "0.333333", "=1",
      "=0.5", "0.57735", "0.288675"}},
    {"RectangleFlat", 8, {1, 2},
     {"=2", "0.45776", "0.166667", "0.666667", "1.66667", "1.66667", "0.333333", "0.666667",
      "=0.5", "=1", "0.288675", "0.57735"}},
    {"RectangleSquare", 8, {1, 1},
     {"=1", "0.140833", nullptr, nullptr, nullptr, nullptr, "0.166667", "0.166667", "=0.25",
      "=0.25", nullptr, nullptr}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Sections, Worked, ::testing::ValuesIn(kWorked), [](const auto& p) {
  return std::string(p.param.name);
});

void expectSameRecord(const Props& a, const Props& b) {
  for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(a[i], b[i]) << kFieldNames[i];
}

TEST(Sections, ChannelOfFullWidthMatchesEqualFlangeIShapeButForFlangeShear) {
  const double channel[4] = {20, 10, 1, 0.5};
  const double iShape[6] = {20, 10, 1, 0.5, 10, 1};
  const Props c = cprops(channel, 2), i = cprops(iShape, 1);
  for (Field k : {kArea, kTorsion, kInertiaX, kShearY, kModulusX, kPlasticX})
    EXPECT_NEAR(c[k], i[k], 5e-6 * i[k]) << kFieldNames[k];
  EXPECT_EQ(c[kShearX], 20.0);  // both flanges, no reduction
  EXPECT_PRED_FORMAT2(matchesStated, i[kShearX], "16.6667");
}

TEST(Sections, DoubleShapesReworkTheSingleRecord) {
  // The pair doubles what the single shape computed and keeps its radius of gyration about x.
  struct Pair {
    int32_t code, singleCode;
    std::vector<double> dims;  // of the pair; the single shape has width (width - gap) / 2
  };
  for (const Pair& c : {Pair{11, 2, {20, 13, 1, 0.5, 1}}, Pair{5, 4, {6, 8.5, 0.5, 0.5, 0.5}},
                        Pair{5, 4, {9, 7, 0.75, 0.5, 0}}}) {
    const double single[4] = {c.dims[0], (c.dims[1] - c.dims[4]) / 2.0, c.dims[2], c.dims[3]};
    const Props pair = cprops(c.dims.data(), c.code), one = cprops(single, c.singleCode);
    for (Field k : {kArea, kTorsion, kInertiaX, kShearY, kShearX, kModulusX, kPlasticX})
      EXPECT_EQ(pair[k], 2.0 * one[k]) << kFieldNames[k];
    EXPECT_EQ(pair[kGyrationX], one[kGyrationX]);
    EXPECT_GT(pair[kInertiaY], 2.0 * one[kInertiaY]);  // the halves sit off the pair's axis
  }
}

TEST(Sections, BoxWhoseHoleVanishesIsTheSolidRectangleButForTorsionAndShear) {
  const double box[4] = {10, 6, 5, 3}, rectangle[2] = {10, 6};
  const Props b = cprops(box, 6), r = cprops(rectangle, 8);
  for (Field k : {kArea, kInertiaX, kInertiaY, kModulusX, kModulusY, kPlasticX, kPlasticY,
                  kGyrationX, kGyrationY})
    EXPECT_EQ(b[k], r[k]) << kFieldNames[k];
  // The thin-walled torsion formula still applies: 2 5 3 3^2 5^2 / (50 + 18 - 9 - 25).
  EXPECT_PRED_FORMAT2(matchesStated, b[kTorsion], "198.529");
  EXPECT_EQ(b[kShearY], 60.0);
  EXPECT_EQ(b[kShearX], 60.0);
}

TEST(Sections, SquareBoxHasEqualPropertiesAboutBothAxes) {
  const double box[4] = {8, 8, 0.3, 0.3};
  const Props p = cprops(box, 6);
  for (Field k : {kInertiaX, kShearY, kModulusX, kPlasticX, kGyrationX})
    EXPECT_EQ(p[k], p[k + 1u]) << kFieldNames[k];
}

TEST(Sections, CircleIsSolidForAZeroWallOfEitherSignOrAWallOfHalfTheDiameter) {
  const double solid[4] = {10, kNaN, kNaN, 0.0};
  const double negativeZero[4] = {10, kNaN, kNaN, -0.0};
  const double halfDiameter[4] = {10, kNaN, kNaN, 5.0};
  const Props s = cprops(solid, 7);
  expectSameRecord(cprops(negativeZero, 7), s);
  expectSameRecord(cprops(halfDiameter, 7), s);
}

TEST(Sections, CircleUsesPiFromTheArctangent) {
  // Diameter 2: the area is pi and the second moment pi / 4, exactly as 4 atan(1) scales.
  const double dims[4] = {2, kNaN, kNaN, 0};
  const Props p = cprops(dims, 7);
  const double pi = 4.0 * std::atan(1.0);
  EXPECT_ELEMENTARY_EQ(p[kArea], pi);
  EXPECT_ELEMENTARY_EQ(p[kInertiaX], pi / 4.0);
  EXPECT_ELEMENTARY_EQ(p[kTorsion], pi / 2.0);
  EXPECT_ELEMENTARY_EQ(p[kShearY], pi * static_cast<double>(0.9f));
}

TEST(Sections, Codes7And9AreTheSameShape) {
  for (const auto& dims :
       {std::array<double, 4>{10, 0, 0, 1}, std::array<double, 4>{10, 0, 0, 0},
        std::array<double, 4>{0.273, 0, 0, 0.00927}, std::array<double, 4>{48, 0, 0, 0.5}}) {
    expectSameRecord(cprops(dims.data(), 9), cprops(dims.data(), 7));
  }
}

// ---- What each shape reads ----------------------------------------------------------------

// Realistic dimensions for every shape code, six entries.
const std::array<double, 6> kRealistic[12] = {
    {},
    {20, 10, 1, 0.5, 8, 1.5},
    {20, 6, 1, 0.5, 0, 0},
    {10, 8, 1, 0.5, 0, 0},
    {6, 4, 0.5, 0.5, 0, 0},
    {6, 8.5, 0.5, 0.5, 0.5, 0},
    {10, 6, 0.5, 0.4, 0, 0},
    {10, 0, 0, 1, 0, 0},
    {20, 10, 0, 0, 0, 0},
    {10, 0, 0, 1, 0, 0},
    {},
    {20, 13, 1, 0.5, 1, 0},
};

TEST(Sections, EntriesAShapeDoesNotReadHaveNoEffect) {
  for (int32_t code : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11}) {
    SCOPED_TRACE(code);
    // Exactly as many entries as are read (reading beyond them trips AddressSanitizer) ...
    const std::vector<double> exact(kRealistic[code].begin(),
                                    kRealistic[code].begin() + positionsRead(code));
    // ... against six entries, the unread ones NaN.
    std::array<double, 6> padded = kRealistic[code];
    for (std::size_t i = positionsRead(code); i < 6; ++i) padded[i] = kNaN;
    if (code == 7 || code == 9) padded[1] = padded[2] = kNaN;
    const Props p = cprops(exact.data(), code);
    expectSameRecord(cprops(padded.data(), code), p);
    for (double v : p) EXPECT_TRUE(std::isfinite(v));
  }
}

TEST(Sections, EveryShapeOverwritesTheWholeRecord) {
  // A record full of NaN from before gives the same result as the record at load.
  for (int32_t code : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11}) {
    SCOPED_TRACE(code);
    sn::SectionProperties atLoad{};
    sn::SectionProperties stale{kNaN, kNaN, kNaN, kNaN, kNaN, kNaN,
                                kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
    Props fromLoad, fromStale;
    sn::CPROPS(kRealistic[code].data(), fromLoad.data(), code, atLoad);
    sn::CPROPS(kRealistic[code].data(), fromStale.data(), code, stale);
    expectSameRecord(fromStale, fromLoad);
  }
}

// ---- The record kept between calls --------------------------------------------------------

TEST(LastSection, CodesNamingNoShapeReturnZerosAtLoad) {
  for (int32_t code : {0, 12, -1}) {
    sn::SectionProperties atLoad{};
    Props p;
    p.fill(kNaN);
    sn::CPROPS(kRealistic[1].data(), p.data(), code, atLoad);
    for (double v : p) EXPECT_EQ(v, 0.0) << code;
  }
}

TEST(LastSection, Code10LeavesPropsAndTheRecordAlone) {
  sn::SectionProperties last{};
  Props rectangle, untouched, later;
  sn::CPROPS(kRealistic[8].data(), rectangle.data(), 8, last);
  untouched.fill(-3.5);
  sn::CPROPS(kRealistic[1].data(), untouched.data(), 10, last);
  for (double v : untouched) EXPECT_EQ(v, -3.5);
  sn::CPROPS(kRealistic[1].data(), later.data(), 0, last);
  expectSameRecord(later, rectangle);
}

TEST(LastSection, ExportedRoutineKeepsTheLastShape) {
  const double rectangle[2] = {20, 10};
  const Props first = cprops(rectangle, 8);
  EXPECT_EQ(first[kArea], 200.0);
  for (int32_t code : {12, 0, -1, 10, 12}) {
    if (code == 10) {
      Props p;
      p.fill(-3.5);
      CPROPS(rectangle, p.data(), &code);
      for (double v : p) EXPECT_EQ(v, -3.5);
    } else {
      expectSameRecord(cprops(kRealistic[1].data(), code), first);
    }
  }
  // The next shape replaces it.
  const Props box = cprops(kRealistic[6].data(), 6);
  expectSameRecord(cprops(rectangle, 12), box);
}

TEST(Sections, MaxMinOrdersTwoValues) {
  double larger = 0.0, smaller = 0.0;
  sn::largerAndSmaller(3.0, 1.0, larger, smaller);
  EXPECT_EQ(larger, 3.0);
  EXPECT_EQ(smaller, 1.0);
  sn::largerAndSmaller(1.0, 3.0, larger, smaller);
  EXPECT_EQ(larger, 3.0);
  EXPECT_EQ(smaller, 1.0);
  sn::largerAndSmaller(2.0, 2.0, larger, smaller);
  EXPECT_EQ(larger, 2.0);
  EXPECT_EQ(smaller, 2.0);
}

// ---- Degenerate dimensions ----------------------------------------------------------------

// Outside the limits the exported routine still runs the formulas: every field is written (with
// whatever IEEE arithmetic gives, NaN and Inf included) and nothing traps or reads out of bounds.
// The sanitizer build runs this under AddressSanitizer and UndefinedBehaviorSanitizer.
TEST(Sections, DegenerateDimensionsComputeByTheFormulas) {
  const std::vector<std::array<double, 6>> degenerate = {
      {0, 0, 0, 0, 0, 0},
      {-20, -10, -1, -0.5, -8, -1.5},
      {20, 10, 15, 12, 8, 15},    // thicknesses beyond the plates and the depth
      {1, 10, 10, 10, 10, 10},    // everything thicker than deep
      {20, 10, 1, 0.5, 30, 1.5},  // for the pairs a gap beyond the overall width
      {1e200, 1e200, 1e-200, 1e-200, 1e200, 1e-200},
      {kInf, 1, 1, 1, 1, 1},
      {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN},
  };
  for (int32_t code : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11}) {
    for (std::size_t j = 0; j < degenerate.size(); ++j) {
      SCOPED_TRACE(::testing::Message() << "code " << code << ", case " << j);
      const std::vector<double> dims(degenerate[j].begin(),
                                     degenerate[j].begin() + positionsRead(code));
      const Props p = cprops(dims.data(), code);
      for (std::size_t i = 0; i < 12; ++i) EXPECT_NE(p[i], -7.0e77) << kFieldNames[i];
      if (j == 0) {
        // All zero: no area, and the radius of gyration is sqrt(0 * (1 / 0)), NaN.
        EXPECT_EQ(p[kArea], 0.0);
        EXPECT_TRUE(std::isnan(p[kGyrationX]));
      }
    }
  }
  // A few outcomes of the formulas: a rectangle of zero depth, a tube whose wall equals the
  // diameter (inner diameter -D, no area), a box with walls beyond half its size.
  const double flat[2] = {0, 10};
  const Props r = cprops(flat, 8);
  EXPECT_EQ(r[kArea], 0.0);
  EXPECT_TRUE(std::isnan(r[kModulusX]));  // 2 * 0 * (1 / 0)
  EXPECT_EQ(r[kModulusY], 0.0);
  const double tube[4] = {10, 0, 0, 10};
  const Props t = cprops(tube, 7);
  EXPECT_EQ(t[kArea], 0.0);
  EXPECT_EQ(t[kInertiaX], 0.0);
  EXPECT_TRUE(std::isnan(t[kGyrationX]));
  const double box[4] = {10, 6, 6, 4};
  const Props b = cprops(box, 6);
  EXPECT_EQ(b[kArea], 56.0);       // (4 (-2) + 6 6) 2 with the hole -2 by -2
  EXPECT_EQ(b[kPlasticX], 152.0);  // (100 6 - 4 (-2)) / 4
}

}  // namespace
