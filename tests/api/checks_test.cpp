// Every check of the C++ API throws std::invalid_argument with a message that names the argument
// and the value at fault; direction cosines that form no rotation throw std::domain_error.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "structnum/structnum.hpp"

namespace {

using structnum::SubSteps;
using V = std::vector<double>;

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// This record, the frequencies and the damping are valid together, so a spectrum case that
// replaces one of them is rejected for that one alone.
const V kRecord = {0.0, 1.0, -1.0, 0.5};
const V kFreqs = {1.0, 2.0};
const V kDamp = {0.05};

// One row of a table: the test's name, a call that must throw, and the exact message. The call is
// stored as a function so that it throws inside expectThrown, not while the table is being built.
struct BadInput {
  const char* name;
  std::function<void()> call;
  const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadInput; without it a failing row would be printed as raw bytes.
void PrintTo(const BadInput& b, std::ostream* os) { *os << b.name; }

class ApiChecks : public ::testing::TestWithParam<BadInput> {};

// Runs the row's call and compares the whole message. Error is the type required:
// std::invalid_argument and std::domain_error are siblings under std::logic_error, so one is not
// caught as the other, and an exception of another type escapes to GoogleTest, which fails the
// test.
template <typename Error>
void expectThrown(const BadInput& b) {
  try {
    b.call();
    // Reached when the call returns normally. FAIL returns from the function, which is why
    // expectThrown must return void.
    FAIL() << "no exception";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), b.message);
  }
}

TEST_P(ApiChecks, ThrowsInvalidArgumentNamingTheValue) {
  expectThrown<std::invalid_argument>(GetParam());
}

