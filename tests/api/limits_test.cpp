// The C++ API within its limits: the combination stores only what its rule reads and gives the
// full form's bits; results that cannot be finite and periods where the oscillator recurrence
// loses its accuracy are refused with the reason, and the exported routines keep their bits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "structnum/structnum.hpp"

namespace {

using structnum::CoefficientStorage;
using structnum::ModalRule;
using structnum::ModeCoefficients;
using V = std::vector<double>;

// Throws std::invalid_argument whose message contains every one of `parts`.
template <class F>
void expectRefused(F&& call, std::initializer_list<const char*> parts) {
  // Only std::invalid_argument is caught. An exception of another type leaves this helper and
  // fails the test, so the type is checked along with the message.
  try {
    call();
    // Reached only if the call returns without throwing.
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& e) {
    for (const char* p : parts)
      EXPECT_NE(std::string(e.what()).find(p), std::string::npos) << e.what();
  }
}

// Both arrays are flat. The coefficient of modes m and k in block b is at m + k * nModes + b *
// nModes * nModes, so the diagonal of a block lies nModes + 1 apart.
struct Problem {
  std::size_t nItems, nModes;
  V modal, full;  // full: three blocks of nModes x nModes
};

// The modal values take both signs and the coefficients are made non-negative. The standard leaves
// the algorithm of the distribution open, so the numbers may differ between libraries; the tests
// hold because they compare results within one run.
Problem randomProblem(std::size_t nItems, std::size_t nModes, bool sameBlocks, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-2.0, 2.0);
  Problem p{nItems, nModes, V(nItems * nModes), V(3 * nModes * nModes)};
  for (double& v : p.modal) v = u(gen);
  for (std::size_t k = 0; k < nModes * nModes; ++k) p.full[k] = std::fabs(u(gen));
  for (std::size_t k = nModes * nModes; k < p.full.size(); ++k) {
    // The remainder copies the first block into the other two: with 7 modes a block has 49 values,
    // and k = 59 takes the value at 10.
    p.full[k] = sameBlocks ? p.full[k % (nModes * nModes)] : std::fabs(u(gen));
  }
  return p;
}

TEST(CombineStorage, DiagonalAndSharedBlocksGiveTheFullFormsBits) {
  for (const bool same : {true, false}) {
    const Problem p = randomProblem(4, 7, same, same ? 3u : 5u);
    const std::size_t n = p.nModes;
    V diagonal(3 * n);
    for (std::size_t b = 0; b < 3; ++b) {
      // Picks the coefficient of each mode with itself. With n = 7, mode 2 of block 1 is read at 2
      // + 14 + 49 = 65 and stored at 2 + 7 = 9.
      for (std::size_t m = 0; m < n; ++m) diagonal[m + b * n] = p.full[m + m * n + b * n * n];
    }
    for (const double factor : {0.0, 0.3}) {
      for (const ModalRule rule : {ModalRule::cqc, ModalRule::srss, ModalRule::absoluteSum}) {
        // The plain array of three full blocks is the reference; each smaller form below must
        // reproduce its result exactly, with and without the factor.
        const V expected =
            structnum::combine(p.modal, p.nItems, n, rule, p.full, {true, true, true}, factor);
        SCOPED_TRACE(std::string(structnum::name(rule)) + (same ? " shared" : " own"));
        EXPECT_EQ(structnum::combine(p.modal, p.nItems, n, rule, ModeCoefficients{p.full, 3},
                                     {true, true, true}, factor),
                  expected);
        if (same) {
          // A single block stands for all three directions, which gives the same result only if
          // the blocks are equal; hence the condition.
          const V one(p.full.begin(), p.full.begin() + static_cast<std::ptrdiff_t>(n * n));
          EXPECT_EQ(structnum::combine(p.modal, p.nItems, n, rule, ModeCoefficients{one, 1},
                                       {true, true, true}, factor),
                    expected);
        }
        // The cqc rule needs the coefficients between different modes, which a diagonal does not
        // hold. Its refusal has a test of its own below.
        if (rule == ModalRule::cqc) continue;
        EXPECT_EQ(structnum::combine(p.modal, p.nItems, n, rule,
                                     ModeCoefficients{diagonal, 3, CoefficientStorage::diagonal},
                                     {true, true, true}, factor),
                  expected);
        if (same) {
          const V one(diagonal.begin(), diagonal.begin() + static_cast<std::ptrdiff_t>(n));
          EXPECT_EQ(structnum::combine(p.modal, p.nItems, n, rule,
                                       ModeCoefficients{one, 1, CoefficientStorage::diagonal},
                                       {true, true, true}, factor),
                    expected);
        }
      }
    }
  }
}

