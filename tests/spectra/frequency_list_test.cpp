// FRELST through the exported routine: joining, sorting and the near-duplicate chains.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "spectra/spectrum_kernels.hpp"
#include "structnum/structnum.h"

namespace {

struct FrequencyListCase {
  const char* name;
  std::vector<double> first, second, periods;
  int32_t useFirst, useSecond, usePeriods;
  std::vector<double> expected;
};

void PrintTo(const FrequencyListCase& c, std::ostream* os) { *os << c.name; }

class FrequencyList : public ::testing::TestWithParam<FrequencyListCase> {};

TEST_P(FrequencyList, KeepsTheLargestOfEachNearEqualChain) {
  const FrequencyListCase& c = GetParam();
  const int32_t one = 1;
  INITRS(&one, &one, &one, &one);
  const int32_t n1 = static_cast<int32_t>(c.first.size());
  const int32_t n2 = static_cast<int32_t>(c.second.size());
  const int32_t n3 = static_cast<int32_t>(c.periods.size());
  const double sentinel = -7.0;
  std::vector<double> list(c.first.size() + c.second.size() + c.periods.size() + 1, sentinel);
  int32_t n = -1;
  FRELST(c.first.data(), c.second.data(), c.periods.data(), list.data(), &n1, &n2, &n3, &n,
         &c.useFirst, &c.useSecond, &c.usePeriods);
  ASSERT_EQ(n, static_cast<int32_t>(c.expected.size()));
  for (std::size_t j = 0; j < c.expected.size(); ++j) EXPECT_EQ(list[j], c.expected[j]) << j;
  if (c.expected.empty()) {
    for (double x : list) EXPECT_EQ(x, sentinel);  // untouched
  }
}

const FrequencyListCase kCases[] = {
    {"NothingSwitchedOn", {1.0, 2.0}, {3.0}, {0.5}, 0, 0, 0, {}},
    {"EnabledListsEmpty", {}, {}, {}, 1, 1, 1, {}},
    {"SingleValue", {3.7}, {}, {}, 1, 0, 0, {3.7}},
    {"PeriodsGiveExactDuplicates", {2.0, 4.0}, {}, {0.5, 0.25}, 1, 0, 1, {2.0, 4.0}},
    {"NearDuplicateKeepsTheUpper", {1.0, 1.000005, 2.0}, {}, {}, 1, 0, 0, {1.000005, 2.0}},
    {"JustAboveTolerance", {2.0, 2.00001}, {}, {}, 1, 0, 0, {2.0, 2.00001}},
    {"JustBelowTolerance", {2.0, 2.0000099}, {}, {}, 1, 0, 0, {2.0000099}},
    {"ChainCollapsesToItsLast", {1.000016, 1.0, 1.000008}, {}, {}, 1, 0, 0, {1.000016}},
    {"DescendingInput", {5.0, 4.0, 3.0, 2.0, 2.0, 1.0}, {}, {}, 1, 0, 0, {1.0, 2.0, 3.0, 4.0, 5.0}},
    {"SecondListOnly", {9.0}, {0.3, 0.1, 0.2}, {}, 0, 1, 0, {0.1, 0.2, 0.3}},
    {"AllThreeLists", {10.0, 1.0}, {5.0, 1.0}, {0.5, 10.0}, 1, 1, 1, {0.1, 1.0, 2.0, 5.0, 10.0}},
};
INSTANTIATE_TEST_SUITE_P(Frelst, FrequencyList, ::testing::ValuesIn(kCases), [](const auto& p) {
  return std::string(p.param.name);
});

TEST(FrequencyList, DroppedValuesFollowTheResultAscending) {
  const int32_t one = 1, zero = 0, n1 = 5;
  INITRS(&one, &one, &one, &one);
  const double in[5] = {3.0, 1.0, 3.0, 1.0, 2.0};
  double out[5];
  int32_t n = 0;
  FRELST(in, nullptr, nullptr, out, &n1, &zero, &zero, &n, &one, &zero, &zero);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(std::vector<double>(out, out + 5), (std::vector<double>{1.0, 2.0, 3.0, 1.0, 3.0}));
}

TEST(FrequencyList, SortAscendingTakesTheFirstOfEqualMinima) {
  // Selection sort swaps the first smallest value into place: -0.0 and 0.0 compare equal, so
  // their order shows which one was taken.
  double v[4] = {0.0, 1.0, -0.0, -1.0};
  structnum::detail::sortAscending(v, 4);
  EXPECT_EQ(v[0], -1.0);
  EXPECT_TRUE(std::signbit(v[1]));
  EXPECT_FALSE(std::signbit(v[2]));
  EXPECT_EQ(v[3], 1.0);
}

}  // namespace
