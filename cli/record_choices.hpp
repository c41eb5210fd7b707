// The options by which every command that reads records chooses how they are read: --format-in,
// --channel, --keep-mean and --units-override, registered and applied to the readers' options in
// one place.
#ifndef STRUCTNUM_CLI_RECORD_CHOICES_HPP
#define STRUCTNUM_CLI_RECORD_CHOICES_HPP

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "common.hpp"
#include "structnum/records.hpp"

namespace structnum::cli {

struct RecordChoices {
  std::string formatIn;        // --format-in, empty: the format the content shows
  int channel = 0;             // --channel, 0: as the command reads files of several
  bool keepMean = false;       // --keep-mean
  bool unitsOverride = false;  // --units-override
};

// The formats a record file may be in, for the help of the commands that read records, from the
// readers' table of formats: "in any of the formats read, told by their content: PEER AT2 (.AT2),
// ...".
std::string recordFormatsHelp();

// Adds the four options to `cmd`; `channelDefault` says what the command does without --channel.
void addRecordChoices(CLI::App& cmd, RecordChoices& choices, const std::string& channelDefault);

// The unit an option such as --units or --output-units names (g, cm/s2 or m/s2), or nothing for
// an empty value.
// Throws: InputError naming `option`.
std::optional<AccelerationUnit> unitOption(const std::string& text, const char* option);

// The choices applied to the readers' options (their unit set before, from --units).
// Throws: InputError naming the option at fault.
void applyRecordChoices(const RecordChoices& choices, RecordOptions& options);

// The records of `file`, read once (a FIFO or a pipe can be read only once): every channel of a
// file of several, or with `one` its one record (the chosen channel; several refused). Their
// format, the chosen one or the one the content shows, is checked against --dt: a one-column
// record needs it, and a format that states its own step refuses it (the file's own step would
// win; a --dt that changes nothing is refused rather than ignored).
// Throws: InputError naming the file, a RecordError in the tool's words (recordInputError).
std::vector<Record> readRecordFile(const std::string& file, const RecordOptions& options, bool one);

// A record that cannot be read, said in the tool's words: by its reason, the tool's options named
// where the library names its own (--max-samples, --dt).
InputError recordInputError(const RecordError& e, const RecordOptions& options);

}  // namespace structnum::cli

#endif  // STRUCTNUM_CLI_RECORD_CHOICES_HPP
