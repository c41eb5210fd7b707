// Golden values: the scalar oscillator and the exported spectrum routine on a stretch of the
// built-in synthetic record, against results written down as hexadecimal literals. The record
// and every peak pass through the library's correctly rounded elementary functions (the record's
// sines and exponentials, the oscillator's exp, sin and cos). The oscillator is fed the
// written-down record, so that a difference in the record and one in the oscillator are told
// apart.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "golden_cases.hpp"
#include "structnum/structnum.h"
#include "support/elementary.hpp"

namespace g = structnum::golden;

namespace {

struct GoldenPeaks {
  double frequency;
  double damping;
  int subSteps;
  double maxDisplacement;
  double maxVelocity;
  double maxAcceleration;
};

struct GoldenCurve {
  int quantity;
  double damping;
  double values[g::kFrequencyCount];
};

#include "golden_values.inc"

const std::vector<double> kRecord(std::begin(kGoldenRecord), std::end(kGoldenRecord));

TEST(Golden, SyntheticRecord) {
  const std::vector<double> record = g::record();
  ASSERT_EQ(record.size(), kRecord.size());
  for (std::size_t k = 0; k < record.size(); ++k) {
    EXPECT_ELEMENTARY_EQ(record[k], kRecord[k]) << "sample " << k;
  }
}

TEST(Golden, ScalarOscillatorPeaks) {
  ASSERT_EQ(std::size(kGoldenPeaks),
            g::kFrequencyCount * std::size(g::kDampings) * std::size(g::kSubSteps));
  for (const GoldenPeaks& want : kGoldenPeaks) {
    const structnum::detail::Peaks p =
        g::oscillator(kRecord, want.frequency, want.damping, want.subSteps);
    EXPECT_ELEMENTARY_EQ(p.maxDisplacement, want.maxDisplacement)
        << "f " << want.frequency << " xi " << want.damping << " m " << want.subSteps;
    EXPECT_ELEMENTARY_EQ(p.maxVelocity, want.maxVelocity)
        << "f " << want.frequency << " xi " << want.damping << " m " << want.subSteps;
    EXPECT_ELEMENTARY_EQ(p.maxAcceleration, want.maxAcceleration)
        << "f " << want.frequency << " xi " << want.damping << " m " << want.subSteps;
  }
}

TEST(Golden, ExportedSpectrumEveryQuantity) {
  ASSERT_EQ(std::size(kGoldenCurves), 5 * std::size(g::kDampings));
  const auto nSamples = static_cast<std::int32_t>(kRecord.size());
  const auto nFreq = static_cast<std::int32_t>(g::kFrequencyCount);
  const std::int32_t one = 1, curve = 1;
  for (const GoldenCurve& want : kGoldenCurves) {
    const std::int32_t kind = want.quantity;
    INITRS(&one, &one, &kind, &one);
    std::vector<double> values(g::kFrequencyCount);
    SPECFR(kRecord.data(), g::kFrequencies, &want.damping, values.data(), &nSamples, &nFreq, &nFreq,
           &curve, &g::kTimeStep);
    for (std::size_t j = 0; j < values.size(); ++j) {
      EXPECT_ELEMENTARY_EQ(values[j], want.values[j])
          << "quantity " << kind << " xi " << want.damping << " f " << g::kFrequencies[j];
    }
  }
}

}  // namespace
