// Pairs of components: one unit whatever the second record's, different steps refused naming
// both, the common-length rule and the padding against the same pair cut or padded by hand,
// alignment by stated starts (clock times and start times), and the checks of the periods.
#include "structnum/pairs.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "structnum/measures.hpp"
#include "structnum/notes.hpp"
#include "structnum/records.hpp"
#include "structnum/rotd.hpp"
#include "support/test_data.hpp"

namespace {

namespace sn = structnum;
namespace st = structnum::testing;

const std::vector<double> kFrequencies = {0.5, 1.0, 4.0};
const std::vector<double> kDampings = {0.05};

// n samples of two decaying sines, a record in g at 0.01 s.
sn::Record synthetic(std::size_t n, double f, double phase, const std::string& name) {
  sn::Record r;
  r.name = name;
  r.timeStep = 0.01;
  r.unit = sn::AccelerationUnit::g;
  for (std::size_t k = 0; k < n; ++k) {
    const double t = static_cast<double>(k) * r.timeStep;
    r.samples.push_back(0.3 * std::exp(-0.4 * t) * std::sin(2.0 * 3.14159 * f * t + phase));
  }
  return r;
}

void expectSameSpectra(const sn::RotatedSpectrum& a, const sn::RotatedSpectrum& b) {
  ASSERT_EQ(a.curves.size(), b.curves.size());
  for (std::size_t d = 0; d < a.curves.size(); ++d) {
    EXPECT_EQ(a.curves[d].rotd, b.curves[d].rotd);
    EXPECT_EQ(a.curves[d].psaByAngle, b.curves[d].psaByAngle);
  }
}

bool hasNote(const sn::ComponentPair& p, sn::NoteKind kind, const std::string& words) {
  for (const sn::Note& n : p.notes) {
    if (n.kind == kind && n.message.find(words) != std::string::npos) return true;
  }
  return false;
}

// The same second component in each unit: the pair's RotD50 (in the first's unit) is the same to
// the rounding of the conversion, and a note says the second was converted.
TEST(Pairs, RotD50IsTheSameWhateverUnitTheSecondIsIn) {
  const sn::Record h1 = synthetic(500, 1.3, 0.0, "h1"), h2 = synthetic(500, 0.7, 1.0, "h2");
  const auto inG = sn::rotatedSpectrum(h1, h2, kFrequencies, kDampings);
  EXPECT_TRUE(inG.pair.notes.empty());
  for (const sn::AccelerationUnit unit : {sn::AccelerationUnit::centimetresPerSecondSquared,
                                          sn::AccelerationUnit::metresPerSecondSquared}) {
    SCOPED_TRACE(std::string(sn::name(unit)));
    sn::Record other = h2;
    other.unit = unit;
    for (double& v : other.samples) v *= 980.665 / sn::centimetresPerSecondSquared(unit);
    const auto paired = sn::rotatedSpectrum(h1, other, kFrequencies, kDampings);
    ASSERT_EQ(paired.pair.unit, sn::AccelerationUnit::g);
    EXPECT_TRUE(hasNote(paired.pair, sn::NoteKind::unitConverted, "converted to g"));
    for (std::size_t j = 0; j < kFrequencies.size(); ++j) {
      const double want = inG.result.curves[0].rotd[1][j];
      EXPECT_NEAR(paired.result.curves[0].rotd[1][j], want, 1e-14 * want) << j;
    }
    // A unit asked for: both converted to it.
    sn::PairOptions inCm;
    inCm.unit = sn::AccelerationUnit::centimetresPerSecondSquared;
    const auto cm = sn::rotatedSpectrum(h1, other, kFrequencies, kDampings, sn::SubSteps::automatic,
                                        sn::kDefaultRotDPercentiles, 1.0, inCm);
    for (std::size_t j = 0; j < kFrequencies.size(); ++j) {
      const double want = inG.result.curves[0].rotd[1][j] * 980.665;
      EXPECT_NEAR(cm.result.curves[0].rotd[1][j], want, 1e-14 * want) << j;
    }
  }
}

TEST(Pairs, RealPairInTwoUnitsGivesOneRotD50) {
  STRUCTNUM_REQUIRE_DATA("records/RSN6_IMPVALL.I_I-ELC180.AT2");
  const sn::Record h1 = sn::readRecord(st::dataDir() / "records/RSN6_IMPVALL.I_I-ELC180.AT2");
  const sn::Record h2 = sn::readRecord(st::dataDir() / "records/RSN6_IMPVALL.I_I-ELC270.AT2");
  sn::Record inCm = h2;
  inCm.unit = sn::AccelerationUnit::centimetresPerSecondSquared;
  for (double& v : inCm.samples) v *= 980.665;
  const std::vector<double> f = {1.0};
  const double g = sn::rotatedSpectrum(h1, h2, f, kDampings).result.curves[0].rotd[1][0];
  const double mixed = sn::rotatedSpectrum(h1, inCm, f, kDampings).result.curves[0].rotd[1][0];
  EXPECT_NEAR(mixed, g, 1e-14 * g);
  EXPECT_GT(g, 0.3);  // in g: about 0.35 at 1 s, not hundreds
  EXPECT_LT(g, 0.4);
}

TEST(Pairs, DifferentTimeStepsAreRefusedNamingBoth) {
  const sn::Record h1 = synthetic(100, 1.0, 0.0, "h1.AT2");
  sn::Record h2 = synthetic(100, 1.0, 0.5, "coarse.AT2");
  h2.timeStep = 0.02;
  for (const auto& call :
       {+[](const sn::Record&a, const sn::Record&b) { (void)sn::pairComponents(a, b); },
        +[](const sn::Record&a, const sn::Record&b) { (void)sn::rotDPeakMotions(a, b); }}) {
    try {
      call(h1, h2);
      ADD_FAILURE() << "different time steps accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(),
                   "h1.AT2 has the time step 0.01 s and coarse.AT2 0.02 s; the components of a "
                   "pair need one time step");
    }
  }
}

