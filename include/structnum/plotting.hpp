// Post-processing and plot layout of response spectra: peak flags, peak broadening, scaled copies
// and the layout of the two axes of a spectrum plot. Checked like the rest of the API; the
// numbers are those of the C routines PEAKS, SPREAD, SPACK, SPSCALE and GETAXS.
#ifndef STRUCTNUM_PLOTTING_HPP
#define STRUCTNUM_PLOTTING_HPP

#include <cstddef>
#include <span>
#include <vector>

namespace structnum {

// A table of spectrum curves over shared abscissae (frequencies, or periods in a period plot):
// curves[k][j] is the ordinate of curve k at abscissae[j].
struct SpectrumTable {
  std::vector<double> abscissae;
  std::vector<std::vector<double>> curves;
};

// 1 at every interior row that is not lower than either neighbour, 0 elsewhere; all zero when
// the broadening that is to follow (percent) is below 1.0e-5, since nothing will be broadened.
// Throws: std::invalid_argument when an ordinate or the broadening is not finite, or the
// broadening is negative.
std::vector<int> peakFlags(std::span<const double> ordinates, double broadeningPercent);

// How a broadened table treats the raw curves between their rows.
enum class BroadeningRule {
  // The exported routine SPREAD's rule, bit for bit: the two band-edge rows of a flagged row are
  // copies of that row, and the curves are raised across each band to the flagged row's
  // ordinate. Where a raw curve between two of its rows is higher than that ordinate, a band
  // edge can fall below the raw curve.
  plateau,
  // The plateaus, then every value raised to at least the raw curve at its abscissa, the raw
  // curve interpolated between its two neighbouring rows linearly in log(abscissa) and
  // log(ordinate) (linearly in the ordinate where either neighbour's ordinate is not positive;
  // the end row's value beyond the last abscissa). The broadened curve is then an envelope of
  // the raw one as a log-log plot draws it. The interpolation passes through log and exp.
  envelope,
};

// The table with every flagged row widened into a plateau of +-percent of its frequency: two
// band-edge rows per flagged row are added, every curve is raised to the flagged row's ordinate
// across the band (never lowered), the rows are sorted by frequency and frequencies closer than
// 1.0e-5 are pushed apart; with BroadeningRule::envelope no value is below the raw curve. Unchanged
// when the percentage is below 1.0e-5.
// Throws: std::invalid_argument unless the abscissae are positive, finite and ascending, the
// curves and flags have one entry per abscissa, the ordinates are finite and the percentage is
// finite and not negative.
SpectrumTable broaden(const SpectrumTable& table,
                      std::span<const int> flags,
                      double broadeningPercent,
                      BroadeningRule rule = BroadeningRule::plateau);

// The same, broadening around the peaks of one curve of the table (peakFlags of curves[curve]).
SpectrumTable broaden(const SpectrumTable& table,
                      std::size_t curve,
                      double broadeningPercent,
                      BroadeningRule rule = BroadeningRule::plateau);

// A copy with every ordinate times `scale`, the abscissae unchanged.
// Throws: std::invalid_argument when the scale is not finite or the curves do not match the
// abscissae.
SpectrumTable scaled(const SpectrumTable& table, double scale);

enum class AxisKind { linear, logarithmic };
enum class Abscissa { frequency, period };

// The layout of one plot axis. A linear axis has `divisions` (10) divisions of `step` from
// `start`; a logarithmic one spans the decades 10^firstDecade to 10^(firstDecade + divisions)
// (4 decades). divisionLength is the drawn length of one division in plot units (the x axis is
// 7.0 units long and the y axis 6.5).
struct AxisLayout {
  AxisKind kind = AxisKind::linear;
  int divisions = 0;
  double divisionLength = 0.0;
  double start = 0.0;            // linear only
  double step = 0.0;             // linear only
  int firstDecade = 0;           // logarithmic only
  double low() const noexcept;   // the value at the start of the axis
  double high() const noexcept;  // the value at its end
};

// A table made ready for plotting: in a period plot the abscissae are periods, ascending, with
// the rows reversed to match; both axes laid out over it.
struct PlotLayout {
  SpectrumTable table;
  AxisLayout x, y;
};

// Prepares a spectrum table (frequencies ascending) for a plot against frequency or period with
// each axis linear or logarithmic.
// Throws: std::invalid_argument when the table has no row or no curve, an abscissa is not
// positive and finite, an ordinate is not finite, or a logarithmic axis has no positive value.
PlotLayout plotLayout(const SpectrumTable& table,
                      Abscissa abscissa,
                      AxisKind xAxis,
                      AxisKind yAxis);

}  // namespace structnum

#endif  // STRUCTNUM_PLOTTING_HPP
