// The plan-based transform against the recursive reference it replaced, bit for bit (the sign of
// every zero included), on every lane path this processor has, for lengths of every kind: powers of
// two, mixed radices, radices with and without passes of their own, lengths whose lower levels do
// and do not fit the lanes' chunks, and primes done by the chirp transform; for records with runs
// of zeros and of negative zeros, where the sign of a zero shows. Then the same plan reused, and
// the accuracy against the exact transform in wider arithmetic.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "measures/fourier_kernels.hpp"
#include "measures/transform_plan.hpp"
#include "support/fourier_reference.hpp"

namespace {

namespace d = structnum::detail;

std::vector<double> record(std::size_t n, int kind) {
  std::vector<double> a(n);
  std::uint32_t state = 12345;
  for (std::size_t j = 0; j < n; ++j) {
    state = state * 1664525u + 1013904223u;
    const double noise = static_cast<double>(state >> 8) / 16777216.0 - 0.5;
    switch (kind) {
      case 0:
        a[j] = noise;
        break;
      case 1:  // quiet at both ends, as a record before and after the motion
        a[j] = (j < n / 3 || j > 3 * n / 4) ? 0.0 : noise;
        break;
      default:  // negative zeros and zeros mixed, then a constant
        a[j] = j % 3 == 0 ? -0.0 : (j % 3 == 1 ? 0.0 : (j > n / 2 ? 1.5 : -0.0));
    }
  }
  return a;
}

void expectSameBits(const std::vector<double>& got,
                    const std::vector<double>& want,
                    const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t k = 0; k < got.size(); ++k) {
    ASSERT_EQ(std::bit_cast<std::uint64_t>(got[k]), std::bit_cast<std::uint64_t>(want[k]))
        << what << " at k = " << k << ": " << got[k] << " against " << want[k];
  }
}

TEST(PlannedTransform, HasTheRecursiveFormsBitsOnEveryLanePath) {
  const std::vector<std::size_t> lengths = {
      1,    2,    3,    4,    5,    6,    7,    8,    9,    10,   11,    12,    16,    25,
      27,   30,   49,   60,   64,   67,   97,   121,  128,  243,  256,   268,   625,   1000,
      1024, 2310, 3125, 3600, 4096, 4099, 5040, 6561, 8192, 9973, 20000, 20011, 32768, 65537};
  for (const std::size_t width : {1u, 2u, 4u, 8u}) {
    if (width > d::laneWidth()) continue;
    for (const std::size_t n : lengths) {
      for (const int kind : {0, 1, 2}) {
        if (kind > 0 && n > 5000 && n != 20000) continue;
        const std::vector<double> a = record(n, kind);
        std::vector<double> re, im, reRef, imRef;
        d::realDftWidth(a.data(), n, re, im, width);
        structnum::testing::realDftReference(a.data(), n, reRef, imRef);
        const std::string what = "n " + std::to_string(n) + ", width " + std::to_string(width) +
                                 ", record " + std::to_string(kind);
        expectSameBits(re, reRef, what + ", real parts");
        expectSameBits(im, imRef, what + ", imaginary parts");
      }
    }
  }
}

// The complex transform (the chirp transform's convolution runs on it) of values with zeros of
// both signs in both parts, where x 1 + y 0 and x differ.
TEST(PlannedTransform, KeepsTheSignOfEveryZeroOfAComplexTransform) {
  for (const std::size_t width : {1u, 2u, 4u, 8u}) {
    if (width > d::laneWidth()) continue;
    for (const std::size_t n : {2u, 3u, 5u, 8u, 12u, 30u, 64u, 105u, 256u, 1000u}) {
      for (const bool mixed : {false, true}) {
        std::vector<structnum::testing::reference::Complex> in(n);
        std::vector<double> inRe(n), inIm(n);
        for (std::size_t j = 0; j < n; ++j) {
          inRe[j] = (mixed && j % 4 == 1) ? 0.0 : -0.0;
          inIm[j] = !mixed ? -0.0 : (j % 5 == 2) ? 0.0 : (j % 7 == 3 ? 0.25 : -0.0);
          in[j] = {inRe[j], inIm[j]};
        }
        const std::vector<structnum::testing::reference::Complex> want =
            structnum::testing::reference::mixedRadixTransform(in);
        const auto plan = d::makeTransformPlan(n, width);
        std::vector<double> re(n), im(n), reRef(n), imRef(n);
        d::runComplexTransform(*plan, inRe.data(), inIm.data(), re.data(), im.data());
        for (std::size_t k = 0; k < n; ++k) {
          reRef[k] = want[k].re;
          imRef[k] = want[k].im;
        }
        const std::string what = "n " + std::to_string(n) + ", width " + std::to_string(width);
        expectSameBits(re, reRef, what + ", real parts");
        expectSameBits(im, imRef, what + ", imaginary parts");
      }
    }
  }
}

TEST(PlannedTransform, AKeptPlanGivesTheSameBitsAgain) {
  const std::vector<double> a = record(4000, 0), b = record(4000, 1);
  std::vector<double> re1, im1, re2, im2, reB, imB;
  d::realDft(a.data(), a.size(), re1, im1);
  d::realDft(b.data(), b.size(), reB, imB);  // the same plan, another record between
  d::realDft(a.data(), a.size(), re2, im2);
  expectSameBits(re2, re1, "real parts");
  expectSameBits(im2, im1, "imaginary parts");
  EXPECT_EQ(d::transformPlan(4000, d::laneWidth()), d::transformPlan(4000, d::laneWidth()));
}

// Against the transform in long double with the angles reduced exactly (j k mod n): within a few
// units of rounding of the sum of |a_j| for every kind of length (log2 n levels of rounding, the
// chirp transform's three transforms and two products).
TEST(PlannedTransform, IsAccurateAgainstTheExactTransformInWiderArithmetic) {
  for (const std::size_t n : {7u, 64u, 97u, 360u, 1024u, 2310u, 4099u}) {
    const std::vector<double> a = record(n, 0);
    std::vector<double> re, im;
    d::realDft(a.data(), n, re, im);
    const long double pi = std::acos(-1.0L);
    double norm = 0.0;
    for (const double v : a) norm += std::fabs(v);
    double worst = 0.0;
    for (std::size_t k = 0; k <= n / 2; ++k) {
      long double sr = 0.0L, si = 0.0L;
      for (std::size_t j = 0; j < n; ++j) {
        const long double angle =
            2.0L * pi * static_cast<long double>((j * k) % n) / static_cast<long double>(n);
        sr += static_cast<long double>(a[j]) * std::cos(angle);
        si -= static_cast<long double>(a[j]) * std::sin(angle);
      }
      worst = std::max({worst, std::fabs(static_cast<double>(re[k] - sr)),
                        std::fabs(static_cast<double>(im[k] - si))});
    }
    EXPECT_LE(worst, 4.0 * std::log2(static_cast<double>(n)) * 2.2e-16 * norm) << "n = " << n;
  }
}

}  // namespace
