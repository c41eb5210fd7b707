// TANGTA through the exported routine and directionAngle directly: the cases of interest, the
// vertical case, the signs of zeros, which cosines are read, and a round trip through rotation
// matrices.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <string>

#include "orient/orient_kernels.hpp"
#include "structnum/structnum.h"
#include "support/elementary.hpp"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
using Matrix = std::array<double, 9>;  // column by column
using Angles = std::array<double, 3>;

Angles angles(const Matrix& c) {
  Angles a = {kNaN, kNaN, kNaN};
  TANGTA(c.data(), a.data());
  return a;
}

// Which positions (1-based) a case reads; every other one is set to NaN before the call.
enum class Reads {
  kRegular,  // all but 7 and 8 (local axis 3 in X and Y)
  kVertical  // 3, 4 and 5 only
};

struct OrientationCase {
  const char* name;
  Matrix cosines;
  Reads reads;
  Angles expected;
};

void PrintTo(const OrientationCase& c, std::ostream* os) { *os << c.name; }

class Orientation : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(Orientation, GivesTheAngles) {
  const OrientationCase& c = GetParam();
  Matrix m = c.cosines;
  m[6] = m[7] = kNaN;  // local axis 3 in X and Y
  if (c.reads == Reads::kVertical) m[0] = m[1] = m[5] = m[8] = kNaN;
  const Angles a = angles(m);
  for (std::size_t j = 0; j < 3; ++j) {
    EXPECT_ELEMENTARY_EQ(a[j], c.expected[j]) << "angle " << j + 1;
    EXPECT_EQ(std::signbit(a[j]), std::signbit(c.expected[j])) << "angle " << j + 1;
  }
}

const double kHeading = std::atan2(0.6, 0.8) * (45.0 / std::atan(1.0));  // 36.8699 degrees

