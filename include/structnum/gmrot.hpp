// The geometric-mean spectra of a rotated pair of horizontal components, GMRotD50 and GMRotI50
// (Boore, Watson-Lamprey and Abrahamson 2006, BSSA 96(4)), formed from a rotated spectrum's PSA
// at every angle (rotd.hpp).
//
// Definitions, at each period T and damping:
//   GMRotD(theta, T) = sqrt(PSA(theta, T) PSA(theta + 90, T)), the geometric mean of the PSA of
//                      the two components turned together by theta, for theta in [0, 90);
//   GMRotD50(T)      = the median of GMRotD(theta, T) over those angles, by the percentile rule
//                      of RotDnn (position (n - 1) / 2 of the n sorted values, linear between
//                      them: the mean of the two middle values of an even count);
//   penalty(theta)   = (1 / N) sum over the N periods T <= maxPeriod of
//                      (GMRotD(theta, T) / GMRotD50(T) - 1)^2;
//   GMRotI50(T)      = GMRotD(theta*, T) at the one angle theta* that minimises the penalty, the
//                      smallest such angle where several tie. Unlike GMRotD50, whose angle
//                      changes with the period, GMRotI50 is one orientation of the sensors for
//                      all periods (I for period-independent).
// The paper takes the periods up to the record's maximum usable period (set by its filtering);
// the caller states it as maxPeriod, by default every period of the rotated spectrum.
#ifndef STRUCTNUM_GMROT_HPP
#define STRUCTNUM_GMROT_HPP

#include <cstddef>
#include <limits>
#include <string_view>
#include <vector>

#include "structnum/rotd.hpp"

namespace structnum {

// One damping of the geometric-mean spectra.
struct GMRotCurve {
  double damping = 0.0;
  std::vector<double> gmrotd50;  // GMRotD50 at each frequency
  std::vector<double> gmroti50;  // GMRotI50 at each frequency: GMRotD at gmroti50Angle
  double gmroti50Angle = 0.0;    // theta* [degrees], in [0, 90)
  double penalty = 0.0;          // penalty(theta*)
  // gmrotdByAngle[j][k]: GMRotD(angles[k]) at frequency j.
  std::vector<std::vector<double>> gmrotdByAngle;
};

// The geometric-mean spectra of a pair: the rotated spectrum's frequencies, the angles theta in
// [0, 90), the periods the penalty took (how many, and the largest), one curve per damping in the
// rotated spectrum's order.
struct GMRotSpectrum {
  std::vector<double> frequencies;
  std::vector<double> angles;
  std::size_t penaltyPeriods = 0;
  double penaltyMaxPeriod = 0.0;  // the longest period that the penalty took
  std::vector<GMRotCurve> curves;
};

// GMRotD50, GMRotI50 and the angle of GMRotI50 of each damping of `rotated`, as defined above.
// Each angle theta below 90 degrees is paired with the angle 90 degrees on, so the rotated
// spectrum's angle step must divide 90 (1, 0.5, 5, 15 degrees, ...). A period T = 1 / f counts in
// the penalty when f maxPeriod >= 1 - 1e-12, so that a period given as maxPeriod counts however
// 1 / f rounds. A period whose GMRotD50 is 0 (no motion at all) has no ratio and is left out of
// the penalty. The geometric mean is formed as sqrt(a) sqrt(b), which neither overflows nor
// underflows for any finite PSA, and is symmetric in the two components bit for bit. The sums of
// the penalty run over the frequencies in their order.
// Throws: std::invalid_argument when the angle step does not divide 90 degrees or the angles are
// not those of rotatedSpectrum, when the PSA tables do not match the frequencies and angles, when
// maxPeriod is not positive (or is NaN), and when no period is at most maxPeriod.
GMRotSpectrum gmrotSpectrum(const RotatedSpectrum& rotated,
                            double maxPeriod = std::numeric_limits<double>::infinity());

// GMRotD50 and GMRotI50 in one sentence each, as reports and help texts give them.
inline constexpr std::string_view kGMRotD50Definition =
    "the median over theta in [0, 90) of the geometric mean of PSA(theta) and PSA(theta + 90), at "
    "each period its own angle";
inline constexpr std::string_view kGMRotI50Definition =
    "the geometric mean of PSA(theta) and PSA(theta + 90) at the one angle theta in [0, 90) "
    "whose mean squared deviation from GMRotD50 (the median over theta of that mean), over the "
    "periods up to the penalty's longest period, is least (Boore, Watson-Lamprey and Abrahamson "
    "2006), as the older ground-motion models use";

}  // namespace structnum

#endif  // STRUCTNUM_GMROT_HPP