// A step formed from a file's times, 0.05 + k 0.01 for instance, differs from 0.01 in its last
// bits: the same step, taken as the first's, with a note; a step 1e-6 away is another.
TEST(Pairs, StepsThatDifferByRoundingAreOne) {
  const sn::Record h1 = synthetic(100, 1.0, 0.0, "a.txt");
  sn::Record h2 = synthetic(100, 1.0, 0.5, "b.txt");
  h2.timeStep = 0.009999999999999995;
  const sn::ComponentPair p = sn::pairComponents(h1, h2);
  EXPECT_EQ(p.timeStep, 0.01);
  EXPECT_EQ(p.second, h2.samples);
  EXPECT_TRUE(hasNote(p, sn::NoteKind::timeStepRounded,
                      "the time step 0.009999999999999995 s of b.txt is taken as 0.01 s"));
  h2.timeStep = 0.01 * (1.0 + 1e-6);
  EXPECT_THROW((void)sn::pairComponents(h1, h2), std::invalid_argument);
}

TEST(Pairs, OneUnitStatedAndTheOtherNotIsRefused) {
  const sn::Record h1 = synthetic(100, 1.0, 0.0, "h1");
  sn::Record h2 = synthetic(100, 1.0, 0.5, "h2");
  h2.unit.reset();
  EXPECT_THROW((void)sn::pairComponents(h1, h2), std::invalid_argument);
  // Neither stated: taken as they are.
  sn::Record h0 = h1;
  h0.unit.reset();
  const sn::ComponentPair p = sn::pairComponents(h0, h2);
  EXPECT_FALSE(p.unit.has_value());
  EXPECT_EQ(p.first, h1.samples);
}

// The pair of the record of 5,372 samples and that of 5,346 against the two cut by hand to the
// shorter's length: the same numbers, bit for bit, and a note of the 26 samples dropped.
TEST(Pairs, CommonLengthIsTheShortersAsIfCutByHand) {
  STRUCTNUM_REQUIRE_DATA("records/RSN6_IMPVALL.I_I-ELC180.AT2");
  const sn::Record h1 = sn::readRecord(st::dataDir() / "records/RSN6_IMPVALL.I_I-ELC180.AT2");
  const sn::Record h2 = sn::readRecord(st::dataDir() / "records/RSN6_IMPVALL.I_I-ELC270.AT2");
  ASSERT_EQ(h1.samples.size(), 5372u);
  ASSERT_EQ(h2.samples.size(), 5346u);
  const std::vector<double> cut(h1.samples.begin(), h1.samples.begin() + 5346);
  const auto paired = sn::rotatedSpectrum(h1, h2, kFrequencies, kDampings);
  expectSameSpectra(paired.result,
                    sn::rotatedSpectrum(cut, h2.samples, 0.01, kFrequencies, kDampings));
  EXPECT_EQ(paired.pair.first.size(), 5346u);
  EXPECT_EQ(paired.pair.firstDropped, 26u);
  EXPECT_EQ(paired.pair.secondDropped, 0u);
  EXPECT_TRUE(hasNote(paired.pair, sn::NoteKind::samplesDropped,
                      "the last 26 samples of RSN6_IMPVALL.I_I-ELC180.AT2 dropped"));
  const auto peaks = sn::rotDPeakMotions(h1, h2);
  const sn::RotDPeakMotions byHand = sn::rotDPeakMotions(cut, h2.samples, 0.01);
  EXPECT_EQ(peaks.result.rotd50.pga, byHand.rotd50.pga);
  EXPECT_EQ(peaks.result.rotd50.pgv, byHand.rotd50.pgv);
  EXPECT_EQ(peaks.result.rotd100.pgd, byHand.rotd100.pgd);
}

