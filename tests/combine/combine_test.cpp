// CQC through the exported routine: the modal rules, the directional rules, the order of the
// sums, and which entries of the caller's arrays are read.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "structnum/structnum.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kSentinel = -123.0;

// One coefficient C(k, m, d); every coefficient a case does not list is NaN.
struct Entry {
  int32_t k, m, d;
  double value;
};

struct Arrays {
  std::vector<double> modal;         // ld x nModes, rows beyond nItems NaN
  std::vector<double> coefficients;  // nModes x nModes x 3, NaN unless set
  int32_t ld = 0;
};

// items[i] holds the nModes responses of item i + 1.
Arrays arrays(const std::vector<std::vector<double>>& items,
              int32_t nModes,
              const std::vector<Entry>& entries) {
  Arrays a;
  const auto nItems = static_cast<int32_t>(items.size());
  a.ld = nItems + 2;
  a.modal.assign(static_cast<std::size_t>(a.ld * nModes) + 1, kNaN);
  for (int32_t i = 0; i < nItems; ++i) {
    for (int32_t m = 0; m < nModes; ++m) {
      a.modal[static_cast<std::size_t>(i + m * a.ld)] =
          items[static_cast<std::size_t>(i)][static_cast<std::size_t>(m)];
    }
  }
  a.coefficients.assign(static_cast<std::size_t>(nModes * nModes * 3) + 1, kNaN);
  for (const Entry& e : entries) {
    a.coefficients[static_cast<std::size_t>((e.k - 1) + (e.m - 1) * nModes +
                                            (e.d - 1) * nModes * nModes)] = e.value;
  }
  return a;
}

// Calls CQC; the result vector has one entry more than nItems, which must stay untouched.
std::vector<double> combine(const Arrays& a,
                            int32_t method,
                            double factor,
                            const std::array<double, 3>& directions,
                            int32_t nItems,
                            int32_t nModes) {
  std::vector<double> results(static_cast<std::size_t>(nItems > 0 ? nItems : 0) + 1, kSentinel);
  CQC(results.data(), a.modal.data(), &method, &factor, directions.data(), a.coefficients.data(),
      &nItems, &a.ld, &nModes);
  return results;
}

struct CombinationCase {
  const char* name;
  int32_t method;
  double factor;
  std::array<double, 3> directions;
  int32_t nModes;
  std::vector<std::vector<double>> items;
  std::vector<Entry> coefficients;
  std::vector<double> expected;
};

void PrintTo(const CombinationCase& c, std::ostream* os) { *os << c.name; }

class Combination : public ::testing::TestWithParam<CombinationCase> {};

// Unread entries are NaN: the rows of modal beyond nItems, the coefficients above the diagonal,
// those of switched-off directions and of skipped modes, and the off-diagonal ones for codes 1
// and 2. A read of any of them would turn the result into NaN.
TEST_P(Combination, MatchesTheHandDerivedValue) {
  const CombinationCase& c = GetParam();
  const auto nItems = static_cast<int32_t>(c.items.size());
  const Arrays a = arrays(c.items, c.nModes, c.coefficients);
  const std::vector<double> results =
      combine(a, c.method, c.factor, c.directions, nItems, c.nModes);
  ASSERT_EQ(c.expected.size(), c.items.size());
  for (std::size_t i = 0; i < c.expected.size(); ++i) {
    EXPECT_EQ(results[i], c.expected[i]) << std::hexfloat << results[i] << " item " << i + 1;
    EXPECT_FALSE(std::signbit(results[i])) << "item " << i + 1;
  }
  EXPECT_EQ(results.back(), kSentinel);
}

const std::vector<Entry> kQuadratic = {{1, 1, 1, 1.0}, {2, 2, 1, 1.0}, {2, 1, 1, 0.5}};
const std::vector<Entry> kDiagonal = {{1, 1, 1, 1.0}, {2, 2, 1, 1.0}};
const std::vector<Entry> kThreeWeights = {{1, 1, 1, 100.0}, {1, 1, 2, 36.0}, {1, 1, 3, 4.0}};
const std::vector<Entry> kAbsoluteWeights = {{1, 1, 1, 5.0}, {1, 1, 2, 3.0}, {1, 1, 3, 1.0}};
constexpr double kTwo53 = 0x1p53;

