// Target spectra: the design spectra of ASCE/SEI 7-22 and EN 1998-1, the multi-period table, the
// checks of a target, and its log-log interpolation.
#include "structnum/targets.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "api/check.hpp"
#include "api/target_checks.hpp"
#include "structnum/units.hpp"
#include "targets/target_kernels.hpp"

namespace structnum {

using internal::fail;
using internal::show;

namespace internal {

void checkTargetPeriods(std::span<const double> periods, const char* what) {
  if (periods.empty()) fail(std::string(what) + ": none given");
  for (std::size_t i = 0; i < periods.size(); ++i) {
    const double t = periods[i];
    if (!std::isfinite(t) || t <= 0.0) {
      fail(std::string(what) + ": " + show(t) + " at position " + std::to_string(i + 1) +
           " must be positive and finite");
    }
    if (i > 0 && !(t > periods[i - 1])) {
      fail(std::string(what) + ": " + show(t) + " at position " + std::to_string(i + 1) +
           " must be above " + show(periods[i - 1]) + " before it (strictly increasing)");
    }
  }
}

void checkPositiveValues(std::span<const double> values, const char* what) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!std::isfinite(values[i]) || values[i] <= 0.0) {
      fail(std::string(what) + ": " + show(values[i]) + " at position " + std::to_string(i + 1) +
           " must be positive and finite");
    }
  }
}

void checkRangeInTarget(const TargetSpectrum& target, double lower, double upper) {
  if (!std::isfinite(lower) || !std::isfinite(upper) || lower <= 0.0 || upper < lower) {
    fail("period range: " + show(lower) + " to " + show(upper) +
         " s must be positive and finite, the lower bound not above the upper");
  }
  if (lower < target.periods.front() || upper > target.periods.back()) {
    fail("period range: " + show(lower) + " to " + show(upper) + " s is not within the target's " +
         show(target.periods.front()) + " to " + show(target.periods.back()) + " s");
  }
}

}  // namespace internal

namespace {

std::string periodsText(std::span<const double> periods) {
  return show(periods.front()) + " to " + show(periods.back()) + " s";
}

}  // namespace

void checkTarget(const TargetSpectrum& target) {
  if (target.periods.size() != target.values.size()) {
    fail("target: " + std::to_string(target.periods.size()) + " periods but " +
         std::to_string(target.values.size()) + " values");
  }
  if (target.periods.size() < 2) {
    fail("target: " + std::to_string(target.periods.size()) +
         " periods, at least 2 are needed to interpolate");
  }
  internal::checkTargetPeriods(target.periods, "target periods");
  internal::checkPositiveValues(target.values, "target values");
}

std::vector<double> targetAt(const TargetSpectrum& target, std::span<const double> periods) {
  checkTarget(target);
  for (std::size_t i = 0; i < periods.size(); ++i) {
    const double t = periods[i];
    if (!std::isfinite(t) || t < target.periods.front() || t > target.periods.back()) {
      fail("period " + show(t) + " s at position " + std::to_string(i + 1) +
           " is outside the target's " + periodsText(target.periods));
    }
  }
  std::vector<double> out(periods.size());
  for (std::size_t i = 0; i < periods.size(); ++i) {
    out[i] = detail::logLogAt(target.periods.data(), target.values.data(), target.periods.size(),
                              periods[i]);
  }
  return out;
}

TargetSpectrum asce7Spectrum(const Asce7Parameters& p, std::span<const double> periods) {
  const std::array<std::pair<const char*, double>, 3> named = {
      {{"sds", p.sds}, {"sd1", p.sd1}, {"tl", p.tl}}};
  for (const auto& [what, v] : named) {
    if (!std::isfinite(v) || v <= 0.0) {
      fail(std::string(what) + ": " + show(v) + " must be positive and finite");
    }
  }
  if (p.sd1 / p.sds > p.tl) {
    fail("tl: " + show(p.tl) + " s is below TS = SD1/SDS = " + show(p.sd1 / p.sds) + " s");
  }
  internal::checkTargetPeriods(periods, "periods");
  const double factor = p.mcer ? 1.5 : 1.0;
  TargetSpectrum target;
  target.periods.assign(periods.begin(), periods.end());
  target.values.resize(periods.size());
  for (std::size_t i = 0; i < periods.size(); ++i) {
    target.values[i] = factor * detail::asce7DesignValue(p.sds, p.sd1, p.tl, periods[i]);
  }
  target.peakGroundAcceleration = factor * detail::asce7DesignValue(p.sds, p.sd1, p.tl, 0.0);
  target.damping = 0.05;
  target.description = std::string(p.mcer ? "ASCE 7-22 MCER spectrum (11.4.6: 1.5 x design)"
                                          : "ASCE 7-22 two-period design spectrum (11.4.5.2)") +
                       ": SDS " + show(p.sds) + " g, SD1 " + show(p.sd1) + " g, TL " + show(p.tl) +
                       " s";
  return target;
}

