// The modal correlation coefficients of the complete quadratic combination: the published
// equal-damping values (the formula's simplified form, evaluated apart at 30 digits), the
// symmetry and the diagonal, the general form with unequal dampings, and the combination they
// give two modes against the hand-written CQC sum.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "structnum/combine.hpp"

namespace {

using V = std::vector<double>;

TEST(CqcCoefficients, PublishedValuesOfTwoModes) {
  // rho for modes of frequency 1 and r: with equal dampings z the formula is
  // 8 z^2 (1 + r) r^1.5 / ((1 - r^2)^2 + 4 z^2 r (1 + r)^2); 0.473 is the textbook value for 5 %
  // and r = 0.9. Unequal dampings: 2 sqrt(zi zj) / (zi + zj) at r = 1.
  struct Case {
    double r, zi, zj, rho;
  } cases[] = {
      {0.9, 0.05, 0.05, 0.473027683238483479631},  {0.5, 0.05, 0.05, 0.0184864517957267346762},
      {0.95, 0.02, 0.02, 0.377985135964016040723}, {0.8, 0.02, 0.05, 0.0763408130835678838759},
      {1.0, 0.05, 0.02, 0.903507902905251237714},
  };
  for (const Case& c : cases) {
    const V rho = structnum::cqcCoefficients(V{1.0, c.r}, V{c.zi, c.zj});
    ASSERT_EQ(rho.size(), 4u);
    EXPECT_EQ(rho[0], 1.0);
    EXPECT_EQ(rho[3], 1.0);
    EXPECT_NEAR(rho[1], c.rho, 4e-16 * 8) << c.r << " " << c.zi << " " << c.zj;
    EXPECT_EQ(rho[1], rho[2]);
    // The modes in the other order, or their periods' frequencies scaled: the same rho.
    const V swapped = structnum::cqcCoefficients(V{c.r * 7.0, 7.0}, V{c.zj, c.zi});
    EXPECT_NEAR(swapped[1], c.rho, 4e-16 * 8);
  }
}

TEST(CqcCoefficients, SymmetricWithOnesOnTheDiagonal) {
  const V f{0.5, 1.9, 2.0, 6.0, 2.0};
  for (const V& z : {V{0.05}, V{0.02, 0.05, 0.05, 0.1, 0.05}, V{0.0}}) {
    const V rho = structnum::cqcCoefficients(f, z);
    ASSERT_EQ(rho.size(), 25u);
    for (std::size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(rho[i + i * 5], 1.0);
      for (std::size_t j = 0; j < 5; ++j) {
        EXPECT_EQ(rho[i + j * 5], rho[j + i * 5]) << i << " " << j;
        EXPECT_GE(rho[i + j * 5], 0.0);
        EXPECT_LE(rho[i + j * 5], 1.0);
      }
    }
    // Modes 3 and 5 share their frequency and damping: fully correlated; undamped modes of
    // distinct frequencies not at all.
    EXPECT_EQ(rho[2 + 4 * 5], 1.0);
    if (z.front() == 0.0) {
      EXPECT_EQ(rho[0 + 1 * 5], 0.0);
    }
  }
}

TEST(CqcCoefficients, CombineTwoModesAsTheCqcSum) {
  const V rho = structnum::cqcCoefficients(V{1.0, 0.9}, V{0.05});
  const V modal{3.0, -2.0};
  const V combined = structnum::combine(modal, 1, 2, structnum::ModalRule::cqc,
                                        structnum::ModeCoefficients{rho, 1}, {true, false, false});
  const double hand = std::sqrt(9.0 + 4.0 + 2.0 * rho[1] * 3.0 * -2.0);
  EXPECT_NEAR(combined[0], hand, 1e-14);
}

TEST(CqcCoefficients, RefusesWhatItCannotUse) {
  struct Case {
    V frequencies, dampings;
    const char* message;
  } cases[] = {
      {{}, {0.05}, "no modal frequencies are given"},
      {{1.0, -2.0}, {0.05}, "frequency -2 of mode 2 is not positive and finite"},
      {{1.0, INFINITY}, {0.05}, "frequency inf of mode 2 is not positive and finite"},
      {{1.0, 2.0, 3.0}, {0.05, 0.02}, "the dampings are 2 values for 3 modes"},
      {{1.0}, {}, "the dampings are 0 values for 1 modes"},
      {{1.0, 2.0}, {0.05, 1.0}, "damping 1 of mode 2 is outside [0, 1)"},
      {{1.0, 2.0}, {-0.01}, "damping -0.01 is outside [0, 1)"},
      {{1.0, 2.0}, {NAN}, "damping nan is outside [0, 1)"},
  };
  for (const Case& c : cases) {
    try {
      structnum::cqcCoefficients(c.frequencies, c.dampings);
      ADD_FAILURE() << c.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
