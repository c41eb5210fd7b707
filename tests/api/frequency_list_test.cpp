// The frequency list of the C++ API keeps every distinct frequency and period it is given, in
// ascending order, each as the value given or 1 / period to the bit; only true duplicates (the
// same value twice, a frequency and its period) become one entry, and close values never merge
// in a chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "structnum/spectra.hpp"

namespace {

using V = std::vector<double>;

struct ListCase {
  const char* name;
  V frequencies;
  V periods;
  V expected;  // ascending
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

// Periods 300, 305, ... 1000 s: 141 frequencies, 2.5e-6 Hz apart at the long end.
V longPeriods() {
  V p;
  for (int s = 300; s <= 1000; s += 5) p.push_back(s);
  return p;
}

V inverses(V periods) {
  V f;
  for (const double p : periods) f.push_back(1.0 / p);
  std::sort(f.begin(), f.end());
  return f;
}

// Frequencies 1 + k 6e-9: each within 1e-8 of its neighbour, but not of the one after that.
V closeRun() {
  V f;
  for (int k = 0; k < 4; ++k) f.push_back(1.0 + k * 6e-9);
  return f;
}

const ListCase kCases[] = {
    {"LongPeriodsEveryFiveSeconds", {}, longPeriods(), inverses(longPeriods())},
    {"SamePeriodTwice", {}, {2.0, 0.5, 2.0}, {0.5, 2.0}},
    {"FrequencyAndItsPeriod", {10.0, 3.0}, {0.1}, {3.0, 10.0}},
    {"PeriodsOneTenBillionthApart", {}, {1.0, 1.0000000001}, {1.0}},
    {"CloseValuesDoNotChain", closeRun(), {}, {closeRun()[1], closeRun()[3]}},
    {"NeighboursAMillionthApart", {1.0, 1.000001, 1.000002}, {}, {1.0, 1.000001, 1.000002}},
};

class FrequencyList : public ::testing::TestWithParam<ListCase> {};

TEST_P(FrequencyList, KeepsEveryDistinctValue) {
  const ListCase& c = GetParam();
  const V list = structnum::frequencyList(c.frequencies, c.periods);
  ASSERT_EQ(list.size(), c.expected.size());
  for (std::size_t k = 0; k < list.size(); ++k) EXPECT_EQ(list[k], c.expected[k]) << k;
}

INSTANTIATE_TEST_SUITE_P(Api, FrequencyList, ::testing::ValuesIn(kCases), [](const auto& p) {
  return std::string(p.param.name);
});

// A hundred thousand distinct periods, given in descending order, are all kept.
TEST(FrequencyList, KeepsAHundredThousandPeriods) {
  V periods;
  for (int k = 100000; k >= 1; --k) periods.push_back(0.01 * k);
  const V list = structnum::frequencyList({}, periods);
  ASSERT_EQ(list.size(), periods.size());
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
  EXPECT_EQ(list.front(), 1.0 / 1000.0);
  EXPECT_EQ(list.back(), 1.0 / 0.01);
}

}  // namespace
