// A host's spectrum plot from end to end through the exported routines: a spectrum computed with
// SPECFR has its peaks found, is repacked in g into a table sized for the broadening, broadened,
// turned into a period plot and laid out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "structnum/structnum.h"

namespace {

// A decaying ground motion with energy at 0.4, 1 and 3 Hz, in m/s^2 every 0.01 s.
std::vector<double> groundMotion() {
  const double pi = std::atan(1.0) * 4.0;
  std::vector<double> a(2000);
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double t = 0.01 * static_cast<double>(i);
    a[i] = t * std::exp(-t / 4.0) *
           (std::sin(2 * pi * 1.0 * t) + 0.6 * std::sin(2 * pi * 3.0 * t) +
            0.3 * std::sin(2 * pi * 0.4 * t));
  }
  return a;
}

TEST(PlottingChain, SpectrumToPeriodPlot) {
  // Pseudo-acceleration against period, logarithmic period axis, linear ordinate axis.
  const int32_t periods = 2, logarithmic = 2, pseudoAcceleration = 5, linear = 1;
  INITRS(&periods, &logarithmic, &pseudoAcceleration, &linear);

  // 60 log-spaced frequencies from 0.2 to 20 Hz through FRELST, two damping ratios.
  std::vector<double> wanted(60);
  for (std::size_t j = 0; j < wanted.size(); ++j)
    wanted[j] = 0.2 * std::pow(100.0, static_cast<double>(j) / 59.0);
  const int32_t nWanted = 60, zero = 0, one = 1, two = 2;
  std::vector<double> freqs(wanted.size());
  int32_t nFreq = 0;
  FRELST(wanted.data(), nullptr, nullptr, freqs.data(), &nWanted, &zero, &zero, &nFreq, &one, &zero,
         &zero);
  ASSERT_EQ(nFreq, 60);
  const std::size_t n = 60;

  const std::vector<double> record = groundMotion();
  const int32_t nSamples = static_cast<int32_t>(record.size());
  const double dampings[2] = {0.02, 0.05}, timeStep = 0.01;
  std::vector<double> spectrum(n * 2);
  for (int32_t curve = 1; curve <= 2; ++curve)
    SPECFR(record.data(), freqs.data(), dampings, spectrum.data(), &nSamples, &nFreq, &nFreq,
           &curve, &timeStep);

  // Peaks of the lightly damped curve, flagged for a 15 % broadening.
  const double broadening = 15.0;
  std::vector<int32_t> flags(n);
  int32_t nPeaks = -1;
  PEAKS(spectrum.data(), flags.data(), &nFreq, &nPeaks, &broadening);
  ASSERT_GE(nPeaks, 2);  // near 1 Hz and 3 Hz at least
  RecordProperty("peaks", nPeaks);
  EXPECT_EQ(flags.front(), 0);
  EXPECT_EQ(flags.back(), 0);
  for (std::size_t j = 1; j + 1 < n; ++j) {
    const bool peak = spectrum[j - 1] <= spectrum[j] && spectrum[j + 1] <= spectrum[j];
    EXPECT_EQ(flags[j], peak ? 1 : 0) << j;
  }

  // Repacked in g into a table with room for the band edges.
  const int32_t nTotal = nFreq + 2 * nPeaks;
  const std::size_t total = static_cast<std::size_t>(nTotal);
  const double toG = 1.0 / 9.81;
  std::vector<double> table(total * 2, -1.0), f(total, -1.0);
  SPACK(spectrum.data(), freqs.data(), table.data(), f.data(), &nFreq, &nFreq, &nTotal, &two, &toG);
  for (std::size_t c = 0; c < 2; ++c) {
    for (std::size_t j = 0; j < n; ++j) ASSERT_EQ(table[j + c * total], spectrum[j + c * n] * toG);
  }
  ASSERT_TRUE(std::equal(freqs.begin(), freqs.end(), f.begin()));
  const std::vector<double> packed = table;

  SPREAD(table.data(), f.data(), flags.data(), &nFreq, &nTotal, &two, &broadening);
  for (std::size_t j = 1; j < total; ++j) EXPECT_LT(f[j - 1], f[j]) << j;
  // Every original row is still there, at its own frequency, never lowered; across the band of
  // each peak every curve stands at least at that peak's packed ordinate.
  for (std::size_t i = 0; i < n; ++i) {
    const auto at = std::find(f.begin(), f.end(), freqs[i]);
    ASSERT_NE(at, f.end()) << i;
    const std::size_t row = static_cast<std::size_t>(at - f.begin());
    for (std::size_t c = 0; c < 2; ++c) {
      EXPECT_GE(table[row + c * total], packed[i + c * total]);
      if (flags[i] == 0) continue;
      const double d = (broadening * freqs[i]) * 0.01;
      for (std::size_t j = 0; j < total; ++j) {
        if (std::fabs(f[j] - freqs[i]) < d) {
          EXPECT_GE(table[j + c * total], packed[i + c * total]);
        }
      }
    }
  }

  // The period plot: periods ascending, rows reversed, both axes laid out.
  const std::vector<double> broadened = table, broadenedF = f;
  SPSCALE(f.data(), table.data(), &nTotal, &nTotal, &two);
  for (std::size_t j = 0; j < total; ++j) {
    const std::size_t mirror = total - 1 - j;
    EXPECT_EQ(f[j], 1.0 / broadenedF[mirror]);
    for (std::size_t c = 0; c < 2; ++c)
      EXPECT_EQ(table[j + c * total], broadened[mirror + c * total]);
  }

  int32_t xDivisions, yDivisions, xFirstDecade, yFirstDecade;
  double xLength, yLength, xStart, yStart, xStep, yStep;
  GETAXS(&xDivisions, &yDivisions, &xLength, &yLength, &xStart, &yStart, &xStep, &yStep,
         &xFirstDecade, &yFirstDecade);
  // Periods 0.05 s to 5 s: the four decades 10^-2 to 10^2.
  EXPECT_EQ(xDivisions, 4);
  EXPECT_EQ(xLength, 1.75);
  EXPECT_EQ(xStep, 0.0);
  EXPECT_EQ(xFirstDecade, -2);
  // The ordinates from 0 g up: ten divisions that hold every value, from a whole step.
  EXPECT_EQ(yDivisions, 10);
  EXPECT_EQ(yLength, 0.6499999761581421);
  const auto [least, greatest] = std::minmax_element(table.begin(), table.end());
  EXPECT_EQ(yStart, 0.0);
  EXPECT_GT(*least, 0.0);
  EXPECT_LE(*greatest, yStart + 10 * yStep);
  EXPECT_GT(*greatest, yStart + 7 * yStep);  // the first step of the ladder that holds them
}

}  // namespace
