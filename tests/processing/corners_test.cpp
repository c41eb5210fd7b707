// The corners chosen from the signal-to-noise ratio, on a synthetic record of a known band in
// white noise and on a real K-NET record; the refusals of records without a noise window; and the
// high-pass corner raised for the drift of a record whose corner is too low.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "structnum/processing.hpp"
#include "structnum/records.hpp"
#include "support/test_data.hpp"

namespace {

namespace sn = structnum;

// Uniform numbers in [-1, 1) from a 64-bit linear congruential generator (Knuth's MMIX), the
// same on every platform.
struct Uniform {
  std::uint64_t state;
  double operator()() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) * 0x1p-52 - 1.0;
  }
};

// White noise of amplitude `noise` over `seconds` at dt; from `onset` to `onset + length` a sum of
// sines of amplitude 1 at every 1 / length Hz of [low, high] with random phases, under a Hann
// taper of 5 s at each end.
sn::Record bandInNoise(double low, double high, double noise, double onset, double length) {
  const double dt = 0.01, seconds = onset + length + 10.0;
  const auto n = static_cast<std::size_t>(seconds / dt);
  Uniform u{12345};
  std::vector<double> x(n);
  for (double& v : x) v = noise * u();
  std::vector<double> phases;
  for (double f = low; f <= high; f += 1.0 / length) phases.push_back(std::numbers::pi * u());
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) * dt - onset;
    if (t < 0.0 || t > length) continue;
    const double edge = std::fmin(t, length - t);
    const double w = edge < 5.0 ? 0.5 - 0.5 * std::cos(std::numbers::pi * edge / 5.0) : 1.0;
    double s = 0.0;
    for (std::size_t k = 0; k < phases.size(); ++k) {
      s += std::sin(2.0 * std::numbers::pi * (low + static_cast<double>(k) / length) * t +
                    phases[k]);
    }
    x[i] += w * s;
  }
  sn::Record r;
  r.name = "band-in-noise";
  r.timeStep = dt;
  r.samples = std::move(x);
  r.unit = sn::AccelerationUnit::centimetresPerSecondSquared;
  return r;
}

TEST(SnrCorners, BandInWhiteNoiseGivesItsEdges) {
  struct Case {
    double low, high, noiseSeconds;
  };
  for (const Case& c : {Case{0.5, 8.0, 30.0}, Case{0.2, 12.0, 40.0}, Case{1.0, 5.0, 20.0}}) {
    const sn::Record r = bandInNoise(c.low, c.high, 1.0, c.noiseSeconds, 80.0);
    sn::ProcessingSteps s;
    s.mean = sn::MeanRemoval::preEvent;
    s.preEventSeconds = c.noiseSeconds;
    const sn::SnrCorners corners = sn::snrCorners(r, s);
    std::printf("band %g-%g Hz: corners %.4g-%.4g Hz\n", c.low, c.high, corners.highpass,
                corners.lowpass);
    // The smoothing window (b = 40, a main lobe of +-18 % in frequency) carries the band's
    // level a little beyond its edges: within a factor 1.3.
    EXPECT_GT(corners.highpass, c.low / 1.3) << c.low;
    EXPECT_LT(corners.highpass, c.low * 1.3) << c.low;
    EXPECT_GT(corners.lowpass, c.high / 1.3) << c.high;
    EXPECT_LT(corners.lowpass, c.high * 1.3) << c.high;
    EXPECT_EQ(corners.threshold, sn::kSnrThreshold);
    EXPECT_EQ(corners.noiseSamples, static_cast<std::size_t>(c.noiseSeconds / 0.01));
    ASSERT_EQ(corners.frequencies.size(), corners.snr.size());
    // Inside the band far above the threshold, outside it near 1 (the same noise in both).
    for (std::size_t i = 0; i < corners.frequencies.size(); ++i) {
      const double f = corners.frequencies[i];
      if (f > 1.3 * c.low && f < c.high / 1.3) {
        EXPECT_GT(corners.snr[i], 10.0) << f;
      }
      if (f < c.low / 2.0 || f > 2.0 * c.high) {
        EXPECT_LT(corners.snr[i], 2.0) << f;
      }
    }
  }
}

