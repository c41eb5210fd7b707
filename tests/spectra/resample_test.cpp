// EQUAL through the exported routine: jumps, backward segments, extrapolation, zero fill.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "structnum/structnum.h"

namespace {

struct ResampleCase {
  const char* name;
  std::vector<double> points;  // time, value, time, value, ...
  double step;
  std::vector<double> expected;
};

void PrintTo(const ResampleCase& c, std::ostream* os) { *os << c.name; }

class Resample : public ::testing::TestWithParam<ResampleCase> {};

TEST_P(Resample, FollowsThePiecewiseLinearFunction) {
  const ResampleCase& c = GetParam();
  const int32_t resample = 1, n = static_cast<int32_t>(c.expected.size());
  std::vector<double> samples(c.expected.size() + 1, -99.0);
  EQUAL(c.points.data(), samples.data(), &resample, &n, &c.step);
  for (std::size_t j = 0; j < c.expected.size(); ++j) EXPECT_EQ(samples[j], c.expected[j]) << j;
  EXPECT_EQ(samples.back(), -99.0);  // nothing beyond the last sample
  // A second call starts afresh and gives the same samples.
  std::vector<double> again(c.expected.size());
  EQUAL(c.points.data(), again.data(), &resample, &n, &c.step);
  EXPECT_EQ(again, std::vector<double>(samples.begin(), samples.end() - 1));
}

const ResampleCase kCases[] = {
    {"Ramp", {0, 0, 1, 10}, 0.25, {0, 2.5, 5, 7.5, 10}},
    {"ExtrapolatesBeforeTheFirstPoint", {0.5, 1, 1.5, 2}, 0.5, {0.5, 1, 1.5}},
    {"JumpTakesTheValueBeforeItAtItsTime", {0, 0, 1, 1, 1, 5, 2, 5}, 0.5, {0, 0.5, 1, 5, 5}},
    {"BackwardSegmentIsSkipped", {0, 0, 2, 4, 1, 0, 3, 4}, 1, {0, 2, 4, 4}},
    {"PassesOverSegmentsBetweenSamples", {0, 0, 0.1, 9, 0.2, -9, 2, -9}, 1, {0, -9, -9}},
    {"RunningSumOfTheStep",
     {0, 0, 1, 1},
     0.1,
     {0, 0.1, 0.2, 0.30000000000000004, 0.4, 0.5, 0.6, 0.7, 0.7999999999999999, 0.8999999999999999,
      0.9999999999999999}},
};
INSTANTIATE_TEST_SUITE_P(Equal, Resample, ::testing::ValuesIn(kCases), [](const auto& p) {
  return std::string(p.param.name);
});

TEST(Resample, ZeroFillReadsNoPoints) {
  const int32_t off = 0, n = 4;
  const double step = 0.1;
  std::vector<double> samples(5, -1.0);
  EQUAL(nullptr, samples.data(), &off, &n, &step);
  EXPECT_EQ(samples, (std::vector<double>{0, 0, 0, 0, -1.0}));
}

TEST(Resample, StepThatIsNotFiniteWritesNothingAndReadsNoFurther) {
  // Two points only: reading on past them would leave the array (AddressSanitizer sees it). A
  // running sum that overflows stops the resampling where it does.
  const std::vector<double> points = {0, 1, 1e308, 2};
  const int32_t resample = 1, n = 4;
  for (const double step : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    std::vector<double> samples(4, -3.0);
    EQUAL(points.data(), samples.data(), &resample, &n, &step);
    EXPECT_EQ(samples, std::vector<double>(4, -3.0)) << step;
  }
  const double huge = 1e308;
  std::vector<double> samples(4, -3.0);
  EQUAL(points.data(), samples.data(), &resample, &n, &huge);
  EXPECT_EQ(samples[0], 1.0);
  EXPECT_NE(samples[1], -3.0);  // t = 1e308, the end of the segment
  EXPECT_EQ(samples[2], -3.0);  // t overflows
  EXPECT_EQ(samples[3], -3.0);
}

TEST(Resample, EmptyRequestWritesNothing) {
  // Without a sample to produce nothing is written, not even the first sample.
  const double points[4] = {0, 1, 1, 2};
  const double step = 0.1;
  double sentinel = -3.0;
  for (int32_t resample : {0, 1}) {
    for (int32_t n : {0, -4}) {
      EQUAL(points, &sentinel, &resample, &n, &step);
      EXPECT_EQ(sentinel, -3.0);
    }
  }
}

}  // namespace
