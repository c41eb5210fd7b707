// PEAKS through the exported routine: flat tops, ties, the end rows and the broadening gate.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "structnum/structnum.h"

namespace {

// Runs PEAKS on short curves and compares its flags and peak count with hand-written ones. An
// interior row is a peak when neither neighbour is greater, the first and last rows are never
// flagged, and a broadening below kTolerance turns the search off while the flags are still
// cleared. INITRS is called before PEAKS in both tests.
constexpr double kTolerance = 9.999999747378752e-06;

struct PeaksCase {
  const char* name;
  std::vector<double> ordinates;
  double broadening;
  std::vector<int32_t> flags;
};

void PrintTo(const PeaksCase& c, std::ostream* os) { *os << c.name; }

class Peaks : public ::testing::TestWithParam<PeaksCase> {};

TEST_P(Peaks, FlagsInteriorRowsNotBelowTheirNeighbours) {
  const PeaksCase& c = GetParam();
  const int32_t one = 1;
  INITRS(&one, &one, &one, &one);
  const int32_t n = static_cast<int32_t>(c.ordinates.size());
  // Stale flags from an earlier curve, and one entry beyond the rows that must stay.
  std::vector<int32_t> flags(c.ordinates.size() + 1, 7);
  // Starting from -1 makes an expected count of 0 prove that PEAKS wrote it.
  int32_t nPeaks = -1;
  PEAKS(c.ordinates.data(), flags.data(), &n, &nPeaks, &c.broadening);
  EXPECT_EQ(std::vector<int32_t>(flags.begin(), flags.end() - 1), c.flags);
  EXPECT_EQ(flags.back(), 7);
  int32_t count = 0;
  // Expected flags are 0 or 1, so their sum is the expected number of peaks.
  for (const int32_t f : c.flags) count += f;
  EXPECT_EQ(nPeaks, count);
}

// The gate is inclusive: kTolerance itself finds the peak, while the hexadecimal literal, the next
// double below it, does not. In the NaN curve, 3 and 5 each touch the NaN, and comparisons with
// NaN are false, so only 6, between 4 and 2, is flagged.
const PeaksCase kCases[] = {
    {"TwoPeaks", {1, 3, 2, 5, 4}, 10.0, {0, 1, 0, 1, 0}},
    {"NoBroadeningNoPeaks", {1, 3, 2, 5, 4}, 0.0, {0, 0, 0, 0, 0}},
    {"NegativeBroadening", {1, 3, 2, 5, 4}, -10.0, {0, 0, 0, 0, 0}},
    {"BroadeningEqualToTheTolerance", {1, 3, 2}, kTolerance, {0, 1, 0}},
    {"BroadeningJustBelowTheTolerance", {1, 3, 2}, 0x1.4f8b57fffffffp-17, {0, 0, 0}},
    {"NaNBroadeningCountsAsBelowTheTolerance", {1, 3, 2, 5, 4}, std::nan(""), {0, 0, 0, 0, 0}},
    {"FlatTopFlagsBothRows", {1, 2, 2, 1}, 10.0, {0, 1, 1, 0}},
    {"ConstantCurveFlagsEveryInteriorRow", {4, 4, 4, 4, 4}, 10.0, {0, 1, 1, 1, 0}},
    {"PlateauRisingToTheEndIsFlatTopped", {1, 2, 2, 2}, 10.0, {0, 1, 1, 0}},
    {"IncreasingCurveHasNoPeakAtItsEnd", {1, 2, 3, 4}, 10.0, {0, 0, 0, 0}},
    {"DecreasingCurveHasNoPeakAtItsStart", {4, 3, 2, 1}, 10.0, {0, 0, 0, 0}},
    {"NaNIsNeitherAPeakNorANeighbourOfOne",
     {1, 3, std::nan(""), 5, 4, 6, 2},
     10.0,
     {0, 0, 0, 0, 0, 1, 0}},
    {"OneRow", {5}, 10.0, {0}},
    {"TwoRows", {5, 1}, 10.0, {0, 0}},
};
INSTANTIATE_TEST_SUITE_P(Peaks, Peaks, ::testing::ValuesIn(kCases), [](const auto& p) {
  return std::string(p.param.name);
});

// The parameterised cases run under the suite name Peaks/Peaks, so this plain Peaks suite does not
// clash with their fixture.
TEST(Peaks, NoRowsWritesNoFlag) {
  const int32_t one = 1, zero = 0;
  INITRS(&one, &one, &one, &one);
  const double ordinates[1] = {1.0}, broadening = 10.0;
  int32_t flag = 7, nPeaks = -1;
  PEAKS(ordinates, &flag, &zero, &nPeaks, &broadening);
  EXPECT_EQ(flag, 7);
  EXPECT_EQ(nPeaks, 0);
}

}  // namespace