// clang-format off
const CombinationCase kCases[] = {
    {"SquareRootOfSumOfSquares", 1, 0.0, {1, 0, 0}, 2, {{3, 4}}, kDiagonal, {5.0}},
    {"QuadraticForm", 0, 0.0, {1, 0, 0}, 2, {{3, 4}}, kQuadratic, {6.082762530298219}},
    {"UpperTriangleIgnored", 0, 0.0, {1, 0, 0}, 2, {{3, 4}},
     {{1, 1, 1, 1.0}, {2, 2, 1, 1.0}, {2, 1, 1, 0.5}, {1, 2, 1, 99.0}}, {6.082762530298219}},
    {"CodeThreeIsTheQuadraticForm", 3, 0.0, {1, 0, 0}, 2, {{3, 4}}, kQuadratic,
     {6.082762530298219}},
    {"AbsoluteSum", 2, 0.0, {1, 0, 0}, 2, {{3, -4}}, kDiagonal, {7.0}},
    {"NegativeQuadraticFormTakesItsMagnitude", 0, 0.0, {1, 0, 0}, 2, {{1, 1}},
     {{1, 1, 1, 1.0}, {2, 2, 1, 1.0}, {2, 1, 1, -2.0}}, {1.4142135623730951}},
    // D = (12.4, 9.6, 6.8)
    {"PercentageRule", 1, 0.3, {1, 1, 1}, 1, {{1}}, kThreeWeights, {12.4}},
    // The largest sum governs wherever it lies; each accumulator adds its shares in direction
    // order, so 0.6 + 10 + 1.8 in the second comes out one ulp below 12.4.
    {"PercentageRuleThirdGoverns", 1, 0.3, {1, 1, 1}, 1, {{1}},
     {{1, 1, 1, 4.0}, {1, 1, 2, 36.0}, {1, 1, 3, 100.0}}, {12.4}},
    {"PercentageRuleSecondGoverns", 1, 0.3, {1, 1, 1}, 1, {{1}},
     {{1, 1, 1, 4.0}, {1, 1, 2, 100.0}, {1, 1, 3, 36.0}}, {12.399999999999999}},
    {"DirectionsBySquareRootOfSumOfSquares", 1, 0.0, {1, 1, 1}, 1, {{1}}, kThreeWeights,
     {11.832159566199232}},
    {"NegativeFactor", 1, -0.3, {1, 1, 1}, 1, {{1}}, kThreeWeights, {11.832159566199232}},
    {"PercentageRuleAbsoluteSum", 2, 0.3, {1, 1, 1}, 1, {{-2}}, kAbsoluteWeights, {12.4}},
    {"AbsoluteSumBySquareRootOfSumOfSquares", 2, 0.0, {1, 1, 1}, 1, {{-2}}, kAbsoluteWeights,
     {11.832159566199232}},
    // D = (10, 3, 3): directions that take no part still receive their share.
    {"OneDirectionPercentageRule", 1, 0.3, {1, 0, 0}, 1, {{1}}, {{1, 1, 1, 100.0}}, {10.0}},
    {"OneDirectionLargeFactor", 1, 1.5, {1, 0, 0}, 1, {{1}}, {{1, 1, 1, 100.0}}, {15.0}},
    {"NoDirectionQuadraticForm", 0, 0.0, {0, 0, 0}, 2, {{3, 4}}, {}, {0.0}},
    {"NoDirectionPercentageRule", 2, 0.3, {0, 0, 0}, 2, {{3, 4}}, {}, {0.0}},
    {"NegativeZeroSwitchesADirectionOff", 1, 0.0, {-0.0, -7.5, 0.0}, 1, {{1}},
     {{1, 1, 2, 100.0}}, {10.0}},
    {"ZeroItem", 1, 0.0, {1, 0, 0}, 2, {{0, 0}, {3, 4}}, kDiagonal, {0.0, 5.0}},
    {"ZeroModeIsSkipped", 0, 0.0, {1, 0, 0}, 2, {{0, 4}}, {{2, 2, 1, 1.0}}, {4.0}},
    {"NoModes", 0, 0.0, {1, 1, 1}, 0, {{}, {}}, {}, {0.0, 0.0}},
    // Modes in ascending order: (2^53 + 1) + 1 rounds to 2^53 twice; descending gives 2^53 + 2.
    // The absolute sum passes the sum through unrounded (sqrt(S * S) == S).
    {"ModesSummedInAscendingOrder", 2, 0.0, {1, 0, 0}, 3, {{1, 1, 1}},
     {{1, 1, 1, kTwo53}, {2, 2, 1, 1.0}, {3, 3, 1, 1.0}}, {kTwo53}},
    // sqrt((2^53 + 1) + 2) = sqrt(2^53 + 2); (1 + 2) + 2^53 would round to 2^53 + 4.
    {"DirectionsSummedSecondFirstThird", 1, 0.0, {1, 1, 1}, 1, {{1}},
     {{1, 1, 1, 1.0}, {1, 1, 2, kTwo53}, {1, 1, 3, 2.0}}, {0x1.6a09e667f3bcdp+26}},
    // The form comes out 3 only when each column sum s runs down the column (k ascending), each
    // term is (s + s + R_m C(m,m)) R_m and the modes are added in ascending order. Reversing
    // either loop, summing along the rows of the triangle, adding s + (s + R_m C(m,m)),
    // distributing R_m or forming the full double sum gives 2, 4, 5 or 6 instead.
    {"QuadraticFormInItsOrder", 0, 0.0, {1, 0, 0}, 4, {{1, 1, 1, 1}},
     {{1, 1, 1, 0.5},
      {2, 1, 1, kTwo53}, {2, 2, 1, -1.0},
      {3, 1, 1, 1.0},    {3, 2, 1, -kTwo53}, {3, 3, 1, 3.0},
      {4, 1, 1, -1.0},   {4, 2, 1, 1.0},     {4, 3, 1, 0.5}, {4, 4, 1, 1.0}},
     {1.7320508075688772}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Cqc, Combination, ::testing::ValuesIn(kCases), [](const auto& p) {
  return std::string(p.param.name);
});

TEST(Combination, UnknownMethodGivesQuietNaNForEveryItem) {
  // Item 1 has no response, item 2 a regular one: neither may pass for a design value.
  const Arrays a = arrays({{0, 0}, {3, 4}}, 2, kQuadratic);
  for (int32_t method : {-1, 4, 99, std::numeric_limits<int32_t>::min()}) {
    for (double factor : {0.0, 0.3}) {
      const std::vector<double> r = combine(a, method, factor, {1, 0, 0}, 2, 2);
      for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(std::isnan(r[i])) << "method " << method << " item " << i + 1;
        EXPECT_NE(std::bit_cast<std::uint64_t>(r[i]) & (std::uint64_t{1} << 51), 0u)
            << "signalling NaN, method " << method;
      }
      EXPECT_EQ(r[2], kSentinel);
    }
  }
  const Arrays none = arrays({{}, {}}, 0, {});
  const std::vector<double> r = combine(none, 5, 0.0, {1, 1, 1}, 2, 0);
  EXPECT_TRUE(std::isnan(r[0]) && std::isnan(r[1]));
}

