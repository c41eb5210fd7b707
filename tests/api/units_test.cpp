// Units and names of the spectral quantities: each quantity's reported unit and the factor from a
// record's units to it, for every pair of acceleration units, and the names reports print.
#include "structnum/units.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using structnum::AccelerationUnit;
using structnum::Quantity;

constexpr AccelerationUnit kG = AccelerationUnit::g;
constexpr AccelerationUnit kCm = AccelerationUnit::centimetresPerSecondSquared;
constexpr AccelerationUnit kM = AccelerationUnit::metresPerSecondSquared;

// One row of the table below: a quantity, the unit its record is in, the acceleration unit asked
// for, and the unit name and factor that must come out.
struct Conversion {
  Quantity quantity;
  AccelerationUnit record, reported;
  const char* unit;
  double factor;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Conversion; otherwise a failing case would be shown as raw bytes.
void PrintTo(const Conversion& c, std::ostream* os) {
  *os << structnum::name(c.quantity) << " from " << structnum::name(c.record) << " to "
      << structnum::name(c.reported);
}

// The instances run under the name Api/Units, apart from the plain TEST(Units, ...) cases further
// down.
class Units : public ::testing::TestWithParam<Conversion> {};

// The factor multiplies a number computed in the record's units. A displacement from a record in g
// takes 980.665 to become cm even when g is the reported unit, while an acceleration from g to g
// keeps 1.
TEST_P(Units, ReportedUnitAndFactor) {
  const Conversion& c = GetParam();
  EXPECT_EQ(structnum::unitName(c.quantity, c.reported), c.unit);
  // Exactly: the printed numbers depend on the last bit.
  EXPECT_EQ(structnum::reportFactor(c.quantity, c.record, c.reported), c.factor);
}

// Lengths and velocities in cm whatever the reported acceleration; accelerations converted only
// between different units.
INSTANTIATE_TEST_SUITE_P(
    Api,
    Units,
    ::testing::Values(Conversion{Quantity::displacement, kG, kG, "cm", 980.665},
                      Conversion{Quantity::displacement, kM, kG, "cm", 100.0},
                      Conversion{Quantity::displacement, kCm, kM, "cm", 1.0},
                      Conversion{Quantity::velocity, kG, kCm, "cm/s", 980.665},
                      Conversion{Quantity::pseudoVelocity, kM, kM, "cm/s", 100.0},
                      Conversion{Quantity::acceleration, kG, kG, "g", 1.0},
                      Conversion{Quantity::acceleration, kM, kM, "m/s2", 1.0},
                      Conversion{Quantity::acceleration, kCm, kG, "g", 1.0 / 980.665},
                      Conversion{Quantity::pseudoAcceleration, kM, kG, "g", 100.0 / 980.665},
                      Conversion{Quantity::pseudoAcceleration, kG, kCm, "cm/s2", 980.665},
                      Conversion{Quantity::pseudoAcceleration, kG, kM, "m/s2", 980.665 / 100.0},
                      Conversion{Quantity::acceleration, kCm, kM, "m/s2", 1.0 / 100.0}));

// The factor is the quotient of both units' sizes in cm/s2: from m/s2 to g it is 100 / 980.665.
// The expected values are written as the same quotients so that they agree to the last bit.
TEST(Units, AccelerationFactorIsOneForTheSameUnitAndAQuotientOtherwise) {
  for (const AccelerationUnit a : {kG, kCm, kM}) {
    EXPECT_EQ(structnum::accelerationFactor(a, a), 1.0) << structnum::name(a);
  }
  EXPECT_EQ(structnum::accelerationFactor(kM, kG), 100.0 / 980.665);
  EXPECT_EQ(structnum::accelerationFactor(kG, kM), 980.665 / 100.0);
  EXPECT_EQ(structnum::accelerationFactor(kCm, kM), 0.01);
}

TEST(Units, QuantityNames) {
  struct Names {
    Quantity q;
    const char *name, *upper, *longName;
  };
  const Names names[] = {
      {Quantity::displacement, "sd", "SD", "relative displacement Sd"},
      {Quantity::velocity, "sv", "SV", "relative velocity Sv"},
      {Quantity::pseudoVelocity, "psv", "PSV", "pseudo-velocity PSV"},
      {Quantity::acceleration, "sa", "SA", "absolute acceleration Sa"},
      {Quantity::pseudoAcceleration, "psa", "PSA", "pseudo-spectral acceleration PSA"},
  };
  for (const Names& n : names) {
    EXPECT_EQ(structnum::name(n.q), n.name);
    EXPECT_EQ(structnum::upperName(n.q), n.upper);
    EXPECT_EQ(structnum::longName(n.q), n.longName);
    // Both spellings lead back to the quantity, so a name that was printed can be parsed again.
    EXPECT_EQ(structnum::parseQuantity(n.name), n.q) << n.name;
    EXPECT_EQ(structnum::parseQuantity(n.upper), n.q) << n.upper;
  }
  // Only whole names count: a bare prefix, an extra letter, an unknown name and a trailing blank
  // are all refused, and the result is an empty optional, not an exception.
  for (const char* bad : {"", "s", "psaa", "pga", "sd "}) {
    EXPECT_EQ(structnum::parseQuantity(bad), std::nullopt) << "'" << bad << "'";
  }
}

TEST(Units, ColumnNamesHoldQuantityUnitAndDampingInPercent) {
  struct Column {
    Quantity q;
    AccelerationUnit unit;
    double damping;
    const char* name;
  };
  // A name joins quantity, unit and damping with underscores: an acceleration in cm/s2 at 0.005
  // gives sa, cm_s2 and 0.5pct. For displacements and velocities the acceleration unit leaves no
  // trace, as sd_cm_5pct shows.
  const Column columns[] = {
      {Quantity::pseudoAcceleration, kG, 0.05, "psa_g_5pct"},
      {Quantity::displacement, kCm, 0.05, "sd_cm_5pct"},
      {Quantity::velocity, kG, 0.05, "sv_cm_s_5pct"},
      {Quantity::pseudoVelocity, kM, 0.02, "psv_cm_s_2pct"},
      {Quantity::acceleration, kCm, 0.005, "sa_cm_s2_0.5pct"},
      {Quantity::pseudoAcceleration, kM, 0.125, "psa_m_s2_12.5pct"},
      {Quantity::acceleration, kG, 0.0, "sa_g_0pct"},
      {Quantity::displacement, kG, 0.1, "sd_cm_10pct"},
      // 0.07 * 100 is 7.000000000000001 in double: the name keeps the digits as given.
      {Quantity::displacement, kG, 0.07, "sd_cm_7pct"},
      {Quantity::displacement, kG, 0.9999, "sd_cm_99.99pct"},
      {Quantity::displacement, kG, 1.0e-5, "sd_cm_0.001pct"},
      {Quantity::displacement, kG, 0.0123456789, "sd_cm_1.23456789pct"},
  };
  for (const Column& c : columns) {
    EXPECT_EQ(structnum::columnName(c.q, c.unit, c.damping), c.name);
    // The slash of cm/s or m/s2 must not reach a column name; it becomes an underscore.
    EXPECT_EQ(structnum::unitToken(c.q, c.unit).find('/'), std::string::npos);
  }
  // Neighbouring ratios keep distinct names.
  EXPECT_NE(structnum::dampingToken(0.05), structnum::dampingToken(std::nextafter(0.05, 1.0)));
}

}  // namespace