TEST(SnrCorners, ProcessRecordsTheChoice) {
  const sn::Record r = bandInNoise(0.5, 8.0, 1.0, 30.0, 80.0);
  sn::ProcessingSteps s;
  s.mean = sn::MeanRemoval::preEvent;
  s.preEventSeconds = 30.0;
  s.autoCorners = true;
  const sn::ProcessedRecord p = sn::process(r, s);
  const sn::SnrCorners c = sn::snrCorners(r, s);
  ASSERT_TRUE(p.highpass && p.lowpass);
  EXPECT_EQ(*p.highpass, c.highpass);
  EXPECT_EQ(*p.lowpass, c.lowpass);
  ASSERT_FALSE(p.steps.empty());
  EXPECT_NE(p.steps.front().find("signal-to-noise"), std::string::npos) << p.steps.front();
  EXPECT_NE(p.steps.front().find("SNR >= 3"), std::string::npos) << p.steps.front();
  EXPECT_NE(p.steps.front().find("0.1-20 Hz"), std::string::npos) << p.steps.front();
  EXPECT_EQ(p.notes.front().kind, sn::NoteKind::cornersChosen);
  // The same as the corners given.
  sn::ProcessingSteps given = s;
  given.autoCorners = false;
  given.highpass = c.highpass;
  given.lowpass = c.lowpass;
  EXPECT_EQ(sn::process(r, given).acceleration, p.acceleration);
}

TEST(SnrCorners, RefusedWithoutANoiseWindowOrBand) {
  const sn::Record r = bandInNoise(0.5, 8.0, 1.0, 30.0, 80.0);
  struct Case {
    const char* what;
    sn::ProcessingSteps steps;
    const char* message;
  };
  std::vector<Case> cases;
  sn::ProcessingSteps none;
  none.autoCorners = true;
  cases.push_back({"no window", none, "no noise window"});
  sn::ProcessingSteps whole = none;
  whole.mean = sn::MeanRemoval::whole;
  cases.push_back({"mean of the whole record", whole, "no noise window"});
  sn::ProcessingSteps corner = none;
  corner.noiseSeconds = 30.0;
  corner.highpass = 0.1;
  cases.push_back({"a corner given too", corner, "give one or the other"});
  sn::ProcessingSteps tiny = none;
  tiny.noiseSeconds = 0.015;
  cases.push_back({"a window of one sample", tiny, "at least 2"});
  sn::ProcessingSteps threshold = none;
  threshold.noiseSeconds = 30.0;
  threshold.snrThreshold = 0.0;
  cases.push_back({"threshold 0", threshold, "threshold 0"});
  sn::ProcessingSteps band = none;
  band.noiseSeconds = 30.0;
  band.snrBandLow = 45.0;
  cases.push_back({"band above the cap", band, "band 45-20"});
  sn::ProcessingSteps high = none;
  high.noiseSeconds = 30.0;
  high.snrThreshold = 1e6;
  cases.push_back({"threshold never reached", high, "at no two consecutive"});
  for (const Case& c : cases) {
    try {
      (void)sn::process(r, c.steps);
      ADD_FAILURE() << c.what << ": not refused";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.what << ": " << e.what();
    }
  }
}

// The displacement's final value over its peak.
double drift(const sn::ProcessedRecord& p) {
  double peak = 0.0;
  for (const double d : p.displacement) peak = std::fmax(peak, std::fabs(d));
  return std::fabs(p.displacement.back()) / peak;
}

std::size_t raises(const sn::ProcessedRecord& p) {
  std::size_t count = 0;
  for (const std::string& step : p.steps) count += step.find("raised from") != std::string::npos;
  return count;
}

