// Spectral matching through the C++ API: a record matched to its own spectrum is unchanged, to
// a scaled copy of it becomes the scaled record, to code spectra meets the limits by spectrum()
// with its velocity and displacement still ending where they did and its duration kept; a pair's
// RotDnn by rotatedSpectrum(); a match that cannot meet its limits says so; bad input is refused
// with its reason.
#include "structnum/matching.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "structnum/pairs.hpp"
#include "structnum/records.hpp"
#include "structnum/rotd.hpp"
#include "structnum/spectra.hpp"
#include "structnum/targets.hpp"
#include "support/test_data.hpp"

namespace structnum {
namespace {

struct Target {
  std::vector<double> periods, values;  // s, g
};

// ASCE 7-16 (11.4.6) with SDS, SD1 and TL: T0 = 0.2 SD1 / SDS, TS = SD1 / SDS.
Target asce7(double sds, double sd1, double tl) {
  Target t;
  const double t0 = 0.2 * sd1 / sds, ts = sd1 / sds;
  for (int k = 0; k <= 300; ++k) {
    const double p = 0.01 * std::pow(10.0, k / 100.0);
    const double sa = p < t0    ? sds * (0.4 + 0.6 * p / t0)
                      : p <= ts ? sds
                      : p <= tl ? sd1 / p
                                : sd1 * tl / (p * p);
    t.periods.push_back(p);
    t.values.push_back(sa);
  }
  return t;
}

// EN 1998-1 (3.2.2.2) elastic spectrum at 5 % damping (eta = 1): ag S and TB, TC, TD.
Target ec8(double agS, double tb, double tc, double td) {
  Target t;
  for (int k = 0; k <= 300; ++k) {
    const double p = 0.01 * std::pow(10.0, k / 100.0);
    const double sa = p < tb    ? agS * (1.0 + p / tb * 1.5)
                      : p <= tc ? agS * 2.5
                      : p <= td ? agS * 2.5 * tc / p
                                : agS * 2.5 * tc * td / (p * p);
    t.periods.push_back(p);
    t.values.push_back(sa);
  }
  return t;
}

Record dataRecord(const std::string& name) {
  return readRecord(testing::dataDir() / "records" / name);
}

// The record's own PSA at the periods matched, in g, as a target.
Target ownSpectrum(const std::vector<double>& record,
                   double dt,
                   const MatchOptions& o,
                   double scale) {
  Target t;
  t.periods = matchPeriods(o);
  std::vector<double> f;
  for (const double p : t.periods) f.push_back(1.0 / p);
  const double d[] = {o.damping};
  const Spectrum s = spectrum(record, dt, f, d);
  for (const double v : s.curves[0].psa) t.values.push_back(v * scale);
  return t;
}

std::vector<double> psaAt(const std::vector<double>& record,
                          double dt,
                          const std::vector<double>& periods,
                          double damping) {
  std::vector<double> f;
  for (const double p : periods) f.push_back(1.0 / p);
  const double d[] = {damping};
  return spectrum(record, dt, f, d).curves[0].psa;
}

TEST(Matching, OwnSpectrumChangesNothing) {
  STRUCTNUM_REQUIRE_DATA("records/RSN6_IMPVALL.I_I-ELC180.AT2");
  const Record r = dataRecord("RSN6_IMPVALL.I_I-ELC180.AT2");
  for (const bool scaleFirst : {true, false}) {
    MatchOptions o;
    o.scaleFirst = scaleFirst;
    const Target t = ownSpectrum(r.samples, r.timeStep, o, 1.0);
    const MatchResult m =
        matchRecord(r.samples, r.timeStep, AccelerationUnit::g, t.periods, t.values, o);
    EXPECT_EQ(m.stop, MatchStop::converged);
    ASSERT_EQ(m.iterations.size(), 1u);
    EXPECT_EQ(m.largestMisfit, 0.0);
    EXPECT_EQ(m.components[0].scale, 1.0);
    EXPECT_EQ(m.components[0].acceleration, r.samples);
    EXPECT_EQ(m.components[0].largestChange, 0.0);
    EXPECT_TRUE(m.notes.empty());
  }
}

// With the level scaled first the scaled record is the match at once; without, the wavelets
// meet the scaled spectrum (by another record of that spectrum: the match is not unique).
TEST(Matching, ScaledSpectrumGivesTheScaledRecord) {
  STRUCTNUM_REQUIRE_DATA("records/RSN6_IMPVALL.I_I-ELC270.AT2");
  const Record r = dataRecord("RSN6_IMPVALL.I_I-ELC270.AT2");
  MatchOptions o;
  const Target t = ownSpectrum(r.samples, r.timeStep, o, 1.5);
  const MatchResult scaled =
      matchRecord(r.samples, r.timeStep, AccelerationUnit::g, t.periods, t.values, o);
  EXPECT_EQ(scaled.stop, MatchStop::converged);
  EXPECT_NEAR(scaled.components[0].scale, 1.5, 1e-12);
  EXPECT_LT(scaled.largestMisfit, 1e-12);
  EXPECT_EQ(scaled.bestIteration, 0u);
  for (std::size_t i = 0; i < r.samples.size(); ++i) {
    ASSERT_NEAR(scaled.components[0].acceleration[i], 1.5 * r.samples[i],
                1e-12 * std::fabs(r.samples[i]));
  }
  // Without the scaling, the wavelets reach the scaled spectrum from the record as it is.
  o.scaleFirst = false;
  const MatchResult m =
      matchRecord(r.samples, r.timeStep, AccelerationUnit::g, t.periods, t.values, o);
  EXPECT_EQ(m.stop, MatchStop::converged);
  EXPECT_EQ(m.components[0].scale, 1.0);
  EXPECT_LT(m.largestMisfit, o.largestMisfit);
}

struct CodeCase {
  const char* record;
  const char* code;
  Target target;
  double lastPeriod;
};

// The NGA-West2 records matched to code spectra from 0.05 s to 5 s (Imperial Valley, M 6.9, and
// Chino Hills, M 5.4, whose long periods are far below the codes': its record gains the most)
// and Chino Hills also to EC8's type 2, for small events, up to 3 s: the limits met by
// spectrum() at the periods (and within 15 % between them), the final velocity and displacement
// those of the scaled record (the wavelets add none), small against the peaks, and the Husid
// curve's D5-95 within 10 %.
TEST(Matching, CodeSpectraMetWithTheRecordsCharacterKept) {
  const std::vector<CodeCase> cases = {
      {"RSN6_IMPVALL.I_I-ELC180.AT2", "ASCE 7", asce7(1.0, 0.6, 8.0), 5.0},
      {"RSN6_IMPVALL.I_I-ELC270.AT2", "ASCE 7", asce7(1.0, 0.6, 8.0), 5.0},
      {"RSN6_IMPVALL.I_I-ELC180.AT2", "EC8 type 1, B", ec8(0.3 * 1.2, 0.15, 0.5, 2.0), 5.0},
      {"RSN6_IMPVALL.I_I-ELC270.AT2", "EC8 type 1, B", ec8(0.3 * 1.2, 0.15, 0.5, 2.0), 5.0},
      {"RSN8883_14383980_13849090.AT2", "ASCE 7", asce7(1.0, 0.6, 8.0), 5.0},
      {"RSN8883_14383980_13849360.AT2", "ASCE 7", asce7(1.0, 0.6, 8.0), 5.0},
      {"RSN8883_14383980_13849090.AT2", "EC8 type 1, B", ec8(0.3 * 1.2, 0.15, 0.5, 2.0), 5.0},
      {"RSN8883_14383980_13849360.AT2", "EC8 type 1, B", ec8(0.3 * 1.2, 0.15, 0.5, 2.0), 5.0},
      {"RSN8883_14383980_13849090.AT2", "EC8 type 2, B", ec8(0.1 * 1.35, 0.05, 0.25, 1.2), 3.0},
      {"RSN8883_14383980_13849360.AT2", "EC8 type 2, B", ec8(0.1 * 1.35, 0.05, 0.25, 1.2), 3.0},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(std::string(c.record) + " against " + c.code);
    STRUCTNUM_REQUIRE_DATA(std::string("records/") + c.record);
    const Record r = dataRecord(c.record);
    MatchOptions o;
    o.lastPeriod = c.lastPeriod;
    const MatchResult m = matchRecord(r.samples, r.timeStep, AccelerationUnit::g, c.target.periods,
                                      c.target.values, o);
    ASSERT_EQ(m.stop, MatchStop::converged);
    const MatchedComponent& k = m.components[0];
    const std::vector<double> psa = psaAt(k.acceleration, r.timeStep, m.periods, o.damping);
    EXPECT_EQ(psa, k.spectrum);
    double largest = 0.0, mean = 0.0;
    for (std::size_t i = 0; i < psa.size(); ++i) {
      const double e = std::fabs(psa[i] / m.target[i] - 1.0);
      largest = std::max(largest, e);
      mean += e / static_cast<double>(psa.size());
    }
    EXPECT_LT(largest, o.largestMisfit);
    EXPECT_LT(mean, o.meanMisfit);
    EXPECT_EQ(largest, m.largestMisfit);
    // Between the periods matched (four times as dense, the target log-log between its points):
    // the spectrum stays near the target there too.
    MatchOptions dense = o;
    dense.periodsPerDecade = 4 * o.periodsPerDecade;
    const std::vector<double> between = matchPeriods(dense);
    TargetSpectrum table;
    table.periods = c.target.periods;
    table.values = c.target.values;
    const std::vector<double> wanted = targetAt(table, between);
    const std::vector<double> psaBetween = psaAt(k.acceleration, r.timeStep, between, o.damping);
    double largestBetween = 0.0, meanBetween = 0.0;
    for (std::size_t i = 0; i < between.size(); ++i) {
      const double e = std::fabs(psaBetween[i] / wanted[i] - 1.0);
      largestBetween = std::max(largestBetween, e);
      meanBetween += e / static_cast<double>(between.size());
    }
    EXPECT_LT(largestBetween, 0.15);
    EXPECT_LT(meanBetween, o.meanMisfit);
    EXPECT_NEAR(k.after.finalVelocity, k.scale * k.before.finalVelocity, 1e-9 * k.after.peaks.pgv);
    EXPECT_NEAR(k.after.finalDisplacement, k.scale * k.before.finalDisplacement,
                1e-9 * k.after.peaks.pgd);
    EXPECT_LT(std::fabs(k.after.finalVelocity), 0.01 * k.after.peaks.pgv);
    EXPECT_LT(std::fabs(k.after.finalDisplacement), 0.01 * k.after.peaks.pgd);
    EXPECT_NEAR(k.after.d5_95, k.before.d5_95, 0.10 * k.before.d5_95);
    EXPECT_EQ(m.iterations.front().largestMisfit >= m.iterations.back().largestMisfit, true);
  }
}

TEST(Matching, PairMeetsTheTargetByItsRotD) {
  STRUCTNUM_REQUIRE_DATA("records/RSN6_IMPVALL.I_I-ELC270.AT2");
  const ComponentPair p = pairComponents(dataRecord("RSN6_IMPVALL.I_I-ELC180.AT2"),
                                         dataRecord("RSN6_IMPVALL.I_I-ELC270.AT2"));
  const Target t = ec8(0.3 * 1.2, 0.15, 0.5, 2.0);
  for (const double percentile : {100.0, 50.0}) {
    SCOPED_TRACE(percentile);
    MatchOptions o;
    o.rotDPercentile = percentile;
    const MatchResult m = matchPair(p.first, p.second, p.timeStep, *p.unit, t.periods, t.values, o);
    ASSERT_EQ(m.stop, MatchStop::converged);
    ASSERT_EQ(m.components.size(), 2u);
    std::vector<double> f;
    for (const double period : m.periods) f.push_back(1.0 / period);
    const double d[] = {o.damping}, pc[] = {percentile};
    const RotatedSpectrum rs =
        rotatedSpectrum(m.components[0].acceleration, m.components[1].acceleration, p.timeStep, f,
                        d, SubSteps::automatic, pc);
    EXPECT_EQ(rs.curves[0].rotd[0], m.matchedRotD);
    double largest = 0.0;
    for (std::size_t i = 0; i < f.size(); ++i) {
      largest = std::max(largest, std::fabs(m.matchedRotD[i] / m.target[i] - 1.0));
    }
    EXPECT_LT(largest, o.largestMisfit);
    for (const MatchedComponent& k : m.components) {
      EXPECT_NEAR(k.after.d5_95, k.before.d5_95, 0.10 * k.before.d5_95);
    }
  }
}

// A match held to limits it cannot reach stops with its best iterate and a warning.
TEST(Matching, UnmetLimitsAreTold) {
  STRUCTNUM_REQUIRE_DATA("records/RSN6_IMPVALL.I_I-ELC180.AT2");
  const Record r = dataRecord("RSN6_IMPVALL.I_I-ELC180.AT2");
  const Target t = asce7(1.0, 0.6, 8.0);
  struct Case {
    int iterations;
    double limit;
    MatchStop stop;
  };
  for (const Case c :
       {Case{1, 0.10, MatchStop::iterationLimit}, Case{200, 1e-9, MatchStop::stalled}}) {
    MatchOptions o;
    o.maxIterations = c.iterations;
    o.largestMisfit = c.limit;
    o.meanMisfit = c.limit;
    const MatchResult m =
        matchRecord(r.samples, r.timeStep, AccelerationUnit::g, t.periods, t.values, o);
    EXPECT_EQ(m.stop, c.stop);
    ASSERT_EQ(m.notes.size(), 1u);
    EXPECT_EQ(m.notes[0].kind, NoteKind::matchNotMet);
    EXPECT_EQ(m.notes[0].level, NoteLevel::warning);
    // The iterate returned is the best of the last stage, at the periods of the result.
    double best = m.iterations.back().largestMisfit;
    for (const MatchIteration& i : m.iterations) {
      if (i.periods == m.periods.size()) best = std::min(best, i.largestMisfit);
    }
    EXPECT_EQ(m.iterations[m.bestIteration].periods, m.periods.size());
    EXPECT_EQ(m.iterations[m.bestIteration].largestMisfit, best);
    EXPECT_EQ(m.iterations.front().periods, m.periods.size() / 4 + 1);
  }
}

TEST(Matching, BadInputIsRefusedWithItsReason) {
  std::vector<double> record(2001);
  for (std::size_t i = 0; i < record.size(); ++i)
    record[i] = std::sin(0.37 * static_cast<double>(i)) * 0.1;
  const Target t = asce7(1.0, 0.6, 8.0);  // 0.01 s to 10 s
  struct Case {
    const char* what;
    std::vector<double> record;
    double dt;
    std::vector<double> periods, values;
    MatchOptions options;
    const char* message;
  };
  MatchOptions wide, nyquist, usable, shortRecord, damping, relaxation, stages;
  wide.lastPeriod = 12.0;
  nyquist.firstPeriod = 0.015;
  usable.longestUsablePeriod = 3.0;
  shortRecord.lastPeriod = 8.0;
  damping.damping = 0.0;
  relaxation.relaxation = 1.5;
  stages.stages = 0;
  const std::vector<double> zeros(2001, 0.0);
  const std::vector<Case> cases = {
      {"target short of the range", record, 0.01, t.periods, t.values, wide, "not the range"},
      {"range beyond Nyquist", record, 0.01, t.periods, t.values, nyquist, "Nyquist period"},
      {"range beyond the usable band", record, 0.01, t.periods, t.values, usable,
       "longest usable period"},
      {"record too short", record, 0.0025, t.periods, t.values, shortRecord,
       "shorter than the longest period"},
      {"damping", record, 0.01, t.periods, t.values, damping, "damping"},
      {"relaxation", record, 0.01, t.periods, t.values, relaxation, "relaxation"},
      {"stages", record, 0.01, t.periods, t.values, stages, "stages 0 must be 1 to 8"},
      {"zero record", zeros, 0.01, t.periods, t.values, {}, "zero at every sample"},
      {"descending target", record, 0.01, {1.0, 0.5}, {1.0, 1.0}, {}, "must be above"},
      {"negative target", record, 0.01, {0.01, 10.0}, {1.0, -1.0}, {}, "must be positive"},
      {"step", record, 0.0, t.periods, t.values, {}, "timeStep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      matchRecord(c.record, c.dt, AccelerationUnit::g, c.periods, c.values, c.options);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(matchPair(record, std::vector<double>(2000, 0.1), 0.01, AccelerationUnit::g,
                         t.periods, t.values),
               std::invalid_argument);
}

}  // namespace
}  // namespace structnum