TEST(Pairs, PaddingExtendsTheShorterWithZeros) {
  const sn::Record h1 = synthetic(300, 1.3, 0.0, "h1"), h2 = synthetic(260, 0.7, 1.0, "h2");
  sn::PairOptions pad;
  pad.padShorter = true;
  std::vector<double> padded = h2.samples;
  padded.resize(300, 0.0);
  const auto paired = sn::rotatedSpectrum(h1, h2, kFrequencies, kDampings, sn::SubSteps::automatic,
                                          sn::kDefaultRotDPercentiles, 1.0, pad);
  expectSameSpectra(paired.result,
                    sn::rotatedSpectrum(h1.samples, padded, 0.01, kFrequencies, kDampings));
  EXPECT_EQ(paired.pair.secondPadded, 40u);
  EXPECT_TRUE(hasNote(paired.pair, sn::NoteKind::samplesPadded, "h2 is padded with 40 zeros"));
  // The second longer: the first is padded, by the same rule.
  const auto swapped = sn::rotatedPeakMotions(h2, h1, pad);
  const sn::RotatedPeakMotions byHand = sn::rotatedPeakMotions(padded, h1.samples, 0.01);
  EXPECT_EQ(swapped.result.pga, byHand.pga);
  EXPECT_EQ(swapped.result.pgd, byHand.pgd);
}

