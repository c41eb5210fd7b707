// The outputs of `structnum spectrum`: the spectra as CSV or JSON, the broadened spectra as CSV or
// JSON, and the SVG plot of one record. Every output lists its rows by ascending period, through
// the one arrangement of PeriodRows.
#ifndef STRUCTNUM_CLI_WRITERS_HPP
#define STRUCTNUM_CLI_WRITERS_HPP

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "spectrum_request.hpp"
#include "structnum/records.hpp"
#include "structnum/spectra.hpp"

namespace structnum::cli {

// One record's spectra, with what the outputs tell of the record.
struct RecordSpectra {
  std::string file;  // as given; empty for the demonstration record
  int channel = 0;   // the channel read of a file of several, from 1; 0 for the file's one record
  Record record;     // its name labels the rows and plots
  Spectrum spectrum;
  std::size_t sampleCount = 0;  // of the record as read (its samples go once its spectra are done)
  // Where the record was processed with a high-pass corner: the longest usable period and the
  // periods asked for beyond it, ascending.
  std::optional<double> longestUsablePeriod;
  std::vector<double> beyondUsableBand;
};

// The periods of the record's spectrum that are longer than the record ((samples - 1) x dt),
// ascending: their oscillators do not complete a cycle within it.
std::vector<double> longPeriods(const RecordSpectra& r);

// One broadened curve of the chosen quantity, in the reported units: ascending frequencies.
struct BroadenedCurve {
  double damping = 0.0;
  std::vector<double> frequencies, values;
};

// Curves given at ascending frequencies, arranged as the outputs list them: row k holds
// periods[k], frequencies[k] and curves[c][k] of every curve c, the periods ascending.
struct PeriodRows {
  std::vector<double> periods, frequencies;
  std::vector<std::vector<double>> curves;
};
PeriodRows byPeriod(std::span<const double> frequencies,
                    const std::vector<std::vector<double>>& curves);

// The unit the outputs give accelerations in: that of the first record (with --units, that of
// every record), whatever the others'.
AccelerationUnit reportedUnit(const std::vector<RecordSpectra>& records,
                              std::optional<AccelerationUnit> chosen = std::nullopt);
// True when the records state different units, so that some are converted to reportedUnit.
bool unitsDiffer(const std::vector<RecordSpectra>& records);

// Every quantity of every damping, one row per record and period; the columns are named by
// columnName ("psa_g_5pct").
std::string spectraCsv(const std::vector<RecordSpectra>& records,
                       const std::vector<double>& dampings,
                       AccelerationUnit unit);
// The same numbers in the long layout, one value a row: record,damping,period_s,quantity,unit,
// value, by record, damping, ascending period and quantity.
std::string spectraLongCsv(const std::vector<RecordSpectra>& records, AccelerationUnit unit);
std::string spectraJson(const std::vector<RecordSpectra>& records,
                        AccelerationUnit unit,
                        const SpectrumRequest& request);

// The broadened curves of each record (curves[r] those of records[r]) in the layout of
// spectraCsv: one row per record and period, one column per damping. Each curve has abscissae of
// its own (the band edges it inserts), so the rows are those of all of a record's curves, and a
// curve's cell is empty at a row that is not one of its abscissae.
std::string broadenedCsv(const std::vector<RecordSpectra>& records,
                         const std::vector<std::vector<BroadenedCurve>>& curves,
                         Quantity q,
                         AccelerationUnit unit);
// The same in the long layout of spectraLongCsv, each curve at its own abscissae.
std::string broadenedLongCsv(const std::vector<RecordSpectra>& records,
                             const std::vector<std::vector<BroadenedCurve>>& curves,
                             Quantity q,
                             AccelerationUnit unit);
std::string broadenedJson(const std::vector<RecordSpectra>& records,
                          const std::vector<std::vector<BroadenedCurve>>& curves,
                          Quantity q,
                          AccelerationUnit unit,
                          const SpectrumRequest& request);

// The plot file of one record: the name given, or with several records the name with the
// record's file name inserted before the extension: without its own extension, or with it where
// `keepExtension` (records whose names differ only there, as the components of a K-NET
// station: AOM0051801241951.EW, .NS, .UD).
std::string plotPath(const std::string& plot,
                     const RecordSpectra& r,
                     bool several,
                     bool keepExtension = false);

// The SVG plot of one record against period, one curve per damping: the request's quantity (PSV
// on a tripartite plot), broadened where `broadened` is given and the plot is not tripartite.
std::string spectrumPlot(const RecordSpectra& r,
                         const SpectrumRequest& request,
                         AccelerationUnit unit,
                         const std::vector<BroadenedCurve>* broadened);

}  // namespace structnum::cli

#endif  // STRUCTNUM_CLI_WRITERS_HPP