TEST(CombineStorage, ManyModesNeedOnlyTheirDiagonal) {
  // A full array of 200,000 modes would be 960 GB; the diagonal is 1.6 MB.
  const std::size_t n = 200000;
  const V modal(n, 1.0), weights(n, 1.0);
  // With unit values and weights the sum of squares is the integer 200000, which a double holds
  // exactly, so the root can be compared with ==.
  const V srss = structnum::combine(modal, 1, n, ModalRule::srss,
                                    ModeCoefficients{weights, 1, CoefficientStorage::diagonal},
                                    {true, false, false});
  EXPECT_EQ(srss, V{std::sqrt(200000.0)});
  // The name is found without its namespace through the type of the last argument.
  EXPECT_EQ(coefficientCount(n, 3, CoefficientStorage::diagonal), 3 * n);
  EXPECT_EQ(coefficientCount(n, 1, CoefficientStorage::full), std::nullopt);
  // The pairs of cases lie on either side of 2^31 - 1 = 2147483647: 46340 squared is 2147395600
  // and 46341 squared is 2147488281. With three blocks, 26754 modes need 2147329548 values and
  // 26755 need 2147490075.
  EXPECT_EQ(coefficientCount(46340, 1, CoefficientStorage::full), 46340u * 46340u);
  EXPECT_EQ(coefficientCount(46341, 1, CoefficientStorage::full), std::nullopt);
  EXPECT_EQ(coefficientCount(26754, 3, CoefficientStorage::full), 3u * 26754u * 26754u);
  EXPECT_EQ(coefficientCount(26755, 3, CoefficientStorage::full), std::nullopt);
}

TEST(CombineStorage, RefusesStorageTheRuleCannotUse) {
  const V modal = {1.0, 2.0};
  expectRefused(
      [&] {
        structnum::combine(modal, 1, 2, ModalRule::cqc,
                           ModeCoefficients{V{1, 1}, 1, CoefficientStorage::diagonal},
                           {true, false, false});
      },
      {"cqc reads every pair of modes"});
  // Four values are also too few for two full blocks of two modes, which would take eight, but the
  // message must name the number of blocks.
  expectRefused(
      [&] {
        structnum::combine(modal, 1, 2, ModalRule::srss, ModeCoefficients{V{1, 1, 1, 1}, 2},
                           {true, false, false});
      },
      {"2 blocks; 1 (for every direction) or 3 (X, Y and Z)"});
  expectRefused(
      [&] {
        structnum::combine(modal, 1, 2, ModalRule::srss,
                           ModeCoefficients{V{1, 1, 1}, 1, CoefficientStorage::diagonal},
                           {true, false, false});
      },
      {"the coefficients have 3 values; 2 modes need 2"});
  // The message counts modes and directions from 1: index 1 of the first diagonal block is mode 2
  // paired with itself in direction 1.
  expectRefused(
      [&] {
        structnum::combine(
            modal, 1, 2, ModalRule::absoluteSum,
            ModeCoefficients{V{1, std::nan(""), 1, 1, 1, 1}, 3, CoefficientStorage::diagonal},
            {true, false, false});
      },
      {"coefficient nan of modes 2, 2 in direction 1 is not finite"});
}

// In the last case the absolute sum, 2e200, fits in a double, but its square would not, and at a
// factor of 0 it must be refused too.
TEST(CombineLimits, ACombinedValueThatOverflowsIsRefused) {
  // 1e200 squared overflows; the percentage rule and the absolute sum of 1e308 + 1e308 too.
  const struct {
    ModalRule rule;
    double value, factor;
  } cases[] = {{ModalRule::srss, 1e200, 0.0},
               {ModalRule::cqc, 1e200, 0.3},
               {ModalRule::absoluteSum, 1e308, 0.3},
               {ModalRule::absoluteSum, 1e200, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(structnum::name(c.rule)) + " " + std::to_string(c.value));
    expectRefused(
        [&] {
          // Twelve ones are three full blocks for two modes, 3 * 2 * 2, so the coefficients are
          // valid and only the size of the modal values can cause the refusal.
          structnum::combine(V{c.value, c.value}, 1, 2, c.rule, V(12, 1.0), {true, false, false},
                             c.factor);
        },
        {"the combined value of item 1 overflows"});
  }
  // Large values whose combination stays finite are combined.
  EXPECT_EQ(
      structnum::combine(V{1e150, 0.0}, 1, 2, ModalRule::srss, V(12, 1.0), {true, false, false}),
      V{1e150});
}