// Starts stated as clock times (in any of the forms the readers write) or start times: the later
// component starts the pair, and the earlier one's first samples are left out (or, padded, the
// later one gets zeros before its first).
TEST(Pairs, DifferentStatedStartsAreAlignedByTime) {
  const sn::Record base1 = synthetic(300, 1.3, 0.0, "h1"), base2 = synthetic(300, 0.7, 1.0, "h2");
  const struct {
    const char* name;
    const char* first;
    const char* second;
    double startFirst, startSecond;
    long long lead;  // steps by which the second starts after the first
  } cases[] = {
      {"same clock time", "2019-07-28 16:09:19.870 UTC", "2019-07-28 16:09:19.870 UTC", 0, 0, 0},
      {"second 5 steps later", "2019-07-28 16:09:19.870 UTC", "2019-07-28 16:09:19.920 UTC", 0, 0,
       5},
      {"first later, across midnight", "2019-07-29 00:00:00.03 UTC", "2019/07/28 23:59:59.99 UTC",
       0, 0, -4},
      {"JST and UTC", "2018/01/24 19:51:25 JST", "2018-01-24 10:51:25.1 UTC", 0, 0, 10},
      {"month first", "06/16/2005, 20:53:04.400 UTC", "2005-06-16 20:53:04.420 GMT", 0, 0, 2},
      {"start times, no clock", "", "", 1.5, 1.62, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sn::Record h1 = base1, h2 = base2;
    h1.firstSampleTime = c.first;
    h2.firstSampleTime = c.second;
    h1.startTime = c.startFirst;
    h2.startTime = c.startSecond;
    const auto lead = static_cast<std::size_t>(std::llabs(c.lead));
    const sn::ComponentPair p = sn::pairComponents(h1, h2);
    ASSERT_EQ(p.first.size(), 300 - lead);
    // By hand: the earlier one without its first `lead` samples against the later one's first.
    const sn::Record& earlier = c.lead >= 0 ? h1 : h2;
    const sn::Record& later = c.lead >= 0 ? h2 : h1;
    const auto cut = static_cast<std::ptrdiff_t>(lead);
    const std::vector<double> earlyPart(earlier.samples.begin() + cut, earlier.samples.end());
    const std::vector<double> latePart(later.samples.begin(), later.samples.end() - cut);
    EXPECT_EQ(c.lead >= 0 ? p.first : p.second, earlyPart);
    EXPECT_EQ(c.lead >= 0 ? p.second : p.first, latePart);
    EXPECT_EQ(hasNote(p, sn::NoteKind::startsAligned, "by their stated times"), lead > 0);
    // Padded: the pair runs from the earlier start, the later one padded before its first.
    sn::PairOptions pad;
    pad.padShorter = true;
    const sn::ComponentPair q = sn::pairComponents(h1, h2, pad);
    ASSERT_EQ(q.first.size(), 300 + lead);
    const std::vector<double>& laterPadded = c.lead >= 0 ? q.second : q.first;
    for (std::size_t k = 0; k < lead; ++k) EXPECT_EQ(laterPadded[k], 0.0) << k;
    EXPECT_EQ(laterPadded[lead], later.samples[0]);
  }
}

TEST(Pairs, StartsThatCannotBeComparedAreTakenTogetherWithANote) {
  sn::Record h1 = synthetic(100, 1.3, 0.0, "h1"), h2 = synthetic(100, 0.7, 1.0, "h2");
  h1.firstSampleTime = "2019-07-28 16:09:19.870 UTC";
  sn::ComponentPair p = sn::pairComponents(h1, h2);
  EXPECT_EQ(p.first, h1.samples);
  EXPECT_TRUE(hasNote(p, sn::NoteKind::startUnknown, "h2 states no time"));
  h2.firstSampleTime = "sometime on Tuesday";
  p = sn::pairComponents(h1, h2);
  EXPECT_EQ(p.second, h2.samples);
  EXPECT_TRUE(hasNote(p, sn::NoteKind::startUnknown, "a time not read here"));
}

TEST(Pairs, StartsApartByPartOfAStepOrWithoutOverlapAreRefused) {
  sn::Record h1 = synthetic(100, 1.3, 0.0, "h1"), h2 = synthetic(100, 0.7, 1.0, "h2");
  h1.firstSampleTime = "2019-07-28 16:09:19.870 UTC";
  h2.firstSampleTime = "2019-07-28 16:09:19.875 UTC";
  EXPECT_THROW((void)sn::pairComponents(h1, h2), std::invalid_argument);
  h2.firstSampleTime = "2019-07-28 16:09:29.870 UTC";  // 10 s later: after h1's 0.99 s
  EXPECT_THROW((void)sn::pairComponents(h1, h2), std::invalid_argument);
  sn::PairOptions pad;
  pad.padShorter = true;  // padding fills no gap between them either
  EXPECT_THROW((void)sn::pairComponents(h1, h2, pad), std::invalid_argument);
}

TEST(PeriodChecks, FloorOfAutomaticSubStepsAndPeriodsBeyondTheRecord) {
  const std::vector<double> f = {0.25, 2.0, 1000.0};  // 4 s, 0.5 s, 1 ms
  // 400 samples at 0.01 s: 3.99 s; 4 s is beyond it. 1 ms is a tenth of the step: 100 sub-steps.
  const std::vector<sn::Note> notes = sn::checkPeriods(400, 0.01, f, sn::SubSteps::automatic);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].level, sn::NoteLevel::warning);
  EXPECT_EQ(notes[0].kind, sn::NoteKind::periodsBeyondRecord);
  EXPECT_EQ(notes[0].message,
            "1 period, 4 s, is longer than the record (3.99 s); their oscillators do not "
            "complete a cycle within it");
  EXPECT_EQ(sn::periodsBeyondRecord(400, 0.01, f), std::vector<double>{4.0});
  // A thousandth of the step is the floor: 1e5 Hz at 0.01 s is at it, above it refused.
  const std::vector<double> atFloor = {1e5}, below = {1.0000001e5};
  EXPECT_NO_THROW((void)sn::checkPeriods(400, 0.01, atFloor, sn::SubSteps::automatic));
  EXPECT_EQ(sn::subStepsFor(sn::SubSteps::automatic, 1e5, 0.01), sn::kMaxAutomaticSubSteps);
  try {
    (void)sn::checkPeriods(400, 0.01, below, sn::SubSteps::automatic);
    ADD_FAILURE() << "a period below the floor accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("a thousandth of the record's time step"),
              std::string::npos);
  }
  // The floor is that of the automatic rule only.
  EXPECT_TRUE(sn::checkPeriods(4000, 0.01, below, sn::SubSteps::one).empty());
}

TEST(PeriodChecks, StatedUnit) {
  sn::Record r;
  EXPECT_THROW((void)sn::statedUnit(r), std::invalid_argument);
  r.unit = sn::AccelerationUnit::metresPerSecondSquared;
  EXPECT_EQ(sn::statedUnit(r), sn::AccelerationUnit::metresPerSecondSquared);
}

}  // namespace
