// SPECFR through the exported routine: the column it fills, the quantities it stores.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "spectra/spectrum_kernels.hpp"
#include "structnum/structnum.h"

namespace sn = structnum::detail;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

void init(int32_t spectrumKind) {
  const int32_t one = 1;
  INITRS(&one, &one, &spectrumKind, &one);
}

std::vector<double> randomRecord(std::size_t n) {
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::vector<double> a(n);
  for (double& x : a) x = dist(gen);
  return a;
}

// Column `curve` of a table of ld rows and `curves` columns prefilled with NaN.
std::vector<double> spectrum(int32_t kind,
                             const std::vector<double>& record,
                             const std::vector<double>& freqs,
                             const std::vector<double>& dampings,
                             int32_t ld,
                             int32_t curve,
                             int32_t curves = 2) {
  init(kind);
  std::vector<double> values(static_cast<std::size_t>(ld * curves), kNaN);
  const int32_t n = static_cast<int32_t>(record.size());
  const int32_t nf = static_cast<int32_t>(freqs.size());
  const double dt = 0.01;
  SPECFR(record.data(), freqs.data(), dampings.data(), values.data(), &n, &ld, &nf, &curve, &dt);
  return values;
}

const std::vector<double> kFreqs = {0.5, 1.0, 3.0, 10.0};

}  // namespace

TEST(Spectrum, FillsOneColumnAndClearsItsUnusedRows) {
  const std::vector<double> v = spectrum(1, randomRecord(300), kFreqs, {0.02, 0.05}, 6, 2);
  for (int j = 0; j < 6; ++j) EXPECT_TRUE(std::isnan(v[static_cast<std::size_t>(j)])) << j;
  for (int j = 0; j < 4; ++j) EXPECT_GT(v[static_cast<std::size_t>(6 + j)], 0.0) << j;
  EXPECT_EQ(v[10], 0.0);
  EXPECT_EQ(v[11], 0.0);
}

TEST(Spectrum, NoFrequenciesClearsTheWholeColumn) {
  const std::vector<double> v = spectrum(5, randomRecord(50), {}, {0.05}, 3, 1);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(v[static_cast<std::size_t>(j)], 0.0);
  for (int j = 3; j < 6; ++j) EXPECT_TRUE(std::isnan(v[static_cast<std::size_t>(j)]));
}

TEST(Spectrum, StoresTheSelectedQuantity) {
  // Kinds 1..5: Sd, Sv, w Sd, Sa, Sd w^2 from one oscillator response per frequency.
  const std::vector<double> a = randomRecord(400);
  const double xi = 0.05, pi = std::atan(1.0) * 4.0;
  std::vector<std::vector<double>> byKind;
  for (int32_t kind = 1; kind <= 5; ++kind)
    byKind.push_back(spectrum(kind, a, kFreqs, {xi}, 4, 1, 1));
  for (std::size_t j = 0; j < kFreqs.size(); ++j) {
    const double w = (2.0 * pi) * kFreqs[j];
    const sn::Peaks p = sn::scalarPeaks(a.data(), 399, w, w * w, w * w * w,
                                        w * std::sqrt(1.0 - xi * xi), xi, 0.01, 1);
    EXPECT_EQ(byKind[0][j], p.maxDisplacement);
    EXPECT_EQ(byKind[1][j], p.maxVelocity);
    EXPECT_EQ(byKind[2][j], w * p.maxDisplacement);
    EXPECT_EQ(byKind[3][j], p.maxAcceleration);
    EXPECT_EQ(byKind[4][j], p.maxDisplacement * (w * w));
  }
}

TEST(Spectrum, UnknownQuantityStoresNaN) {
  for (int32_t kind : {0, 6, -1}) {
    const std::vector<double> v = spectrum(kind, randomRecord(100), kFreqs, {0.05}, 5, 1, 1);
    for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isnan(v[static_cast<std::size_t>(j)])) << kind;
    EXPECT_EQ(v[4], 0.0);
  }
}

TEST(Spectrum, UndampedCurvesInTwoColumnsAreEqual) {
  const std::vector<double> a = randomRecord(300);
  const std::vector<double> c1 = spectrum(3, a, kFreqs, {0.0, 0.0}, 4, 1);
  const std::vector<double> c2 = spectrum(3, a, kFreqs, {0.0, 0.0}, 4, 2);
  for (int j = 0; j < 4; ++j)
    EXPECT_EQ(c1[static_cast<std::size_t>(j)], c2[static_cast<std::size_t>(4 + j)]);
}

TEST(Spectrum, ShortOrZeroRecordsGiveZeros) {
  for (const std::vector<double>& a :
       {std::vector<double>(100, 0.0), std::vector<double>{2.5}, std::vector<double>{}}) {
    const std::vector<double> v = spectrum(5, a, kFreqs, {0.05}, 4, 1, 1);
    for (double x : v) EXPECT_EQ(x, 0.0);
  }
}

TEST(Spectrum, NonFiniteInputsGiveIeeeResultsWithoutTrapping) {
  // Nothing is checked and nothing traps (the sanitizer build guards against undefined
  // behaviour). A NaN response never passes the strict peak test, so its peak stays 0.0.
  std::vector<double> a = randomRecord(50);
  const std::vector<double> overdamped = spectrum(1, a, {1.0}, {1.5}, 1, 1, 1);
  EXPECT_EQ(overdamped[0], 0.0);
  const std::vector<double> nanFrequency = spectrum(5, a, {std::nan("")}, {0.05}, 1, 1, 1);
  EXPECT_TRUE(std::isnan(nanFrequency[0]));  // 0.0 times a NaN w^2
  a[10] = std::numeric_limits<double>::infinity();
  // From the infinite sample on the state is NaN: the peak is that of the samples before it.
  const std::vector<double> infinite = spectrum(1, a, {1.0}, {0.05}, 1, 1, 1);
  a.resize(10);
  EXPECT_EQ(infinite[0], spectrum(1, a, {1.0}, {0.05}, 1, 1, 1)[0]);
}
