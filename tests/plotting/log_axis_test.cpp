// The logarithmic axis layout: the decade of the greatest value, the 0.0005-decade margin, and
// the values that leave the decade alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "plotting/plot_kernels.hpp"

namespace sn = structnum::detail;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// No row of the table expects 99, so a result still at 99 shows that the call wrote nothing.
constexpr std::int32_t kEarlier = 99;  // firstDecade before the call

struct LogCase {
  const char* name;
  std::vector<double> data;
  std::int32_t firstDecade;  // kEarlier: left alone
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LogCase; failures then print the case name instead of raw bytes.
void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

class LogAxisLayout : public ::testing::TestWithParam<LogCase> {};

// Each case is one column whose leading dimension equals its length, so no padding takes part
// here.
TEST_P(LogAxisLayout, PlacesTheDecades) {
  const LogCase& c = GetParam();
  std::int32_t firstDecade = kEarlier;
  const std::int32_t n = static_cast<std::int32_t>(c.data.size());
  sn::logarithmicAxisStart(sn::ConstMatrixView{c.data.data(), n}, n, 1, firstDecade, 4);
  EXPECT_EQ(firstDecade, c.firstDecade);
}

// The last argument of 4 spans four decades: 3e30 has a log10 of about 30.48, and a start of 27
// reaches 10^31. Around 10^4 the margin decides: 10010 lies 0.00043 decades above and keeps 0,
// 10020 lies 0.00087 above and moves to 1.
const LogCase kCases[] = {
    {"TwoThousandths", {0.002}, -6},
    {"OneHundredth", {0.01}, -6},
    {"BelowOneTopsAtOne", {0.1, 0.35}, -4},
    {"PointEight", {0.8}, -4},
    {"OneTakesTheMargin", {1.0}, -3},
    {"JustAboveOne", {1.001}, -3},
    {"OnePointTwo", {1.2}, -2},
    {"TwoAndAHalf", {2.5}, -2},
    {"Ten", {10.0}, -2},
    {"ThirtyOnePointSix", {31.6}, -1},
    {"Hundred", {100.0}, -1},
    {"NineNineNine", {999.0}, 0},
    {"Thousand", {1000.0}, 0},
    {"FiveThousand", {5000.0}, 0},
    {"TenThousand", {10000.0}, 0},
    {"WithinTheMarginAboveTheTop", {10010.0}, 0},
    {"BeyondTheMargin", {10020.0}, 1},
    {"NegativesBesideAPositiveMaximum", {-50.0, 0.0, 2.5, -1e30}, -2},
    {"AboveTheExtremes", {3e30}, 27},
    {"ZeroLeavesTheDecade", {0.0}, kEarlier},
    {"NegativesLeaveTheDecade", {-1.5, -3.2, 0.0, -0.9}, kEarlier},
    {"NaNIsNotScanned", {kNaN, 0.35, kNaN}, -4},
    {"InfinityIsNotScanned", {kInf, 0.35, -kInf}, -4},
    {"NothingFiniteAndPositiveLeavesTheDecade", {kInf, kNaN, -kInf}, kEarlier},
};
// The names become test name suffixes, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(LogarithmicAxisStart,
                         LogAxisLayout,
                         ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(LogAxis, ScansRowsInUseOfEveryColumn) {
  // ld 3 with 2 rows in use: the padding (1e9) is not scanned, the second column is.
  const std::vector<double> data = {0.2, 0.3, 1e9, 31.6, 0.1, 1e9};
  std::int32_t firstDecade = kEarlier;
  sn::logarithmicAxisStart(sn::ConstMatrixView{data.data(), 3}, 2, 2, firstDecade, 4);
  EXPECT_EQ(firstDecade, -1);
  // Reset, so that the second result cannot be left over from the first call. With one column the
  // maximum is 0.3 instead of 31.6.
  firstDecade = kEarlier;
  sn::logarithmicAxisStart(sn::ConstMatrixView{data.data(), 3}, 2, 1, firstDecade, 4);
  EXPECT_EQ(firstDecade, -4);
}

TEST(LogAxis, EmptyScanLeavesTheDecade) {
  const double data[1] = {5.0};
  // Zero rows, zero columns and a negative row count; scanning the 5.0 would overwrite the 99.
  for (const auto& [nRows, nCols] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{-3, 2}}) {
    std::int32_t firstDecade = kEarlier;
    sn::logarithmicAxisStart(sn::ConstMatrixView{data, 1}, nRows, nCols, firstDecade, 4);
    EXPECT_EQ(firstDecade, kEarlier);
  }
}

}  // namespace
