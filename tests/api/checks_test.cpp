// Every check of the C++ API throws std::invalid_argument with a message that names the argument
// and the value at fault.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "structnum/spectra.hpp"

namespace {

using structnum::SubSteps;
using V = std::vector<double>;

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const V kRecord = {0.0, 1.0, -1.0, 0.5};
const V kFreqs = {1.0, 2.0};
const V kDamp = {0.05};

struct BadInput {
  const char* name;
  std::function<void()> call;
  const char* message;
};

void PrintTo(const BadInput& b, std::ostream* os) { *os << b.name; }

class ApiChecks : public ::testing::TestWithParam<BadInput> {};

TEST_P(ApiChecks, ThrowsInvalidArgumentNamingTheValue) {
  try {
    GetParam().call();
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()), GetParam().message);
  }
}

const BadInput kBadInputs[] = {
    {"DampingAboveOne", [] { structnum::spectrum(kRecord, 0.01, kFreqs, V{0.05, 1.2}); },
     "damping 1.2 is outside [0, 1)"},
    {"DampingOne", [] { structnum::spectrum(kRecord, 0.01, kFreqs, V{1.0}); },
     "damping 1 is outside [0, 1)"},
    {"DampingNegative", [] { structnum::spectrum(kRecord, 0.01, kFreqs, V{-0.01}); },
     "damping -0.01 is outside [0, 1)"},
    {"DampingNaN", [] { structnum::spectrum(kRecord, 0.01, kFreqs, V{kNaN}); },
     "damping nan is outside [0, 1)"},
    {"NoDampings", [] { structnum::spectrum(kRecord, 0.01, kFreqs, V{}); },
     "no dampings are given"},
    {"OneSample", [] { structnum::spectrum(V{1.0}, 0.01, kFreqs, kDamp); },
     "the record has 1 sample; at least 2 are needed"},
    {"NoSamples", [] { structnum::spectrum(V{}, 0.01, kFreqs, kDamp); },
     "the record has 0 samples; at least 2 are needed"},
    {"SampleNaN", [] { structnum::spectrum(V{0.0, 1.0, kNaN}, 0.01, kFreqs, kDamp); },
     "record sample nan at position 3 is not finite"},
    {"TimeStepZero", [] { structnum::spectrum(kRecord, 0.0, kFreqs, kDamp); },
     "time step 0 must be positive"},
    {"TimeStepInfinite", [] { structnum::spectrum(kRecord, kInf, kFreqs, kDamp); },
     "time step inf must be finite"},
    {"FrequencyZero", [] { structnum::spectrum(kRecord, 0.01, V{1.0, 0.0}, kDamp); },
     "frequency 0 at position 2 must be positive"},
    {"NoFrequencies", [] { structnum::spectrum(kRecord, 0.01, V{}, kDamp); },
     "no frequencies are given"},
    {"TooManySubSteps",
     [] { structnum::spectrum(kRecord, 0.01, V{1.0e12}, kDamp, SubSteps::automatic); },
     "frequency 1e+12 at a time step of 0.01 s needs 1e+11 sub-steps per step, more than "
     "2147483647"},
    {"PeriodZero", [] { structnum::frequencyList(V{}, V{0.1, 0.2, 0.0}); },
     "period 0 at position 3 must be positive"},
    {"PeriodInfinite", [] { structnum::frequencyList(V{}, V{kInf}); },
     "period inf at position 1 must be finite"},
    {"FrequencyNegative", [] { structnum::frequencyList(V{-2.0}, V{}); },
     "frequency -2 at position 1 must be positive"},
    {"EmptyLists", [] { structnum::frequencyList(V{}, V{}); },
     "no frequencies or periods are given"},
    {"PointsEndEarly", [] { structnum::resample(V{0.0, 9.98}, V{0.0, 1.0}, 0.01, 1001); },
     "points end at t = 9.98 s before the last sample at t = 10 s"},
    {"PointsEndJustEarly",
     [] { structnum::resample(V{0.0, 9.9999999}, V{0.0, 1.0}, 0.01, 1001); },
     "points end at t = 9.9999999 s before the last sample at t = 10 s"},
    {"OnePoint", [] { structnum::resample(V{0.0}, V{1.0}, 0.01, 1); },
     "the time function has 1 point; at least 2 are needed"},
    {"UnpairedPoints", [] { structnum::resample(V{0.0, 1.0}, V{1.0}, 0.01, 1); },
     "the time function has 2 times but 1 values; they must pair up"},
    {"TimeGoesBack", [] { structnum::resample(V{0.0, 2.0, 1.0}, V{0.0, 0.0, 0.0}, 0.5, 2); },
     "time 1 at position 3 is before the time 2 of the point before it"},
    {"ValueInfinite", [] { structnum::resample(V{0.0, 1.0}, V{0.0, -kInf}, 0.5, 2); },
     "value -inf at position 2 is not finite"},
    {"NoTimeSpanned", [] { structnum::resample(V{1.0, 1.0}, V{0.0, 1.0}, 0.5, 1); },
     "the points all lie at t = 1 s and span no time"},
    {"ResampleStepNegative", [] { structnum::resample(V{0.0, 1.0}, V{0.0, 1.0}, -0.5, 2); },
     "time step -0.5 must be positive"},
    {"NoSamplesWanted", [] { structnum::resample(V{0.0, 1.0}, V{0.0, 1.0}, 0.5, 0); },
     "the number of samples 0 must be at least 1"},
    {"PointsBeforeZero", [] { structnum::resample(V{-2.0, -1.0}, V{0.0, 1.0}, 0.5); },
     "the points end at t = -1 s, before the first sample at t = 0 s"},
};

INSTANTIATE_TEST_SUITE_P(Api, ApiChecks, ::testing::ValuesIn(kBadInputs),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
