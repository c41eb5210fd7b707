// The C++ API's results for the cases of test_mirror.py, printed exactly: one line per value,
// "<case> <value as a hexadecimal float>", the values of a case in their order. The Python
// package must give the same bits for the same inputs. With a shape table's path as its argument
// it prints the properties of a few of its shapes instead ("<designation>_<units> <value>").
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "structnum/structnum.hpp"

namespace {

void print(const std::string& name, std::span<const double> values) {
  for (const double v : values) std::printf("%s %a\n", name.c_str(), v);
}

void print(const std::string& name, double value) { std::printf("%s %a\n", name.c_str(), value); }

}  // namespace

namespace {

int printTable(const char* path) {
  using namespace structnum;
  const ShapeTable table = ShapeTable::read(path);
  for (const char* designation :
       {"W14X90", "HSS6X6X1/2", "PIPE6STD", "2L4X4X1/2X3/8", "L8X6X1", "C10X30", "WT7X45"}) {
    for (const TableUnits units : {TableUnits::us, TableUnits::si}) {
      const std::string tag = std::string(designation) + (units == TableUnits::us ? "_us" : "_si");
      print(tag, sectionProperties(table.lookup(designation, units)).values());
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace structnum;
  if (argc > 1) return printTable(argv[1]);
  constexpr double dt = 0.02;
  const TimeFunction synthetic = syntheticAcceleration();
  const std::vector<double> record = resample(synthetic.times, synthetic.values, dt);
  const std::vector<double> reversed(record.rbegin(), record.rend());

  // Spectra at the standard periods, each frequency 1 / period in the periods' order.
  std::vector<double> frequencies;
  for (const double p : kStandardPeriods) frequencies.push_back(1.0 / p);
  const std::vector<double> dampings = {0.02, 0.05};
  const Spectrum automatic = spectrum(record, dt, frequencies, dampings);
  for (const SpectrumCurve& c : automatic.curves) {
    for (const Quantity q : kQuantities) print("spectrum_auto_" + std::string(name(q)), c[q]);
  }
  const std::vector<double> five = {0.05};
  const Spectrum one = spectrum(record, dt, frequencies, five, SubSteps::one);
  print("spectrum_one_psa", one.curves[0].psa);

  // Rotated spectra of the record and its reverse at a few periods, every 5 degrees.
  const std::vector<double> fewFrequencies = {0.5, 1.0, 2.0, 5.0, 10.0};
  const std::vector<double> percentiles = {0.0, 50.0, 100.0};
  const RotatedSpectrum rotated = rotatedSpectrum(record, reversed, dt, fewFrequencies, five,
                                                  SubSteps::automatic, percentiles, 5.0);
  for (const auto& row : rotated.curves[0].rotd) print("rotd", row);
  print("rotd_min_angle", rotated.curves[0].rotd00Angle);
  print("rotd_max_angle", rotated.curves[0].rotd100Angle);
  for (const double maxPeriod : {std::numeric_limits<double>::infinity(), 1.0}) {
    const GMRotSpectrum gm = gmrotSpectrum(rotated, maxPeriod);
    const std::string tag = std::isinf(maxPeriod) ? "gmrot_all_" : "gmrot_1s_";
    print(tag + "d50", gm.curves[0].gmrotd50);
    print(tag + "i50", gm.curves[0].gmroti50);
    print(tag + "angle", gm.curves[0].gmroti50Angle);
    print(tag + "penalty", gm.curves[0].penalty);
    print(tag + "periods", static_cast<double>(gm.penaltyPeriods));
  }

  // Histories of three oscillators at two dampings together, and as a stream of small blocks.
  const std::vector<double> historyFrequencies = {7.0, 0.5, 30.0};
  const std::vector<ResponseHistory> many =
      responseHistories(record, dt, historyFrequencies, dampings);
  for (const ResponseHistory& history : many) {
    print("histories_displacement", history.displacement);
    print("histories_velocity", history.velocity);
    print("histories_acceleration", history.acceleration);
    print("histories_sub_steps", history.subSteps);
  }
  HistoryStream stream(record, dt, historyFrequencies, dampings, SubSteps::automatic,
                       {true, false, true}, 700);
  while (stream.next()) {
    for (std::size_t j = 0; j < historyFrequencies.size(); ++j) {
      print("stream_first_points", static_cast<double>(stream.firstPoint(j)));
    }
  }

  const ResponseHistory h = responseHistory(record, dt, 7.0, 0.05);
  print("history_displacement", h.displacement);
  print("history_velocity", h.velocity);
  print("history_acceleration", h.acceleration);
  print("history_step", h.step);

  const RecordMeasures m = recordMeasures(record, dt, AccelerationUnit::g);
  for (const double v : {m.peaks.pga, m.peaks.pgv, m.peaks.pgd, m.arias, m.d5_75, m.d5_95, m.cav,
                         m.cav5, m.spectrumIntensity}) {
    print("measures", v);
  }
  const RotDPeakMotions rp = rotDPeakMotions(record, reversed, dt);
  for (const PeakMotions& p : {rp.rotd00, rp.rotd50, rp.rotd100}) {
    for (const double v : {p.pga, p.pgv, p.pgd}) print("rotd_peaks", v);
  }
  print("husid", husidCurve(record, dt));

  const FourierSpectrum fas = fourierSpectrum(record, dt);
  print("fourier", fas.amplitudes);
  print("smoothed", konnoOhmachi(fas, smoothingFrequencies(fas)));

  const std::vector<double> someFrequencies = {1.0, 2.0, 3.0};
  print("frequency_list", frequencyList(someFrequencies, kStandardPeriods));

  // Plotting: the 5 % PSA curve over ascending frequencies.
  SpectrumTable table;
  table.abscissae = frequencyList({}, kStandardPeriods);
  const Spectrum ascending = spectrum(record, dt, table.abscissae, dampings);
  table.curves = {ascending.curves[0].psa, ascending.curves[1].psa};
  const std::vector<int> flags = peakFlags(table.curves[1], 10.0);
  print("peak_flags", std::vector<double>(flags.begin(), flags.end()));
  for (const BroadeningRule rule : {BroadeningRule::plateau, BroadeningRule::envelope}) {
    const SpectrumTable b = broaden(table, 1, 10.0, rule);
    const std::string tag = rule == BroadeningRule::plateau ? "plateau" : "envelope";
    print("broaden_" + tag + "_abscissae", b.abscissae);
    for (const auto& c : b.curves) print("broaden_" + tag + "_curves", c);
  }
  const PlotLayout layout =
      plotLayout(table, Abscissa::period, AxisKind::logarithmic, AxisKind::linear);
  print("layout_abscissae", layout.table.abscissae);
  for (const auto& c : layout.table.curves) print("layout_curves", c);
  for (const AxisLayout& a : {layout.x, layout.y}) {
    for (const double v : {static_cast<double>(a.divisions), a.divisionLength, a.start, a.step,
                           static_cast<double>(a.firstDecade)}) {
      print("layout_axes", v);
    }
  }

  // Combination: 3 items in 2 modes (a column per mode), a block of coefficients per direction.
  const std::vector<double> modal = {3.0, 1.0, 0.5, 4.0, -2.0, 0.25};
  const std::vector<double> coefficients = {1.0,  0.3,  0.3, 0.25, 0.04, 0.01,
                                            0.01, 0.64, 0.5, 0.2,  0.2,  0.7};
  print("combine_cqc", combine(modal, 3, 2, ModalRule::cqc, coefficients, {true, true, true}));
  const std::vector<double> diagonal = {1.0, 0.25};
  print("combine_srss_percentage",
        combine(modal, 3, 2, ModalRule::srss,
                ModeCoefficients{diagonal, 1, CoefficientStorage::diagonal}, {true, true, false},
                0.3));

  const double c = 0.6, s = 0.8;
  const std::array<double, 9> cosines = {c, s, 0.0, -s, c, 0.0, 0.0, 0.0, 1.0};
  const DirectionAngles a = directionAngles(cosines);
  for (const double v : {a.alpha, a.beta, a.gamma}) print("angles", v);

  print("section_ishape", sectionProperties(IShape{400, 200, 16, 10, 200, 16}).values());
  const std::vector<double> rectangle = {500, 300};
  print("section_code8", sectionProperties(8, rectangle).values());
  return 0;
}
