// The geometric-mean spectra GMRotD50 and GMRotI50: the definitions on rotated spectra made by
// hand (the median, the penalty, the periods it takes, ties), the symmetries of a real rotation
// (the components swapped or turned by 90 degrees, equal components), the refusals, and the
// GMRotI50 that smc2psa prints for the Whittier pair.
#include "structnum/gmrot.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "structnum/records.hpp"
#include "structnum/rotd.hpp"
#include "structnum/spectra.hpp"
#include "support/test_data.hpp"

namespace {

namespace st = structnum::testing;
using structnum::SubSteps;

// A rotated spectrum at 30 degree steps (angles 0 ... 150) whose GMRotD at frequency j and
// angle k (k = 0, 1, 2) is gm[j][k] exactly: PSA(k) = gm^2, PSA(k + 90) = 1.
structnum::RotatedSpectrum handMade(const std::vector<double>& frequencies,
                                    const std::vector<std::vector<double>>& gm) {
  structnum::RotatedSpectrum r;
  r.frequencies = frequencies;
  r.angles = {0.0, 30.0, 60.0, 90.0, 120.0, 150.0};
  r.percentiles = {50.0};
  structnum::RotatedCurve c;
  c.damping = 0.05;
  for (const std::vector<double>& row : gm) {
    c.psaByAngle.push_back({row[0] * row[0], row[1] * row[1], row[2] * row[2], 1.0, 1.0, 1.0});
  }
  r.curves.push_back(c);
  return r;
}

TEST(GMRot, MedianPenaltyAndItsPeriodsAsDefined) {
  // Periods 0.5, 1 and 2 s; every median is 2. Squared ratios less one, by angle:
  // {0.25, 0, 1}, {1, 0, 0.25}, {0, 9, 0.25}.
  const auto r = handMade({2.0, 1.0, 0.5}, {{1.0, 2.0, 4.0}, {4.0, 2.0, 1.0}, {2.0, 8.0, 1.0}});
  const struct {
    double maxPeriod;
    double angle;
    double penalty;
    std::size_t periods;
  } cases[] = {
      {std::numeric_limits<double>::infinity(), 0.0, 1.25 / 3.0, 3},  // sums {1.25, 9, 1.5}
      {2.0, 0.0, 1.25 / 3.0, 3},
      {1.9999, 30.0, 0.0, 2},  // sums {1.25, 0, 1.25}
      {1.0, 30.0, 0.0, 2},
      {0.5, 30.0, 0.0, 1},
  };
  for (const auto& c : cases) {
    const structnum::GMRotSpectrum g = structnum::gmrotSpectrum(r, c.maxPeriod);
    ASSERT_EQ(g.curves.size(), 1u);
    const structnum::GMRotCurve& curve = g.curves[0];
    EXPECT_EQ(g.angles, (std::vector<double>{0.0, 30.0, 60.0}));
    EXPECT_EQ(g.penaltyPeriods, c.periods) << c.maxPeriod;
    EXPECT_EQ(curve.gmrotd50, (std::vector<double>{2.0, 2.0, 2.0}));
    EXPECT_EQ(curve.gmroti50Angle, c.angle) << c.maxPeriod;
    EXPECT_EQ(curve.penalty, c.penalty) << c.maxPeriod;
    const std::size_t k = static_cast<std::size_t>(c.angle / 30.0);
    for (std::size_t j = 0; j < 3; ++j) {
      EXPECT_EQ(curve.gmroti50[j], curve.gmrotdByAngle[j][k]);
    }
  }
  EXPECT_EQ(structnum::gmrotSpectrum(r, 1.0).penaltyMaxPeriod, 1.0);
  EXPECT_EQ(structnum::gmrotSpectrum(r).curves[0].gmroti50, (std::vector<double>{1.0, 4.0, 2.0}));
}

TEST(GMRot, TiesGoToTheSmallestAngleAndMotionlessPeriodsAreLeftOut) {
  // Squared ratios {0, 0.25, 1} and {0.25, 0, 1}: 0 and 30 degrees tie.
  const auto tie = handMade({2.0, 1.0}, {{2.0, 1.0, 4.0}, {1.0, 2.0, 4.0}});
  EXPECT_EQ(structnum::gmrotSpectrum(tie).curves[0].gmroti50Angle, 0.0);
  // An even count of angles (15 degree steps): the median is the mean of the middle two.
  structnum::RotatedSpectrum even;
  even.frequencies = {1.0};
  for (int k = 0; k < 12; ++k) even.angles.push_back(15.0 * k);
  structnum::RotatedCurve c;
  c.psaByAngle = {{1.0, 9.0, 4.0, 16.0, 25.0, 36.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0}};
  even.curves = {c};
  EXPECT_EQ(structnum::gmrotSpectrum(even).curves[0].gmrotd50[0], 3.5);  // (3 + 4) / 2
  // A period at which most angles have no motion: its median is 0, its ratios undefined; the
  // penalty is that of the other period, and stays finite.
  const auto still = handMade({2.0, 1.0}, {{0.0, 0.0, 3.0}, {4.0, 2.0, 1.0}});
  const structnum::GMRotCurve s = structnum::gmrotSpectrum(still).curves[0];
  EXPECT_EQ(s.gmrotd50[0], 0.0);
  EXPECT_EQ(s.gmroti50Angle, 30.0);
  EXPECT_EQ(s.penalty, 0.0);
}

std::vector<double> synthetic() {
  const structnum::TimeFunction f = structnum::syntheticAcceleration();
  return structnum::resample(f.times, f.values, 0.02);
}

struct Pair {
  std::vector<double> a = synthetic();
  std::vector<double> b = [this] {
    std::vector<double> v(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      v[i] = 0.7 * a[(i + 37) % a.size()] - 0.2 * a[(i * 7) % a.size()];
    }
    return v;
  }();
  std::vector<double> freqs = {0.2, 0.5, 1.0, 2.0, 3.0, 7.0, 12.0, 40.0};
  std::vector<double> dampings = {0.05, 0.02};
};

TEST(GMRot, SwappedOrTurnedComponentsGiveTheSameSpectra) {
  const Pair p;
  std::vector<double> minusA(p.a.size());
  for (std::size_t i = 0; i < p.a.size(); ++i) minusA[i] = -p.a[i];
  for (const double step : {1.0, 0.5, 5.0}) {
    const auto rotated = [&](const std::vector<double>& x, const std::vector<double>& y) {
      return structnum::gmrotSpectrum(
          structnum::rotatedSpectrum(x, y, 0.02, p.freqs, p.dampings, SubSteps::automatic,
                                     structnum::kDefaultRotDPercentiles, step));
    };
    const structnum::GMRotSpectrum g = rotated(p.a, p.b);
    const structnum::GMRotSpectrum swapped = rotated(p.b, p.a);
    const structnum::GMRotSpectrum turned = rotated(p.b, minusA);
    for (std::size_t d = 0; d < p.dampings.size(); ++d) {
      const structnum::GMRotCurve& c = g.curves[d];
      // (b, a) at theta is (a, b) at 90 - theta; (b, -a) at theta is (a, b) at theta.
      EXPECT_EQ(swapped.curves[d].gmrotd50, c.gmrotd50) << step;
      EXPECT_EQ(swapped.curves[d].gmroti50, c.gmroti50) << step;
      EXPECT_EQ(swapped.curves[d].gmroti50Angle, std::fmod(90.0 - c.gmroti50Angle, 90.0)) << step;
      EXPECT_EQ(turned.curves[d].gmrotd50, c.gmrotd50) << step;
      EXPECT_EQ(turned.curves[d].gmroti50, c.gmroti50) << step;
      EXPECT_EQ(turned.curves[d].gmroti50Angle, c.gmroti50Angle) << step;
    }
  }
  // At 0 degrees GMRotD is the geometric mean of the components as recorded.
  const auto s1 = structnum::spectrum(p.a, 0.02, p.freqs, p.dampings);
  const auto s2 = structnum::spectrum(p.b, 0.02, p.freqs, p.dampings);
  const auto r = structnum::rotatedSpectrum(p.a, p.b, 0.02, p.freqs, p.dampings);
  const structnum::GMRotSpectrum g = structnum::gmrotSpectrum(r);
  for (std::size_t d = 0; d < p.dampings.size(); ++d) {
    for (std::size_t j = 0; j < p.freqs.size(); ++j) {
      EXPECT_EQ(g.curves[d].gmrotdByAngle[j][0],
                std::sqrt(s1.curves[d].psa[j]) * std::sqrt(s2.curves[d].psa[j]));
      // A geometric mean of two rotated PSA lies between RotD00 and RotD100.
      EXPECT_GE(g.curves[d].gmrotd50[j], r.curves[d].rotd[0][j]);
      EXPECT_LE(g.curves[d].gmrotd50[j], r.curves[d].rotd[2][j]);
      EXPECT_GE(g.curves[d].gmroti50[j], r.curves[d].rotd[0][j]);
      EXPECT_LE(g.curves[d].gmroti50[j], r.curves[d].rotd[2][j]);
    }
  }
}

// Equal components u: PSA(theta) = |cos theta + sin theta| PSA, so GMRotD(theta) =
// sqrt(|cos 2 theta|) PSA. Of the 90 whole degrees, 45 have |2 theta - 90| > 45 and 45 less:
// GMRotD50 is the mean of sqrt(cos 44) and sqrt(cos 46) times PSA, and the angles nearest it (22,
// 23, 67 and 68 degrees) tie in exact arithmetic, so rounding picks one of them.
TEST(GMRot, EqualComponents) {
  const Pair p;
  const auto g =
      structnum::gmrotSpectrum(structnum::rotatedSpectrum(p.a, p.a, 0.02, p.freqs, p.dampings));
  const auto s = structnum::spectrum(p.a, 0.02, p.freqs, p.dampings);
  const double rad = std::acos(-1.0) / 180.0;
  const double hi = std::sqrt(std::cos(44.0 * rad)), lo = std::sqrt(std::cos(46.0 * rad));
  for (std::size_t d = 0; d < p.dampings.size(); ++d) {
    const structnum::GMRotCurve& c = g.curves[d];
    const double angle = c.gmroti50Angle;
    EXPECT_TRUE(angle == 22.0 || angle == 23.0 || angle == 67.0 || angle == 68.0) << angle;
    const bool nearer44 = angle == 22.0 || angle == 68.0;
    for (std::size_t j = 0; j < p.freqs.size(); ++j) {
      const double psa = s.curves[d].psa[j];
      EXPECT_NEAR(c.gmrotd50[j], 0.5 * (hi + lo) * psa, 1e-14 * psa);
      EXPECT_NEAR(c.gmroti50[j], (nearer44 ? hi : lo) * psa, 1e-14 * psa);
    }
  }
}

TEST(GMRot, RefusesStepsThatDoNotDivideNinetyAndBadPeriods) {
  const Pair p;
  const auto expectRefusal = [](const structnum::RotatedSpectrum& r, double maxPeriod,
                                const std::string& part) {
    try {
      structnum::gmrotSpectrum(r, maxPeriod);
      ADD_FAILURE() << "accepted; expected a message with '" << part << "'";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
  };
  const double inf = std::numeric_limits<double>::infinity();
  for (const double step : {7.0, 0.7, 100.0, 180.0, 60.0}) {
    const auto r = structnum::rotatedSpectrum(p.a, p.b, 0.02, p.freqs, p.dampings, SubSteps::one,
                                              structnum::kDefaultRotDPercentiles, step);
    const std::string shown = step == 0.7 ? "0.7" : std::to_string(static_cast<int>(step));
    expectRefusal(r, inf, "angle step " + shown + " degrees does not divide 90");
  }
  // Steps that divide 90 are taken, 90 itself (the components as recorded) too.
  for (const double step : {90.0, 45.0, 0.25, 0.1}) {
    const auto r = structnum::rotatedSpectrum(p.a, p.b, 0.02, p.freqs, p.dampings, SubSteps::one,
                                              structnum::kDefaultRotDPercentiles, step);
    EXPECT_EQ(structnum::gmrotSpectrum(r).angles.size(),
              static_cast<std::size_t>(std::round(90.0 / step)));
  }
  const auto r = structnum::rotatedSpectrum(p.a, p.b, 0.02, p.freqs, p.dampings);
  for (const double bad : {0.0, -1.0, std::nan("")}) {
    expectRefusal(r, bad, "maximum period");
  }
  expectRefusal(r, 0.02, "no period is at most the penalty's maximum period 0.02 (the shortest is");
  structnum::RotatedSpectrum broken = r;
  broken.curves[1].psaByAngle[3].pop_back();
  expectRefusal(broken, inf, "the PSA table of damping 0.02");
  broken = r;
  broken.angles.clear();
  expectRefusal(broken, inf, "angles must start at 0");
}

// smc2psa's GMRotI50 of the Whittier pair (one sub-step). The penalty over all 112 periods of
// the file, as printed, picks 35 degrees, the angle the file states (gmroti50angle=35.0); the
// minimum is flat, and over the 79 periods printed exactly (three decimals or fewer) alone it
// moves to 34 degrees, so the period set of the penalty matters and the test takes the file's.
// At 35 degrees our GMRotI50 agrees within 1e-4 (largest 4e-5) at 71 of those 79 periods; at
// the other 8 (0.06, 0.085, 0.09, 0.095, 0.11, 0.22, 1.6 and 1.7 s) smc2psa's value is 0.1 % to
// 20 % lower. The program searches for the peak of each rotated component only among a subset
// of time points near the components' peaks: a direction whose peak comes elsewhere gets too
// low a PSA, which drags the geometric mean down. Its RotD00 shows the fault at 17 of the 79
// periods (up to 28 % below the exact value), among them those 8. So the test asks for 1e-4
// wherever the program's RotD00 agrees with ours within 1e-4, and elsewhere only that its value
// is not above ours (a subset of the time points can only lower a peak).
TEST(GMRotPublished, WhittierCatskillGMRotI50) {
  STRUCTNUM_REQUIRE_DATA("records/A-CAT090.AT2.smc");
  STRUCTNUM_REQUIRE_DATA("records/A-CAT180.AT2.smc");
  STRUCTNUM_REQUIRE_DATA("refs/Boore_smc2psa_Whittier_A-CAT_rot_5pct.csv");
  const auto c1 = structnum::readRecord(st::dataDir() / "records/A-CAT090.AT2.smc");
  const auto c2 = structnum::readRecord(st::dataDir() / "records/A-CAT180.AT2.smc");
  const auto table =
      st::readCsvCells(st::dataDir() / "refs/Boore_smc2psa_Whittier_A-CAT_rot_5pct.csv");
  ASSERT_EQ(table.size(), 112u);
  std::vector<double> f;
  for (const auto& row : table) f.push_back(1.0 / std::stod(row[0]));
  const std::vector<double> dampings = {0.05};
  const auto r =
      structnum::rotatedSpectrum(c1.samples, c2.samples, c1.timeStep, f, dampings, SubSteps::one);
  const structnum::GMRotSpectrum g = structnum::gmrotSpectrum(r);
  const structnum::GMRotCurve& c = g.curves[0];
  EXPECT_EQ(g.penaltyPeriods, 112u);
  EXPECT_EQ(c.gmroti50Angle, 35.0);
  std::size_t exact = 0, close = 0, within = 0;
  for (std::size_t k = 0; k < table.size(); ++k) {
    std::string p = table[k][0];
    while (p.back() == '0') p.pop_back();
    if (p.size() - p.find('.') - 1 > 3) continue;
    ++exact;
    const double published = std::stod(table[k][3]);
    const double rotd00 = std::stod(table[k][4]);
    const double ours = c.gmroti50[k];
    if (std::fabs(ours - published) <= 1e-4 * published) ++within;
    const bool subsetFault = rotd00 < r.curves[0].rotd[0][k] * (1.0 - 1e-4);
    if (!subsetFault) {
      ++close;
      EXPECT_LE(std::fabs(ours - published), 1e-4 * published)
          << "T = " << table[k][0] << " s: " << ours << " against " << published;
    } else {
      EXPECT_LE(published, ours * (1.0 + 1e-4))
          << "T = " << table[k][0] << " s: " << ours << " against " << published;
    }
  }
  EXPECT_EQ(exact, 79u);
  EXPECT_EQ(close, 62u);
  EXPECT_GE(within, 71u);
}

}  // namespace
