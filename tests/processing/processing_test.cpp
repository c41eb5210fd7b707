// Record processing against independent values: each convention's gain against its analytic
// formula, the frequency convention on a sinusoid of a transform's frequency, polynomial
// detrending on exact polynomials, the taper's weights, the pads, the bits of a processed record,
// and a real record's final velocity and displacement.
#include "structnum/processing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "processing/processing_kernels.hpp"
#include "structnum/measures.hpp"
#include "structnum/records.hpp"
#include "support/test_data.hpp"

namespace {

namespace sn = structnum;
using sn::FilterConvention;

sn::Record recordOf(std::vector<double> samples,
                    double dt,
                    sn::AccelerationUnit unit = sn::AccelerationUnit::centimetresPerSecondSquared) {
  sn::Record r;
  r.name = "synthetic";
  r.timeStep = dt;
  r.samples = std::move(samples);
  r.unit = unit;
  return r;
}

// The digital Butterworth gain by the pre-warped bilinear transform, written independently of
// the sections: |H| = 1 / sqrt(1 + (tan(pi fc dt) / tan(pi f dt))^(2n)) for a high pass.
double bilinearGain(bool high, int order, double fc, double f, double dt) {
  const double ratio = std::tan(std::numbers::pi * fc * dt) / std::tan(std::numbers::pi * f * dt);
  const double r = high ? ratio : 1.0 / ratio;
  return 1.0 / std::sqrt(1.0 + std::pow(r, 2.0 * order));
}

TEST(FilterGain, EachConventionFollowsItsFormula) {
  const double dt = 0.01;
  std::vector<double> f;
  for (int i = 1; i < 500; ++i) f.push_back(0.1 * i);  // to 49.9 Hz, below Nyquist
  struct Case {
    FilterConvention convention;
    std::optional<double> high, low;
    int order;
  };
  for (const Case& c : std::vector<Case>{{FilterConvention::acausal, 0.1, std::nullopt, 4},
                                         {FilterConvention::causal, 0.5, std::nullopt, 3},
                                         {FilterConvention::frequency, 0.2, std::nullopt, 4},
                                         {FilterConvention::acausal, std::nullopt, 20.0, 5},
                                         {FilterConvention::causal, 0.1, 25.0, 4},
                                         {FilterConvention::frequency, 0.1, 25.0, 8},
                                         {FilterConvention::acausal, 1.0, 10.0, 12}}) {
    sn::ProcessingSteps s;
    s.convention = c.convention;
    s.highpass = c.high;
    s.lowpass = c.low;
    s.order = c.order;
    const std::vector<double> gain = sn::filterGain(s, dt, f);
    for (std::size_t i = 0; i < f.size(); ++i) {
      double expected = 1.0;
      if (c.convention == FilterConvention::frequency) {
        if (c.high) expected *= 1.0 / std::sqrt(1.0 + std::pow(*c.high / f[i], 2.0 * c.order));
        if (c.low) expected *= 1.0 / std::sqrt(1.0 + std::pow(f[i] / *c.low, 2.0 * c.order));
      } else {
        if (c.high) expected *= bilinearGain(true, c.order, *c.high, f[i], dt);
        if (c.low) expected *= bilinearGain(false, c.order, *c.low, f[i], dt);
        if (c.convention == FilterConvention::acausal) expected *= expected;
      }
      EXPECT_NEAR(gain[i], expected, 1e-12 + 1e-10 * expected)
          << sn::name(c.convention) << " order " << c.order << " at " << f[i] << " Hz";
    }
  }
}

TEST(FilterGain, IsMinusThreeOrSixDecibelsAtTheCorner) {
  for (const auto& [convention, atCorner] : std::vector<std::pair<FilterConvention, double>>{
           {FilterConvention::acausal, 0.5},
           {FilterConvention::causal, std::sqrt(0.5)},
           {FilterConvention::frequency, std::sqrt(0.5)}}) {
    for (const int order : {1, 2, 4, 7}) {
      sn::ProcessingSteps s;
      s.convention = convention;
      s.order = order;
      s.highpass = 0.25;
      const std::vector<double> corner{0.25};
      // A section's coefficients at a corner far below the Nyquist frequency carry a relative
      // error of about eps / (pi fc dt)^2 in 1 + a1 + a2 (here 1e-11): the digital filter's own.
      EXPECT_NEAR(sn::filterGain(s, 0.005, corner)[0], atCorner, 1e-10) << sn::name(convention);
      s.highpass.reset();
      s.lowpass = 12.5;
      const std::vector<double> lowCorner{12.5};
      EXPECT_NEAR(sn::filterGain(s, 0.005, lowCorner)[0], atCorner, 1e-13) << sn::name(convention);
    }
  }
}

// A cosine at one of the transform's frequencies comes out of the frequency convention
// multiplied by the gain there: the inverse transform is the forward one's.
TEST(Process, FrequencyConventionScalesASinusoidOfTheTransformByItsGain) {
  const std::size_t n = 2000;
  const double dt = 0.01;
  for (const std::size_t bin : std::vector<std::size_t>{3, 20, 100, 999}) {
    std::vector<double> a(n);
    for (std::size_t j = 0; j < n; ++j) {
      a[j] = std::cos(2.0 * std::numbers::pi * static_cast<double>(bin * j) / n);
    }
    sn::ProcessingSteps s;
    s.convention = FilterConvention::frequency;
    s.highpass = 0.5;
    s.lowpass = 20.0;
    s.pad = sn::PadRule::none;
    const sn::ProcessedRecord p = sn::process(recordOf(a, dt), s);
    const double f = static_cast<double>(bin) / (static_cast<double>(n) * dt);
    const double gain = sn::filterGain(s, dt, std::vector<double>{f})[0];
    ASSERT_EQ(p.acceleration.size(), n);
    for (std::size_t j = 0; j < n; ++j) EXPECT_NEAR(p.acceleration[j], gain * a[j], 1e-12) << j;
  }
}

TEST(Process, DetrendRemovesAPolynomialOfItsDegree) {
  const std::size_t n = 1001;
  for (int degree = 1; degree <= sn::kMaxDetrendDegree; ++degree) {
    std::vector<double> a(n);
    for (std::size_t j = 0; j < n; ++j) {
      const double t = 0.02 * static_cast<double>(j);  // 0 to 20 s
      double v = 0.0;
      for (int k = degree; k >= 0; --k) v = v * (t / 20.0) + (k % 2 == 0 ? 3.0 : -2.0) * (k + 1);
      a[j] = v + 1000.0;
    }
    sn::ProcessingSteps s;
    s.detrendDegree = degree;
    s.pad = sn::PadRule::none;
    const sn::ProcessedRecord p = sn::process(recordOf(a, 0.02), s);
    for (std::size_t j = 0; j < n; ++j) EXPECT_NEAR(p.acceleration[j], 0.0, 1e-10) << degree;
  }
}

TEST(Process, MeanRemovalTakesTheWholeRecordOrThePreEventWindow) {
  std::vector<double> a(1000, 2.0);
  for (std::size_t j = 500; j < 1000; ++j) a[j] = 4.0;
  sn::ProcessingSteps s;
  s.pad = sn::PadRule::none;
  s.mean = sn::MeanRemoval::whole;
  EXPECT_DOUBLE_EQ(sn::process(recordOf(a, 0.01), s).acceleration[0], -1.0);
  s.mean = sn::MeanRemoval::preEvent;
  s.preEventSeconds = 4.99;  // samples 0..499
  const sn::ProcessedRecord p = sn::process(recordOf(a, 0.01), s);
  EXPECT_EQ(p.acceleration[0], 0.0);
  EXPECT_EQ(p.acceleration[999], 2.0);
}

TEST(Process, TaperIsTheHannWindowAtEachEnd) {
  const std::size_t n = 400;
  sn::ProcessingSteps s;
  s.pad = sn::PadRule::none;
  s.taperFraction = 0.05;  // 20 samples
  const sn::ProcessedRecord p = sn::process(recordOf(std::vector<double>(n, 1.0), 0.01), s);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t fromEnd = std::min(i, n - 1 - i);
    const double w =
        fromEnd < 20
            ? 0.5 * (1.0 - std::cos(std::numbers::pi * static_cast<double>(fromEnd) / 20.0))
            : 1.0;
    EXPECT_NEAR(p.acceleration[i], w, 1e-15) << i;
  }
}

