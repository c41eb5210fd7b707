// Scalar measures of ground-acceleration records as ground-motion databases list them: peak
// ground acceleration, velocity and displacement (of one component and of a pair turned over the
// horizontal angles), Arias intensity and the Husid curve, significant durations, cumulative
// absolute velocity (whole, Kramer and Mitchell's CAV5 and EPRI's standardized CAV) and the
// spectrum intensity.
//
// The record is the piecewise-linear function through its samples at the constant step, the first
// sample at t = 0. Nothing is done to it first: no baseline correction, no filtering, no mean
// removed; velocity and displacement are integrated from rest by the trapezoidal rule. Every
// integral of a^2 and |a| is exact for the piecewise-linear record but for the rounding of its
// terms, summed step by step in time order. Every input is checked before any arithmetic; a failed
// check throws std::invalid_argument naming the argument and the value at fault.
#ifndef STRUCTNUM_MEASURES_HPP
#define STRUCTNUM_MEASURES_HPP

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "structnum/records.hpp"

namespace structnum {

// The standard gravity of the Arias intensity [m/s2].
inline constexpr double kStandardGravity = 9.80665;

// Peaks of a record and of its integrals from rest by the trapezoidal rule: with accelerations
// in A and times in s, pga in A, pgv in A s, pgd in A s^2.
struct PeakMotions {
  double pga = 0.0, pgv = 0.0, pgd = 0.0;
};

// Velocity and displacement from rest by the trapezoidal rule: v[0] = 0, v[i + 1] = v[i] +
// 0.5 * dt * (a[i] + a[i + 1]), and d the same of v.
struct GroundMotion {
  std::vector<double> velocity, displacement;
};

// Throws (every function here): std::invalid_argument when the record has fewer than 2 samples
// or a non-finite one, or the time step is not positive and finite.
GroundMotion groundMotion(std::span<const double> record, double timeStep);
PeakMotions peakMotions(std::span<const double> record, double timeStep);

// The angles of a rotated pair: 0 to 179 degrees in steps of 1.
inline constexpr std::size_t kRotationAngles = 180;

// The peaks of a horizontal pair turned to each angle theta = 0, 1, ..., 179 degrees: of the
// series h1 cos(theta) + h2 sin(theta) of acceleration, velocity and displacement (the last two
// of each component from rest as groundMotion gives them), units as PeakMotions.
struct RotatedPeakMotions {
  std::array<double, kRotationAngles> pga{}, pgv{}, pgd{};
};

// Throws: also when the two components differ in their number of samples.
RotatedPeakMotions rotatedPeakMotions(std::span<const double> h1,
                                      std::span<const double> h2,
                                      double timeStep);

// The percentile (0 to 100) of the values over the angles, as the rotated spectra define RotDnn:
// the values sorted, then linearly interpolated between the order statistics at the position
// percent / 100 * (n - 1) (from 0). RotD00 is the least, RotD100 the largest, RotD50 with 180
// angles the mean of the 90th and 91st.
// Throws: std::invalid_argument when percent is outside [0, 100], values is empty or a value is
// not finite.
double rotDPercentile(std::span<const double> values, double percent);

// RotD00, RotD50 and RotD100 of PGA, PGV and PGD of a pair.
struct RotDPeakMotions {
  PeakMotions rotd00, rotd50, rotd100;
};
RotDPeakMotions rotDPeakMotions(std::span<const double> h1,
                                std::span<const double> h2,
                                double timeStep);

// Arias intensity pi / (2 g) * integral of a^2 dt [m/s], g = kStandardGravity, the record's values
// in `unit` converted to m/s2; each step adds h (a0^2 + a0 a1 + a1^2) / 3 of the record's values,
// and the sum is converted once at the end.
double ariasIntensity(std::span<const double> record, double timeStep, AccelerationUnit unit);

// The Husid curve: the running integral of a^2 at every sample over its value at the end, from 0
// to 1.
// Throws: also when every sample is 0 (the curve has no scale).
std::vector<double> husidCurve(std::span<const double> record, double timeStep);

// The time [s, from the first sample] at which the Husid curve first reaches `fraction` (0 to 1).
// Within the step where it does, the curve is the cubic in t of the integral of the linear a(t)
// squared; its root is solved for (by bisection of the monotonic cubic to adjacent doubles), not
// interpolated linearly between the samples. Where a(t) is 0 at the crossing, the curve is flat
// there to third order and the crossing moves by the cube root of the rounding of the level (for a
// record of n steps about (n * 1e-16)^(1/3) of a step); elsewhere it is exact to rounding.
// Throws: also when fraction is outside [0, 1] or every sample is 0.
double husidTime(std::span<const double> record, double timeStep, double fraction);

// The significant duration between the fractions `from` and `to` of the Arias intensity: the
// time between the curve's crossings of them, husidTime(to) - husidTime(from); D5-75 is
// (0.05, 0.75), D5-95 (0.05, 0.95).
// Throws: also unless 0 <= from < to <= 1, or when every sample is 0.
double significantDuration(std::span<const double> record, double timeStep, double from, double to);

// Cumulative absolute velocity, the integral of |a| dt [cm/s], exact across a sign change within a
// step (the two triangles on either side of the zero).
double cumulativeAbsoluteVelocity(std::span<const double> record,
                                  double timeStep,
                                  AccelerationUnit unit);

// CAV5 [cm/s] of Kramer and Mitchell (2006): the integral of |a(t)| dt over only the time where
// |a(t)| >= 5 cm/s2, exact for the piecewise-linear record (each step split at its crossings of
// the threshold).
inline constexpr double kCav5Threshold = 5.0;  // cm/s2
double cav5(std::span<const double> record, double timeStep, AccelerationUnit unit);

// The standardized CAV [cm/s] of EPRI (TR-100082, 1991; CAVSTD): the integral of |a| over only
// the one-second windows [k, k + 1) s from the first sample whose largest |a| reaches 0.025 g; a
// step across a window's edge is split there, the acceleration at the edge on the line between
// the samples (and counted in both windows' peaks). The last window ends with the record.
inline constexpr double kCavStdThreshold = 0.025;  // g
inline constexpr double kCavWindow = 1.0;          // s
double standardizedCav(std::span<const double> record, double timeStep, AccelerationUnit unit);

// The spectrum intensity [cm]: the integral of PSV at a damping over the periods 0.1 s to 2.5 s,
// by the trapezoidal rule on the 241 periods 0.10, 0.11, ..., 2.50 s (each k / 100 for
// k = 10..250), PSV from spectrum() with its default sub-steps. The conventions differ in the
// damping: 5 % is the spectrum intensity of Kramer (1996) and Bradley (2010), the default here;
// Housner (1952) took 20 %, and the Japanese SI value is the 20 % integral divided by 2.4 (the
// width of the band of periods, to give a mean velocity in cm/s).
inline constexpr double kSpectrumIntensityDamping = 0.05;
inline constexpr double kHousnerIntensityDamping = 0.20;
inline constexpr double kJapaneseSiDivisor = 2.4;  // s
inline constexpr double kSpectrumIntensityFirstPeriod = 0.1, kSpectrumIntensityLastPeriod = 2.5;
inline constexpr std::size_t kSpectrumIntensityPeriods = 241;
// The periods of the grid, ascending.
std::array<double, kSpectrumIntensityPeriods> spectrumIntensityPeriods();
// Throws: also as spectrum() throws for the record and the damping.
double spectrumIntensity(std::span<const double> record,
                         double timeStep,
                         AccelerationUnit unit,
                         double damping = kSpectrumIntensityDamping);

// Every measure of one record as a database table lists them.
struct RecordMeasures {
  PeakMotions peaks;               // pga in the record's unit, pgv in cm/s, pgd in cm
  double arias = 0.0;              // m/s
  double d5_75 = 0.0;              // s
  double d5_95 = 0.0;              // s
  double cav = 0.0;                // cm/s
  double cav5 = 0.0;               // cm/s, Kramer and Mitchell's
  double cavStd = 0.0;             // cm/s, EPRI's standardized CAV
  double spectrumIntensity = 0.0;  // cm, at spectrumIntensityDamping
  double spectrumIntensityDamping = kSpectrumIntensityDamping;
};
// Throws: as the functions above; also when every sample is 0.
RecordMeasures recordMeasures(std::span<const double> record,
                              double timeStep,
                              AccelerationUnit unit,
                              double spectrumIntensityDamping = kSpectrumIntensityDamping);

}  // namespace structnum

#endif  // STRUCTNUM_MEASURES_HPP