// Rows whose fault is in an argument's value or count. The names become test name suffixes, so
// they must be unique and made of letters and digits. The table must stand above the instantiation
// that reads it, since objects in one source file are initialised in order of definition.
const BadInput kBadInputs[] = {
    {"DampingAboveOne",
     [] {
       // The valid 0.05 comes first, so the check has to look past the first damping. The upper
       // limit is excluded, as the next row shows: at 1 the damped frequency w sqrt(1 - xi^2)
       // would be zero.
       structnum::spectrum(kRecord, 0.01, kFreqs, V{0.05, 1.2});
     },
     "damping 1.2 is outside [0, 1)"},
    {"DampingOne", [] { structnum::spectrum(kRecord, 0.01, kFreqs, V{1.0}); },
     "damping 1 is outside [0, 1)"},
    {"DampingNegative", [] { structnum::spectrum(kRecord, 0.01, kFreqs, V{-0.01}); },
     "damping -0.01 is outside [0, 1)"},
    {"DampingNaN", [] { structnum::spectrum(kRecord, 0.01, kFreqs, V{kNaN}); },
     "damping nan is outside [0, 1)"},
    {"NoDampings", [] { structnum::spectrum(kRecord, 0.01, kFreqs, V{}); },
     "no dampings are given"},
    {"OneSample", [] { structnum::spectrum(V{1.0}, 0.01, kFreqs, kDamp); },
     "the record has 1 sample; at least 2 are needed"},
    {"NoSamples", [] { structnum::spectrum(V{}, 0.01, kFreqs, kDamp); },
     "the record has 0 samples; at least 2 are needed"},
    {"SampleNaN",
     [] {
       // Positions in messages count from 1, so index 2 is reported as position 3.
       structnum::spectrum(V{0.0, 1.0, kNaN}, 0.01, kFreqs, kDamp);
     },
     "record sample nan at position 3 is not finite"},
    {"TimeStepZero", [] { structnum::spectrum(kRecord, 0.0, kFreqs, kDamp); },
     "time step 0 must be positive"},
    {"TimeStepInfinite", [] { structnum::spectrum(kRecord, kInf, kFreqs, kDamp); },
     "time step inf must be finite"},
    {"FrequencyZero",
     [] {
       structnum::spectrum(kRecord, 0.01, V{1.0, 0.0}, kDamp);
     },
     "frequency 0 at position 2 must be positive"},
    {"NoFrequencies", [] { structnum::spectrum(kRecord, 0.01, V{}, kDamp); },
     "no frequencies are given"},
    {"TooManySubSteps",
     [] { structnum::spectrum(kRecord, 0.01, V{1.0e12}, kDamp, SubSteps::automatic); },
     "frequency 1e+12 at a time step of 0.01 s needs 1e+11 sub-steps per step, more than "
     "2147483647"},
    {"PeriodZero",
     [] {
       // A period is turned into a frequency by its reciprocal, which zero does not have. The
       // empty frequency list is no fault here; the EmptyLists row shows that both lists must be
       // empty for that.
       structnum::frequencyList(V{}, V{0.1, 0.2, 0.0});
     },
     "period 0 at position 3 must be positive"},
    {"PeriodInfinite", [] { structnum::frequencyList(V{}, V{kInf}); },
     "period inf at position 1 must be finite"},
    {"FrequencyNegative", [] { structnum::frequencyList(V{-2.0}, V{}); },
     "frequency -2 at position 1 must be positive"},
    {"EmptyLists", [] { structnum::frequencyList(V{}, V{}); },
     "no frequencies or periods are given"},
    {"PointsEndEarly",
     [] {
       // 1001 samples at 0.01 put the last one at 1000 x 0.01 = 10 s, beyond the final point at
       // 9.98 s.
       structnum::resample(V{0.0, 9.98}, V{0.0, 1.0}, 0.01, 1001);
     },
     "points end at t = 9.98 s before the last sample at t = 10 s"},
    {"PointsEndJustEarly",
     [] {
       // A shortfall of 1e-7 s is still an error, so any allowance for rounding must be smaller
       // than that. The message needs eight digits here, as six would print the end as 10.
       structnum::resample(V{0.0, 9.9999999}, V{0.0, 1.0}, 0.01, 1001);
     },
     "points end at t = 9.9999999 s before the last sample at t = 10 s"},
    {"OnePoint", [] { structnum::resample(V{0.0}, V{1.0}, 0.01, 1); },
     "the time function has 1 point; at least 2 are needed"},
    {"UnpairedPoints",
     [] {
       structnum::resample(V{0.0, 1.0}, V{1.0}, 0.01, 1);
     },
     "the time function has 2 times but 1 values; they must pair up"},
    {"TimeGoesBack",
     [] {
       structnum::resample(V{0.0, 2.0, 1.0}, V{0.0, 0.0, 0.0}, 0.5, 2);
     },
     "time 1 at position 3 is before the time 2 of the point before it"},
    {"ValueInfinite",
     [] {
       structnum::resample(V{0.0, 1.0}, V{0.0, -kInf}, 0.5, 2);
     },
     "value -inf at position 2 is not finite"},
    {"NoTimeSpanned",
     [] {
       // Equal neighbouring times get past the ordering check, which rejects just a step
       // backwards; this message is for points that all share one time.
       structnum::resample(V{1.0, 1.0}, V{0.0, 1.0}, 0.5, 1);
     },
     "the points all lie at t = 1 s and span no time"},
    {"ResampleStepNegative",
     [] {
       structnum::resample(V{0.0, 1.0}, V{0.0, 1.0}, -0.5, 2);
     },
     "time step -0.5 must be positive"},
    {"NoSamplesWanted",
     [] {
       structnum::resample(V{0.0, 1.0}, V{0.0, 1.0}, 0.5, 0);
     },
     "the number of samples 0 must be at least 1"},
    {"PointsBeforeZero",
     [] {
       // No sample count is passed. The first sample is at t = 0, which these points never reach.
       structnum::resample(V{-2.0, -1.0}, V{0.0, 1.0}, 0.5);
     },
     "the points end at t = -1 s, before the first sample at t = 0 s"},
    {"BroadeningNegative",
     [] {
       structnum::peakFlags(V{1.0, 2.0, 1.0}, -5.0);
     },
     "broadening -5 % must not be negative"},
    {"BroadenDescending",
     [] {
       // The lengths match and the curve index exists, so the descending abscissae are the sole
       // fault. The last argument is the broadening in percent.
       structnum::broaden({V{2.0, 1.0}, {V{1.0, 2.0}}}, 0, 10.0);
     },
     "abscissa 1 at row 2 is below the abscissa 2 before it"},
    {"BroadenShortCurve",
     [] {
       structnum::broaden({V{1.0, 2.0}, {V{1.0}}}, 0, 10.0);
     },
     "curve 1 has 1 values for 2 abscissae"},
    {"BroadenNoSuchCurve",
     [] {
       // The curve argument counts from 0 while the message counts from 1: index 1 is reported as
       // curve 2 of a table that has one.
       structnum::broaden({V{1.0, 2.0}, {V{1.0, 2.0}}}, 1, 10.0);
     },
     "curve 2 does not exist; the table has 1"},
    {"ScaleNaN",
     [] {
       structnum::scaled({V{1.0}, {V{1.0}}}, kNaN);
     },
     "scale nan must be finite"},
    {"LayoutZeroAbscissa",
     [] {
       // A logarithmic axis has no place for zero, so an abscissa at fault is named by its
       // position.
       structnum::plotLayout({V{0.0, 1.0}, {V{1.0, 2.0}}}, structnum::Abscissa::period,
                             structnum::AxisKind::logarithmic, structnum::AxisKind::linear);
     },
     "abscissa 0 at position 1 must be positive"},
    {"LayoutNoPositiveOrdinate",
     [] {
       // The abscissae are fine here. For ordinates the message complains that none is positive, a
       // looser demand than the one on abscissae in the row above.
       structnum::plotLayout({V{1.0, 2.0}, {V{0.0, -1.0}}}, structnum::Abscissa::period,
                             structnum::AxisKind::logarithmic, structnum::AxisKind::logarithmic);
     },
     "a logarithmic y axis needs a positive ordinate; all are zero or negative"},
    {"LayoutNoCurves",
     [] {
       structnum::plotLayout({V{1.0}, {}}, structnum::Abscissa::frequency,
                             structnum::AxisKind::linear, structnum::AxisKind::linear);
     },
     "the table has no curves"},
    {"IShapeFlangesTooThick",
     [] {
       // 12 + 8 equals the depth of 20 exactly, which leaves no web, so equality is rejected too.
       structnum::sectionProperties(structnum::IShape{20, 10, 12, 2, 10, 8});
     },
     "the flange thicknesses 12 + 8 must together be less than the depth 20"},
    {"IShapeWebWiderThanFlange",
     [] {
       // The web of 6 fits the top flange of 10 but not the bottom flange of 5, so both flanges
       // have to be compared.
       structnum::sectionProperties(structnum::IShape{20, 10, 2, 6, 5, 2});
     },
     "web thickness 6 must not exceed the bottom flange width 5"},
    {"ChannelZeroWeb",
     [] {
       structnum::sectionProperties(structnum::Channel{300, 90, 14, 0});
     },
     "web thickness 0 must be positive"},
    {"ChannelFlangesTooThick",
     [] {
       // Twice 10 equals the depth of 20: the boundary case again, with no web left between the
       // flanges.
       structnum::sectionProperties(structnum::Channel{20, 9, 10, 2});
     },
     "twice the flange thickness 20 must be less than the depth 20"},
    {"TeeStemWiderThanFlange",
     [] {
       structnum::sectionProperties(structnum::Tee{20, 5, 2, 6});
     },
     "stem thickness 6 must not exceed the flange width 5"},
    {"AngleLegTooThick",
     [] {
       structnum::sectionProperties(structnum::Angle{10, 10, 10, 1});
     },
     "horizontal leg thickness 10 must be less than the depth 10"},
    {"DoubleAngleNegativeGap",
     [] {
       structnum::sectionProperties(structnum::DoubleAngle{150, 210, 12, 10, -1});
     },
     "gap -1 must not be negative"},
    {"DoubleChannelGapTooWide",
     [] {
       // The halves are (200 - 190) / 2 = 5 wide, too narrow for a web of 9.
       structnum::sectionProperties(structnum::DoubleChannel{300, 200, 14, 9, 190});
     },
     "the overall width 200 less the gap 190 leaves halves 5 wide, less than the web thickness "
     "9"},
    {"BoxWallsTooThick",
     [] {
       // Twice 110 is 220, more than the width of 200. The wording lets the walls just meet,
       // unlike the flange rules above.
       structnum::sectionProperties(structnum::Box{300, 200, 12, 110});
     },
     "twice the web thickness 220 must not exceed the width 200"},
    {"PipeWallTooThick",
     [] {
       structnum::sectionProperties(structnum::Pipe{100, 60});
     },
     "wall thickness 60 must not exceed half the diameter 100"},
    {"PipeWallTooThinToNarrowTheBore",
     [] {
       // The bore would be 100 - 2e-15, but doubles near 100 are about 1.4e-14 apart, so it rounds
       // back to 100 and the wall would vanish from the area.
       structnum::sectionProperties(structnum::Pipe{100, 1e-15});
     },
     "wall thickness 1e-15 is too thin to tell the bore from the diameter 100"},
    {"ShapeWrongCount", [] { structnum::sectionProperties(structnum::Shape::pipe, V{100}); },
     "the pipe takes 2 dimensions; 1 is given"},
    {"RectangleInfinite",
     [] {
       structnum::sectionProperties(structnum::Rectangle{kInf, 1});
     },
     "depth inf must be finite"},
    {"ShapeCodeTen",
     [] {
       // Code 10 has a message of its own, apart from that for codes such as 12. Six dimensions
       // are passed in both rows so that the count is not what fails.
       structnum::sectionProperties(10, V{1, 2, 3, 4, 5, 6});
     },
     "shape code 10 names no shape"},
    {"ShapeCodeUnknown",
     [] {
       structnum::sectionProperties(12, V{1, 2, 3, 4, 5, 6});
     },
     "shape code 12 is not one of 1 to 9 and 11"},
    {"ShapeCodeTooFewDims",
     [] {
       structnum::sectionProperties(1, V{400, 200, 16, 10});
     },
     "shape code 1 reads 6 dimensions; 4 are given"},
    {"CombineNoDirection",
     [] {
       // One item in one mode needs 1 x 1 x 3 coefficients, which are given, so the empty
       // selection of directions is the fault.
       structnum::combine(V{1.0}, 1, 1, structnum::ModalRule::srss, V{1, 1, 1},
                          {false, false, false});
     },
     "no direction is selected"},
    {"CombineNegativeFactor",
     [] {
       structnum::combine(V{1.0}, 1, 1, structnum::ModalRule::srss, V{1, 1, 1}, {true, true, true},
                          -0.3);
     },
     "percentage factor -0.3 must not be negative (0 combines the directions by the square root "
     "of the sum of squares)"},
    {"CombineWrongCoefficients",
     [] {
       // Two modes need 2 x 2 x 3 = 12 coefficients, one for each pair of modes in each direction;
       // 3 would do for a single mode.
       structnum::combine(V{1.0, 2.0}, 1, 2, structnum::ModalRule::cqc, V{1, 1, 1},
                          {true, false, false});
     },
     "the coefficients have 3 values; 2 modes need 2 x 2 x 3"},
    {"CombineModalNaN",
     [] {
       // The twelve coefficients are the right number for two modes, so the check gets as far as
       // the NaN, the second of the two responses.
       structnum::combine(V{1.0, kNaN}, 1, 2, structnum::ModalRule::srss, V(12, 1.0),
                          {true, false, false});
     },
     "modal response nan of item 1 in mode 2 is not finite"},
    {"AnglesCosineNaN",
     [] {
       // The nine cosines run axis by axis, so index 4 is the second component of local axis 2.
       structnum::directionAngles(std::array<double, 9>{1, 0, 0, 0, kNaN, 0, 0, 0, 1});
     },
     "direction cosine nan of local axis 2 on global Y is not finite"},
    {"AnglesToleranceZero",
     [] {
       // The identity is a perfect rotation, so the tolerance alone is at fault and the error is
       // std::invalid_argument, not std::domain_error.
       structnum::directionAngles(std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}, 0.0);
     },
     "tolerance 0 must be positive"},
};

