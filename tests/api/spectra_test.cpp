// The C++ API computes with the kernels of the exported routines: with one sub-step its numbers
// are theirs bit for bit, and the automatic sub-step rule divides short periods finely.
#include "structnum/spectra.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "structnum/structnum.h"

namespace {

using structnum::Quantity;
using structnum::SubSteps;

// The synthetic record resampled at 0.01 s through the exported routine.
std::vector<double> cRecord(const structnum::TimeFunction& f, int32_t n, double dt) {
  // EQUAL reads the curve as one interleaved array: time, value, time, value.
  std::vector<double> points;
  for (std::size_t k = 0; k < f.times.size(); ++k) {
    points.push_back(f.times[k]);
    points.push_back(f.values[k]);
  }
  std::vector<double> samples(static_cast<std::size_t>(n));
  // The exported routines take their scalars by address too, so this constant needs a variable of
  // its own.
  const int32_t on = 1;
  EQUAL(points.data(), samples.data(), &on, &n, &dt);
  return samples;
}

// Each stage (samples, frequencies, spectrum) is compared by plain equality, without tolerance,
// before the next stage builds on it. A change in the order of the arithmetic on either route can
// fail this test.
TEST(ApiSpectra, EqualsTheExportedRoutinesBitForBit) {
  const structnum::TimeFunction f = structnum::syntheticAcceleration();
  const double dt = 0.01;
  const int32_t n = 2001;
  const std::vector<double> record = structnum::resample(f.times, f.values, dt, 2001);
  EXPECT_EQ(record, cRecord(f, n, dt));
  // Without a count, the samples run on to the last point at 20.2 s.
  const std::vector<double> all = structnum::resample(f.times, f.values, dt);
  ASSERT_EQ(all.size(), structnum::samplesUpTo(20.2, dt));
  // Guards the iterator range on the next line, which reaches 2001 samples in: 0 to 20 s at 0.01
  // s.
  ASSERT_GE(all.size(), 2020u);
  EXPECT_EQ(std::vector<double>(all.begin(), all.begin() + 2001), record);

  // A period list with a near-duplicate and a frequency list, through both routes.
  const std::vector<double> periods = {0.05, 0.1, 0.5, 1.0, 1.0000000001, 2.0, 4.0};
  // Seven periods and two frequencies make nine entries. 1.0 and 1.0000000001 s fall together,
  // which leaves the eight expected below.
  const std::vector<double> extra = {30.0, 0.1};
  int32_t nFreq = 0;
  std::vector<double> cFreqs(periods.size() + extra.size());
  const int32_t one = 1, zero = 0, np = static_cast<int32_t>(periods.size()),
                ne = static_cast<int32_t>(extra.size());
  // INITRS comes before the other exported calls and is repeated for each quantity below. SPECFR
  // has no argument for the quantity, so the third argument here is what selects it.
  INITRS(&one, &one, &one, &one);
  FRELST(extra.data(), nullptr, periods.data(), cFreqs.data(), &ne, &zero, &np, &nFreq, &one, &zero,
         &one);
  // The buffer was sized for all entries; FRELST reports in nFreq how many it kept.
  cFreqs.resize(static_cast<std::size_t>(nFreq));
  const std::vector<double> freqs = structnum::frequencyList(extra, periods);
  ASSERT_EQ(freqs, cFreqs);
  ASSERT_EQ(freqs.size(), 8u);

  const std::vector<double> dampings = {0.0, 0.02, 0.05, 0.2};
  // One sub-step is needed for equality. The automatic rule would divide the step at 20 Hz, where
  // a cycle holds only five samples, and could find higher peaks than the exported routine.
  const structnum::Spectrum s =
      structnum::spectrum(record, dt, freqs, dampings, structnum::SubSteps::one);
  ASSERT_EQ(s.curves.size(), dampings.size());
  EXPECT_EQ(s.frequencies, freqs);
  for (const Quantity q : structnum::kQuantities) {
    // The enumerator's own value is the number the exported routine expects, so renumbering
    // Quantity breaks this comparison.
    const int32_t kind = static_cast<int32_t>(q);
    INITRS(&one, &one, &kind, &one);
    const int32_t nCurves = static_cast<int32_t>(dampings.size());
    std::vector<double> table(freqs.size() * dampings.size());
    // Curves count from 1 here, while the table is read back from 0. Each call fills the column of
    // one damping, freqs.size() values long: damping 0.05 has c = 2 and takes entries 16 to 23.
    for (int32_t curve = 1; curve <= nCurves; ++curve) {
      SPECFR(record.data(), freqs.data(), dampings.data(), table.data(), &n, &nFreq, &nFreq, &curve,
             &dt);
    }
    for (std::size_t c = 0; c < dampings.size(); ++c) {
      EXPECT_EQ(s.curves[c].damping, dampings[c]);
      const std::vector<double> column(
          table.begin() + static_cast<std::ptrdiff_t>(c * freqs.size()),
          table.begin() + static_cast<std::ptrdiff_t>((c + 1) * freqs.size()));
      EXPECT_EQ(s.curves[c][q], column) << structnum::name(q) << ", damping " << dampings[c];
    }
  }
}

struct SubStepCase {
  const char* name;
  double frequency, timeStep;
  int expected;
};

class AutomaticSubSteps : public ::testing::TestWithParam<SubStepCase> {};

// The expected counts are 10 * frequency * timeStep rounded up, and at least 1: at 1/0.03 Hz and
// 0.01 s that is 3.33, so 4.
TEST_P(AutomaticSubSteps, TenPointsPerCycle) {
  const SubStepCase& c = GetParam();
  EXPECT_EQ(structnum::subStepsFor(SubSteps::automatic, c.frequency, c.timeStep), c.expected);
  EXPECT_EQ(structnum::subStepsFor(SubSteps::one, c.frequency, c.timeStep), 1);
}

// The second and third rows sit on either side of the limit. A period of 0.1 s holds exactly ten
// steps and is left whole; one of 0.099 s holds 9.9 and is halved.
const SubStepCase kSubStepCases[] = {
    {"LongPeriod", 0.05, 0.01, 1},
    {"TenStepsPerCycle", 10.0, 0.01, 1},
    {"JustBelowTenSteps", 1.0 / 0.099, 0.01, 2},
    {"ShortPeriod", 1.0 / 0.03, 0.01, 4},
    {"StepPeriod", 100.0, 0.01, 10},
    {"CoarseRecord", 100.0, 0.02, 20},
};

INSTANTIATE_TEST_SUITE_P(Api,
                         AutomaticSubSteps,
                         ::testing::ValuesIn(kSubStepCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ApiSpectra, SubStepsOnlyAtShortPeriodsAndPeaksOnlyGrow) {
  // Where the rule asks for one sub-step the numbers are those of the single-step pass; where it
  // divides the step, the response at the samples is the same up to rounding and the peaks,
  // examined at more instants, can only grow.
  const structnum::TimeFunction f = structnum::syntheticAcceleration();
  const std::vector<double> record = structnum::resample(f.times, f.values, 0.01);
  const std::vector<double> freqs = structnum::frequencyList({}, structnum::kStandardPeriods);
  const std::vector<double> damp = {0.05};
  const auto one = structnum::spectrum(record, 0.01, freqs, damp, SubSteps::one);
  const auto fine = structnum::spectrum(record, 0.01, freqs, damp, SubSteps::automatic);
  // Counts the periods that took the divided branch. Without the check at the end, a rule that
  // never divided would pass unnoticed.
  int divided = 0;
  for (std::size_t j = 0; j < freqs.size(); ++j) {
    if (structnum::subStepsFor(SubSteps::automatic, freqs[j], 0.01) == 1) {
      EXPECT_EQ(fine.curves[0].sd[j], one.curves[0].sd[j]) << freqs[j];
      EXPECT_EQ(fine.curves[0].sa[j], one.curves[0].sa[j]) << freqs[j];
    } else {
      ++divided;
      for (const Quantity q : structnum::kQuantities) {
        // The allowance of 1e-12 is for rounding alone; there is no upper bound, since a finer
        // look may find a much higher peak.
        EXPECT_GE(fine.curves[0][q][j], one.curves[0][q][j] * (1.0 - 1.0e-12)) << freqs[j];
      }
    }
  }
  EXPECT_EQ(divided, 26);  // periods below 0.1 s
}

TEST(ApiSpectra, TheDefaultRuleIsAutomaticForOneRecordAndForBatches) {
  // The tool computes with the automatic rule; the API's defaults give the same numbers.
  const structnum::TimeFunction f = structnum::syntheticAcceleration();
  const std::vector<double> record = structnum::resample(f.times, f.values, 0.01);
  const std::vector<double> freqs = structnum::frequencyList({}, std::vector<double>{0.02, 1.0});
  const std::vector<double> damp = {0.05};
  const auto automatic = structnum::spectrum(record, 0.01, freqs, damp, SubSteps::automatic);
  const auto one = structnum::spectrum(record, 0.01, freqs, damp, SubSteps::one);
  // Frequencies ascend, so index 1 is 50 Hz, the 0.02 s period. The two rules must differ here, or
  // the equalities below would not tell which one is the default.
  ASSERT_NE(automatic.curves[0].psa[1], one.curves[0].psa[1]);  // 0.02 s: five sub-steps
  const std::vector<structnum::RecordView> batch = {{record, 0.01}};
  // The braced list holds its own copies for the whole loop, so the batch's first spectrum
  // outlives the result it was taken from.
  for (const structnum::Spectrum& s : {structnum::spectrum(record, 0.01, freqs, damp),
                                       structnum::spectra(batch, freqs, damp).front()}) {
    for (const Quantity q : structnum::kQuantities)
      EXPECT_EQ(s.curves[0][q], automatic.curves[0][q]);
  }
}

TEST(ApiSpectra, PseudoQuantitiesFollowFromTheDisplacement) {
  const structnum::TimeFunction f = structnum::syntheticAcceleration();
  const std::vector<double> record = structnum::resample(f.times, f.values, 0.01);
  const std::vector<double> freqs = structnum::frequencyList({}, structnum::kStandardPeriods);
  ASSERT_EQ(freqs.size(), 111u);
  const auto s =
      structnum::spectrum(record, 0.01, freqs, std::vector<double>{0.05}, SubSteps::automatic);
  const double pi = std::atan(1.0) * 4.0;
  for (std::size_t j = 0; j < freqs.size(); ++j) {
    // The grouping of the products matters: floating-point multiplication is not associative, and
    // the comparisons below are exact. psa is sd times the squared omega, not psv times omega,
    // which may differ in the last bit.
    const double omega = (2.0 * pi) * freqs[j];
    EXPECT_EQ(s.curves[0].psv[j], omega * s.curves[0].sd[j]);
    EXPECT_EQ(s.curves[0].psa[j], s.curves[0].sd[j] * (omega * omega));
  }
}

}  // namespace
