// The constant-ductility search against a plain one written here, one target at a time (every
// grid point scanned, the first passing interval bisected): the same strengths to the tolerance
// of both, 1e-10, for both integrators, with targets that share their scan interval (equal ones,
// and ones a hair apart, which a jump of the ductility passes together); with and without the
// elastic system's trace the same bits and the same count of trials, a fraction of the plain
// search's. The traced trials
// against the whole runs of the integrator, and Newmark's trials against its whole runs: the same
// peaks bit for bit, or, where they stop at a ductility asked for, the same decision.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "core/constants.hpp"
#include "inelastic/inelastic_kernels.hpp"

namespace {

namespace d = structnum::detail;

std::vector<double> noise() {
  std::mt19937 gen(11);
  std::normal_distribution<double> dist(0.0, 0.2);
  std::vector<double> a(600);
  for (std::size_t i = 0; i < a.size(); ++i) {
    a[i] = dist(gen) * std::sin(structnum::detail::pi() * static_cast<double>(i) / 600.0);
  }
  return a;
}

struct Plain {
  const std::vector<double>& record;
  d::BilinearSystem s;
  d::InelasticMethod method;
  double u0;
  std::int32_t trials = 0;

  d::BilinearResponse at(double ratio, bool energies) {
    ++trials;
    d::BilinearSystem t = s;
    t.yieldDisplacement = ratio * u0;
    return d::bilinearResponse(record.data(), static_cast<std::int32_t>(record.size()), 0.01, t,
                               method, 1, energies);
  }
  double mu(double ratio) { return at(ratio, false).peakDisplacement / (ratio * u0); }

