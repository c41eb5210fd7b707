// The checked geometric-mean spectra GMRotD50 and GMRotI50 of a rotated spectrum: the pairing of
// each angle with the one 90 degrees on, the median over the angles by the rotated spectra's
// percentile kernel, and the period-independent angle that minimises the penalty.
#include "structnum/gmrot.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api/check.hpp"
#include "measures/motion_kernels.hpp"

namespace structnum {

using internal::fail;
using internal::show;

namespace {

// How far an angle of the list may lie from the one 90 degrees on from its partner: the angles
// k step are formed by one product each, so k step and (k + 90 / step) step differ from 90 by
// rounding only.
constexpr double kAngleSlack = 1e-9;

// The number of angles below 90 degrees, each of which has its partner 90 degrees on at that
// many places further in the list.
// Throws: std::invalid_argument unless the angles are 0, step, 2 step, ... below 180 with a step
// that divides 90.
std::size_t halfTurn(const std::vector<double>& angles) {
  if (angles.empty() || angles[0] != 0.0) {
    fail("the rotated spectrum's angles must start at 0 degrees");
  }
  const double step = angles.size() > 1 ? angles[1] - angles[0] : 180.0;
  const std::size_t half = angles.size() / 2;
  bool paired = angles.size() % 2 == 0;
  for (std::size_t k = 0; paired && k < half; ++k) {
    paired = std::fabs(angles[k + half] - (angles[k] + 90.0)) <= kAngleSlack &&
             std::fabs(angles[k] - static_cast<double>(k) * step) <= kAngleSlack;
  }
  if (!paired) {
    fail("the angle step " + show(step) +
         " degrees does not divide 90 degrees: GMRotD pairs each angle with the one 90 degrees "
         "on, which the rotated spectrum must hold (take a step such as 1, 0.5, 5 or 15)");
  }
  return half;
}

}  // namespace

GMRotSpectrum gmrotSpectrum(const RotatedSpectrum& rotated, double maxPeriod) {
  if (!(maxPeriod > 0.0)) {
    fail("the penalty's maximum period " + show(maxPeriod) + " must be positive");
  }
  const std::size_t half = halfTurn(rotated.angles);
  const std::size_t nF = rotated.frequencies.size();
  for (const RotatedCurve& c : rotated.curves) {
    bool matches = c.psaByAngle.size() == nF;
    for (std::size_t j = 0; matches && j < nF; ++j) {
      matches = c.psaByAngle[j].size() == rotated.angles.size();
    }
    if (!matches) {
      fail("the PSA table of damping " + show(c.damping) + " is not one value per frequency (" +
           std::to_string(nF) + ") and angle (" + std::to_string(rotated.angles.size()) + ")");
    }
  }

  GMRotSpectrum result;
  result.frequencies = rotated.frequencies;
  result.angles.assign(rotated.angles.begin(),
                       rotated.angles.begin() + static_cast<std::ptrdiff_t>(half));
  // The periods of the penalty: T = 1 / f up to maxPeriod, with slack for 1 / f's rounding.
  std::vector<std::size_t> penaltyFrequencies;
  for (std::size_t j = 0; j < nF; ++j) {
    if (rotated.frequencies[j] * maxPeriod >= 1.0 - 1e-12) {
      penaltyFrequencies.push_back(j);
      result.penaltyMaxPeriod = std::max(result.penaltyMaxPeriod, 1.0 / rotated.frequencies[j]);
    }
  }
  if (penaltyFrequencies.empty()) {
    double shortest = std::numeric_limits<double>::infinity();
    for (const double f : rotated.frequencies) shortest = std::min(shortest, 1.0 / f);
    fail("no period is at most the penalty's maximum period " + show(maxPeriod) +
         " (the shortest is " + show(shortest) + ")");
  }
  result.penaltyPeriods = penaltyFrequencies.size();

  std::vector<double> sorted(half), penalty(half);
  for (const RotatedCurve& c : rotated.curves) {
    GMRotCurve curve;
    curve.damping = c.damping;
    curve.gmrotd50.resize(nF);
    curve.gmroti50.resize(nF);
    curve.gmrotdByAngle.resize(nF);
    for (std::size_t j = 0; j < nF; ++j) {
      const std::vector<double>& psa = c.psaByAngle[j];
      std::vector<double>& gm = curve.gmrotdByAngle[j];
      gm.resize(half);
      for (std::size_t k = 0; k < half; ++k) gm[k] = std::sqrt(psa[k]) * std::sqrt(psa[k + half]);
      sorted = gm;
      std::sort(sorted.begin(), sorted.end());
      curve.gmrotd50[j] = detail::percentileOfSorted(sorted.data(), half, 50.0);
    }
    // The penalty of each angle, summed over the penalty's periods in their order; a period
    // without motion (GMRotD50 = 0) has no ratio to take.
    std::size_t counted = 0;
    std::fill(penalty.begin(), penalty.end(), 0.0);
    for (const std::size_t j : penaltyFrequencies) {
      const double median = curve.gmrotd50[j];
      if (!(median > 0.0)) continue;
      ++counted;
      for (std::size_t k = 0; k < half; ++k) {
        const double r = curve.gmrotdByAngle[j][k] / median - 1.0;
        penalty[k] += r * r;
      }
    }
    std::size_t best = 0;
    for (std::size_t k = 1; k < half; ++k) {
      if (penalty[k] < penalty[best]) best = k;
    }
    curve.gmroti50Angle = result.angles[best];
    curve.penalty = counted > 0 ? penalty[best] / static_cast<double>(counted) : 0.0;
    for (std::size_t j = 0; j < nF; ++j) curve.gmroti50[j] = curve.gmrotdByAngle[j][best];
    result.curves.push_back(std::move(curve));
  }
  return result;
}

}  // namespace structnum
