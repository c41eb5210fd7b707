// Readers of ground-acceleration records: the public functions of records.hpp over the table of
// formats (formats.cpp) and the readers it names. Every failure names the file and the line at
// fault; nothing is guessed: counts must agree with the data, values must be finite numbers and
// steps positive.
#include "structnum/records.hpp"

#include <cmath>

#include "records/record_reading.hpp"
#include "records/record_text.hpp"

namespace structnum {

namespace records {

namespace {

// A unit given that is not the file's: relabelling would scale every result by their ratio.
[[noreturn]] void refuseUnit(const TextFile& file,
                             AccelerationUnit stated,
                             AccelerationUnit given) {
  // name() returns views, and std::string has no operator+ for these in the standards that code
  // like this targets, so both names are copied into strings before the message is joined.
  const std::string s(name(stated)), g(name(given));
  file.fail(0, RecordErrorKind::unitMismatch,
            "the file states its values in " + s + ", not " + g + "; a unit given relabels the " +
                "values without converting them. To have results in " + g + ", convert them " +
                "(the output units, --output-units); where the file's stated unit is wrong, " +
                "override it (the unit override, --units-override)",
            s + " " + g);
}

}  // namespace

// Every record of the file (one per channel where it has several), or the one chosen.
std::vector<Record> readAll(TextFile& file, const RecordOptions& options) {
  // Runs before detection and reading, so readText can take *options.timeStep without testing it
  // again. Zero, negative steps and infinity fail, and so does NaN, because NaN > 0.0 is false and
  // the whole test is negated.
  if (options.timeStep && !(*options.timeStep > 0.0 && std::isfinite(*options.timeStep))) {
    file.fail(0, RecordErrorKind::timeStep,
              "the given time step " + show(*options.timeStep) + " must be positive and finite",
              show(*options.timeStep));
  }
  // A given format skips detection altogether. The reader then has to find out whether the content
  // fits, as readText does by comparing the column count with the forced one.
  const RecordFormat format = options.format ? *options.format : detect(file);
  std::vector<Record> records = entryOf(format).read(file, options);
  for (Record& r : records) {
    // Only two units that are both known and differ conflict. With a file in cm/s2 and g given,
    // this fails unless unitOverride is set, in which case the record is labelled g.
    if (options.unit && r.unit && *r.unit != *options.unit && !options.unitOverride) {
      refuseUnit(file, *r.unit, *options.unit);
    }
    // Only the label changes here and the samples keep their numbers. A record whose file states
    // no unit takes the given one; with none given, it stays without a unit.
    if (options.unit) r.unit = options.unit;
    r.name = file.path.filename().string();
  }
  return records;
}

// Succeeds only for exactly one record, so a file with several channels needs the channel option
// to narrow it first. An empty result fails here too, which keeps front() below valid.
Record read(TextFile& file, const RecordOptions& options) {
  std::vector<Record> records = readAll(file, options);
  if (records.size() != 1) {
    std::string channels;
    for (const Record& r : records) {
      // Channels 1 and 2, where only the first has a component N, are listed as "1 (N), 2".
      channels += (channels.empty() ? "" : ", ") + std::to_string(r.channel) +
                  (r.component.empty() ? "" : " (" + r.component + ")");
    }
    file.fail(0, RecordErrorKind::channel,
              "holds " + std::to_string(records.size()) + " channels: " + channels +
                  "; choose one (the channel option, --channel)",
              std::to_string(records.size()));
  }
  // front() is a reference into the local vector, so without the move the return would copy all
  // the samples.
  return std::move(records.front());
}

}  // namespace records

using records::detect;
using records::read;
using records::readAll;
using records::readLines;
using records::splitLines;
using records::TextFile;
using records::trim;
using records::upper;

namespace {

std::string located(const std::filesystem::path& path,
                    std::size_t line,
                    const std::string& message) {
  std::string text = path.string();
  if (line > 0) {
    text += ':';
    text += std::to_string(line);
  }
  text += ": ";
  text += message;
  return text;
}

// The record options that raise the bound on samples, as the library names them.
std::string optionsRemedy(const RecordErrorReason& reason) {
  if (reason.kind != RecordErrorKind::tooManySamples) return "";
  // Empty bounds mean maxSamples alone was exceeded, as for one-column text. Resampling fills them
  // in with its per-row limit, so both options are named.
  if (reason.bounds.empty()) return " (the record options' maxSamples raises the bound)";
  return " (" + reason.bounds +
         "; the record options maxSamplesPerRow and maxSamples raise the bound)";
}

}  // namespace

RecordError::RecordError(const std::filesystem::path& path,
                         std::size_t line,
                         const std::string& message)
    : RecordError(RecordErrorReason{RecordErrorKind::malformed, path, line, {}, {}}, message) {}

// The base class is initialised before the members, so located() and optionsRemedy() read `reason`
// before it is moved into reason_. message_ keeps the bare message, without the path, line or
// remedy that what() shows.
RecordError::RecordError(RecordErrorReason reason, const std::string& message)
    : std::invalid_argument(located(reason.file, reason.line, message + optionsRemedy(reason))),
      reason_(std::move(reason)),
      message_(message) {}

// The views point at string literals and so never dangle. With no default case, a compiler that
// warns about unhandled enumerators can point out a new kind; a value outside the enumeration
// gives "?".
std::string_view name(RecordErrorKind kind) noexcept {
  switch (kind) {
    case RecordErrorKind::unreadable:
      return "unreadable";
    case RecordErrorKind::notText:
      return "not-text";
    case RecordErrorKind::malformed:
      return "malformed";
    case RecordErrorKind::notANumber:
      return "not-a-number";
    case RecordErrorKind::countMismatch:
      return "count-mismatch";
    case RecordErrorKind::tooManySamples:
      return "too-many-samples";
    case RecordErrorKind::unitUnclear:
      return "unit-unclear";
    case RecordErrorKind::timeStep:
      return "time-step";
    case RecordErrorKind::channel:
      return "channel";
    case RecordErrorKind::notAcceleration:
      return "not-acceleration";
    case RecordErrorKind::conflict:
      return "conflict";
    case RecordErrorKind::unitMismatch:
      return "unit-mismatch";
  }
  return "?";
}

std::string_view name(AccelerationUnit unit) noexcept {
  switch (unit) {
    case AccelerationUnit::g:
      return "g";
    case AccelerationUnit::centimetresPerSecondSquared:
      return "cm/s2";
    case AccelerationUnit::metresPerSecondSquared:
      return "m/s2";
  }
  return "?";
}

// Case and outer blanks don't matter, so " Gal " gives cm/s2, but inner blanks do: "cm / s2" gives
// nullopt. Each spelling that name() returns for a unit is accepted here, so the two must change
// together.
std::optional<AccelerationUnit> parseAccelerationUnit(std::string_view text) {
  const std::string u = upper(trim(text));
  if (u == "G") return AccelerationUnit::g;
  if (u == "CM/S2" || u == "CM/S^2" || u == "CM/S/S" || u == "CM/S**2" || u == "GAL") {
    return AccelerationUnit::centimetresPerSecondSquared;
  }
  if (u == "M/S2" || u == "M/S^2" || u == "M/S/S" || u == "M/S**2") {
    return AccelerationUnit::metresPerSecondSquared;
  }
  return std::nullopt;
}

// The factor that takes a value in `unit` to cm/s2: 0.5 g is 0.5 * 980.665 = 490.3325. The ratio
// of two factors converts between any two units, so 2 m/s2 is 2 * 100 / 980.665, about 0.204 g.
double centimetresPerSecondSquared(AccelerationUnit unit) noexcept {
  switch (unit) {
    case AccelerationUnit::g:
      return 980.665;
    case AccelerationUnit::centimetresPerSecondSquared:
      return 1.0;
    case AccelerationUnit::metresPerSecondSquared:
      return 100.0;
  }
  return 1.0;
}

RecordFormat detectRecordFormat(const std::filesystem::path& path) {
  TextFile file = readLines(path);
  return detect(file);
}

Record readRecord(const std::filesystem::path& path, const RecordOptions& options) {
  // The limit goes to readLines because a pipe is read into memory whole, and must be refused
  // before it grows past what maxSamples allows. For a regular file readLines doesn't use it.
  TextFile file = readLines(path, options.maxSamples);
  return read(file, options);
}

std::vector<Record> readRecords(const std::filesystem::path& path, const RecordOptions& options) {
  TextFile file = readLines(path, options.maxSamples);
  return readAll(file, options);
}

// Reads the records in full to list their channels, so it costs as much as readRecords and fails
// on the same errors, including a bad sample or a unit conflict.
std::vector<int> recordChannels(const std::filesystem::path& path, const RecordOptions& options) {
  std::vector<int> channels;
  for (const Record& r : readRecords(path, options)) channels.push_back(r.channel);
  return channels;
}

namespace records {

RecordFormat detectRecordFormatOfText(const std::filesystem::path& path, std::string_view text) {
  // The text is copied into the TextFile, whose line views point at that copy, not at the caller's
  // buffer. splitLines doesn't open `path`; it keeps it to name the file in failures.
  TextFile file = splitLines(path, text);
  return detect(file);
}

Record readRecordOfText(const std::filesystem::path& path,
                        std::string_view text,
                        const RecordOptions& options) {
  // From here the steps match readRecord, and the last component of `path` becomes the record's
  // name even though the text came from memory.
  TextFile file = splitLines(path, text);
  return read(file, options);
}

std::vector<Record> readRecordsOfText(const std::filesystem::path& path,
                                      std::string_view text,
                                      const RecordOptions& options) {
  TextFile file = splitLines(path, text);
  return readAll(file, options);
}

}  // namespace records

}  // namespace structnum