TEST(Process, PadsFollowTheirRuleAndAreStrippedOnRequest) {
  const std::size_t n = 1000;
  const double dt = 0.01;
  struct Case {
    sn::PadRule rule;
    double seconds;
    std::size_t before, after;
  };
  // 1.5 n / fc = 1.5 4 / 0.5 = 12 s: 1200 samples; 1000 to 1024; 2.5 s: 250.
  for (const Case& c : std::vector<Case>{{sn::PadRule::filterLength, 0.0, 600, 600},
                                         {sn::PadRule::powerOfTwo, 0.0, 12, 12},
                                         {sn::PadRule::seconds, 2.5, 125, 125},
                                         {sn::PadRule::none, 0.0, 0, 0}}) {
    sn::ProcessingSteps s;
    s.highpass = 0.5;
    s.pad = c.rule;
    s.padSeconds = c.seconds;
    std::vector<double> a(n);
    for (std::size_t j = 0; j < n; ++j) a[j] = std::sin(0.05 * static_cast<double>(j));
    const sn::ProcessedRecord kept = sn::process(recordOf(a, dt), s);
    EXPECT_EQ(kept.padBefore, c.before);
    EXPECT_EQ(kept.padAfter, c.after);
    EXPECT_EQ(kept.acceleration.size(), n + c.before + c.after);
    EXPECT_EQ(kept.velocity.size(), kept.acceleration.size());
    EXPECT_DOUBLE_EQ(kept.startTime, -static_cast<double>(c.before) * dt);
    s.stripPads = true;
    const sn::ProcessedRecord stripped = sn::process(recordOf(a, dt), s);
    ASSERT_EQ(stripped.acceleration.size(), n);
    EXPECT_EQ(stripped.startTime, 0.0);
    for (std::size_t j = 0; j < n; ++j) {
      EXPECT_EQ(stripped.acceleration[j], kept.acceleration[j + c.before]);
      EXPECT_EQ(stripped.displacement[j], kept.displacement[j + c.before]);
    }
  }
}