TEST(RaiseHighpass, SyntheticDriftRaisedUntilSmall) {
  // A band of 0.5-8 Hz with a pulse of 2 cm/s2 for 4 s (a velocity step of 8 cm/s) 16 s before
  // the end, high-passed far too low at 0.02 Hz: the displacement still ramps at the end.
  sn::Record r = bandInNoise(0.5, 8.0, 0.01, 20.0, 80.0);
  for (std::size_t i = 9000; i < 9400; ++i) r.samples[i] += 2.0;
  sn::ProcessingSteps s;
  s.highpass = 0.02;
  s.lowpass = 20.0;
  s.stripPads = true;
  const sn::ProcessedRecord low = sn::process(r, s);
  ASSERT_GT(drift(low), sn::kDriftFraction);
  s.raiseHighpass = true;
  const sn::ProcessedRecord p = sn::process(r, s);
  std::printf("synthetic: drift %.3g at 0.02 Hz, %.3g at %.4g Hz after %zu raises\n", drift(low),
              drift(p), *p.highpass, raises(p));
  EXPECT_LE(drift(p), sn::kDriftFraction);
  EXPECT_GE(raises(p), 1u);
  EXPECT_NEAR(*p.highpass, 0.02 * std::pow(sn::kHighpassRaiseFactor, raises(p)), 1e-12);
  // Processing at the corner reached gives the same record.
  sn::ProcessingSteps reached = s;
  reached.raiseHighpass = false;
  reached.highpass = p.highpass;
  EXPECT_EQ(sn::process(r, reached).displacement, p.displacement);
  // A record already within the bound is not raised.
  sn::ProcessingSteps enough = reached;
  enough.raiseHighpass = true;
  EXPECT_EQ(raises(sn::process(r, enough)), 0u);
}

TEST(RaiseHighpass, RefusedWithoutAHighPassCorner) {
  const sn::Record r = bandInNoise(0.5, 8.0, 1.0, 30.0, 80.0);
  sn::ProcessingSteps s;
  s.raiseHighpass = true;
  s.lowpass = 20.0;
  EXPECT_THROW((void)sn::process(r, s), std::invalid_argument);
}

// The K-NET record AOM005 (E-W, 2018-01-24): its corners from the 15 s before the trigger, and
// its drift with a high-pass corner of 0.011 Hz raised until small.
TEST(RaiseHighpass, RealRecordWithTooLowACorner) {
  STRUCTNUM_REQUIRE_DATA("records/formats/knet/AOM0051801241951.EW");
  const sn::Record record =
      sn::readRecord(sn::testing::dataDir() / "records/formats/knet/AOM0051801241951.EW");
  sn::ProcessingSteps automatic;
  automatic.autoCorners = true;
  const sn::SnrCorners c = sn::snrCorners(record, automatic);
  std::printf("AOM005 EW: corners from the SNR %.4g-%.4g Hz, noise %g s\n", c.highpass, c.lowpass,
              c.noiseSeconds);
  EXPECT_EQ(c.noiseSeconds, sn::kKnetPreTriggerSeconds);
  EXPECT_LT(c.highpass, 1.0);
  EXPECT_GT(c.lowpass, 5.0);
  sn::ProcessingSteps s;
  s.mean = sn::MeanRemoval::whole;
  s.taperFraction = 0.05;
  s.highpass = 0.011;
  s.lowpass = 20.0;
  s.stripPads = true;
  const sn::ProcessedRecord low = sn::process(record, s);
  s.raiseHighpass = true;
  const sn::ProcessedRecord p = sn::process(record, s);
  std::printf("AOM005 EW: drift %.3g at 0.011 Hz, %.3g at %.4g Hz after %zu raises\n", drift(low),
              drift(p), *p.highpass, raises(p));
  ASSERT_GT(drift(low), sn::kDriftFraction);
  EXPECT_GE(raises(p), 1u);
  EXPECT_LE(drift(p), sn::kDriftFraction);
}

}  // namespace
