// The options by which a command that reads records has them processed before it uses them
// (--highpass, --lowpass, --order, --filter, --taper, --pad, --baseline, --demean, --pre-event,
// --corners, --snr-threshold, --raise-highpass),
// registered and turned into the C++ API's ProcessingSteps in one place.
#ifndef STRUCTNUM_CLI_PROCESSING_OPTIONS_HPP
#define STRUCTNUM_CLI_PROCESSING_OPTIONS_HPP

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "structnum/notes.hpp"
#include "structnum/processing.hpp"
#include "structnum/records.hpp"
#include "structnum/spectra.hpp"

namespace structnum::cli {

// The option values as given; empty texts where an option was not.
struct ProcessingChoices {
  std::string highpass, lowpass, order, filter, taper, pad, baseline, preEvent, corners,
      snrThreshold;
  bool demean = false, raiseHighpass = false;
};

// Adds the options to `cmd`, in the group "Processing".
void addProcessingOptions(CLI::App& cmd, ProcessingChoices& choices);

// True when any of the options was given.
bool anyProcessing(const ProcessingChoices& choices);

// The steps the options describe (the C++ API checks them against each record).
// Throws: InputError naming the option for a value it cannot read.
ProcessingSteps processingSteps(const ProcessingChoices& choices);

// The record with its samples replaced by the processed acceleration (pads kept, its start time
// moved before them), what processing did added to its notes and its notes and warnings to
// `notes`, for the commands that compute from processed records.
// `highpass`, where given, receives the high-pass corner used (the one chosen or raised where
// the steps leave it to the record).
// Throws: InputError naming `where` for steps the record does not admit.
Record processedRecord(const Record& record,
                       const ProcessingSteps& steps,
                       const std::string& where,
                       std::vector<Note>& notes,
                       std::optional<double>* highpass = nullptr);

// The lines by which a command tells the notes processing gave a record named `where`, one each:
// "structnum: LEVEL: WHERE: message".
std::string processingNoteLines(const std::vector<Note>& notes, const std::string& where);

// The steps processing applied to a record processedRecord returned, in order (the sentences of
// its notes "processed: ..."); empty for a record as read.
std::vector<std::string> processingApplied(const Record& record);

// A warning (NoteKind::periodsBeyondUsableBand) when some of the frequencies' periods are longer
// than the longest period the steps' high-pass corner (or `used`, the corner processing used)
// leaves usable, 1 / (1.25 fc): how many,
// their range and the bound; nothing otherwise.
std::optional<Note> usableBandNote(const ProcessingSteps& steps,
                                   const std::vector<double>& frequencies,
                                   std::optional<double> used = std::nullopt);

// Adds --drop-unusable, bound to `drop`, to `cmd` in the group "Processing" (the commands whose
// results are spectra at periods).
void addDropUnusableOption(CLI::App& cmd, bool& drop);

// The longest period usable after a high-pass corner `highpass` (Hz): 1 / (1.25 highpass).
double longestUsablePeriod(double highpass);

// The periods of the frequencies longer than `longest`, ascending.
std::vector<double> periodsBeyond(const std::vector<double>& frequencies, double longest);

// The frequencies whose periods are at most `longest`, in their order.
std::vector<double> usableFrequencies(const std::vector<double>& frequencies, double longest);

// The spectrum without its frequencies whose periods are longer than `longest` (and their values
// in every curve).
void dropPeriodsBeyond(Spectrum& spectrum, double longest);

// The options' part of a command's --help footer: the order of the steps and the conventions.
std::string processingHelp();

}  // namespace structnum::cli

#endif  // STRUCTNUM_CLI_PROCESSING_OPTIONS_HPP