TEST(Process, VelocityAndDisplacementAreTrapezoidIntegralsInCentimetres) {
  // a = 1 g constant: v = g t, d = g t^2 / 2 exactly for the trapezoid rule on the velocity's
  // line too, up to rounding.
  sn::ProcessingSteps s;
  s.pad = sn::PadRule::none;
  const sn::ProcessedRecord p =
      sn::process(recordOf(std::vector<double>(101, 1.0), 0.01, sn::AccelerationUnit::g), s);
  EXPECT_NEAR(p.velocity[100], 980.665, 1e-9);
  EXPECT_NEAR(p.displacement[100], 980.665 / 2.0, 1e-6 * 980.665);
  ASSERT_EQ(p.notes.size(), 2u);
  EXPECT_EQ(p.notes[0].kind, sn::NoteKind::noHighPass);
  EXPECT_EQ(p.notes[1].kind, sn::NoteKind::residualDrift);
  EXPECT_DOUBLE_EQ(p.longestUsablePeriod, 1.0);
}

// The passes take each sample through every section of a block before the next: the values of
// each section passed over the whole record in turn (the transposed direct form II written out
// here), bit for bit, for every count of sections a band-pass of orders 1 to 12 gives, forward
// and backward.
TEST(FilterPasses, EqualOneSectionAtATime) {
  const std::size_t n = 2000;
  std::vector<double> a(n);
  std::uint32_t state = 99;
  for (double& v : a) {
    state = state * 1664525u + 1013904223u;
    v = static_cast<double>(state >> 8) / 16777216.0 - 0.5;
  }
  const auto oneAtATime = [](const std::vector<sn::detail::Biquad>& sections, std::vector<double> x,
                             bool backward) {
    if (backward) std::reverse(x.begin(), x.end());
    for (const sn::detail::Biquad& q : sections) {
      double z1 = 0.0, z2 = 0.0;
      for (double& v : x) {
        const double in = v;
        const double y = q.b0 * in + z1;
        z1 = q.b1 * in - q.a1 * y + z2;
        z2 = q.b2 * in - q.a2 * y;
        v = y;
      }
    }
    if (backward) std::reverse(x.begin(), x.end());
    return x;
  };
  for (int highOrder = 1; highOrder <= sn::kMaxFilterOrder; ++highOrder) {
    for (const int lowOrder : {0, highOrder}) {
      std::vector<sn::detail::Biquad> sections(12);
      std::size_t count = sn::detail::butterworthSections(sn::detail::PassBand::highPass, highOrder,
                                                          0.3, 0.01, sections.data());
      if (lowOrder > 0) {
        count += sn::detail::butterworthSections(sn::detail::PassBand::lowPass, lowOrder, 20.0,
                                                 0.01, sections.data() + count);
      }
      sections.resize(count);
      std::vector<double> forward = a, backward = a;
      sn::detail::filterForward(sections.data(), count, forward.data(), n);
      sn::detail::filterBackward(sections.data(), count, backward.data(), n);
      EXPECT_EQ(forward, oneAtATime(sections, a, false)) << count << " sections";
      EXPECT_EQ(backward, oneAtATime(sections, a, true)) << count << " sections";
    }
  }
}

