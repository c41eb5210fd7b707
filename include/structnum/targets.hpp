// Design target spectra, the scaling of a record's spectrum to a target, and the code checks of a
// suite of scaled records.
//
// Targets are pseudo-acceleration spectra in g at ascending positive periods:
//  - ASCE/SEI 7-22 §11.4.5.2 (the two-period design response spectrum),
//    with §11.4.6 (the MCER response spectrum, 1.5 times the design one); the multi-period
//    spectrum of §11.4.5.1 as the table of periods and values it is published as;
//  - EN 1998-1:2004 §3.2.2.2 (the horizontal elastic response spectrum, eqs. 3.2 to 3.6, with S,
//    TB, TC, TD of table 3.2 for Type 1 and table 3.3 for Type 2) and §3.2.2.3 (the vertical one,
//    eqs. 3.8 to 3.11 and table 3.4);
//  - a table of one's own (readTargetFile), between its periods log-log.
//
// Every function checks its inputs before any arithmetic and throws std::invalid_argument naming
// the argument and the value; nothing is computed from input that fails a check.
#ifndef STRUCTNUM_TARGETS_HPP
#define STRUCTNUM_TARGETS_HPP

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "structnum/records.hpp"
#include "structnum/spectra.hpp"

namespace structnum {

// A target spectrum: pseudo-acceleration [g] at positive, strictly increasing periods [s].
struct TargetSpectrum {
  std::vector<double> periods;
  std::vector<double> values;  // pseudo-acceleration in g
  double damping = 0.05;
  std::string description;  // the source and its parameters, one line
  // The value at period 0 [g] where the source states one: 0.4 SDS (ASCE 7, the first branch at T =
  // 0), ag S (EN 1998-1 eq. 3.2 at T = 0), avg for the vertical, a table's row at period 0.
  std::optional<double> peakGroundAcceleration;
};

// ASCE/SEI 7-22 two-period design response spectrum (§11.4.5.2), T0 = 0.2 SD1 / SDS and
// TS = SD1 / SDS:
//   Sa = SDS (0.4 + 0.6 T / T0)  for T < T0
//   Sa = SDS                     for T0 <= T <= TS
//   Sa = SD1 / T                 for TS < T <= TL
//   Sa = SD1 TL / T^2            for T > TL
// and with mcer the MCER spectrum, 1.5 times these values (§11.4.6). 5 % damping.
struct Asce7Parameters {
  double sds = 0.0;  // g
  double sd1 = 0.0;  // g
  double tl = 0.0;   // s, the long-period transition period
  bool mcer = false;
};

// The spectrum at `periods` (positive, strictly increasing).
// Throws: std::invalid_argument when sds, sd1 or tl is not positive and finite, when TS = SD1/SDS
// exceeds TL, or for periods that are not positive, finite and strictly increasing (or none).
TargetSpectrum asce7Spectrum(const Asce7Parameters& parameters, std::span<const double> periods);

// The multi-period spectrum (§11.4.5.1) as published: a table of periods [s] and values [g], a
// row at period 0 taken as the peak ground acceleration, between the rows log-log (targetAt).
// Throws: std::invalid_argument for fewer than 2 rows at positive periods, tables of different
// lengths, periods that are negative or not strictly increasing, or values not positive and
// finite.
TargetSpectrum asce7MultiPeriod(std::span<const double> periods,
                                std::span<const double> values,
                                std::string description = "ASCE 7-22 multi-period spectrum");

// EN 1998-1:2004 elastic response spectrum (§3.2.2.2 horizontal, §3.2.2.3 vertical).
// ag = importance * agR is the design ground acceleration on type A ground (§3.2.1(3));
// eta = sqrt(10 / (5 + xi)) >= 0.55, xi the damping in percent (eq. 3.6). Horizontal, with S,
// TB, TC, TD of table 3.2 (type 1) or 3.3 (type 2) for the ground type:
//   Se = ag S (1 + T / TB (2.5 eta - 1))  for 0 <= T <= TB  (eq. 3.2)
//   Se = ag S eta 2.5                     for TB <= T <= TC (eq. 3.3)
//   Se = ag S eta 2.5 TC / T              for TC <= T <= TD (eq. 3.4)
//   Se = ag S eta 2.5 TC TD / T^2         for TD <= T <= 4 s (eq. 3.5)
// Vertical, avg = (avg/ag) ag with avg/ag, TB, TC, TD of table 3.4 (0.90, 0.05, 0.15, 1.0 s for
// type 1; 0.45, 0.05, 0.15, 1.0 s for type 2), the same branches with 3.0 for 2.5 and avg for
// ag S (eqs. 3.8 to 3.11), the ground type playing no part.
struct Ec8Parameters {
  int type = 1;             // 1 or 2 (§3.2.2.2(2)P)
  char ground = 'A';        // 'A' to 'E' (table 3.1)
  double agR = 0.0;         // g, the reference peak ground acceleration on type A ground
  double importance = 1.0;  // the importance factor gammaI
  double damping = 0.05;    // viscous damping ratio
  bool vertical = false;
};

// The soil factor and corner periods of one ground type and spectrum type (tables 3.2 to 3.4;
// for the vertical, soilFactor is avg / ag).
struct Ec8Corners {
  double soilFactor = 0.0;
  double tb = 0.0, tc = 0.0, td = 0.0;  // s
};
// Throws: std::invalid_argument for a type other than 1 or 2 or a ground other than A to E.
Ec8Corners ec8Corners(int type, char ground, bool vertical = false);

// eta = sqrt(10 / (5 + 100 damping)), at least 0.55 (EN 1998-1 eq. 3.6).
// Throws: std::invalid_argument for a damping outside [0, 1).
double ec8DampingCorrection(double damping);

// The spectrum at `periods` (positive, strictly increasing, at most 4 s: the range the standard
// defines it over).
// Throws: std::invalid_argument for a bad type or ground, agR or importance not positive and
// finite, a damping outside [0, 1), and periods that are not positive, finite, strictly
// increasing and at most 4 s (or none).
TargetSpectrum ec8Spectrum(const Ec8Parameters& parameters, std::span<const double> periods);

// A target read from a CSV file: a header line naming the columns, a period column
// ("period_s", "period" or "t", with an optional unit: "period [s]"), a value column
// ("psa_g", "psa", "sa", "value"; its unit "g", "m/s2", "cm/s2" or "gal" from the header, e.g.
// "psa [m/s2]", or from a third column "unit" on every row) and other columns ignored; lines
// starting with '#' are comments, and "# damping: 0.05" and "# description: ..." (as the tool's
// `target` writes them) set those fields. A row at period 0 is the peak ground acceleration.
// Values are converted to g (g = 9.80665 m/s2).
// Throws: std::invalid_argument for a file that cannot be read, a missing column, a field that is
// not a number (naming its line), periods negative or not strictly increasing, values not
// positive and finite, units unknown or differing between rows, fewer than 2 rows at positive
// periods.
TargetSpectrum readTargetFile(const std::filesystem::path& path);

// The CSV text readTargetFile reads back: "# description: ...", "# damping: ...", then
// "period_s,psa_g" and one row per period (values printed to round-trip, shortest form), the
// peak ground acceleration first at period 0 when the target has one.
std::string targetCsv(const TargetSpectrum& target);

// The target at `periods`, log-log between its periods (a period equal to one of the target's
// gives its value exactly).
// Throws: std::invalid_argument for a period outside the target's range [first, last] (naming the
// period and the range) or not finite, and for a target that is not valid (fewer than 2 periods,
// lengths that differ, periods not positive and strictly increasing, values not positive).
std::vector<double> targetAt(const TargetSpectrum& target, std::span<const double> periods);

// Throws: std::invalid_argument for a target targetAt would refuse.
void checkTarget(const TargetSpectrum& target);

// ---- Scaling -----------------------------------------------------------------------------------

enum class ScaleMethod {
  // The factor f minimising sum w_i (ln(f S_i) - ln T_i)^2 over the periods in the range:
  // ln f = sum w_i (ln T_i - ln S_i) / sum w_i.
  leastSquares,
  // The factor f = T(T1) / S(T1) that matches the target at one period (S log-log between the
  // spectrum's periods where T1 falls between them).
  period,
};

struct ScaleOptions {
  ScaleMethod method = ScaleMethod::leastSquares;
  double periodMin = 0.0, periodMax = 0.0;  // s, the range the factor and the misfit are taken over
  double period = 0.0;                      // s, T1 of ScaleMethod::period
  // One weight per period of the spectrum (those outside the range unused), not negative, some
  // positive in the range; empty: all 1.
  std::vector<double> weights;
  // Bounds of the factor [min, max]: a factor outside them is clamped to the bound (reported).
  std::optional<double> minFactor, maxFactor;
};

struct ScaleResult {
  double factor = 1.0;     // as applied (clamped to the limits)
  double unclamped = 1.0;  // before the limits
  bool clamped = false;
  // Over the spectrum's periods in the range, with the applied factor:
  // sqrt(sum w_i (ln(f S_i) - ln T_i)^2 / sum w_i) ...
  double rmsLnMisfit = 0.0;
  // ... and the largest |f S_i / T_i - 1|, at maxRatioPeriod.
  double maxRatioDifference = 0.0;
  double maxRatioPeriod = 0.0;
  std::size_t periodsUsed = 0;  // the spectrum's periods in the range
};

// The factor that scales `spectrum` (pseudo-acceleration in g at `periods`, positive and strictly
// increasing) to the target.
// Throws: std::invalid_argument for a bad target, periods or values not positive and finite (or
// of different lengths), a range not within the target's periods or with no period of the
// spectrum in it, a bad period T1 (outside the range's spectrum periods), weights of the wrong
// length, negative or all zero in the range, limits not positive or min above max.
ScaleResult scaleFactor(const TargetSpectrum& target,
                        std::span<const double> periods,
                        std::span<const double> spectrum,
                        const ScaleOptions& options);

// How the spectrum of a pair of horizontal components is taken for scaling.
enum class PairMeasure { rotd50, rotd100, geomean };
std::string_view name(PairMeasure measure) noexcept;  // "rotd50", "rotd100", "geomean"
// Throws: std::invalid_argument for another name.
PairMeasure parsePairMeasure(std::string_view text);

// The PSA [g] of one record at `periods` (its unit converted to g; a record stating none is
// taken in g), 5 % damping unless told.
// Throws: std::invalid_argument as spectrum(), and for periods not positive and increasing.
std::vector<double> recordPsa(const Record& record,
                              std::span<const double> periods,
                              double damping = 0.05);

// The PSA [g] of a pair of records, paired as pairComponents pairs them, under the measure: the
// RotD50 or RotD100 (1-degree angles) or the geometric mean of the two components' PSA.
// Throws: std::invalid_argument as pairComponents and rotatedSpectrum.
std::vector<double> pairPsa(const Record& first,
                            const Record& second,
                            std::span<const double> periods,
                            PairMeasure measure,
                            double damping = 0.05);

// ---- Code checks of a suite --------------------------------------------------------------------

enum class SuiteCode {
  // ASCE/SEI 7-22 §16.2.3.2: the average of the pairs' maximum-direction (RotD100) spectra, as
  // scaled, not below 90 % of the target at any period of the range of §16.2.3.1.
  asce7,
  // EN 1998-1:2004 §3.2.3.1.2(4), which §3.2.3.1.3(4) applies to recorded accelerograms: the mean
  // of the components' 5 % spectra, as scaled, not below
  // 90 % of the elastic spectrum at any period from 0.2 T1 to 2 T1 (c), and the mean of their
  // zero-period values (peak ground accelerations) not below ag S (b); at least 3 records (a).
  ec8,
};
std::string_view name(SuiteCode code) noexcept;  // "asce7", "ec8"
// Throws: std::invalid_argument for another name.
SuiteCode parseSuiteCode(std::string_view text);

// The period range [s] of a check.
struct PeriodRange {
  double lower = 0.0, upper = 0.0;
};
// ASCE 7-22 §16.2.3.1's bounds from the structure's first-mode periods in its two principal
// horizontal directions: the upper bound 2 times the larger (the code lets it be lowered to 1.5
// times with analysis), the lower bound 0.2 times the smaller (the code asks for the lesser of
// this and the period of 90 % mass participation: give that bound yourself where it is lower).
// Throws: std::invalid_argument for periods not positive and finite.
PeriodRange asce7PeriodRange(double firstModeA, double firstModeB);
// EN 1998-1 §3.2.3.1.2(4)c: 0.2 T1 to 2 T1.
// Throws: std::invalid_argument for T1 not positive and finite.
PeriodRange ec8PeriodRange(double t1);

// The check at one period.
struct PeriodCheck {
  double period = 0.0;    // s
  double target = 0.0;    // g
  double required = 0.0;  // g, 0.9 target
  double mean = 0.0;      // g, of the scaled members
  double margin = 0.0;    // mean / required - 1 (negative where it fails)
  bool pass = false;
};

struct SuiteCheck {
  SuiteCode code = SuiteCode::asce7;
  std::string rule;  // the clause and its words, one line
  PeriodRange range;
  double fraction = 0.9;
  std::vector<PeriodCheck> periods;  // the spectra's periods in the range
  // EN 1998-1 (b): the mean scaled peak ground acceleration against ag S (the target's
  // peakGroundAcceleration); empty for ASCE 7 or where the target states none.
  std::optional<double> meanPga, requiredPga;
  std::size_t members = 0;         // spectra in the mean
  std::size_t records = 0;         // records (pairs) of the suite
  std::size_t minimumRecords = 0;  // 11 for ASCE 7 (§16.2.2), 3 for EN 1998-1 (a)
  bool pass = false;               // every period, the PGA and the count
  // The one factor by which every member's scale factor may be multiplied for the suite to meet
  // the spectral rule (and the PGA rule) with nothing to spare: the largest required / mean.
  double suiteFactor = 1.0;
};

// The check of a suite whose member k has the spectrum spectra[k] (pseudo-acceleration in g at
// `periods`, before scaling; for ASCE 7 each pair's RotD100, for EN 1998-1 each component's) and
// the factor scaleFactors[k]; peakGroundAccelerations[k] in g before scaling (EN 1998-1 only;
// may be empty to leave out the PGA rule). `records` is the count of records (of pairs, for
// ASCE 7) the suite holds, for the rule of its least number: 0 for spectra.size().
// Throws: std::invalid_argument for a bad target, periods not positive and increasing, no member,
// spectra or factors of other lengths, values or factors not positive and finite, a range not
// within the target or with no period of the spectra in it.
SuiteCheck checkSuite(SuiteCode code,
                      const TargetSpectrum& target,
                      PeriodRange range,
                      std::span<const double> periods,
                      std::span<const std::vector<double>> spectra,
                      std::span<const double> scaleFactors,
                      std::span<const double> peakGroundAccelerations = {},
                      std::size_t records = 0);

// One row of a suite file: a CSV with a header naming at least file_1, file_2 and scale_factor
// (other columns ignored); file_2 empty for a single component. Relative paths are taken from the
// suite file's folder.
struct SuiteEntry {
  std::filesystem::path first, second;  // second empty for a single component
  double scaleFactor = 1.0;
};
// Throws: std::invalid_argument for a file that cannot be read, a missing column, a scale factor
// not positive and finite (naming its line), no rows.
std::vector<SuiteEntry> readSuiteFile(const std::filesystem::path& path);

}  // namespace structnum

#endif  // STRUCTNUM_TARGETS_HPP
