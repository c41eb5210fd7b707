// What the commands on design targets share (`structnum target`, `scale` and `check`): the
// target file of --target, period ranges and lists from options, the records they read (one
// component or one pair each) and the figure of a target with spectra beside it.
#ifndef STRUCTNUM_CLI_TARGET_INPUTS_HPP
#define STRUCTNUM_CLI_TARGET_INPUTS_HPP

#include <CLI/CLI.hpp>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "record_choices.hpp"
#include "structnum/figures.hpp"
#include "structnum/records.hpp"
#include "structnum/targets.hpp"

namespace structnum::cli {

// The target of --target FILE (what `structnum target` writes, or a table of one's own).
// Throws: InputError naming --target and the file.
TargetSpectrum loadTarget(const std::string& file);

// "a,b": two positive numbers, a <= b.
// Throws: InputError naming `option`.
std::pair<double, double> parseRange(const std::string& text, const char* option);

// --periods as the spectrum commands take it: a list or a file of one column; `fallback` when
// empty.
// Throws: InputError naming --periods.
std::vector<double> periodsOption(const std::string& text, std::span<const double> fallback);

// The periods a range is checked or scaled at: the standard periods within [lower, upper], the
// bounds and `extra` (within them), ascending and distinct.
std::vector<double> periodsWithin(double lower, double upper, std::span<const double> extra = {});

// How the records of scale and check are read: --units, --dt and the record choices.
struct RecordReading {
  std::string units;
  std::optional<double> dt;
  RecordChoices choices;
};
void addRecordReading(CLI::App& cmd, RecordReading& reading);
// Throws: InputError naming the option at fault.
RecordOptions recordOptions(const RecordReading& reading);

// The one record of `file` (a file of several channels needs --channel).
// Throws: InputError naming the file.
Record readOneRecord(const std::string& file, const RecordOptions& options);

// The figure of a target (log-log PSA in g against period), with `series` drawn after it.
Figure targetFigure(const TargetSpectrum& target,
                    const std::string& title,
                    std::vector<FigureSeries> series = {});

}  // namespace structnum::cli

#endif  // STRUCTNUM_CLI_TARGET_INPUTS_HPP
