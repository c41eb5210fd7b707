// The 5 % pseudo-acceleration spectrum of the 1940 El Centro record (NGA-West2 RSN 6, 180
// component) through the spectrum chain, against the values the database publishes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "structnum/structnum.h"
#include "support/test_data.hpp"

namespace st = structnum::testing;

TEST(ElCentro, PseudoAccelerationMatchesThePublishedSpectrum) {
  STRUCTNUM_REQUIRE_DATA("records/RSN6_IMPVALL.I_I-ELC180.AT2");
  STRUCTNUM_REQUIRE_DATA("refs/PEER_NGAW2_RSN6_ElCentro1940_psa_5pct.csv");
  const st::Record rec = st::readAt2(st::dataDir() / "records/RSN6_IMPVALL.I_I-ELC180.AT2");
  ASSERT_EQ(rec.samples.size(), 5372u);
  ASSERT_EQ(rec.timeStep, 0.01);

  // Periods of at least ten time steps: below that the published values come from a refined
  // step, and peaks between samples are missed at the record's own step.
  std::vector<double> periods, published;
  for (const auto& row :
       st::readCsv(st::dataDir() / "refs/PEER_NGAW2_RSN6_ElCentro1940_psa_5pct.csv")) {
    if (row[0] >= 10.0 * rec.timeStep) {
      periods.push_back(row[0]);
      published.push_back(row[1]);
    }
  }
  ASSERT_GE(periods.size(), 80u);

  const int32_t one = 1, zero = 0, psa = 5;
  INITRS(&one, &one, &psa, &one);
  const int32_t nPeriods = static_cast<int32_t>(periods.size());
  std::vector<double> freqs(periods.size());
  int32_t nFreq = 0;
  FRELST(nullptr, nullptr, periods.data(), freqs.data(), &zero, &zero, &nPeriods, &nFreq, &zero,
         &zero, &one);
  ASSERT_EQ(nFreq, nPeriods);

  const int32_t n = static_cast<int32_t>(rec.samples.size());
  const double damping = 0.05;
  std::vector<double> values(freqs.size());
  SPECFR(rec.samples.data(), freqs.data(), &damping, values.data(), &n, &nFreq, &nFreq, &one,
         &rec.timeStep);

  // The published periods ascend, so row j of the ascending frequencies is period n - 1 - j.
  ASSERT_LT(periods.front(), periods.back());
  double worst = 0.0;
  for (std::size_t ref = 0; ref < periods.size(); ++ref) {
    const std::size_t row = periods.size() - 1 - ref;
    EXPECT_NEAR(1.0 / freqs[row], periods[ref], 1e-12 * periods[ref]);
    const double rel = std::fabs(values[row] - published[ref]) / published[ref];
    worst = std::max(worst, rel);
    EXPECT_LT(rel, 1e-4) << "T = " << periods[ref] << " s";
  }
  RecordProperty("largest_relative_difference", std::to_string(worst));
}