// Digest of the bits of acceleration, velocity and displacement: the steps use + - * / and sqrt
// and the library's correctly rounded functions alone, so every platform gives these bits.
TEST(Process, HasTheSameBitsOnEveryPlatform) {
  const std::size_t n = 3000;
  std::vector<double> a(n);
  std::uint32_t state = 2024;
  for (std::size_t j = 0; j < n; ++j) {
    state = state * 1664525u + 1013904223u;
    a[j] = static_cast<double>(state >> 8) / 16777216.0 - 0.5;  // k / 2^24: exact
  }
  for (const auto& [convention, digest] : std::vector<std::pair<FilterConvention, std::uint64_t>>{
           {FilterConvention::acausal, 5069465146591112038u},
           {FilterConvention::causal, 15520456211032587443u},
           {FilterConvention::frequency, 17012219318376173346u}}) {
    sn::ProcessingSteps s;
    s.mean = sn::MeanRemoval::whole;
    s.detrendDegree = 2;
    s.taperFraction = 0.05;
    s.highpass = 0.2;
    s.lowpass = 30.0;
    s.convention = convention;
    s.baseline = sn::Baseline::nga;
    const sn::ProcessedRecord p = sn::process(recordOf(a, 0.01), s);
    std::uint64_t hash = 14695981039346656037u;  // FNV-1a
    for (const auto* series : {&p.acceleration, &p.velocity, &p.displacement}) {
      for (const double v : *series) {
        const auto bits = std::bit_cast<std::uint64_t>(v);
        for (int byte = 0; byte < 8; ++byte) {
          hash = (hash ^ ((bits >> (8 * byte)) & 0xffu)) * 1099511628211u;
        }
      }
    }
    EXPECT_EQ(hash, digest) << sn::name(convention);
  }
}