TargetSpectrum asce7MultiPeriod(std::span<const double> periods,
                                std::span<const double> values,
                                std::string description) {
  if (periods.size() != values.size()) {
    fail("multi-period spectrum: " + std::to_string(periods.size()) + " periods but " +
         std::to_string(values.size()) + " values");
  }
  TargetSpectrum target;
  std::size_t from = 0;
  if (!periods.empty() && periods.front() == 0.0) {
    internal::checkPositiveValues(values.subspan(0, 1), "multi-period values");
    target.peakGroundAcceleration = values.front();
    from = 1;
  }
  target.periods.assign(periods.begin() + static_cast<std::ptrdiff_t>(from), periods.end());
  target.values.assign(values.begin() + static_cast<std::ptrdiff_t>(from), values.end());
  internal::checkTargetPeriods(target.periods, "multi-period periods");
  internal::checkPositiveValues(target.values, "multi-period values");
  checkTarget(target);
  target.description = std::move(description);
  return target;
}

Ec8Corners ec8Corners(int type, char ground, bool vertical) {
  if (type != 1 && type != 2) fail("type: " + std::to_string(type) + " must be 1 or 2");
  const char g = static_cast<char>(std::toupper(static_cast<unsigned char>(ground)));
  if (g < 'A' || g > 'E') fail(std::string("ground: '") + ground + "' must be A, B, C, D or E");
  if (vertical) {
    // Table 3.4: avg/ag, TB, TC, TD.
    return type == 1 ? Ec8Corners{0.90, 0.05, 0.15, 1.0} : Ec8Corners{0.45, 0.05, 0.15, 1.0};
  }
  // Table 3.2 (type 1) and table 3.3 (type 2), ground types A to E: S, TB, TC, TD.
  static constexpr std::array<Ec8Corners, 5> kType1 = {{{1.0, 0.15, 0.4, 2.0},
                                                        {1.2, 0.15, 0.5, 2.0},
                                                        {1.15, 0.20, 0.6, 2.0},
                                                        {1.35, 0.20, 0.8, 2.0},
                                                        {1.4, 0.15, 0.5, 2.0}}};
  static constexpr std::array<Ec8Corners, 5> kType2 = {{{1.0, 0.05, 0.25, 1.2},
                                                        {1.35, 0.05, 0.25, 1.2},
                                                        {1.5, 0.10, 0.25, 1.2},
                                                        {1.8, 0.10, 0.30, 1.2},
                                                        {1.6, 0.05, 0.25, 1.2}}};
  const auto index = static_cast<std::size_t>(g - 'A');
  return type == 1 ? kType1[index] : kType2[index];
}

double ec8DampingCorrection(double damping) {
  if (!std::isfinite(damping) || damping < 0.0 || damping >= 1.0) {
    fail("damping: " + show(damping) + " must be in [0, 1)");
  }
  return std::max(std::sqrt(10.0 / (5.0 + 100.0 * damping)), 0.55);
}

TargetSpectrum ec8Spectrum(const Ec8Parameters& p, std::span<const double> periods) {
  const Ec8Corners c = ec8Corners(p.type, p.ground, p.vertical);
  if (!std::isfinite(p.agR) || p.agR <= 0.0) {
    fail("agR: " + show(p.agR) + " g must be positive and finite");
  }
  if (!std::isfinite(p.importance) || p.importance <= 0.0) {
    fail("importance: " + show(p.importance) + " must be positive and finite");
  }
  const double eta = ec8DampingCorrection(p.damping);
  internal::checkTargetPeriods(periods, "periods");
  if (periods.back() > 4.0) {
    fail("periods: " + show(periods.back()) +
         " s is beyond 4 s, the longest period EN 1998-1 defines the elastic spectrum at");
  }
  const double ag = p.importance * p.agR;
  const double base = c.soilFactor * ag;
  const double plateau = p.vertical ? 3.0 : 2.5;
  TargetSpectrum target;
  target.periods.assign(periods.begin(), periods.end());
  target.values.resize(periods.size());
  for (std::size_t i = 0; i < periods.size(); ++i) {
    target.values[i] = detail::ec8Value(base, plateau, eta, c.tb, c.tc, c.td, periods[i]);
  }
  target.peakGroundAcceleration = base;
  target.damping = p.damping;
  const char ground = static_cast<char>(std::toupper(static_cast<unsigned char>(p.ground)));
  std::string text =
      "EN 1998-1 Type " + std::to_string(p.type) +
      (p.vertical
           ? " vertical elastic spectrum (3.2.2.3): avg/ag "
           : std::string(" horizontal elastic spectrum (3.2.2.2), ground ") + ground + ": S ") +
      show(c.soilFactor) + ", agR " + show(p.agR) + " g, gammaI " + show(p.importance) + ", ag " +
      show(ag) + " g, TB " + show(c.tb) + " s, TC " + show(c.tc) + " s, TD " + show(c.td) +
      " s, damping " + show(p.damping) + " (eta " + show(eta) + ")";
  target.description = std::move(text);
  return target;
}

}  // namespace structnum
