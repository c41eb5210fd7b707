#include "record_choices.hpp"

#include "common.hpp"

namespace structnum::cli {

std::string recordFormatsHelp() {
  std::string text = "in any of the formats read, told by their content (--format-in forces one): ";
  const auto formats = recordFormats();
  for (std::size_t k = 0; k < formats.size(); ++k) {
    if (k > 0) text += k + 1 == formats.size() ? " or " : ", ";
    text += std::string(formats[k].name) + " (" + std::string(formats[k].usualNames) + ")";
    if (formats[k].format == RecordFormat::oneColumn) text += " with --dt";
  }
  return text;
}

void addRecordChoices(CLI::App& cmd, RecordChoices& choices, const std::string& channelDefault) {
  std::vector<std::string> names;
  for (const RecordFormatInfo& f : recordFormats()) names.emplace_back(f.optionName);
  cmd.add_option("--format-in", choices.formatIn,
                 "Read the records as this format instead of the one their content shows: " +
                     recordFormatChoices())
      ->check(CLI::IsMember(names));
  cmd.add_option("--channel", choices.channel,
                 "The channel to read of COSMOS and CSMIP/DMG files of several (default: " +
                     channelDefault + ")")
      ->check(CLI::Range(1, 1000000));
  cmd.add_flag("--keep-mean", choices.keepMean,
               "K-NET and KiK-net: keep the scaled counts as they are (by default their mean is "
               "removed, as the network's Max. Acc. assumes)");
  cmd.add_flag("--units-override", choices.unitsOverride,
               "Take --units in place of a different unit a file states, for a file whose stated "
               "unit is wrong (the values are relabelled, not converted; without this flag such "
               "a file is refused)");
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
      throw InputError("--format-in: '" + choices.formatIn + "' is not a format; use " +
                       recordFormatChoices());
    }
  }
  if (choices.channel != 0) {
    if (choices.channel < 1) {
      throw InputError("--channel: " + std::to_string(choices.channel) + " is not a channel");
    }
    options.channel = choices.channel;
  }
  options.keepMean = choices.keepMean;
  if (choices.unitsOverride && !options.unit) {
    throw InputError("--units-override: takes the unit of --units; give --units g, cm/s2 or m/s2");
  }
  options.unitOverride = choices.unitsOverride;
}

namespace {

void checkStep(const std::string& file, RecordFormat format, const RecordOptions& options) {
  if (!options.timeStep && format == RecordFormat::oneColumn) {
    throw InputError(file + ": holds one column of values; give its time step with --dt");
  }
  if (options.timeStep && format != RecordFormat::oneColumn && format != RecordFormat::twoColumn) {
    throw InputError(file + ": a " + std::string(name(format)) +
                     " file states its own time step; --dt is for one-column and time/value "
                     "text records");
  }
}

}  // namespace

InputError recordInputError(const RecordError& e, const RecordOptions& options) {
  const RecordErrorReason& why = e.reason();
  const std::string at =
      why.file.string() + (why.line > 0 ? ":" + std::to_string(why.line) : std::string());
  switch (why.kind) {
    case RecordErrorKind::tooManySamples:
      return InputError(at + ": " + e.message() + " (" +
                        (why.bounds.empty() ? "" : why.bounds + "; ") +
                        "--max-samples raises the bound)");
    case RecordErrorKind::timeStep:
      if (!options.timeStep) {
        return InputError(why.file.string() +
                          ": holds one column of values; give its time step with --dt");
      }
      break;
    default:
      break;
  }
  return InputError(e.what());
}

std::vector<Record> readRecordFile(const std::string& file,
                                   const RecordOptions& options,
                                   bool one) {
  // A chosen format is checked before the file is read; the one its content shows, after.
  if (options.format) checkStep(file, *options.format, options);
  std::vector<Record> records;
  try {
    if (one) {
      records.push_back(readRecord(file, options));
    } else {
      records = readRecords(file, options);
    }
  } catch (const RecordError& e) {
    throw recordInputError(e, options);
  }
  checkStep(file, records.front().format, options);
  return records;
}

}  // namespace structnum::cli
