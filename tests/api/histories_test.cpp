// Response histories of many oscillators in lanes: every point against the one-oscillator
// history and the peaks against the spectrum, block by block, for both sub-step rules and
// frequencies of mixed sub-step counts; and the rotated pair's peaks by windows against those
// of every sample, on every lane path and window size, over orbits with ties and collinear
// points.
#include "structnum/histories.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "spectra/history_pass.hpp"
#include "spectra/spectrum_kernels.hpp"
#include "structnum/rotd.hpp"
#include "structnum/spectra.hpp"

namespace {

using structnum::SubSteps;
namespace sd = structnum::detail;

std::vector<double> synthetic() {
  const structnum::TimeFunction f = structnum::syntheticAcceleration();
  return structnum::resample(f.times, f.values, 0.02);
}

double peakOf(const std::vector<double>& h) {
  double p = 0.0;
  for (const double v : h) p = p < std::fabs(v) ? std::fabs(v) : p;
  return p;
}

// At 0.02 s the automatic rule gives these frequencies 1 to 96 sub-steps, several sharing a
// count and several alone in theirs.
const std::vector<double> kFreqs = {0.05, 0.3, 1.0, 4.0, 5.0, 17.0, 20.0, 21.0, 60.0, 240.0};
const std::vector<double> kDampings = {0.0, 0.05, 0.3};

TEST(HistoryStream, BlocksJoinToTheOneOscillatorHistoriesAndTheirPeaksToTheSpectrum) {
  const std::vector<double> a = synthetic();
  const double dt = 0.02;
  for (const SubSteps rule : {SubSteps::one, SubSteps::automatic}) {
    const structnum::Spectrum s = structnum::spectrum(a, dt, kFreqs, kDampings, rule);
    for (const std::size_t block : {2u, 7u, 97u, 100000u}) {
      structnum::HistoryStream stream(a, dt, kFreqs, kDampings, rule, {}, block);
      std::vector<std::vector<double>> x(kFreqs.size() * kDampings.size()), v(x.size()),
          acc(x.size());
      while (stream.next()) {
        for (std::size_t d = 0; d < kDampings.size(); ++d) {
          for (std::size_t j = 0; j < kFreqs.size(); ++j) {
            std::vector<double>& xs = x[d * kFreqs.size() + j];
            ASSERT_EQ(stream.firstPoint(j), xs.size());
            const auto bx = stream.displacement(j, d);
            ASSERT_LE(bx.size(), std::max<std::size_t>(
                                     block, static_cast<std::size_t>(1 + stream.subSteps(j))));
            xs.insert(xs.end(), bx.begin(), bx.end());
            const auto bv = stream.velocity(j, d), ba = stream.acceleration(j, d);
            v[d * kFreqs.size() + j].insert(v[d * kFreqs.size() + j].end(), bv.begin(), bv.end());
            acc[d * kFreqs.size() + j].insert(acc[d * kFreqs.size() + j].end(), ba.begin(),
                                              ba.end());
          }
        }
      }
      for (std::size_t d = 0; d < kDampings.size(); ++d) {
        for (std::size_t j = 0; j < kFreqs.size(); ++j) {
          const auto h = structnum::responseHistory(a, dt, kFreqs[j], kDampings[d], rule);
          const std::size_t o = d * kFreqs.size() + j;
          EXPECT_EQ(x[o], h.displacement) << kFreqs[j] << " " << kDampings[d] << " " << block;
          EXPECT_EQ(v[o], h.velocity) << kFreqs[j] << " " << kDampings[d] << " " << block;
          EXPECT_EQ(acc[o], h.acceleration) << kFreqs[j] << " " << kDampings[d] << " " << block;
          EXPECT_EQ(peakOf(x[o]), s.curves[d].sd[j]);
          EXPECT_EQ(peakOf(v[o]), s.curves[d].sv[j]);
          EXPECT_EQ(peakOf(acc[o]), s.curves[d].sa[j]);
        }
      }
    }
  }
}

TEST(HistoryStream, FormsOnlyTheQuantitiesAskedForAndTheWholeHistoriesAtOnce) {
  const std::vector<double> a = synthetic();
  const auto all = structnum::responseHistories(a, 0.02, kFreqs, kDampings, SubSteps::automatic,
                                                {false, true, false});
  ASSERT_EQ(all.size(), kFreqs.size() * kDampings.size());
  for (std::size_t d = 0; d < kDampings.size(); ++d) {
    for (std::size_t j = 0; j < kFreqs.size(); ++j) {
      const auto& h = all[d * kFreqs.size() + j];
      const auto one = structnum::responseHistory(a, 0.02, kFreqs[j], kDampings[d]);
      EXPECT_TRUE(h.displacement.empty());
      EXPECT_TRUE(h.acceleration.empty());
      EXPECT_EQ(h.velocity, one.velocity);
      EXPECT_EQ(h.subSteps, one.subSteps);
      EXPECT_EQ(h.step, one.step);
    }
  }
  // A record of one step: one block of m + 1 points.
  const std::vector<double> two = {0.1, -0.2};
  structnum::HistoryStream stream(two, 0.02, kFreqs, kDampings, SubSteps::automatic, {}, 2);
  ASSERT_TRUE(stream.next());
  EXPECT_EQ(stream.displacement(9, 2).size(), 1u + static_cast<std::size_t>(stream.subSteps(9)));
  EXPECT_FALSE(stream.next());
  EXPECT_TRUE(stream.displacement(9, 2).empty());
}

TEST(HistoryStream, RefusesWhatTheSpectrumRefusesAndEmptyRequests) {
  const std::vector<double> a = synthetic();
  const std::vector<double> f = {1.0}, xi = {0.05}, bad = {1.0};
  EXPECT_THROW(structnum::HistoryStream(a, 0.0, f, xi), std::invalid_argument);
  EXPECT_THROW(structnum::HistoryStream(a, 0.02, {}, xi), std::invalid_argument);
  EXPECT_THROW(structnum::HistoryStream(a, 0.02, f, bad), std::invalid_argument);
  EXPECT_THROW(structnum::HistoryStream(std::vector<double>{1.0}, 0.02, f, xi),
               std::invalid_argument);
  EXPECT_THROW(structnum::HistoryStream(a, 0.02, f, xi, SubSteps::one, {false, false, false}),
               std::invalid_argument);
  EXPECT_THROW(structnum::HistoryStream(a, 0.02, f, xi, SubSteps::one, {}, 1),
               std::invalid_argument);
}

// Pairs whose orbits stress the disks: a line (equal components), the first axis (a zero
// second component), an opposite line, values on a coarse grid (ties, repeated points), a pair
// that starts with a long stretch at rest, and the synthetic pair.
std::vector<std::vector<double>> pair(int kind) {
  const std::vector<double> a = synthetic();
  std::vector<double> b(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    switch (kind) {
      case 0:
        b[i] = a[i];
        break;
      case 1:
        b[i] = 0.0;
        break;
      case 2:
        b[i] = -a[i];
        break;
      case 3:
        b[i] = std::round(8.0 * a[(i + 11) % a.size()]) / 8.0;
        break;
      case 4:
        b[i] = i < a.size() / 2 ? 0.0 : a[i - a.size() / 2];
        break;
      default:
        b[i] = 0.7 * a[(i + 37) % a.size()] - 0.2 * a[(i * 7) % a.size()];
        break;
    }
  }
  std::vector<double> first = a;
  if (kind == 3) {
    for (double& v : first) v = std::round(8.0 * v) / 8.0;
  }
  if (kind == 4) {
    for (std::size_t i = 0; i < a.size() / 3; ++i) first[i] = 0.0;
  }
  return {first, b};
}

TEST(RotatedPeaksByWindows, EqualEverySamplesPeaksOnEveryPathAndWindow) {
  const double dt = 0.02;
  std::vector<sd::Direction> directions;
  for (int k = 0; k < 180; ++k) directions.push_back(sd::directionAt(static_cast<double>(k)));
  const std::vector<double> freqs = {0.3, 4.0, 5.0, 21.0, 60.0};
  const std::vector<double> dampings = {0.05, 0.0};
  for (int kind = 0; kind < 6; ++kind) {
    const auto p = pair(kind);
    const auto nIntervals = static_cast<std::int32_t>(p[0].size() - 1);
    for (const SubSteps rule : {SubSteps::one, SubSteps::automatic}) {
      std::vector<sd::Oscillator> oscillators;
      std::vector<std::int32_t> m;
      std::vector<std::vector<double>> expected;
      for (const double xi : dampings) {
        for (const double f : freqs) {
          oscillators.push_back(sd::oscillatorAt(f, xi));
          m.push_back(structnum::subStepsFor(rule, f, dt));
          const auto h1 = structnum::responseHistory(p[0], dt, f, xi, rule);
          const auto h2 = structnum::responseHistory(p[1], dt, f, xi, rule);
          std::vector<double> peaks(directions.size());
          sd::orbitPeaks(h1.displacement.data(), h2.displacement.data(),
                         static_cast<std::int32_t>(h1.displacement.size()), directions.data(),
                         static_cast<std::int32_t>(directions.size()), peaks.data());
          expected.push_back(peaks);
        }
      }
      for (const sd::LanePath path :
           {sd::LanePath::kBest, sd::LanePath::kAvx512, sd::LanePath::kAvx2,
            sd::LanePath::kTwoLanes, sd::LanePath::kPortable}) {
        const sd::ScopedLanePath forced(path);
        for (const std::size_t window : {1u, 5u, 1024u, 1000000u}) {
          const auto peaks = structnum::detail::rotatedDisplacementPeaks(
              p[0].data(), p[1].data(), nIntervals, dt, oscillators, m, directions, window);
          EXPECT_EQ(peaks, expected)
              << "pair " << kind << ", window " << window << ", path " << static_cast<int>(path);
        }
      }
    }
  }
}

// Direction sets that fill vectors unevenly: one direction, fewer than a vector, a last vector
// part filled, and many vectors; each set's peaks against every sample's, on every path, for
// oscillators that pair the two records in vectors (few, of mixed sub-step counts) and for
// oscillators that fill vectors of their own (sixteen of one sub-step, and those with eight of
// two sub-steps), by windows shorter and longer than the farthest points are looked for in.
TEST(RotatedPeaksByWindows, EqualEverySamplesPeaksForAnyNumberOfDirections) {
  const double dt = 0.02;
  const auto p = pair(5);
  const auto nIntervals = static_cast<std::int32_t>(p[0].size() - 1);
  std::vector<double> sixteen, mixed;
  for (int j = 0; j < 16; ++j) sixteen.push_back(0.2 * std::pow(1.2, j));
  mixed = sixteen;
  for (int j = 0; j < 8; ++j) mixed.push_back(5.5 + 0.5 * j);
  struct Oscillators {
    std::vector<double> freqs;
    SubSteps rule;
  };
  const Oscillators sets[] = {{{0.3, 5.0, 60.0}, SubSteps::automatic},
                              {sixteen, SubSteps::one},
                              {mixed, SubSteps::automatic}};
  bool pairedSeen = false, unpairedSeen = false;
  for (const Oscillators& set : sets) {
    std::vector<std::int32_t> m;
    for (const double f : set.freqs) m.push_back(structnum::subStepsFor(set.rule, f, dt));
    for (const double step : {180.0, 45.0, 7.0, 0.5}) {
      std::vector<sd::Direction> directions;
      for (int k = 0; static_cast<double>(k) * step < 180.0; ++k) {
        directions.push_back(sd::directionAt(static_cast<double>(k) * step));
      }
      std::vector<sd::Oscillator> oscillators;
      std::vector<std::vector<double>> expected;
      for (const double f : set.freqs) {
        oscillators.push_back(sd::oscillatorAt(f, 0.05));
        const auto h1 = structnum::responseHistory(p[0], dt, f, 0.05, set.rule);
        const auto h2 = structnum::responseHistory(p[1], dt, f, 0.05, set.rule);
        std::vector<double> peaks(directions.size());
        sd::orbitPeaks(h1.displacement.data(), h2.displacement.data(),
                       static_cast<std::int32_t>(h1.displacement.size()), directions.data(),
                       static_cast<std::int32_t>(directions.size()), peaks.data());
        expected.push_back(peaks);
      }
      for (const sd::LanePath path : {sd::LanePath::kAvx512, sd::LanePath::kAvx2,
                                      sd::LanePath::kTwoLanes, sd::LanePath::kPortable}) {
        const sd::ScopedLanePath forced(path);
        (sd::pairsRotatedRecords(m) ? pairedSeen : unpairedSeen) = true;
        for (const std::size_t window : {5u, 1024u, 4096u}) {
          const auto peaks = structnum::detail::rotatedDisplacementPeaks(
              p[0].data(), p[1].data(), nIntervals, dt, oscillators, m, directions, window);
          EXPECT_EQ(peaks, expected)
              << directions.size() << " directions, " << set.freqs.size() << " oscillators, window "
              << window << ", path " << static_cast<int>(path);
        }
      }
    }
  }
  EXPECT_TRUE(unpairedSeen);
  EXPECT_TRUE(pairedSeen || sd::historyWidth() == 1);
}

}  // namespace