// A record of n samples at dt: a decaying sine of about `peak` at its largest.
V sineRecord(std::size_t n, double peak = 1.0) {
  V a(n);
  for (std::size_t k = 0; k < n; ++k) {
    // With a peak of 1 the largest sample is about 0.9565, at k = 22, where the phase is 1.54.
    // With 1e305 it is about 9.565e304, the 9.56 that the HugeValues message must contain.
    a[k] =
        peak * std::exp(-0.002 * static_cast<double>(k)) * std::sin(0.07 * static_cast<double>(k));
  }
  return a;
}

// The ratio T/dt decides the first four cases: 1001 s at 0.01 s is 100,100 steps, just past 1e5.
// In the last two it is 1 and 100, well within the bounds, and the refusal must come from values
// that leave the range of doubles.
TEST(SpectrumLimits, PeriodsWhereTheRecurrenceLosesItsAccuracyAreRefusedWithTheBound) {
  const struct {
    const char* name;
    double period, timeStep, peak;
    structnum::SubSteps rule;
    std::initializer_list<const char*> parts;
  } cases[] = {
      {"FarBeyondTheRecord",
       1e6,
       0.01,
       1.0,
       structnum::SubSteps::automatic,
       {"period 1e+06 s is 1e+08 time steps of 0.01 s", "beyond T/dt = 1e5"}},
      {"TinyStep",
       0.01,
       1e-20,
       1.0,
       structnum::SubSteps::one,
       {"period 0.01 s is 1e+18 time steps of 1e-20 s", "beyond T/dt = 1e5"}},
      {"JustBeyond", 1001.0, 0.01, 1.0, structnum::SubSteps::one, {"beyond T/dt = 1e5"}},
      {"FarBelowTheStep",
       1e-160,
       0.01,
       1.0,
       structnum::SubSteps::one,
       {"period 1e-160 s is 1e-158 time steps of 0.01 s", "below T/dt = 1e-6"}},
      {"CoefficientsUnderflow",
       1e300,
       1e300,
       1.0,
       structnum::SubSteps::one,
       {"past the range of doubles"}},
      {"HugeValues",
       1.0,
       0.01,
       1e305,
       structnum::SubSteps::one,
       {"past the range of doubles with record values up to 9.56"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The spectrum takes frequencies, so the period of each case is inverted here; the message
    // gives it back as a period.
    const V record = sineRecord(200, c.peak), frequency = {1.0 / c.period};
    expectRefused([&] { structnum::spectrum(record, c.timeStep, frequency, V{0.05}, c.rule); },
                  c.parts);
  }
  // The batch names the record at fault: a step of 1e-20 s makes 0.01 s (100 Hz) 1e18 steps.
  const V good = sineRecord(50), bad = sineRecord(60);
  // At 100 Hz the good records have T/dt of 1 and 0.5, so only the middle one is out of bounds.
  const structnum::RecordView views[] = {{good, 0.01}, {bad, 1e-20}, {good, 0.02}};
  try {
    structnum::spectra(views, V{100.0}, V{0.05}, structnum::SubSteps::automatic, 2);
    ADD_FAILURE() << "no exception";
  } catch (const structnum::BatchError& e) {
    // The index counts from 0, unlike the items and modes in the messages of combine. The reason
    // carries the same text as the refusal of a single record in the TinyStep case.
    EXPECT_EQ(e.index(), 1u);
    EXPECT_NE(e.reason().find("period 0.01 s is 1e+18 time steps of 1e-20 s"), std::string::npos)
        << e.reason();
  }
}

TEST(SpectrumLimits, PeriodsWithinTheBoundGiveFiniteResultsLongOnesIncluded) {
  // 999 s is 99,900 steps of 0.01 s and 500 times the record; 1e-8 s is 1e-6 steps.
  const V record = sineRecord(200);
  const V frequencies = {1.0 / 999.0, 1.0, 1e8};
  // The dampings run from none to just below the critical value of 1; without damping nothing but
  // the recurrence itself keeps the response bounded.
  for (const double xi : {0.0, 0.05, 0.99}) {
    const structnum::Spectrum s =
        structnum::spectrum(record, 0.01, frequencies, V{xi}, structnum::SubSteps::one);
    // Each call has one damping and so one curve. Every quantity is checked, because one of them
    // could overflow while the others stay finite.
    for (const structnum::Quantity q : structnum::kQuantities) {
      for (const double v : s.curves[0][q]) EXPECT_TRUE(std::isfinite(v)) << v;
    }
  }
}

}  // namespace
