// Target spectra at hand-computed points (every branch of ASCE 7-22's two-period spectrum, every
// ground type of both EN 1998-1 types, the vertical, the damping correction), target files read
// and written back, log-log interpolation, the scale factor against its closed form, and the code
// checks of a small suite built by hand; bad input refused naming the value.
#include "structnum/targets.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "structnum/spectra.hpp"

namespace {

namespace sn = structnum;
namespace fs = std::filesystem;

// Relative agreement to a few units in the last place.
void expectClose(double actual, double expected) {
  EXPECT_NEAR(actual, expected, 4e-16 * std::fabs(expected)) << "expected " << expected;
}

void expectRefused(const std::function<void()>& call, const std::string& naming) {
  try {
    call();
    ADD_FAILURE() << "accepted; expected a refusal naming '" << naming << "'";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find(naming), std::string::npos) << e.what();
  }
}

fs::path written(const std::string& name, const std::string& text) {
  const fs::path path = fs::temp_directory_path() / ("structnum_targets_test_" + name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(Asce7Spectrum, EveryBranchAtHandComputedPoints) {
  // SDS 1.0, SD1 0.6, TL 8: T0 = 0.12 s, TS = 0.6 s.
  const std::vector<double> periods = {0.06, 0.12, 0.3, 0.6, 1.2, 8.0, 10.0};
  const std::vector<double> design = {0.7, 1.0, 1.0, 1.0, 0.5, 0.075, 0.048};
  const sn::TargetSpectrum d = sn::asce7Spectrum({1.0, 0.6, 8.0, false}, periods);
  const sn::TargetSpectrum m = sn::asce7Spectrum({1.0, 0.6, 8.0, true}, periods);
  for (std::size_t i = 0; i < periods.size(); ++i) {
    SCOPED_TRACE(periods[i]);
    expectClose(d.values[i], design[i]);
    expectClose(m.values[i], 1.5 * design[i]);
  }
  expectClose(*d.peakGroundAcceleration, 0.4);
  expectClose(*m.peakGroundAcceleration, 0.6);
  EXPECT_NE(d.description.find("11.4.5.2"), std::string::npos);
  EXPECT_NE(m.description.find("MCER"), std::string::npos);
}

struct Ec8Case {
  int type;
  char ground;
  // Hand-computed for agR 0.3 g, gammaI 1, 5 % (eta 1): ag S at T = 0, at TB / 2
  // (1.75 ag S), on the plateau (2.5 ag S), at 2 TC (1.25 ag S) and at 3 s (2.5 ag S TC TD / 9).
  double pga, halfTb, plateau, twiceTc, at3;
  double tb, tc;
};

TEST(Ec8Spectrum, EveryGroundTypeOfBothTypes) {
  const std::vector<Ec8Case> cases = {
      {1, 'A', 0.3, 0.525, 0.75, 0.375, 0.75 * 0.4 * 2.0 / 9.0, 0.15, 0.4},
      {1, 'B', 0.36, 0.63, 0.9, 0.45, 0.9 * 0.5 * 2.0 / 9.0, 0.15, 0.5},
      {1, 'C', 0.345, 0.60375, 0.8625, 0.43125, 0.115, 0.2, 0.6},
      {1, 'D', 0.405, 0.70875, 1.0125, 0.50625, 0.18, 0.2, 0.8},
      {1, 'E', 0.42, 0.735, 1.05, 0.525, 1.05 * 0.5 * 2.0 / 9.0, 0.15, 0.5},
      {2, 'A', 0.3, 0.525, 0.75, 0.375, 0.025, 0.05, 0.25},
      {2, 'B', 0.405, 0.70875, 1.0125, 0.50625, 0.03375, 0.05, 0.25},
      {2, 'C', 0.45, 0.7875, 1.125, 0.5625, 0.0375, 0.1, 0.25},
      {2, 'D', 0.54, 0.945, 1.35, 0.675, 0.054, 0.1, 0.3},
      {2, 'E', 0.48, 0.84, 1.2, 0.6, 0.04, 0.05, 0.25},
  };
  for (const Ec8Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + c.ground);
    const std::vector<double> periods = {c.tb / 2.0, (c.tb + c.tc) / 2.0, 2.0 * c.tc, 3.0};
    const sn::TargetSpectrum s = sn::ec8Spectrum({c.type, c.ground, 0.3, 1.0, 0.05}, periods);
    expectClose(*s.peakGroundAcceleration, c.pga);
    expectClose(s.values[0], c.halfTb);
    expectClose(s.values[1], c.plateau);
    expectClose(s.values[2], c.twiceTc);
    EXPECT_NEAR(s.values[3], c.at3, 1e-15);
  }
}

TEST(Ec8Spectrum, VerticalImportanceAndDamping) {
  // Table 3.4, agR 0.3 g: avg 0.27 g (type 1), 0.135 g (type 2); the ground type plays no part.
  const std::vector<double> periods = {0.025, 0.1, 0.3, 2.0};
  const sn::TargetSpectrum v1 = sn::ec8Spectrum({1, 'D', 0.3, 1.0, 0.05, true}, periods);
  const sn::TargetSpectrum v2 = sn::ec8Spectrum({2, 'A', 0.3, 1.0, 0.05, true}, periods);
  const std::vector<double> e1 = {0.54, 0.81, 0.405, 0.030375};
  for (std::size_t i = 0; i < periods.size(); ++i) {
    expectClose(v1.values[i], e1[i]);
    expectClose(v2.values[i], e1[i] / 2.0);
  }
  expectClose(*v1.peakGroundAcceleration, 0.27);
  // gammaI 1.4: ag = 0.42 g; 2 % damping: eta = sqrt(10 / 7); 30 %: sqrt(10 / 35) < 0.55.
  const double plateau[] = {0.5};
  expectClose(sn::ec8Spectrum({1, 'C', 0.3, 1.4, 0.05}, plateau).values[0], 1.2075);
  expectClose(sn::ec8DampingCorrection(0.02), std::sqrt(10.0 / 7.0));
  EXPECT_EQ(sn::ec8DampingCorrection(0.30), 0.55);
  expectClose(sn::ec8Spectrum({1, 'C', 0.3, 1.0, 0.02}, plateau).values[0],
              0.8625 * std::sqrt(10.0 / 7.0));
}

TEST(Targets, BadParametersAndPeriodsRefusedNamingTheValue) {
  const std::vector<double> ok = {0.1, 1.0};
  const std::vector<double> zero = {0.0, 1.0};
  const std::vector<double> down = {1.0, 0.5};
  const std::vector<double> past4 = {1.0, 5.0};
  expectRefused([&] { sn::asce7Spectrum({-1.0, 0.6, 8.0}, ok); }, "sds: -1");
  expectRefused([&] { sn::asce7Spectrum({1.0, 0.6, 0.5}, ok); }, "tl: 0.5");
  expectRefused([&] { sn::asce7Spectrum({1.0, 0.6, 8.0}, zero); }, "0 at position 1");
  expectRefused([&] { sn::asce7Spectrum({1.0, 0.6, 8.0}, down); }, "0.5 at position 2");
  expectRefused([&] { sn::ec8Spectrum({3, 'C', 0.3}, ok); }, "type: 3");
  expectRefused([&] { sn::ec8Spectrum({1, 'F', 0.3}, ok); }, "ground: 'F'");
  expectRefused([&] { sn::ec8Spectrum({1, 'C', 0.0}, ok); }, "agR: 0");
  expectRefused([&] { sn::ec8Spectrum({1, 'C', 0.3, -1.0}, ok); }, "importance: -1");
  expectRefused([&] { sn::ec8Spectrum({1, 'C', 0.3, 1.0, 1.5}, ok); }, "damping: 1.5");
  expectRefused([&] { sn::ec8Spectrum({1, 'C', 0.3}, past4); }, "5 s is beyond 4 s");
  expectRefused([&] { sn::asce7MultiPeriod(ok, std::vector<double>{1.0, -2.0}); }, "-2");
}

TEST(Targets, LogLogInterpolationExactAtTheTablesPeriods) {
  sn::TargetSpectrum t;
  t.periods = {0.1, 1.0, 4.0};
  t.values = {1.0, 0.1, 0.025};  // 0.1 / T
  const std::vector<double> at = {0.1, 0.5, 1.0, 2.0, 4.0};
  const std::vector<double> v = sn::targetAt(t, at);
  EXPECT_EQ(v[0], 1.0);
  EXPECT_EQ(v[2], 0.1);
  EXPECT_EQ(v[4], 0.025);
  expectClose(v[1], 0.2);
  EXPECT_NEAR(v[3], 0.05, 1e-16);
  expectRefused([&] { sn::targetAt(t, std::vector<double>{0.05}); }, "period 0.05 s");
  expectRefused([&] { sn::targetAt(t, std::vector<double>{4.5}); }, "0.1 to 4 s");
}

TEST(TargetFile, ReadsHeadersUnitsAndWhatTheToolWrites) {
  const sn::TargetSpectrum written4 =
      sn::asce7Spectrum({1.0, 0.6, 8.0, true}, sn::kStandardPeriods);
  const sn::TargetSpectrum back = sn::readTargetFile(written("round.csv", sn::targetCsv(written4)));
  EXPECT_EQ(back.periods, written4.periods);
  EXPECT_EQ(back.values, written4.values);
  EXPECT_EQ(back.peakGroundAcceleration, written4.peakGroundAcceleration);
  EXPECT_EQ(back.description, written4.description);

  // A unit in the header, a unit column, no header at all.
  const sn::TargetSpectrum si =
      sn::readTargetFile(written("si.csv", "period [s],psa [m/s2]\n0.1,9.80665\n1,4.903325\n"));
  expectClose(si.values[0], 1.0);
  expectClose(si.values[1], 0.5);
  const sn::TargetSpectrum gal = sn::readTargetFile(
      written("gal.csv", "period,value,unit\n0,490.3325,gal\n0.2,980.665,cm/s2\n2,0.5,g\n"));
  expectClose(gal.values[0], 1.0);
  EXPECT_EQ(gal.values[1], 0.5);
  expectClose(*gal.peakGroundAcceleration, 0.5);
  const sn::TargetSpectrum bare = sn::readTargetFile(written("bare.csv", "0.1,0.3\n1,0.2\n"));
  EXPECT_EQ(bare.periods, (std::vector<double>{0.1, 1.0}));

  expectRefused([] { sn::readTargetFile(written("down.csv", "period_s,psa_g\n1,1\n0.5,1\n")); },
                "line 3: period 0.5 s must be above 1");
  expectRefused([] { sn::readTargetFile(written("neg.csv", "period_s,psa_g\n-1,1\n2,1\n")); },
                "period -1 s");
  expectRefused([] { sn::readTargetFile(written("text.csv", "period_s,psa_g\n0.1,x\n2,1\n")); },
                "value 'x'");
  expectRefused([] { sn::readTargetFile(written("cols.csv", "freq,amp\n1,1\n2,1\n")); },
                "names no period column");
  expectRefused([] { sn::readTargetFile("/nonexistent/target.csv"); }, "cannot read");
}

TEST(ScaleFactor, LeastSquaresOfLnValuesAgainstItsClosedForm) {
  sn::TargetSpectrum target;
  target.periods = {0.1, 10.0};
  target.values = {1.0, 1.0};
  const std::vector<double> periods = {0.5, 1.0, 20.0};
  const std::vector<double> spectrum = {2.0, 8.0, 1.0};
  sn::ScaleOptions o;
  o.periodMin = 0.1;
  o.periodMax = 10.0;
  o.weights = {1.0, 2.0, 5.0};  // the last is outside the range
  // ln f = -(ln 2 + 2 ln 8) / 3: f = 2^(-7/3); misfits -4/3 ln 2 and 2/3 ln 2.
  const sn::ScaleResult r = sn::scaleFactor(target, periods, spectrum, o);
  expectClose(r.factor, std::pow(2.0, -7.0 / 3.0));
  EXPECT_FALSE(r.clamped);
  EXPECT_EQ(r.periodsUsed, 2U);
  EXPECT_NEAR(r.rmsLnMisfit, std::sqrt(8.0 / 9.0) * std::log(2.0), 1e-15);
  EXPECT_NEAR(r.maxRatioDifference, 1.0 - std::pow(2.0, -4.0 / 3.0), 1e-15);
  EXPECT_EQ(r.maxRatioPeriod, 0.5);

  o.minFactor = 0.5;
  o.maxFactor = 4.0;
  const sn::ScaleResult c = sn::scaleFactor(target, periods, spectrum, o);
  EXPECT_EQ(c.factor, 0.5);
  EXPECT_TRUE(c.clamped);
  expectClose(c.unclamped, r.factor);

  o.method = sn::ScaleMethod::period;
  o.period = 0.5;
  o.minFactor.reset();
  EXPECT_EQ(sn::scaleFactor(target, periods, spectrum, o).factor, 0.5);

  const auto refused = [&](sn::ScaleOptions bad, const std::string& naming) {
    expectRefused([&] { sn::scaleFactor(target, periods, spectrum, bad); }, naming);
  };
  sn::ScaleOptions outside = o;
  outside.method = sn::ScaleMethod::leastSquares;
  outside.periodMin = 0.05;
  refused(outside, "0.05 to 10 s is not within the target's 0.1 to 10 s");
  sn::ScaleOptions limits = outside;
  limits.periodMin = 0.1;
  limits.minFactor = 5.0;
  refused(limits, "5 is above 4");
  sn::ScaleOptions weights = limits;
  weights.minFactor.reset();
  weights.weights = {1.0, -1.0, 1.0};
  refused(weights, "weights: -1 at position 2");
  sn::ScaleOptions t1 = o;
  t1.period = 30.0;
  refused(t1, "period: 30 s");
}

TEST(SuiteCheck, HandBuiltSuitePerPeriodAndTheSuiteFactor) {
  sn::TargetSpectrum target;
  target.periods = {0.1, 10.0};
  target.values = {1.0, 1.0};
  target.peakGroundAcceleration = 0.5;
  const std::vector<double> periods = {0.05, 0.5, 1.0, 2.0};
  const std::vector<std::vector<double>> spectra = {{9.0, 1.0, 1.0, 1.0}, {9.0, 0.9, 0.6, 1.2}};
  const std::vector<double> factors = {1.0, 1.0};
  const sn::SuiteCheck a =
      sn::checkSuite(sn::SuiteCode::asce7, target, {0.5, 2.0}, periods, spectra, factors);
  ASSERT_EQ(a.periods.size(), 3U);
  const std::vector<double> means = {0.95, 0.8, 1.1};
  const std::vector<bool> passes = {true, false, true};
  for (std::size_t j = 0; j < 3; ++j) {
    expectClose(a.periods[j].mean, means[j]);
    EXPECT_EQ(a.periods[j].required, 0.9);
    expectClose(a.periods[j].margin, means[j] / 0.9 - 1.0);
    EXPECT_EQ(a.periods[j].pass, passes[j]);
  }
  expectClose(a.suiteFactor, 0.9 / 0.8);
  EXPECT_FALSE(a.pass);
  EXPECT_EQ(a.minimumRecords, 11U);
  EXPECT_FALSE(a.meanPga.has_value());

  // EN 1998-1 with the PGAs 0.5 and 0.3 g against ag S = 0.5 g: the PGA rule governs (1.25).
  const std::vector<double> pgas = {0.5, 0.3};
  const sn::SuiteCheck e = sn::checkSuite(sn::SuiteCode::ec8, target, sn::ec8PeriodRange(2.5),
                                          periods, spectra, factors, pgas, 3);
  EXPECT_EQ(e.periods.size(), 3U);
  expectClose(*e.meanPga, 0.4);
  expectClose(e.suiteFactor, 1.25);
  EXPECT_FALSE(e.pass);
  // The suite scaled by its factor meets both rules, with the count of 3 records.
  const std::vector<double> scaled = {e.suiteFactor, e.suiteFactor};
  const sn::SuiteCheck f =
      sn::checkSuite(sn::SuiteCode::ec8, target, {0.5, 5.0}, periods, spectra, scaled, pgas, 3);
  EXPECT_TRUE(f.pass);

  expectRefused(
      [&] {
        sn::checkSuite(sn::SuiteCode::asce7, target, {0.5, 20.0}, periods, spectra, factors);
      },
      "0.5 to 20 s is not within");
  expectRefused(
      [&] {
        sn::checkSuite(sn::SuiteCode::asce7, target, {0.6, 0.9}, periods, spectra, factors);
      },
      "no period of the spectra");
  const auto range = sn::asce7PeriodRange(1.5, 1.0);
  EXPECT_EQ(range.lower, 0.2);
  EXPECT_EQ(range.upper, 3.0);
}

TEST(SuiteFile, ColumnsByNameAndPathsFromItsFolder) {
  // An absolute path of this system (a drive's on Windows) is taken as it is.
  const fs::path absolute = fs::temp_directory_path() / "x" / "c.at2";
  const fs::path path =
      written("suite.csv", "rank,file_1,file_2,scale_factor,misfit\n1,a.at2,b.at2,1.5,0.2\n2," +
                               absolute.generic_string() + ",,2,0\n");
  const auto entries = sn::readSuiteFile(path);
  ASSERT_EQ(entries.size(), 2U);
  EXPECT_EQ(entries[0].first, path.parent_path() / "a.at2");
  EXPECT_EQ(entries[0].second, path.parent_path() / "b.at2");
  EXPECT_EQ(entries[0].scaleFactor, 1.5);
  EXPECT_EQ(entries[1].first, fs::path(absolute.generic_string()));
  EXPECT_TRUE(entries[1].second.empty());
  expectRefused([] { sn::readSuiteFile(written("s2.csv", "file_1,scale_factor\na,1\n")); },
                "file_1, file_2 and scale_factor");
  expectRefused([] { sn::readSuiteFile(written("s3.csv", "file_1,file_2,scale_factor\na,,-2\n")); },
                "line 2: scale_factor '-2'");
}

TEST(RecordSpectra, InGAndThePairMeasures) {
  sn::Record h1, h2;
  h1.timeStep = h2.timeStep = 0.01;
  h1.unit = sn::AccelerationUnit::centimetresPerSecondSquared;
  h2.unit = sn::AccelerationUnit::centimetresPerSecondSquared;
  for (int k = 0; k < 1000; ++k) {
    const double t = 0.01 * k;
    h1.samples.push_back(200.0 * std::exp(-0.5 * t) * std::sin(6.0 * t));
    h2.samples.push_back(120.0 * std::exp(-0.3 * t) * std::sin(11.0 * t + 0.4));
  }
  const std::vector<double> periods = {0.2, 1.0};
  const std::vector<double> a = sn::recordPsa(h1, periods);
  const std::vector<double> b = sn::recordPsa(h2, periods);
  const double f[] = {5.0, 1.0};
  const double d[] = {0.05};
  const sn::Spectrum s = sn::spectrum(h1.samples, 0.01, f, d);
  expectClose(a[0], s.curves[0].psa[0] / 980.665);
  const auto geo = sn::pairPsa(h1, h2, periods, sn::PairMeasure::geomean);
  const auto r50 = sn::pairPsa(h1, h2, periods, sn::PairMeasure::rotd50);
  const auto r100 = sn::pairPsa(h1, h2, periods, sn::PairMeasure::rotd100);
  for (std::size_t i = 0; i < periods.size(); ++i) {
    expectClose(geo[i], std::sqrt(a[i] * b[i]));
    EXPECT_LE(r50[i], r100[i]);
    EXPECT_GE(r100[i], std::max(a[i], b[i]) * (1.0 - 1e-15));
  }
  EXPECT_EQ(sn::parsePairMeasure("rotd100"), sn::PairMeasure::rotd100);
  expectRefused([] { sn::parsePairMeasure("rotd75"); }, "'rotd75'");
}

}  // namespace