// clang-format off
const OrientationCase kCases[] = {
    {"Identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, Reads::kRegular, {0.0, 0.0, 0.0}},
    // alpha from the zero-x branch: C(1,1) = 0, C(2,1) = +-1.
    {"AxisOneAlongY", {0, 1, 0, -1, 0, 0, 0, 0, 1}, Reads::kRegular, {90.0, 0.0, 0.0}},
    {"AxisOneAlongMinusY", {0, -1, 0, 1, 0, 0, 0, 0, 1}, Reads::kRegular, {-90.0, 0.0, 0.0}},
    // gamma from the zero-x branch: C(3,3) = 0, C(3,2) = 1.
    {"AxesXZMinusY", {1, 0, 0, 0, 0, 1, 0, -1, 0}, Reads::kRegular, {0.0, 0.0, 90.0}},
    // s = +-1: alpha = atan2(-C(1,2), C(2,2)) from local axis 2, gamma = 0.
    {"AxisOneStraightDown", {0, 0, -1, 0.6, 0.8, 0, 0.8, -0.6, 0}, Reads::kVertical,
     {-kHeading, 90.0, 0.0}},
    {"AxisOneStraightUp", {0, 0, 1, -0.6, 0.8, 0, 0.8, 0.6, 0}, Reads::kVertical,
     {kHeading, -90.0, 0.0}},
    {"ClampedPastStraightUp", {0, 0, 1.0000001, 0, 1, 0, -1, 0, 0}, Reads::kVertical,
     {0.0, -90.0, 0.0}},
    {"ClampedPastStraightDown", {0, 0, -1.0000001, 0.6, 0.8, 0, 0, 0, 0}, Reads::kVertical,
     {-kHeading, 90.0, 0.0}},
    // A zero of either sign with a negative x lies at +180, never -180.
    {"AxisOneAlongMinusXWithNegativeZero", {-1, -0.0, 0, 0, -1, 0, 0, 0, 1}, Reads::kRegular,
     {180.0, 0.0, 0.0}},
    {"TurnedOverAboutAxisOne", {1, 0, 0, 0, -1, -0.0, 0, 0, -1}, Reads::kRegular,
     {0.0, 0.0, 180.0}},
    {"AllZeros", {0, 0, 0, 0, 0, 0, 0, 0, 0}, Reads::kRegular, {0.0, 0.0, 0.0}},
    // Two negative zeros take the zero branch (an arctangent would give -180).
    {"AllNegativeZeros", {-0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0, -0.0}, Reads::kRegular,
     {0.0, 0.0, 0.0}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Tangta, Orientation, ::testing::ValuesIn(kCases), [](const auto& p) {
  return std::string(p.param.name);
});

TEST(Orientation, DirectionAngleZeroBranchesAndHalfOpenRange) {
  const double pi = std::atan(1.0) * 4.0;
  const struct {
    double x, y, expected;
  } cases[] = {
      {0.0, 0.0, 0.0},
      {-0.0, -0.0, 0.0},
      {-0.0, 2.5, std::asin(1.0)},
      {0.0, -1e-300, std::asin(-1.0)},
      {-3.0, -0.0, pi},
      {-3.0, 0.0, pi},
      {2.0, -0.0, 0.0},
      {-1.0, -1.0, std::atan2(-1.0, -1.0)},
      {0.5, -2.0, std::atan2(-2.0, 0.5)},
  };
  for (const auto& c : cases) {
    const double angle = structnum::detail::directionAngle(c.x, c.y);
    EXPECT_ELEMENTARY_EQ(angle, c.expected) << "x " << c.x << ", y " << c.y;
    EXPECT_EQ(std::signbit(angle), std::signbit(c.expected)) << "x " << c.x << ", y " << c.y;
  }
}

// C = Rz(a) Ry(b) Rx(g), angles in degrees, formed in double precision.
Matrix rotation(double a, double b, double g) {
  const double k = std::atan(1.0) / 45.0;
  const double ca = std::cos(a * k), sa = std::sin(a * k);
  const double cb = std::cos(b * k), sb = std::sin(b * k);
  const double cg = std::cos(g * k), sg = std::sin(g * k);
  return {ca * cb,
          sa * cb,
          -sb,
          ca * sb * sg - sa * cg,
          sa * sb * sg + ca * cg,
          cb * sg,
          ca * sb * cg + sa * sg,
          sa * sb * cg - ca * sg,
          cb * cg};
}

TEST(Orientation, RecoversRz30Ry20Rx10) {
  const Matrix c = rotation(30.0, 20.0, 10.0);
  EXPECT_NEAR(c[0], 0.813798, 1e-6);
  EXPECT_NEAR(c[5], 0.163176, 1e-6);
  EXPECT_NEAR(c[8], 0.925417, 1e-6);
  const Angles a = angles(c);
  EXPECT_NEAR(a[0], 30.0, 1e-12);
  EXPECT_NEAR(a[1], 20.0, 1e-12);
  EXPECT_NEAR(a[2], 10.0, 1e-12);
}

// Difference of two angles in degrees, taken across the +-180 seam.
double angleDifference(double x, double y) {
  double d = std::fmod(x - y, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d < -180.0) d += 360.0;
  return d;
}

TEST(Orientation, RoundTripOfRandomRotations) {
  std::mt19937_64 gen(51);
  std::uniform_real_distribution<double> turn(-180.0, 180.0);
  std::uniform_real_distribution<double> tilt(-89.0, 89.0);  // away from the vertical case
  for (int trial = 0; trial < 2000; ++trial) {
    const double a = turn(gen), b = tilt(gen), g = turn(gen);
    Matrix c = rotation(a, b, g);
    c[6] = c[7] = kNaN;
    const Angles got = angles(c);
    EXPECT_NEAR(angleDifference(got[0], a), 0.0, 1e-9) << a << " " << b << " " << g;
    EXPECT_NEAR(got[1], b, 1e-9) << a << " " << b << " " << g;
    EXPECT_NEAR(angleDifference(got[2], g), 0.0, 1e-9) << a << " " << b << " " << g;
    EXPECT_TRUE(got[0] > -180.0 && got[0] <= 180.0) << got[0];
    EXPECT_TRUE(got[2] > -180.0 && got[2] <= 180.0) << got[2];
  }
}

// At beta = +-90 only alpha - gamma (beta = 90) or alpha + gamma (beta = -90) is determined; the
// routine gives the whole turn to alpha, and the angles still reproduce the matrix.
TEST(Orientation, VerticalCaseGivesTheWholeTurnToAlpha) {
  std::mt19937_64 gen(52);
  std::uniform_real_distribution<double> turn(-180.0, 180.0);
  for (int trial = 0; trial < 200; ++trial) {
    const double b = trial % 2 == 0 ? 90.0 : -90.0;
    Matrix c = rotation(turn(gen), b, turn(gen));
    c[2] = b > 0.0 ? -1.0 : 1.0;  // exactly vertical, as a caller would store it
    const Angles got = angles(c);
    EXPECT_ELEMENTARY_EQ(got[1], b);
    EXPECT_EQ(got[2], 0.0);
    const Matrix back = rotation(got[0], got[1], got[2]);
    for (std::size_t j : {0u, 1u, 3u, 4u, 5u, 8u}) {
      EXPECT_NEAR(back[j], c[j], 1e-12) << "position " << j + 1 << ", trial " << trial;
    }
  }
}

}  // namespace
