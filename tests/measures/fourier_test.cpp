// The Fourier amplitude spectrum and its Konno-Ohmachi smoothing: the transform against the
// defining sum for lengths of every kind, its twiddles' symmetries, Parseval's identity, a sine's
// line, a constant spectrum smoothed to itself, the fast smoothing within its bound of the sum
// over every frequency, and the arguments refused.
#include "structnum/fourier.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "measures/fourier_kernels.hpp"
#include "support/fourier_oracles.hpp"

namespace {

namespace d = structnum::detail;

// A record-like signal: decaying harmonics and a deterministic pseudo-random hiss.
std::vector<double> signal(std::size_t n) {
  std::vector<double> a(n);
  std::uint32_t state = 12345;
  for (std::size_t j = 0; j < n; ++j) {
    state = state * 1664525u + 1013904223u;
    const double t = 0.01 * static_cast<double>(j);
    const double noise = static_cast<double>(state >> 8) / 16777216.0 - 0.5;
    a[j] = std::exp(-0.05 * t) * (std::sin(7.0 * t) + 0.5 * std::sin(31.0 * t + 1.0)) + 0.1 * noise;
  }
  return a;
}

TEST(FourierTransform, EqualsTheDefiningSumForLengthsOfEveryKind) {
  // Powers of two, mixed radices, small and large primes (the chirp transform above 64), a length
  // with one large prime factor, and the smallest lengths.
  for (const std::size_t n :
       {1u, 2u, 3u, 8u, 12u, 60u, 64u, 67u, 97u, 128u, 268u, 1000u, 2310u, 4099u}) {
    const std::vector<double> a = signal(n);
    std::vector<double> re, im, reD, imD;
    d::realDft(a.data(), n, re, im);
    structnum::testing::realDftDirect(a.data(), n, reD, imD);
    ASSERT_EQ(re.size(), n / 2 + 1);
    double norm = 0.0;
    for (const double v : a) norm += std::fabs(v);
    double worst = 0.0;
    for (std::size_t k = 0; k <= n / 2; ++k) {
      worst = std::max({worst, std::fabs(re[k] - reD[k]), std::fabs(im[k] - imD[k])});
    }
    EXPECT_LE(worst, 1e-14 * norm) << "n = " << n;
  }
}

TEST(FourierTransform, TwiddlesKeepTheCirclesSymmetriesExactly) {
  std::vector<double> c, s;
  d::unitCircle(8, c, s);
  const std::vector<double> cosines = {1.0, c[1], 0.0, -c[1], -1.0, -c[1], 0.0, c[1]};
  const std::vector<double> sines = {0.0, c[1], 1.0, c[1], 0.0, -c[1], -1.0, -c[1]};
  EXPECT_EQ(c, cosines);
  EXPECT_EQ(s, sines);
  EXPECT_NEAR(c[1], std::sqrt(0.5), 1e-16);
  d::unitCircle(1000, c, s);
  for (std::size_t m = 0; m < 1000; ++m) {
    // Within a unit in the last place of 1 of the values in wider arithmetic.
    const long double angle = 2.0L * std::acos(-1.0L) * static_cast<long double>(m) / 1000.0L;
    EXPECT_NEAR(c[m], static_cast<double>(std::cos(angle)), 2e-16) << m;
    EXPECT_NEAR(s[m], static_cast<double>(std::sin(angle)), 2e-16) << m;
    EXPECT_EQ(c[m], c[(1000 - m) % 1000]);
    EXPECT_EQ(s[m], -s[(1000 - m) % 1000]);
  }
}

// The amplitudes of a record of exactly representable samples, as one 64-bit digest of their bits:
// the transform uses + - * / and sqrt alone, in a fixed order, so every platform (64- and 32-bit,
// Windows) gives these bits, for a mixed-radix length and one done by the chirp transform.
TEST(FourierSpectrum, HasTheSameBitsOnEveryPlatform) {
  for (const auto& [n, digest] : std::vector<std::pair<std::size_t, std::uint64_t>>{
           {20000, 16910455447235857698u}, {20011, 13233129221154221038u}}) {
    std::vector<double> a(n);
    std::uint32_t state = 12345;
    for (std::size_t j = 0; j < n; ++j) {
      state = state * 1664525u + 1013904223u;
      a[j] = static_cast<double>(state >> 8) / 16777216.0 - 0.5;  // k / 2^24: exact
    }
    const structnum::FourierSpectrum s = structnum::fourierSpectrum(a, 0.01);
    std::uint64_t hash = 14695981039346656037u;  // FNV-1a over the bits of the amplitudes
    for (const double v : s.amplitudes) {
      const auto bits = std::bit_cast<std::uint64_t>(v);
      for (int byte = 0; byte < 8; ++byte) {
        hash = (hash ^ ((bits >> (8 * byte)) & 0xffu)) * 1099511628211u;
      }
    }
    EXPECT_EQ(hash, digest) << n;
  }
}

TEST(FourierSpectrum, KeepsParsevalsIdentity) {
  for (const std::size_t n : {2000u, 2001u, 4099u}) {
    const double dt = 0.005;
    const std::vector<double> a = signal(n);
    const structnum::FourierSpectrum s = structnum::fourierSpectrum(a, dt);
    ASSERT_EQ(s.frequencies.size(), n / 2 + 1);
    double energy = 0.0;
    for (const double v : a) energy += v * v * dt;
    // The other half of the transform is the conjugate of this one: each frequency strictly
    // between 0 and the Nyquist frequency counts twice.
    double sum = 0.0;
    for (std::size_t k = 0; k < s.amplitudes.size(); ++k) {
      const bool once = k == 0 || 2 * k == n;
      sum += (once ? 1.0 : 2.0) * s.amplitudes[k] * s.amplitudes[k];
    }
    EXPECT_NEAR(sum / (static_cast<double>(n) * dt), energy, 1e-13 * energy) << n;
    EXPECT_DOUBLE_EQ(s.frequencies[1], 1.0 / (static_cast<double>(n) * dt));
  }
}

TEST(FourierSpectrum, ASineIsOneLineOfItsAmplitudeTimesHalfTheDuration) {
  // 3 cm/s2 at 2.5 Hz over 20 s at 0.01 s: 50 whole cycles, so the line is at k = 50 alone.
  const std::size_t n = 2000;
  const double dt = 0.01, amplitude = 3.0, f0 = 2.5;
  std::vector<double> a(n);
  for (std::size_t j = 0; j < n; ++j) {
    a[j] = amplitude * std::sin(2.0 * std::acos(-1.0) * f0 * dt * static_cast<double>(j));
  }
  const structnum::FourierSpectrum s = structnum::fourierSpectrum(a, dt);
  const auto peak = static_cast<std::size_t>(
      std::max_element(s.amplitudes.begin(), s.amplitudes.end()) - s.amplitudes.begin());
  EXPECT_EQ(peak, 50u);
  EXPECT_DOUBLE_EQ(s.frequencies[peak], f0);
  EXPECT_NEAR(s.amplitudes[peak], amplitude * static_cast<double>(n) * dt / 2.0, 1e-11);
  for (std::size_t k = 0; k < s.amplitudes.size(); ++k) {
    if (k != peak) {
      EXPECT_LT(s.amplitudes[k], 1e-11) << k;
    }
  }
}

TEST(KonnoOhmachi, SmoothsAConstantSpectrumToTheConstant) {
  const structnum::FourierSpectrum s = structnum::fourierSpectrum(signal(3000), 0.01);
  std::vector<double> constant(s.frequencies.size(), 2.5);
  const structnum::FourierSpectrum flat{s.frequencies, constant, s.timeStep, s.samples};
  const std::vector<double> fcs = {s.frequencies[1], 0.05, 0.4, 1.0, 7.3, 49.0, 50.0};
  for (const double tolerance : {0.0, 1e-9, 1e-3}) {
    for (const double b : {10.0, 40.0, 100.0}) {
      const std::vector<double> v = structnum::konnoOhmachi(flat, fcs, {b, tolerance});
      for (std::size_t i = 0; i < fcs.size(); ++i) {
        // Rounding only: a few units in the last place of sums of up to 1500 terms.
        EXPECT_NEAR(v[i], 2.5, 1e-13) << "b " << b << " at " << fcs[i] << " Hz";
        EXPECT_NEAR(structnum::testing::konnoOhmachiDirect(flat.frequencies.data(), constant.data(),
                                                           constant.size(), fcs[i], b),
                    2.5, 1e-13);
      }
    }
  }
}

// The fast smoothing of the spectrum of a 20,000-sample record against the sum over every
// frequency: within the bound it states plus rounding, the truncation taking effect where the
// tolerance lets it.
TEST(KonnoOhmachi, FastSmoothingIsWithinItsBoundOfTheFullSum) {
  const structnum::FourierSpectrum s = structnum::fourierSpectrum(signal(20000), 0.01);
  // Every 10^(i/20) from 0.005 Hz to 50 Hz (10^(-46/20) .. 10^(33/20)), as the smoothing is
  // checked at each whatever its main lobe holds.
  std::vector<double> fcs;
  for (int i = -46; i <= 33; ++i) fcs.push_back(std::pow(10.0, i / 20.0));
  ASSERT_EQ(fcs.size(), 80u);
  const std::size_t count = s.frequencies.size();
  for (const double tolerance : {0.0, 1e-9, 1e-6, 1e-3}) {
    for (const double b : {20.0, 40.0}) {
      const d::KonnoOhmachi smooth(s.frequencies.data(), s.amplitudes.data(), count, b);
      const std::vector<double> api = structnum::konnoOhmachi(s, fcs, {b, tolerance});
      std::size_t truncated = 0;
      for (std::size_t i = 0; i < fcs.size(); ++i) {
        const double full = structnum::testing::konnoOhmachiDirect(
            s.frequencies.data(), s.amplitudes.data(), count, fcs[i], b);
        const d::KonnoOhmachi::Result r = smooth(fcs[i], tolerance);
        EXPECT_EQ(api[i], r.value);
        EXPECT_LE(r.bound, tolerance * r.value);
        EXPECT_LE(std::fabs(r.value - full), r.bound + 1e-12 * full)
            << "b " << b << ", tolerance " << tolerance << " at " << fcs[i] << " Hz";
        if (r.summed < count - 1) ++truncated;
      }
      if (tolerance == 0.0) {
        EXPECT_EQ(truncated, 0u);
      } else if (tolerance >= 1e-6) {
        EXPECT_GT(truncated, 0u) << "b " << b << ", tolerance " << tolerance;
      }
    }
  }
}

// The truncated window of other programs: the sum over |x| <= window alone (held against that
// sum taken directly), as far from the full sum as its side lobes weigh (the error the header
// states at b = 40), NaN where it holds no frequency, and a window refused where it is negative or
// not finite.
TEST(KonnoOhmachi, TruncatedWindowSumsOnlyWithinIt) {
  const structnum::FourierSpectrum s = structnum::fourierSpectrum(signal(20000), 0.01);
  const std::size_t count = s.frequencies.size();
  std::vector<double> fcs;
  for (int i = -40; i <= 33; ++i) fcs.push_back(std::pow(10.0, i / 20.0));
  for (const double b : {20.0, 40.0}) {
    for (const double window : {structnum::kTruncatedWindow, 6.0}) {
      const std::vector<double> got = structnum::konnoOhmachi(s, fcs, {b, 1e-9, window});
      double worst = 0.0;
      for (std::size_t i = 0; i < fcs.size(); ++i) {
        double weighted = 0.0, weights = 0.0;
        for (std::size_t j = 1; j < count; ++j) {
          // Within the window by the kernel's x (the edges decided alike), the weight direct.
          const double edge = b * (d::cr::log10(s.frequencies[j]) - d::cr::log10(fcs[i]));
          if (std::fabs(edge) > window) continue;
          const double x = b * std::log10(s.frequencies[j] / fcs[i]);
          const double w = x == 0.0 ? 1.0 : std::pow(std::sin(x) / x, 4.0);
          weighted += w * s.amplitudes[j];
          weights += w;
        }
        if (weights == 0.0) {
          EXPECT_TRUE(std::isnan(got[i])) << fcs[i] << " Hz, b " << b;  // an empty window
        } else {
          EXPECT_NEAR(got[i], weighted / weights, 1e-12 * got[i]) << fcs[i] << " Hz, b " << b;
        }
      }
      // Against the full sum on the default grid (main lobes of 3 frequencies or more).
      const std::vector<double> grid = structnum::smoothingFrequencies(s, b);
      const std::vector<double> onGrid = structnum::konnoOhmachi(s, grid, {b, 1e-9, window});
      for (std::size_t i = 0; i < grid.size(); ++i) {
        const double full = structnum::testing::konnoOhmachiDirect(
            s.frequencies.data(), s.amplitudes.data(), count, grid[i], b);
        worst = std::max(worst, std::fabs(onGrid[i] - full) / full);
      }
      if (b == 40.0 && window == structnum::kTruncatedWindow) {
        // The header's figure for this record (two strong lines, whose side lobes the window
        // leaves out at the troughs beside them).
        EXPECT_LT(worst, 2e-2);
        EXPECT_GT(worst, 1e-2);
      }
    }
  }
  // Below 5 / T the window of |x| <= 3 about fc holds no frequency of the transform.
  const std::vector<double> empty =
      structnum::konnoOhmachi(s, std::vector<double>{0.0051}, {40.0, 1e-9, 0.01});
  EXPECT_TRUE(std::isnan(empty[0]));
  for (const double window : {-1.0, HUGE_VAL, std::nan("")}) {
    EXPECT_THROW(structnum::konnoOhmachi(s, fcs, {40.0, 1e-9, window}), std::invalid_argument)
        << window;
  }
}

// The default grid keeps the frequencies 10^(i/20) whose main lobe, fc 10^(-pi/b) < f <
// fc 10^(pi/b), holds at least kSmoothingLobeFrequencies of the transform's frequencies, counted
// here one by one.
TEST(KonnoOhmachi, TheDefaultGridHoldsEnoughFrequenciesInEveryMainLobe) {
  const double pi = std::acos(-1.0);
  for (const std::size_t n : {400u, 2000u, 5372u}) {
    const structnum::FourierSpectrum s = structnum::fourierSpectrum(signal(n), 0.01);
    for (const double b : {20.0, 40.0, 80.0}) {
      SCOPED_TRACE(std::to_string(n) + " samples, b " + std::to_string(b));
      const std::vector<double> grid = structnum::smoothingFrequencies(s, b);
      std::size_t kept = 0;
      for (int i = -60; i <= 40; ++i) {
        const double fc = std::pow(10.0, i / 20.0);
        if (fc < s.frequencies[1] || fc > s.frequencies.back()) continue;
        std::size_t inLobe = 0;
        for (std::size_t k = 1; k < s.frequencies.size(); ++k) {
          const double f = s.frequencies[k];
          if (f > fc * std::pow(10.0, -pi / b) && f < fc * std::pow(10.0, pi / b)) ++inLobe;
        }
        EXPECT_EQ(structnum::mainLobeFrequencies(s, fc, b), inLobe) << fc;
        const bool inGrid = kept < grid.size() && std::fabs(grid[kept] - fc) < 1e-12 * fc;
        EXPECT_EQ(inGrid, inLobe >= structnum::kSmoothingLobeFrequencies) << fc << " Hz";
        if (inGrid) ++kept;
      }
      EXPECT_EQ(kept, grid.size());
      // A lobe 0.363 fc wide at b = 40 holds 0.363 fc T frequencies, give or take one, for a
      // record of duration T: the grid starts between 2 / (0.363 T) and one step above
      // 3 / (0.363 T).
      if (b == 40.0) {
        const double t = static_cast<double>(n) * 0.01;
        EXPECT_GE(grid.front(), 2.0 / (0.363 * t));
        EXPECT_LE(grid.front(), 3.0 / (0.363 * t) * std::pow(10.0, 1.0 / 20.0));
      }
    }
  }
  const structnum::FourierSpectrum s = structnum::fourierSpectrum(signal(400), 0.01);
  EXPECT_THROW(structnum::smoothingFrequencies(s, 0.0), std::invalid_argument);
  EXPECT_THROW(structnum::mainLobeFrequencies(s, -1.0), std::invalid_argument);
  EXPECT_THROW(structnum::mainLobeFrequencies(s, 1.0, std::nan("")), std::invalid_argument);
}

TEST(Fourier, RefusesBadArguments) {
  const std::vector<double> a = signal(100);
  const structnum::FourierSpectrum s = structnum::fourierSpectrum(a, 0.01);
  const double nan = std::nan(""), inf = HUGE_VAL;
  struct Case {
    const char* what;
    std::vector<double> samples;
    double dt;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {"one sample", {1.0}, 0.01, "1 samples; at least 2"},
           {"no samples", {}, 0.01, "0 samples"},
           {"a NaN", {1.0, nan, 2.0}, 0.01, "sample 2 is nan"},
           {"an infinity", {1.0, 2.0, -inf}, 0.01, "sample 3 is -inf"},
           {"a zero step", a, 0.0, "time step 0 must be positive"},
           {"a negative step", a, -0.01, "time step -0.01 must be positive"},
           {"an infinite step", a, inf, "time step inf must be positive and finite"},
       }) {
    try {
      structnum::fourierSpectrum(c.samples, c.dt);
      ADD_FAILURE() << c.what << " is taken";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  struct SmoothingCase {
    const char* what;
    std::vector<double> frequencies;
    structnum::SmoothingOptions options;
    std::string message;
  };
  for (const SmoothingCase& c : std::vector<SmoothingCase>{
           {"a zero bandwidth", {1.0}, {0.0, 1e-9}, "bandwidth 0 must be positive"},
           {"a NaN bandwidth", {1.0}, {nan, 1e-9}, "bandwidth nan"},
           {"an infinite bandwidth", {1.0}, {inf, 1e-9}, "bandwidth inf"},
           {"a tolerance of 1", {1.0}, {40.0, 1.0}, "tolerance 1 is outside [0, 1)"},
           {"a negative tolerance", {1.0}, {40.0, -1e-9}, "tolerance -1e-09"},
           {"a zero frequency", {1.0, 0.0}, {}, "frequency 0 Hz at position 2 is outside (0, 50]"},
           {"a frequency above Nyquist", {50.5}, {}, "frequency 50.5 Hz at position 1"},
           {"a NaN frequency", {nan}, {}, "frequency nan Hz"},
       }) {
    try {
      structnum::konnoOhmachi(s, c.frequencies, c.options);
      ADD_FAILURE() << c.what << " is taken";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  const structnum::FourierSpectrum mismatched{{0.0, 1.0}, {1.0}, 0.5, 2};
  EXPECT_THROW(structnum::konnoOhmachi(mismatched, std::vector<double>{1.0}),
               std::invalid_argument);
}

}  // namespace
