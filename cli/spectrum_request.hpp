// What `structnum spectrum` is asked to do: the option values as given on the command line, and
// the typed request they are turned into, once, before any record is read.
#ifndef STRUCTNUM_CLI_SPECTRUM_REQUEST_HPP
#define STRUCTNUM_CLI_SPECTRUM_REQUEST_HPP

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "printers.hpp"
#include "processing_options.hpp"
#include "record_choices.hpp"
#include "structnum/plotting.hpp"
#include "structnum/records.hpp"
#include "structnum/spectra.hpp"

namespace structnum::cli {

// The most samples a record can have: the routines' counts are 32-bit.
inline constexpr std::size_t kRoutineMaxSamples = 2147483647;
// The readers' bounds on a record unless --max-samples says otherwise, as --help states them: at
// most kDefaultMaxSamples in all (800 MB of samples), and a time/value file resampled to at most
// kSamplesPerRow samples for each of its rows.
inline constexpr std::size_t kSamplesPerRow = kMaxSamplesPerRow;
inline constexpr std::size_t kDefaultMaxSamples = kMaxRecordSamples;
// The samples that records read but not yet computed may hold before their spectra are computed
// and their samples released (1 GiB), unless --batch-samples says otherwise.
inline constexpr std::size_t kDefaultBatchSamples = std::size_t{1} << 27;

// The option values as the command line gives them (the defaults are the options' defaults).
struct SpectrumOptions {
  std::vector<std::string> records;
  bool demo = false;
  std::string damping = "0.05";
  std::string periods;
  bool periodsGiven = false;
  std::string substeps = "auto";
  std::string units;
  RecordChoices choices;         // --format-in, --channel, --keep-mean
  ProcessingChoices processing;  // --highpass, --lowpass, ...
  bool dropUnusable = false;     // --drop-unusable
  std::string outputUnits;
  double dt = 0.0;
  bool dtGiven = false;
  std::string format;
  std::string layout = "wide";
  std::string out;
  bool force = false;
  unsigned jobs = 0;
  std::size_t maxSamples = 0;
  bool maxSamplesGiven = false;
  std::size_t batchSamples = kDefaultBatchSamples;
  std::string plot;
  std::string quantity = "psa";
  bool quantityGiven = false;
  std::string axes = "log-log";
  bool tripartite = false;
  double broaden = 0.0;
  bool broadenGiven = false;
  std::string broadenRule = "envelope";
  bool broadenRuleGiven = false;
};

// The CSV's arrangement: a column per quantity and damping, or one value a row.
enum class CsvLayout { wide, long_ };

// The checked request: every number parsed and every choice an enumeration.
struct SpectrumRequest {
  std::vector<std::string> files;  // the record files, read in this order after the demo record
  bool demo = false;               // the built-in synthetic record first
  std::vector<double> dampings, periods;
  SubSteps subSteps = SubSteps::automatic;
  Quantity quantity = Quantity::pseudoAcceleration;  // plotted and broadened
  RecordOptions recordOptions;                       // --units and --dt
  std::optional<ProcessingSteps> processing;         // the records processed first
  bool dropUnusable = false;  // the periods beyond the usable band of processing left out
  std::optional<AccelerationUnit> outputUnit;  // --output-units
  std::optional<std::size_t> maxSamples;       // --max-samples: the readers' bounds raised
  std::optional<double> broadenPercent;
  BroadeningRule broadenRule = BroadeningRule::envelope;  // --broaden-rule
  OutputFormat format = OutputFormat::csv;
  CsvLayout layout = CsvLayout::wide;
  std::string out;     // empty or "-" for standard output
  std::string plot;    // empty for no plot
  bool force = false;  // replace read-only output files
  AxisKind xAxis = AxisKind::logarithmic, yAxis = AxisKind::logarithmic;  // log for tripartite
  bool tripartite = false;
  unsigned jobs = 1;                                // threads that read and compute
  std::size_t batchSamples = kDefaultBatchSamples;  // records held at once, in samples
  bool progress = false;  // the progress line on standard error (--progress, else a terminal)
  // What the tool tells on standard error before it computes: periods given twice or in another
  // order than the rows have.
  std::vector<std::string> notes;
};

// The name --substeps gives the rule: "one" or "auto".
std::string_view optionName(SubSteps rule) noexcept;

// The name --broaden-rule gives the rule: "plateau" or "envelope".
std::string_view optionName(BroadeningRule rule) noexcept;

// Throws: InputError naming the option at fault: also for a list with an empty item, a damping
// given twice, the same record given twice, a plot name not ending in .svg, --layout long with
// JSON, and --tripartite without a plot or with axes or a quantity other than the tripartite
// plot's.
SpectrumRequest parseSpectrumRequest(const SpectrumOptions& options);

// The files the options name to be read: the records, and the --periods file.
std::vector<std::string> inputFiles(const SpectrumOptions& options);

// A validator of an option that counts samples: a whole number, no sign ("-1" would wrap round).
CLI::Validator sampleCount();

// Adds --damping, --periods and --substeps, bound to `options`, to `cmd`, with the command's own
// help for the periods and the sub-steps; returns --periods (whether it was given).
const CLI::Option* addOscillatorOptions(CLI::App& cmd,
                                        SpectrumOptions& options,
                                        const std::string& periodsHelp,
                                        const std::string& substepsHelp);

}  // namespace structnum::cli

#endif  // STRUCTNUM_CLI_SPECTRUM_REQUEST_HPP
