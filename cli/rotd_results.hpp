// What `structnum rotd` computes and prints: the checked request, the two components as read,
// the rotated spectra of the pair in the reported unit, and the printers of its CSV, JSON and
// figure.
#ifndef STRUCTNUM_CLI_ROTD_RESULTS_HPP
#define STRUCTNUM_CLI_ROTD_RESULTS_HPP

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "printers.hpp"
#include "spectrum_request.hpp"
#include "structnum/pairs.hpp"
#include "structnum/records.hpp"
#include "structnum/units.hpp"

namespace structnum::cli {

struct RotdRequest {
  SpectrumRequest base;
  std::vector<double> percentiles;
  double angleStep = 1.0;
  bool gmroti = false;
  std::optional<double> maxPeriod;
  bool padShorter = false;  // components of different extents: pad, rather than cut
};

// One component as read.
struct Component {
  std::string file;
  Record record;
};

// Everything the outputs show of one damping, by ascending frequency as the API gives it.
struct DampingResult {
  double damping = 0.0;
  std::vector<std::vector<double>> rotd;  // per percentile
  std::vector<double> rotd00Angle, rotd100Angle, psa1, psa2;
  std::vector<double> gmrotd50, gmroti50;  // with --gmroti
  double gmroti50Angle = 0.0, penalty = 0.0;
};

struct PairResult {
  ComponentPair pair;               // the components as paired, and what pairing told
  std::vector<double> frequencies;  // ascending
  std::vector<DampingResult> curves;
  std::size_t angles = 0;
  std::size_t penaltyPeriods = 0;
  double penaltyMaxPeriod = 0.0;
  // Where the components were processed with a high-pass corner: the longest usable period of
  // the higher corner, the periods asked for beyond it (ascending), and whether they were left
  // out.
  std::optional<double> longestUsablePeriod;
  std::vector<double> beyondUsableBand;
  bool beyondUsableBandDropped = false;
};

// Reads one component as `structnum spectrum` reads a record.
// Throws: InputError naming the file.
Component readComponent(const std::string& file, const RecordOptions& options);

// The rotated spectra of the pair (paired by the API's rule, in the first's unit), the
// accelerations in `unit`.
// Throws: InputError naming both files for a pair the API refuses.
PairResult computePair(const RotdRequest& request,
                       const std::vector<double>& frequencies,
                       const Component& c1,
                       const Component& c2,
                       AccelerationUnit unit);

// What pairing did (units, lengths, starts) and the periods longer than the pair (`longer`), as
// the printers tell them; `where` names the pair in a run of several.
std::vector<RunNote> runNotes(const PairResult& p,
                              const std::string& where,
                              const std::vector<double>& longer);

// One line of a --pairs file: the components as written there and as opened (relative paths
// against the file's folder).
struct PairFiles {
  std::string h1, h2;        // as written
  std::string file1, file2;  // as opened
};

// The pairs of a --pairs file: a line "H1,H2" each; blank lines, lines starting with '#' and a
// first line "h1,h2" are passed over.
// Throws: InputError naming the file and line at fault.
std::vector<PairFiles> readPairsFile(const std::string& path);

// `structnum rotd --pairs FILE`: the rotated spectra of every pair, computed on the request's
// threads, in one CSV (leading h1 and h2 columns) or one JSON document (a list of the pairs).
// Throws: InputError listing every pair that cannot be used; no output is then written.
void runPairs(const RotdRequest& request, const std::vector<PairFiles>& pairs);

// "rotd00", "rotd50", "rotd100", "rotd05", "rotd84.1": the percentile with at least two digits
// before any point, as the shortest fixed decimal that reads back as it.
std::string percentileName(double p);

// The CSV: period_s, frequency_hz, then per damping each percentile's PSA, the angles of RotD00
// and RotD100 and, with --gmroti, GMRotI50; rows by ascending period.
std::string rotdCsv(const RotdRequest& request, const PairResult& p, AccelerationUnit unit);

// The JSON document: the request, the definitions, both components, the periods (and those
// longer than the records, `longer`) and every damping's curves.
std::string rotdJson(const RotdRequest& request,
                     const PairResult& p,
                     const Component& c1,
                     const Component& c2,
                     AccelerationUnit unit,
                     const std::vector<double>& longer);

// The same document as a value, the components' sample counts given (their samples may be
// released already).
Json rotdJsonObject(const RotdRequest& request,
                    const PairResult& p,
                    const Component& c1,
                    const Component& c2,
                    AccelerationUnit unit,
                    const std::vector<double>& longer,
                    std::size_t samples1,
                    std::size_t samples2);

// The figure: the rotated spectra against period, the two components' PSA dashed beneath them.
std::string rotdPlot(const RotdRequest& request,
                     const PairResult& p,
                     const Component& c1,
                     const Component& c2,
                     AccelerationUnit unit);

}  // namespace structnum::cli

#endif  // STRUCTNUM_CLI_ROTD_RESULTS_HPP