INSTANTIATE_TEST_SUITE_P(Api, ApiChecks, ::testing::ValuesIn(kBadInputs), [](const auto& p) {
  return std::string(p.param.name);
});

// Finite arguments that describe no rotation: std::domain_error naming the largest deviation.
class ApiDomainChecks : public ::testing::TestWithParam<BadInput> {};

TEST_P(ApiDomainChecks, ThrowsDomainErrorNamingTheDeviation) {
  expectThrown<std::domain_error>(GetParam());
}

// The arguments here are finite and well formed but describe no right-handed set of unit axes,
// hence the other exception type. They need their own table because expectThrown fixes one type
// per test.
const BadInput kNoRotations[] = {
    {"AnglesAxisTooLong",
     [] {
       structnum::directionAngles(std::array<double, 9>{1, 0, 0, 0, 1.5, 0, 0, 0, 1});
     },
     "local axis 2 is not of unit length: length 1.5, more than the tolerance 0.0001 from 1"},
    {"AnglesNotOrthogonal",
     [] {
       // s keeps local axis 2 at unit length, since 0.031^2 + s^2 = 1, so the length check passes
       // and the dot product of 0.031 with axis 1 is what fails.
       const double s = std::sqrt(1.0 - 0.031 * 0.031);
       structnum::directionAngles(std::array<double, 9>{1, 0, 0, 0.031, s, 0, 0, 0, 1});
     },
     "local axes 1 and 2 are not orthogonal: dot product 0.031, beyond 0.0002 (twice the "
     "tolerance 0.0001)"},
    {"AnglesThreeDecimalsBeyondATightTolerance",
     [] {
       // Cosines rounded to three decimals: sqrt(0.866^2 + 0.5^2) = 0.999978, off by 2.2e-5. That
       // is within the default tolerance of 1e-4 but beyond the 1e-5 passed here. Axis 2 is just
       // as short; the message names the first.
       structnum::directionAngles(std::array<double, 9>{0.866, 0.5, 0, -0.5, 0.866, 0, 0, 0, 1},
                                  1e-5);
     },
     "local axis 1 is not of unit length: length 0.999978, more than the tolerance 1e-05 from 1"},
    {"AnglesLeftHanded",
     [] {
       // The axes are of unit length and orthogonal, so the earlier checks pass. Axis 1 x axis 2
       // is (0, 0, -1) while axis 3 is (0, 0, 1), which makes the determinant -1.
       structnum::directionAngles(std::array<double, 9>{0, 1, 0, 1, 0, 0, 0, 0, 1});
     },
     "the local axes are left-handed: local axis 3 points against axis 1 x axis 2 (determinant "
     "-1)"},
};

INSTANTIATE_TEST_SUITE_P(Api,
                         ApiDomainChecks,
                         ::testing::ValuesIn(kNoRotations),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
