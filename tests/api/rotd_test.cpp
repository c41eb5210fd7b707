// Response histories and rotated spectra: the histories' peaks against the spectrum's, the
// hull's peaks against those of every sample, the symmetries of the rotation, and the published
// RotD50 and RotD100 of two real pairs.
#include "structnum/rotd.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "spectra/spectrum_kernels.hpp"
#include "structnum/histories.hpp"
#include "structnum/records.hpp"
#include "structnum/spectra.hpp"
#include "support/test_data.hpp"

namespace {

namespace st = structnum::testing;
using structnum::SubSteps;

std::vector<double> synthetic() {
  const structnum::TimeFunction f = structnum::syntheticAcceleration();
  return structnum::resample(f.times, f.values, 0.02);
}

// The synthetic record delayed and turned, as a second component.
std::vector<double> otherComponent(const std::vector<double>& a) {
  std::vector<double> b(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    b[i] = 0.7 * a[(i + 37) % a.size()] - 0.2 * a[(i * 7) % a.size()];
  }
  return b;
}

double peakOf(const std::vector<double>& h) {
  double p = 0.0;
  for (const double v : h) p = p < std::fabs(v) ? std::fabs(v) : p;
  return p;
}

TEST(ResponseHistory, PeaksAreTheSpectrumsBitForBit) {
  const std::vector<double> a = synthetic();
  const double dt = 0.02;
  const std::vector<double> freqs = {0.05, 0.3, 1.0, 4.0, 17.0, 60.0, 240.0};
  const std::vector<double> dampings = {0.0, 0.02, 0.05, 0.3};
  for (const SubSteps rule : {SubSteps::one, SubSteps::automatic}) {
    const structnum::Spectrum s = structnum::spectrum(a, dt, freqs, dampings, rule);
    for (std::size_t d = 0; d < dampings.size(); ++d) {
      for (std::size_t j = 0; j < freqs.size(); ++j) {
        const structnum::ResponseHistory h =
            structnum::responseHistory(a, dt, freqs[j], dampings[d], rule);
        const int m = structnum::subStepsFor(rule, freqs[j], dt);
        ASSERT_EQ(h.subSteps, m);
        ASSERT_EQ(h.displacement.size(), (a.size() - 1) * static_cast<std::size_t>(m) + 1);
        EXPECT_EQ(h.displacement[0], 0.0);
        EXPECT_EQ(peakOf(h.displacement), s.curves[d].sd[j]) << freqs[j] << " " << dampings[d];
        EXPECT_EQ(peakOf(h.velocity), s.curves[d].sv[j]) << freqs[j] << " " << dampings[d];
        EXPECT_EQ(peakOf(h.acceleration), s.curves[d].sa[j]) << freqs[j] << " " << dampings[d];
      }
    }
  }
  // Sub-step counts beyond the rule's: the kernel against scalarPeaks.
  for (const std::int32_t m : {2, 3, 7}) {
    const structnum::detail::Oscillator o = structnum::detail::oscillatorAt(3.0, 0.05);
    std::vector<double> x((a.size() - 1) * static_cast<std::size_t>(m) + 1), v(x.size()),
        acc(x.size());
    const auto n = static_cast<std::int32_t>(a.size() - 1);
    structnum::detail::oscillatorHistory(a.data(), n, dt, m, o, x.data(), v.data(), acc.data());
    const structnum::detail::Peaks p = structnum::detail::scalarPeaks(
        a.data(), n, o.omega, o.omega2, o.omega3, o.omegaD, o.damping, dt, m);
    EXPECT_EQ(peakOf(x), p.maxDisplacement);
    EXPECT_EQ(peakOf(v), p.maxVelocity);
    EXPECT_EQ(peakOf(acc), p.maxAcceleration);
  }
}

TEST(ResponseHistory, RefusesWhatTheSpectrumRefuses) {
  const std::vector<double> a = synthetic();
  EXPECT_THROW(structnum::responseHistory(a, 0.0, 1.0, 0.05), std::invalid_argument);
  EXPECT_THROW(structnum::responseHistory(a, 0.02, -1.0, 0.05), std::invalid_argument);
  EXPECT_THROW(structnum::responseHistory(a, 0.02, 1.0, 1.0), std::invalid_argument);
  EXPECT_THROW(structnum::responseHistory(std::vector<double>{1.0}, 0.02, 1.0, 0.05),
               std::invalid_argument);
}

// The synthetic pair at a few periods.
struct Pair {
  std::vector<double> a = synthetic();
  std::vector<double> b = otherComponent(a);
  std::vector<double> freqs = {0.2, 1.0, 3.0, 12.0, 40.0};
  std::vector<double> dampings = {0.05, 0.02};
};

TEST(RotatedSpectrum, ZeroAndNinetyDegreesAreTheComponentsAndHullEqualsAllSamples) {
  const Pair p;
  for (const SubSteps rule : {SubSteps::one, SubSteps::automatic}) {
    const auto r = structnum::rotatedSpectrum(p.a, p.b, 0.02, p.freqs, p.dampings, rule);
    ASSERT_EQ(r.angles.size(), 180u);
    const auto s1 = structnum::spectrum(p.a, 0.02, p.freqs, p.dampings, rule);
    const auto s2 = structnum::spectrum(p.b, 0.02, p.freqs, p.dampings, rule);
    for (std::size_t d = 0; d < p.dampings.size(); ++d) {
      const structnum::RotatedCurve& c = r.curves[d];
      for (std::size_t j = 0; j < p.freqs.size(); ++j) {
        EXPECT_EQ(c.psaByAngle[j][0], s1.curves[d].psa[j]);
        EXPECT_EQ(c.psaByAngle[j][90], s2.curves[d].psa[j]);
        // Every sample of the histories at every angle.
        const auto h1 = structnum::responseHistory(p.a, 0.02, p.freqs[j], p.dampings[d], rule);
        const auto h2 = structnum::responseHistory(p.b, 0.02, p.freqs[j], p.dampings[d], rule);
        const structnum::detail::Oscillator o =
            structnum::detail::oscillatorAt(p.freqs[j], p.dampings[d]);
        std::vector<double> sorted = c.psaByAngle[j];
        for (std::size_t k = 0; k < r.angles.size(); ++k) {
          const structnum::detail::Direction dir = structnum::detail::directionAt(r.angles[k]);
          double peak = 0.0;
          for (std::size_t i = 0; i < h1.displacement.size(); ++i) {
            const double v =
                std::fabs(h1.displacement[i] * dir.cosine + h2.displacement[i] * dir.sine);
            peak = peak < v ? v : peak;
          }
          EXPECT_EQ(c.psaByAngle[j][k], peak * o.omega2) << j << " " << k;
        }
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(c.rotd[0][j], sorted.front());
        EXPECT_EQ(c.rotd[1][j], 0.5 * (sorted[89] + sorted[90]));
        EXPECT_EQ(c.rotd[2][j], sorted.back());
        EXPECT_EQ(c.psaByAngle[j][static_cast<std::size_t>(c.rotd00Angle[j])], sorted.front());
        EXPECT_EQ(c.psaByAngle[j][static_cast<std::size_t>(c.rotd100Angle[j])], sorted.back());
      }
    }
  }
}

// A few percentiles are found by selection, many from the sorted values: both are the
// interpolation between the sorted PSA(theta) at nn/100 (n - 1), bit for bit.
TEST(RotatedSpectrum, PercentilesAreThoseOfTheSortedAnglesForFewAndMany) {
  const Pair p;
  const std::vector<std::vector<double>> lists = {
      {2.5, 50.0, 84.1}, {0.0, 100.0}, {0.0, 10.0, 33.3, 50.0, 84.1, 97.5, 100.0}};
  for (const std::vector<double>& percentiles : lists) {
    for (const double step : {1.0, 7.0}) {
      const auto r = structnum::rotatedSpectrum(p.a, p.b, 0.02, p.freqs, p.dampings,
                                                SubSteps::automatic, percentiles, step);
      for (const structnum::RotatedCurve& c : r.curves) {
        for (std::size_t j = 0; j < p.freqs.size(); ++j) {
          std::vector<double> sorted = c.psaByAngle[j];
          std::sort(sorted.begin(), sorted.end());
          for (std::size_t q = 0; q < percentiles.size(); ++q) {
            const double x = percentiles[q] / 100.0 * static_cast<double>(sorted.size() - 1);
            const double lo = std::floor(x);
            const auto at = static_cast<std::size_t>(lo);
            const double expected = at + 1 >= sorted.size()
                                        ? sorted.back()
                                        : sorted[at] + (x - lo) * (sorted[at + 1] - sorted[at]);
            EXPECT_EQ(c.rotd[q][j], expected) << percentiles[q] << " at " << j << ", step " << step;
          }
        }
      }
    }
  }
}

TEST(RotatedSpectrum, TurningThePairByNinetyDegreesKeepsEveryPercentile) {
  const Pair p;
  std::vector<double> minusA(p.a.size());
  for (std::size_t i = 0; i < p.a.size(); ++i) minusA[i] = -p.a[i];
  const std::vector<double> percentiles = {0.0, 10.0, 50.0, 84.0, 100.0};
  for (const double step : {1.0, 0.5, 5.0}) {
    const auto r = structnum::rotatedSpectrum(p.a, p.b, 0.02, p.freqs, p.dampings,
                                              SubSteps::automatic, percentiles, step);
    const auto t = structnum::rotatedSpectrum(p.b, minusA, 0.02, p.freqs, p.dampings,
                                              SubSteps::automatic, percentiles, step);
    for (std::size_t d = 0; d < p.dampings.size(); ++d) {
      EXPECT_EQ(t.curves[d].rotd, r.curves[d].rotd) << "step " << step;
      for (std::size_t j = 0; j < p.freqs.size(); ++j) {
        EXPECT_EQ(std::fmod(t.curves[d].rotd100Angle[j] + 90.0, 180.0),
                  r.curves[d].rotd100Angle[j]);
      }
    }
  }
}

TEST(RotatedSpectrum, EqualComponentsPeakAtFortyFiveDegrees) {
  const Pair p;
  const auto r = structnum::rotatedSpectrum(p.a, p.a, 0.02, p.freqs, p.dampings);
  const auto s = structnum::spectrum(p.a, 0.02, p.freqs, p.dampings);
  for (std::size_t d = 0; d < p.dampings.size(); ++d) {
    for (std::size_t j = 0; j < p.freqs.size(); ++j) {
      EXPECT_NEAR(r.curves[d].rotd[2][j], std::sqrt(2.0) * s.curves[d].psa[j],
                  2e-15 * s.curves[d].psa[j]);
      EXPECT_EQ(r.curves[d].rotd100Angle[j], 45.0);
      EXPECT_EQ(r.curves[d].rotd00Angle[j], 135.0);
      // At 135 degrees cos and sin differ in their last bit at most.
      EXPECT_LE(r.curves[d].rotd[0][j], 2e-15 * s.curves[d].psa[j]);
    }
  }
}

TEST(RotatedSpectrum, RefusesBadPairsPercentilesAndSteps) {
  const Pair p;
  const std::vector<double> shorter(p.b.begin(), p.b.end() - 1);
  try {
    structnum::rotatedSpectrum(p.a, shorter, 0.02, p.freqs, p.dampings);
    ADD_FAILURE() << "different lengths accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find(std::to_string(p.a.size())), std::string::npos);
    EXPECT_NE(std::string(e.what()).find(std::to_string(shorter.size())), std::string::npos);
  }
  const std::vector<double> bad = {50.0, 101.0};
  const std::vector<double> none;
  EXPECT_THROW(
      structnum::rotatedSpectrum(p.a, p.b, 0.02, p.freqs, p.dampings, SubSteps::automatic, bad),
      std::invalid_argument);
  EXPECT_THROW(
      structnum::rotatedSpectrum(p.a, p.b, 0.02, p.freqs, p.dampings, SubSteps::automatic, none),
      std::invalid_argument);
  for (const double step : {0.0, -1.0, 181.0, std::nan("")}) {
    EXPECT_THROW(
        structnum::rotatedSpectrum(p.a, p.b, 0.02, p.freqs, p.dampings, SubSteps::automatic,
                                   structnum::kDefaultRotDPercentiles, step),
        std::invalid_argument);
  }
  std::vector<double> broken = p.b;
  broken[5] = std::nan("");
  EXPECT_THROW(structnum::rotatedSpectrum(p.a, broken, 0.02, p.freqs, p.dampings),
               std::invalid_argument);
}

double halfUnitOf(const std::string& v) {
  const std::size_t dot = v.find('.');
  const std::size_t decimals = dot == std::string::npos ? 0 : v.size() - dot - 1;
  return 0.5 * std::pow(10.0, -static_cast<double>(decimals));
}

TEST(RotatedSpectrumPublished, Rsn8883RotD50AtFiveAndTwoPercent) {
  STRUCTNUM_REQUIRE_DATA("records/RSN8883_14383980_13849360.AT2");
  STRUCTNUM_REQUIRE_DATA("records/RSN8883_14383980_13849090.AT2");
  STRUCTNUM_REQUIRE_DATA("refs/PEER_NGAW2_RSN8883_psa.csv");
  const auto h1 = structnum::readRecord(st::dataDir() / "records/RSN8883_14383980_13849360.AT2");
  const auto h2 = structnum::readRecord(st::dataDir() / "records/RSN8883_14383980_13849090.AT2");
  ASSERT_EQ(h1.timeStep, h2.timeStep);
  const auto table = st::readCsvCells(st::dataDir() / "refs/PEER_NGAW2_RSN8883_psa.csv");
  ASSERT_EQ(table.size(), 111u);
  std::vector<double> periods;
  for (const auto& row : table) periods.push_back(std::stod(row[0]));
  const std::vector<double> freqs = structnum::frequencyList({}, periods);
  const std::vector<double> dampings = {0.05, 0.02};
  const std::vector<double> median = {50.0};
  const auto r = structnum::rotatedSpectrum(h1.samples, h2.samples, h1.timeStep, freqs, dampings,
                                            SubSteps::automatic, median);
  double worst = 0.0;
  for (std::size_t d = 0; d < 2; ++d) {
    for (std::size_t k = 0; k < periods.size(); ++k) {
      const std::string& cell = table[k][3 + d];
      const double published = std::stod(cell);
      const double ours = r.curves[d].rotd[0][freqs.size() - 1 - k];
      worst = std::max(worst, std::fabs(ours - published) / published);
      EXPECT_LE(std::fabs(ours - published), halfUnitOf(cell) + 1e-6 * published)
          << "damping " << dampings[d] << ", T = " << periods[k] << " s: " << ours << " against "
          << published;
    }
  }
  RecordProperty("worst_relative_difference", std::to_string(worst));
}

TEST(RotatedSpectrumPublished, WhittierCatskillRotD50AndRotD100) {
  STRUCTNUM_REQUIRE_DATA("records/A-CAT090.AT2.smc");
  STRUCTNUM_REQUIRE_DATA("records/A-CAT180.AT2.smc");
  STRUCTNUM_REQUIRE_DATA("refs/Boore_smc2psa_Whittier_A-CAT_rot_5pct.csv");
  const auto c1 = structnum::readRecord(st::dataDir() / "records/A-CAT090.AT2.smc");
  const auto c2 = structnum::readRecord(st::dataDir() / "records/A-CAT180.AT2.smc");
  ASSERT_EQ(c1.timeStep, c2.timeStep);
  const auto table =
      st::readCsvCells(st::dataDir() / "refs/Boore_smc2psa_Whittier_A-CAT_rot_5pct.csv");
  // The periods printed exactly: no more than three decimals once trailing zeros are dropped.
  std::vector<double> periods;
  std::vector<std::size_t> rows;
  for (std::size_t k = 0; k < table.size(); ++k) {
    std::string p = table[k][0];
    while (p.back() == '0') p.pop_back();
    if (p.size() - p.find('.') - 1 > 3) continue;
    periods.push_back(std::stod(p));
    rows.push_back(k);
  }
  ASSERT_GT(periods.size(), 50u);
  std::vector<double> f(periods.size());
  for (std::size_t k = 0; k < periods.size(); ++k) f[k] = 1.0 / periods[k];
  const std::vector<double> dampings = {0.05};
  const auto r =
      structnum::rotatedSpectrum(c1.samples, c2.samples, c1.timeStep, f, dampings, SubSteps::one);
  for (std::size_t k = 0; k < periods.size(); ++k) {
    for (const std::size_t p : {1u, 2u}) {  // RotD50, RotD100
      const double published = std::stod(table[rows[k]][4 + p]);
      const double ours = r.curves[0].rotd[p][k];
      EXPECT_LE(std::fabs(ours - published), 1e-4 * published)
          << "RotD" << (p == 1 ? "50" : "100") << " at T = " << periods[k] << " s: " << ours
          << " against " << published;
    }
  }
}

}  // namespace
