#include "record_choices.hpp"

#include "common.hpp"

namespace structnum::cli {

void addRecordChoices(CLI::App& cmd, RecordChoices& choices, const std::string& channelDefault) {
  cmd.add_option("--format-in", choices.formatIn,
                 "Read the records as this format instead of the one their content shows: at2, "
                 "smc, two-column, one-column, knet, kiknet, cosmos, dmg or esm")
      ->check(CLI::IsMember(
          {"at2", "smc", "two-column", "one-column", "knet", "kiknet", "cosmos", "dmg", "esm"}));
  cmd.add_option("--channel", choices.channel,
                 "The channel to read of COSMOS and CSMIP/DMG files of several (default: " +
                     channelDefault + ")")
      ->check(CLI::Range(1, 1000000));
  cmd.add_flag("--keep-mean", choices.keepMean,
               "K-NET and KiK-net: keep the scaled counts as they are (by default their mean is "
               "removed, as the network's Max. Acc. assumes)");
}

std::optional<AccelerationUnit> unitOption(const std::string& text, const char* option) {
  if (text.empty()) return std::nullopt;
  const auto unit = parseAccelerationUnit(text);
  if (!unit) {
    throw InputError(std::string(option) + ": '" + text + "' is not a unit; use g, cm/s2 or m/s2");
  }
  return unit;
}

void applyRecordChoices(const RecordChoices& choices, RecordOptions& options) {
  if (!choices.formatIn.empty()) {
    options.format = parseRecordFormat(choices.formatIn);
    if (!options.format) {
      throw InputError("--format-in: '" + choices.formatIn +
                       "' is not a format; use at2, smc, two-column, one-column, knet, kiknet, "
                       "cosmos, dmg or esm");
    }
  }
  if (choices.channel != 0) {
    if (choices.channel < 1) {
      throw InputError("--channel: " + std::to_string(choices.channel) + " is not a channel");
    }
    options.channel = choices.channel;
  }
  options.keepMean = choices.keepMean;
}

RecordFormat checkedRecordFormat(const std::string& file, const RecordOptions& options) {
  const RecordFormat format = options.format ? *options.format : detectRecordFormat(file);
  if (!options.timeStep && format == RecordFormat::oneColumn) {
    throw InputError(file + ": holds one column of values; give its time step with --dt");
  }
  if (options.timeStep && format != RecordFormat::oneColumn && format != RecordFormat::twoColumn) {
    throw InputError(file + ": a " + std::string(name(format)) +
                     " file states its own time step; --dt is for one-column and time/value "
                     "text records");
  }
  return format;
}

}  // namespace structnum::cli