// The K-NET record AOM005 (E-W, 2018-01-24), high-passed at 0.1 Hz (order 4, acausal, pads of
// 1.5 n / fc): the final velocity and displacement are small beside their peaks.
TEST(Process, RealRecordHighPassedEndsAtRest) {
  STRUCTNUM_REQUIRE_DATA("records/formats/knet/AOM0051801241951.EW");
  const sn::Record record =
      sn::readRecord(sn::testing::dataDir() / "records/formats/knet/AOM0051801241951.EW");
  for (const FilterConvention convention :
       {FilterConvention::acausal, FilterConvention::frequency}) {
    sn::ProcessingSteps s;
    s.mean = sn::MeanRemoval::whole;
    s.taperFraction = 0.05;
    s.highpass = 0.1;
    s.lowpass = 20.0;
    s.convention = convention;
    const sn::ProcessedRecord p = sn::process(record, s);
    const auto peak = [](const std::vector<double>& v) {
      double m = 0.0;
      for (const double x : v) m = std::max(m, std::fabs(x));
      return m;
    };
    const double pv = peak(p.velocity), pd = peak(p.displacement);
    std::printf("AOM005 EW %s: PGV %.6g cm/s final %.3g; PGD %.6g cm final %.3g\n",
                std::string(sn::name(convention)).c_str(), pv, p.velocity.back(), pd,
                p.displacement.back());
    EXPECT_LT(std::fabs(p.velocity.back()), 1e-3 * pv) << sn::name(convention);
    EXPECT_LT(std::fabs(p.displacement.back()), 2e-2 * pd) << sn::name(convention);
    EXPECT_DOUBLE_EQ(p.longestUsablePeriod, 8.0);
  }
}

// The ESM record of HI.ARS1 (2019-07-28, ML 4.6), each component processed with the corners its
// file states (0.1-30 Hz): the peak acceleration within 1 % of the header's PGA_CM/S^2, PGV and
// PGD within 10 % of those of the record as read (already band-passed at those corners), and the
// final velocity and displacement small beside their peaks.
TEST(Process, EsmRecordWithItsStatedCornersEndsAtRest) {
  struct Component {
    const char* stream;
    double headerPga;  // cm/s2
  };
  for (const Component c :
       {Component{"HNE", 0.300022}, Component{"HNN", 0.359017}, Component{"HNZ", 0.202093}}) {
    SCOPED_TRACE(c.stream);
    const std::string file =
        std::string("records/formats/esm/HI.ARS1..") + c.stream + ".D.20190728.160908.C.ACC.ASC";
    STRUCTNUM_REQUIRE_DATA(file);
    const sn::Record record = sn::readRecord(sn::testing::dataDir() / file);
    double low = 0.0, high = 0.0;
    ASSERT_EQ(std::sscanf(record.filter.c_str(), "%lf-%lf Hz", &low, &high), 2) << record.filter;
    EXPECT_EQ(low, 0.1);
    EXPECT_EQ(high, 30.0);
    sn::ProcessingSteps s;
    s.highpass = low;
    s.lowpass = high;
    const sn::ProcessedRecord p = sn::process(record, s);
    const auto peak = [](const std::vector<double>& v) {
      double m = 0.0;
      for (const double x : v) m = std::max(m, std::fabs(x));
      return m;
    };
    const sn::PeakMotions read = sn::peakMotions(record.samples, record.timeStep);
    const double pga = peak(p.acceleration), pv = peak(p.velocity), pd = peak(p.displacement);
    std::printf(
        "ESM ARS1 %s %s: PGA %.6g cm/s2, PGV %.6g cm/s (as read %.6g) final %.3g; PGD "
        "%.6g cm (as read %.6g) final %.3g\n",
        c.stream, record.filter.c_str(), pga, pv, read.pgv, p.velocity.back(), pd, read.pgd,
        p.displacement.back());
    EXPECT_NEAR(pga, c.headerPga, 0.01 * c.headerPga);
    EXPECT_NEAR(pv, read.pgv, 0.1 * read.pgv);
    EXPECT_NEAR(pd, read.pgd, 0.1 * read.pgd);
    EXPECT_LT(std::fabs(p.velocity.back()), 1e-4 * pv);
    EXPECT_LT(std::fabs(p.displacement.back()), 1e-2 * pd);
  }
}

}  // namespace