namespace structnum {
namespace {

// The design spectra of targets.hpp as targets: ASCE 7 and EN 1998-1 (up to its 4 s).
TEST(Matching, DesignSpectraOfTheTargetsAreMet) {
  STRUCTNUM_REQUIRE_DATA("records/RSN6_IMPVALL.I_I-ELC180.AT2");
  const Record r = dataRecord("RSN6_IMPVALL.I_I-ELC180.AT2");
  std::vector<double> periods;
  for (int k = 0; k <= 100; ++k) periods.push_back(0.02 * std::pow(200.0, k / 100.0));  // to 4 s
  Asce7Parameters asce;
  asce.sds = 1.0;
  asce.sd1 = 0.6;
  asce.tl = 8.0;
  Ec8Parameters ec;
  ec.agR = 0.3;
  ec.ground = 'B';
  for (const TargetSpectrum& t : {asce7Spectrum(asce, periods), ec8Spectrum(ec, periods)}) {
    SCOPED_TRACE(t.description);
    MatchOptions o;
    o.lastPeriod = 4.0;
    const MatchResult m = matchRecord(r.samples, r.timeStep, AccelerationUnit::g, t, o);
    EXPECT_EQ(m.stop, MatchStop::converged);
    EXPECT_LT(m.largestMisfit, o.largestMisfit);
    EXPECT_EQ(m.target.front(), targetAt(t, std::vector<double>{0.05})[0]);
    o.damping = 0.02;
    EXPECT_THROW(matchRecord(r.samples, r.timeStep, AccelerationUnit::g, t, o),
                 std::invalid_argument);
  }
}

}  // namespace
}  // namespace structnum