  // The scan by 0.98 and the bisection to 1e-10, one target at a time.
  std::pair<double, d::BilinearResponse> search(double target) {
    double previous = 1.0, ratio = 1.0;
    for (int k = 0; ratio >= d::kLowestStrengthRatio; ++k) {
      if (mu(ratio) >= target) {
        double lo = ratio, hi = previous;
        for (int iter = 0; k > 0 && iter < 200 && hi - lo > 1e-10 * hi; ++iter) {
          const double mid = lo + (hi - lo) / 2.0;
          if (!(mid > lo && mid < hi)) break;
          (mu(mid) >= target ? lo : hi) = mid;
        }
        return {lo, at(lo, true)};
      }
      previous = ratio;
      ratio *= d::kScanRatio;
    }
    return {std::numeric_limits<double>::quiet_NaN(), {}};
  }
};

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(StrengthSearch, SharedTrialsGiveThePlainSearchsBits) {
  const std::vector<double> record = noise();
  for (const d::InelasticMethod method : {d::InelasticMethod::exact, d::InelasticMethod::newmark}) {
    for (const double period : {0.02, 0.05, 0.3, 1.0, 3.0}) {
      const d::BilinearSystem s{(2.0 * d::pi()) / period, 0.05, 0.0,
                                std::numeric_limits<double>::infinity()};
      const double u0 = d::bilinearResponse(record.data(), static_cast<std::int32_t>(record.size()),
                                            0.01, s, method, 1, false)
                            .peakDisplacement;
      const std::array<double, 7> targets = {1.5, 2.0, 2.0, 2.0 * (1.0 + 1e-9), 4.0, 1.5, 8.0};
      std::array<d::StrengthResult, targets.size()> results{}, traced{};
      d::constantDuctility(record.data(), static_cast<std::int32_t>(record.size()), 0.01, s, method,
                           1, u0, targets.data(), static_cast<std::int32_t>(targets.size()),
                           results.data());
      std::vector<double> workspace(d::kTraceColumns * record.size());
      d::constantDuctility(record.data(), static_cast<std::int32_t>(record.size()), 0.01, s, method,
                           1, u0, targets.data(), static_cast<std::int32_t>(targets.size()),
                           traced.data(), workspace.data());
      for (std::size_t t = 0; t < targets.size(); ++t) {
        Plain plain{record, s, method, u0};
        const auto [ratio, response] = plain.search(targets[t]);
        SCOPED_TRACE(testing::Message() << "T " << period << " target " << targets[t]);
        ASSERT_EQ(results[t].outcome == d::StrengthOutcome::notReached, std::isnan(ratio));
        if (std::isnan(ratio)) continue;
        // Both brackets are within 1e-10 of the strength at which the ductility passes the target.
        EXPECT_NEAR(results[t].strengthRatio, ratio, 2e-10 * ratio);
        EXPECT_GE(results[t].ductility, targets[t]);
        const double mu = response.peakDisplacement / (ratio * u0);
        if (std::fabs(mu - targets[t]) <= 1e-6 * targets[t]) {
          EXPECT_EQ(results[t].outcome, d::StrengthOutcome::reached);
          EXPECT_NEAR(results[t].ductility, mu, 1e-6 * targets[t]);
        }
        EXPECT_TRUE(sameBits(traced[t].strengthRatio, results[t].strengthRatio));
        EXPECT_TRUE(
            sameBits(traced[t].response.peakDisplacement, results[t].response.peakDisplacement));
        EXPECT_TRUE(sameBits(traced[t].response.inputEnergy, results[t].response.inputEnergy));
        EXPECT_TRUE(
            sameBits(traced[t].response.hystereticEnergy, results[t].response.hystereticEnergy));
        EXPECT_EQ(traced[t].response.excursions, results[t].response.excursions);
        EXPECT_EQ(traced[t].outcome, results[t].outcome);
      }
    }
  }
}

TEST(StrengthSearch, CountsItsTrialsAlikeWithTheTraceAndFewerThanThePlainSearch) {
  const std::vector<double> record = noise();
  const auto n = static_cast<std::int32_t>(record.size());
  for (const double target : {1.5, 4.0}) {
    const d::BilinearSystem s{(2.0 * d::pi()) / 0.5, 0.05, 0.0,
                              std::numeric_limits<double>::infinity()};
    const double u0 =
        d::bilinearResponse(record.data(), n, 0.01, s, d::InelasticMethod::exact, 1, false)
            .peakDisplacement;
    d::StrengthResult result{};
    const std::int32_t trials = d::constantDuctility(
        record.data(), n, 0.01, s, d::InelasticMethod::exact, 1, u0, &target, 1, &result);
    std::vector<double> workspace(d::kTraceColumns * record.size());
    const std::int32_t traced =
        d::constantDuctility(record.data(), n, 0.01, s, d::InelasticMethod::exact, 1, u0, &target,
                             1, &result, workspace.data());
    Plain plain{record, s, d::InelasticMethod::exact, u0};
    plain.search(target);
    EXPECT_EQ(traced, trials) << target;
    EXPECT_GT(plain.trials, 30) << target;  // a scan and a bisection of some 28 halvings
    EXPECT_LT(2 * trials, plain.trials) << target;
  }
}

// A burst of noise, then (when `quiet`) a long quiet tail in which the response decays: there the
// traced trials settle before the end.
std::vector<double> burst(bool quiet) {
  std::vector<double> a = noise();
  if (quiet) a.resize(3000, 0.0);
  return a;
}

TEST(StrengthSearch, TracedTrialsGiveTheWholeRunsPeaksOrTheirDecisions) {
  struct Case {
    double period, damping, hardening;
    bool quiet;
  };
  for (const Case c :
       {Case{0.05, 0.05, 0.0, true}, Case{0.3, 0.05, 0.0, true}, Case{1.0, 0.05, 0.1, true},
        Case{3.0, 0.2, 0.0, true}, Case{0.5, 0.0, 0.0, false}, Case{0.2, 0.02, 0.5, false}}) {
    const std::vector<double> record = burst(c.quiet);
    const auto n = static_cast<std::int32_t>(record.size());
    d::BilinearSystem s{(2.0 * d::pi()) / c.period, c.damping, c.hardening,
                        std::numeric_limits<double>::infinity()};
    std::vector<double> workspace(d::kTraceColumns * record.size());
    const d::ElasticTrace trace = d::traceElastic(record.data(), n, 0.01, s, workspace.data());
    const double u0 = d::bilinearExact(record.data(), n, 0.01, s, false).peakDisplacement;
    EXPECT_TRUE(sameBits(trace.peak[n - 1], u0));
    for (const double ratio : {1.0, 0.9, 0.6, 0.3, 0.1, 0.02}) {
      s.yieldDisplacement = ratio * u0;
      const double whole = d::bilinearExact(record.data(), n, 0.01, s, false).peakDisplacement;
      SCOPED_TRACE(testing::Message() << "T " << c.period << " zeta " << c.damping << " alpha "
                                      << c.hardening << " ratio " << ratio);
      const double alone =
          d::trialPeak(record.data(), n, 0.01, s, trace, std::numeric_limits<double>::infinity());
      EXPECT_TRUE(sameBits(alone, whole)) << alone << " " << whole;
      const double mu = whole / s.yieldDisplacement;
      const double newmark =
          d::bilinearNewmark(record.data(), n, 0.01, s, 2, false).peakDisplacement;
      const double muNewmark = newmark / s.yieldDisplacement;
      for (const double enough : {mu * (1.0 - 1e-12), mu, mu * (1.0 + 1e-12), 1.0, 2.0, 8.0,
                                  muNewmark, std::numeric_limits<double>::infinity()}) {
        const double got = d::trialPeak(record.data(), n, 0.01, s, trace, enough);
        if (mu >= enough) {
          EXPECT_GE(got / s.yieldDisplacement, enough);
        } else {
          EXPECT_TRUE(sameBits(got, whole)) << enough;
        }
        const double gotNewmark = d::newmarkPeak(record.data(), n, 0.01, s, 2, enough);
        if (muNewmark >= enough) {
          EXPECT_GE(gotNewmark / s.yieldDisplacement, enough);
        } else {
          EXPECT_TRUE(sameBits(gotNewmark, newmark)) << enough;
        }
      }
    }
  }
}

TEST(StrengthSearch, TheTraceBoundsTheElasticResponse) {
  const std::vector<double> record = burst(true);
  const auto n = static_cast<std::int32_t>(record.size());
  const d::BilinearSystem s{(2.0 * d::pi()) / 0.4, 0.05, 0.0,
                            std::numeric_limits<double>::infinity()};
  std::vector<double> workspace(d::kTraceColumns * record.size());
  const d::ElasticTrace trace = d::traceElastic(record.data(), n, 0.01, s, workspace.data());
  double later = 0.0;  // the largest |x| from sample i on
  for (std::int32_t i = n - 1; i >= 0; --i) {
    later = std::fmax(later, std::fabs(trace.x[i]));
    EXPECT_GE(trace.reach[i], later) << i;
    if (i > 0) {
      EXPECT_LE(trace.clearing[i - 1], trace.clearing[i]) << i;
    }
    EXPECT_GE(trace.clearing[i], trace.peak[i]) << i;
  }
  // The free vibration's decay is visible in the bound: the tail is far below the peak.
  EXPECT_LT(trace.reach[n - 100], 1e-3 * trace.peak[n - 1]);
}

}  // namespace
