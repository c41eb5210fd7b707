// The orientation-independent spectra of a pair of horizontal components (RotD00 ... RotD100,
// Boore 2010, BSSA 100(4)).
//
// Every function is stateless and checks its inputs before any arithmetic, throwing
// std::invalid_argument with a message that names the argument at fault, as spectrum() does.
// The oscillator follows spectrum()'s recurrence operation for operation: the rotated spectra at
// 0 and 90 degrees are the two components' PSA bit for bit.
#ifndef STRUCTNUM_ROTD_HPP
#define STRUCTNUM_ROTD_HPP

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "structnum/spectra.hpp"

namespace structnum {

// The percentiles that rotatedSpectrum gives unless told otherwise: RotD00, RotD50 and RotD100.
inline constexpr std::array<double, 3> kDefaultRotDPercentiles = {0.0, 50.0, 100.0};

// One damping of a rotated spectrum.
struct RotatedCurve {
  double damping = 0.0;
  // rotd[p][j]: the percentiles[p]-th percentile over the angles of the PSA at frequency j.
  std::vector<std::vector<double>> rotd;
  // The angle [degrees] of the smallest (RotD00) and of the largest (RotD100) PSA at each
  // frequency; of equal values the smallest angle.
  std::vector<double> rotd00Angle, rotd100Angle;
  // psaByAngle[j][k]: PSA(angles[k]) at frequency j.
  std::vector<std::vector<double>> psaByAngle;
};

// The rotated spectra of a pair: frequencies, angles and percentiles as used, one curve per
// damping in the given order. Units as spectrum()'s PSA: those of the records.
struct RotatedSpectrum {
  std::vector<double> frequencies;
  std::vector<double> angles;
  std::vector<double> percentiles;
  std::vector<RotatedCurve> curves;
};

// For each frequency and damping, the relative displacements u1(t), u2(t) of the oscillator
// under the two components (the sub-steps of `rule`, as spectrum()), and for each angle
// theta = 0, angleStep, 2 angleStep, ... below 180 degrees the peak over t of
// |u1 cos theta + u2 sin theta|, PSA(theta) = w^2 peak. RotDnn is the nn-th percentile over the
// n angles by linear interpolation between the sorted values at position nn / 100 (n - 1)
// (RotD50 of 180 angles is the mean of the 90th and 91st smallest). The peak over t of a
// rotated component is attained at the rim of the orbit (u1, u2): the histories of all the
// frequencies and dampings advance together in the processor's lanes, by windows of at most
// 1024 points per oscillator and component (about 16 KiB per oscillator in all, not the whole
// histories), and of each window only the points that lie outside a disk, by sectors of the
// plane, that the peaks so far bound from below are evaluated at every angle, with the same
// operations as at every sample; the others are certain not to raise a peak, so the result is
// the maximum over all samples bit for bit. cos theta and sin theta come from the
// angle's distance to the nearest multiple of 90 degrees, so that PSA(0) and PSA(90) are the
// components' PSA exactly and the pair (u2, -u1), the pair turned by 90 degrees, has the same
// RotDnn bit for bit when 90 is a multiple of the step.
// The components must have the same time step (one argument) and the same number of samples:
// components of different lengths are refused rather than cut to the shorter, since a cut
// record silently loses the part of the motion that may hold the peak of one direction, and the
// caller alone knows whether the samples are aligned at the start. pairs.hpp pairs two records
// by one rule (units, steps, stated starts, lengths) before this.
// Throws: std::invalid_argument for the inputs spectrum() refuses (for either component), for
// components of different lengths (naming both lengths), a percentile outside [0, 100] or an
// empty list of them, an angle step not in [0.001, 180], and when the history of an oscillator
// would have more than 2^31 - 1 points.
RotatedSpectrum rotatedSpectrum(std::span<const double> first,
                                std::span<const double> second,
                                double timeStep,
                                std::span<const double> frequencies,
                                std::span<const double> dampings,
                                SubSteps rule = SubSteps::automatic,
                                std::span<const double> percentiles = kDefaultRotDPercentiles,
                                double angleStep = 1.0);

// The measures of the rotated spectra in one sentence each, as reports and help texts give them
// (the tool's `rotd --help` and the definitions of its JSON output). PSA(theta) is the PSA of the
// pair turned to theta.
inline constexpr std::string_view kRotDDefinition =
    "the nn-th percentile over the angles theta (0 to 180 deg by the angle step) of PSA(theta), "
    "the PSA of the pair turned to theta, h1 cos(theta) + h2 sin(theta); linear between the "
    "sorted values at position nn/100 (n - 1)";
inline constexpr std::string_view kRotD50Definition =
    "the median over the angles: the spectrum of NGA-West2 and of the hazard models and "
    "ground-motion models built on it";
inline constexpr std::string_view kRotD100Definition =
    "the largest over the angles, the maximum direction that ASCE 7-16 and 7-22 ask for";
inline constexpr std::string_view kRotD00Definition =
    "the smallest over the angles, the minimum direction";
inline constexpr std::string_view kRotD00AngleDefinition =
    "the angle of RotD00, measured from H1 towards H2 (the smallest of equal values)";
inline constexpr std::string_view kRotD100AngleDefinition =
    "the angle of RotD100, measured from H1 towards H2 (the smallest of equal values)";

}  // namespace structnum

#endif  // STRUCTNUM_ROTD_HPP
