// The bilinear response of the C++ API: far above its yield strength it is the elastic spectrum's
// oscillator; Newmark's method converges on the exact integrator as its sub-steps shrink; under a
// constant ground acceleration the undamped system follows its hand solution through the elastic
// and the yielding phase; the energies balance; bad inputs are refused by name.
#include "structnum/inelastic.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "structnum/spectra.hpp"

namespace {

using structnum::InelasticIntegrator;
using structnum::InelasticOptions;
using structnum::inelasticResponse;

constexpr double kPi = 3.141592653589793;

// The library's synthetic record (about 0.3 g peak, in g) at 0.02 s.
const std::vector<double>& synthetic() {
  static const std::vector<double> record = [] {
    const structnum::TimeFunction f = structnum::syntheticAcceleration();
    return structnum::resample(f.times, f.values, 0.02);
  }();
  return record;
}

TEST(InelasticResponse, AboveTheElasticPeakForceIsTheElasticSpectrum) {
  const std::vector<double> periods = {0.1, 0.35, 1.0, 3.0};
  const std::vector<double> dampings = {0.0, 0.05, 0.2};
  std::vector<double> frequencies;
  for (const double t : periods) frequencies.push_back(1.0 / t);
  const structnum::Spectrum elastic =
      structnum::spectrum(synthetic(), 0.02, frequencies, dampings, structnum::SubSteps::one);
  for (std::size_t d = 0; d < dampings.size(); ++d) {
    for (std::size_t i = 0; i < periods.size(); ++i) {
      const double sd = elastic.curves[d].sd[i];
      for (const double alpha : {0.0, 0.1}) {
        const structnum::InelasticResponse r =
            inelasticResponse(synthetic(), 0.02, periods[i], dampings[d], 2.0 * sd, {alpha});
        const double omega = 2.0 * kPi / periods[i];
        EXPECT_NEAR(r.peakDisplacement, sd, 1e-12 * sd) << periods[i] << " " << dampings[d];
        EXPECT_NEAR(omega * omega * r.peakDisplacement, elastic.curves[d].psa[i],
                    1e-12 * elastic.curves[d].psa[i]);
        EXPECT_EQ(r.excursions, 0);
        EXPECT_EQ(r.hystereticEnergy, 0.0);
      }
    }
  }
}

TEST(InelasticResponse, NewmarkConvergesOnTheExactIntegrator) {
  for (const double alpha : {0.0, 0.05}) {
    const double period = 0.5, damping = 0.05;
    const double u0 = inelasticResponse(synthetic(), 0.02, period, damping,
                                        std::numeric_limits<double>::infinity())
                          .peakDisplacement;
    const double uy = 0.3 * u0;
    const structnum::InelasticResponse exact =
        inelasticResponse(synthetic(), 0.02, period, damping, uy, {alpha});
    EXPECT_GT(exact.excursions, 5);
    double previous = std::numeric_limits<double>::infinity();
    double error = 0.0;
    for (int m = 1; m <= 1024; m *= 2) {
      const structnum::InelasticResponse newmark = inelasticResponse(
          synthetic(), 0.02, period, damping, uy, {alpha, InelasticIntegrator::newmark, m});
      error =
          std::fabs(newmark.hystereticEnergy - exact.hystereticEnergy) / exact.hystereticEnergy +
          std::fabs(newmark.inputEnergy - exact.inputEnergy) / exact.inputEnergy;
      if (m >= 16) {
        EXPECT_LT(error, previous) << "alpha " << alpha << ", " << m << " sub-steps";
      }
      previous = error;
    }
    EXPECT_LT(error, 1e-6) << "alpha " << alpha;
  }
}

// Undamped, from rest, under ag = -p (p > 0): elastic until u = uy at cos(w t1) = 1 - uy w^2 / p,
// then yielding under u'' + alpha w^2 u = p - (1 - alpha) w^2 uy until the velocity vanishes at
// the peak, then elastic about the new offset without yielding again.
TEST(InelasticResponse, ConstantGroundAccelerationFollowsTheHandSolution) {
  const double period = 1.0, omega = 2.0 * kPi, k = omega * omega, uy = 0.1;
  const double p = 0.7 * k * uy;  // static deflection 0.07: the dynamic one 0.14 yields
  const std::vector<double> record(401, -p);
  const double c1 = 1.0 - uy * k / p;
  const double v1 = p / omega * std::sqrt(1.0 - c1 * c1);
  for (const double alpha : {0.0, 0.1}) {
    double peak = 0.0;
    if (alpha == 0.0) {
      peak = uy + v1 * v1 / (2.0 * (k * uy - p));
    } else {
      const double wa = std::sqrt(alpha) * omega;
      const double centre = (p - (1.0 - alpha) * k * uy) / (alpha * k);
      peak = centre + std::hypot(uy - centre, v1 / wa);
    }
    const structnum::InelasticResponse r =
        inelasticResponse(record, 0.01, period, 0.0, uy, {alpha});
    EXPECT_NEAR(r.peakDisplacement, peak, 1e-13 * peak) << "alpha " << alpha;
    EXPECT_EQ(r.excursions, 1);
    const double plastic = (1.0 - alpha) * k * uy * (peak - uy);
    EXPECT_NEAR(r.hystereticEnergy, plastic, 1e-12 * plastic);
    // Undamped, the relative input energy -integral ag du is p times the final displacement.
    EXPECT_EQ(r.dampingEnergy, 0.0);
    EXPECT_NEAR(r.inputEnergy, r.kineticEnergy + r.strainEnergy + r.hystereticEnergy,
                1e-12 * r.inputEnergy);
  }
}

TEST(InelasticResponse, EnergyBalanceClosesToTheInputEnergy) {
  // Heavy damping and low strengths among them: there the velocity of a yielding system can
  // return to zero and leave again between two scan points, which only the search of the
  // extremes between them finds.
  for (const double period : {0.05, 0.2, 1.0, 4.0}) {
    for (const double damping : {0.0, 0.05, 0.5, 0.95}) {
      for (const double alpha : {0.0, 0.02, 0.3}) {
        for (const double strength : {0.25, 0.05}) {
          const double u0 = inelasticResponse(synthetic(), 0.02, period, damping,
                                              std::numeric_limits<double>::infinity())
                                .peakDisplacement;
          const structnum::InelasticResponse r =
              inelasticResponse(synthetic(), 0.02, period, damping, strength * u0, {alpha});
          const double balance =
              r.kineticEnergy + r.dampingEnergy + r.strainEnergy + r.hystereticEnergy;
          EXPECT_NEAR(balance, r.inputEnergy, 1e-9 * r.inputEnergy)
              << period << " " << damping << " " << alpha << " " << strength;
          EXPECT_GT(r.hystereticEnergy, 0.0);
        }
      }
    }
  }
}

// White noise (a 64-bit linear congruential generator, uniform in [-1, 1)) at 0.01 s: under it a
// heavily damped yielding system's velocity returns to zero and leaves again within a fraction
// of a step, and each such reversal must be found for the energies to balance.
TEST(InelasticResponse, EnergyBalanceClosesUnderWhiteNoiseWithHeavyDamping) {
  std::vector<double> noise(2001, 0.0);
  unsigned long long state = 12345;
  for (std::size_t i = 1; i + 1 < noise.size(); ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    noise[i] = static_cast<double>(static_cast<long long>(state >> 11) - (1LL << 52)) /
               static_cast<double>(1LL << 52);
  }
  for (const double period : {0.1, 0.5}) {
    for (const double damping : {0.5, 0.95}) {
      for (const double alpha : {0.1, 0.6}) {
        const double u0 =
            inelasticResponse(noise, 0.01, period, damping, std::numeric_limits<double>::infinity())
                .peakDisplacement;
        const structnum::InelasticResponse r =
            inelasticResponse(noise, 0.01, period, damping, 0.05 * u0, {alpha});
        const double balance =
            r.kineticEnergy + r.dampingEnergy + r.strainEnergy + r.hystereticEnergy;
        EXPECT_NEAR(balance, r.inputEnergy, 1e-9 * r.inputEnergy)
            << period << " " << damping << " " << alpha;
        EXPECT_EQ(r.stalledSteps, 0);
      }
    }
  }
}

TEST(InelasticResponse, RefusesBadInputNamingTheValue) {
  const std::vector<double> record = {0.0, 0.1, -0.2, 0.0};
  const double inf = std::numeric_limits<double>::infinity();
  struct Bad {
    double period, damping, uy, alpha;
    int subSteps;
    const char* message;
  };
  for (const Bad b :
       {Bad{-1.0, 0.05, 1.0, 0.0, 1, "period: -1"}, Bad{0.0, 0.05, 1.0, 0.0, 1, "period: 0"},
        Bad{inf, 0.05, 1.0, 0.0, 1, "period: inf"},
        Bad{1.0, 1.0, 1.0, 0.0, 1, "damping 1 must be in [0, 1)"},
        Bad{1.0, -0.1, 1.0, 0.0, 1, "damping -0.1"},
        Bad{1.0, 0.05, 0.0, 0.0, 1, "yieldDisplacement: 0"},
        Bad{1.0, 0.05, 1.0, 1.0, 1, "hardening 1 must be in [0, 1)"},
        Bad{1.0, 0.05, 1.0, -0.5, 1, "hardening -0.5"},
        Bad{1.0, 0.05, 1.0, 0.0, 0, "newmarkSubSteps: 0"}}) {
    try {
      inelasticResponse(record, 0.01, b.period, b.damping, b.uy,
                        {b.alpha, InelasticIntegrator::newmark, b.subSteps});
      ADD_FAILURE() << "accepted " << b.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(inelasticResponse(std::vector<double>{1.0}, 0.01, 1.0, 0.05, 1.0),
               std::invalid_argument);
  EXPECT_THROW(inelasticResponse(record, 0.0, 1.0, 0.05, 1.0), std::invalid_argument);
}

}  // namespace