TEST(Combination, NoItemsWritesNothing) {
  const Arrays a = arrays({{3, 4}}, 2, kDiagonal);
  for (int32_t method : {1, 7}) {
    for (int32_t nItems : {0, -1}) {
      EXPECT_EQ(combine(a, method, 0.0, {1, 0, 0}, nItems, 2), std::vector<double>{kSentinel});
    }
  }
}

// For symmetric coefficients the form built from the lower triangle equals the full double sum
// over all mode pairs; summed in another order, the two agree to rounding.
TEST(Combination, QuadraticFormEqualsTheFullDoubleSum) {
  std::mt19937_64 gen(20240611);
  std::uniform_real_distribution<double> response(-2.0, 2.0);
  std::uniform_real_distribution<double> correlation(-0.3, 1.0);
  std::uniform_int_distribution<int32_t> modes(1, 12);
  const int32_t nItems = 4;
  for (int trial = 0; trial < 200; ++trial) {
    const int32_t nModes = modes(gen);
    std::vector<std::vector<double>> items(nItems,
                                           std::vector<double>(static_cast<std::size_t>(nModes)));
    for (auto& item : items) {
      for (double& r : item) r = response(gen);
    }
    items[1][0] = 0.0;  // a mode without response in one item
    std::vector<Entry> entries;
    std::vector<double> full(static_cast<std::size_t>(nModes * nModes * 3));
    auto at = [&](int32_t k, int32_t m, int32_t d) -> double& {
      return full[static_cast<std::size_t>((k - 1) + (m - 1) * nModes + (d - 1) * nModes * nModes)];
    };
    for (int32_t d = 1; d <= 3; ++d) {
      for (int32_t m = 1; m <= nModes; ++m) {
        for (int32_t k = m; k <= nModes; ++k) {
          const double c = k == m ? 1.0 : correlation(gen);
          at(k, m, d) = at(m, k, d) = c;
          entries.push_back({k, m, d, c});  // the upper triangle stays NaN for CQC
        }
      }
    }
    const Arrays a = arrays(items, nModes, entries);
    const std::vector<double> r0 = combine(a, 0, 0.0, {1, 1, 1}, nItems, nModes);
    const std::vector<double> r3 = combine(a, 3, 0.0, {1, 1, 1}, nItems, nModes);
    for (int32_t i = 0; i < nItems; ++i) {
      const auto& R = items[static_cast<std::size_t>(i)];
      double squares = 0.0, scale = 0.0;
      for (int32_t d = 1; d <= 3; ++d) {
        double q = 0.0;
        for (int32_t m = 1; m <= nModes; ++m) {
          for (int32_t k = 1; k <= nModes; ++k) {
            const double t = R[static_cast<std::size_t>(m - 1)] * at(m, k, d) *
                             R[static_cast<std::size_t>(k - 1)];
            q += t;
            scale += std::abs(t);
          }
        }
        squares += std::abs(q);
      }
      const double got = r0[static_cast<std::size_t>(i)];
      EXPECT_NEAR(got * got, squares, 1e-13 * scale) << "trial " << trial << " item " << i + 1;
      EXPECT_EQ(r3[static_cast<std::size_t>(i)], got);
    }
  }
}

}  // namespace
