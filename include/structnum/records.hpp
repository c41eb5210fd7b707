// Ground-acceleration records read from the common text formats: PEER .AT2 (both header
// variants), USGS SMC, two-column time/value text, one-column text at a given step, K-NET and
// KiK-net ASCII, COSMOS V2, CSMIP/DMG V2 and ESM ASCII (recordFormats() lists them).
#ifndef STRUCTNUM_RECORDS_HPP
#define STRUCTNUM_RECORDS_HPP

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace structnum {

enum class AccelerationUnit { g, centimetresPerSecondSquared, metresPerSecondSquared };

// "g", "cm/s2", "m/s2".
std::string_view name(AccelerationUnit unit) noexcept;
// Reads "g", "cm/s2" (also "cm/s^2", "cm/s/s", "gal"), "m/s2" (also "m/s^2"); case is ignored.
std::optional<AccelerationUnit> parseAccelerationUnit(std::string_view text);
// One unit in centimetres per second squared: 980.665 for g, 1 for cm/s2, 100 for m/s2.
double centimetresPerSecondSquared(AccelerationUnit unit) noexcept;

enum class RecordFormat { at2, smc, twoColumn, oneColumn, knet, kiknet, cosmos, dmg, esm };
std::string_view name(RecordFormat format) noexcept;  // "PEER AT2", "K-NET ASCII", ...
// The short name that chooses a format: "at2", "smc", "two-column", "one-column", "knet",
// "kiknet", "cosmos", "dmg", "esm".
std::string_view optionName(RecordFormat format) noexcept;
// The format a short name chooses (case ignored), or nothing.
std::optional<RecordFormat> parseRecordFormat(std::string_view text);

// A format the readers read, as the table of formats describes it.
struct RecordFormatInfo {
  RecordFormat format;
  std::string_view optionName;   // the short name that chooses it: "at2"
  std::string_view name;         // its full name: "PEER AT2"
  std::string_view description;  // what it is and how it is told apart, in one sentence
  std::string_view usualNames;   // the file names it usually has: "*.AT2"
};

// Every format read here, in the order the tool and the documentation list them (every
// RecordFormat once); name(), optionName() and parseRecordFormat() come from this table, and so
// does the detection.
std::span<const RecordFormatInfo> recordFormats() noexcept;

// The short names of every format, in the order of recordFormats(), joined by ", " with
// `lastSeparator` before the last: "at2, smc, ..., dmg or esm".
std::string recordFormatChoices(std::string_view lastSeparator = " or ");

// A ground-acceleration record at a constant time step.
struct Record {
  std::string name;   // the file name without its folder
  std::string title;  // the event and station line, where the file has one
  RecordFormat format = RecordFormat::oneColumn;
  double timeStep = 0.0;        // s
  double startTime = 0.0;       // s, the time of the first sample (0 but for two columns)
  std::vector<double> samples;  // acceleration in `unit`
  // As given, or as the file states it: the third line of an AT2 file, the header lines of a
  // text file (whole words: "(g)", "[cm/s^2]", "in units of g", "gal"), always cm/s2 in SMC.
  std::optional<AccelerationUnit> unit;
  // What the header tells of the recording, as the file writes it (empty where it does not).
  std::string station;          // station code and name
  std::string component;        // component or orientation: "E-W", "HNE", "90 DEG", "Up"
  std::string sensor;           // where it says which sensor: KiK-net "surface", "borehole"
  std::string eventTime;        // origin time of the event, with its time zone
  std::string magnitude;        // "Mw7.0", "ML4.6"
  std::string firstSampleTime;  // time of the first sample, with its time zone
  std::string filter;           // filter corners where stated: "0.1-30 Hz"
  int channel = 0;              // the channel within a file of several, from 1; 0 in others
  // Facts a user needs beside the numbers: how the time was given, what the reader did to the
  // values (e.g. "the mean of 37.18 gal removed").
  std::vector<std::string> notes;
};

// The bounds on the samples a record read here may have, unless the options raise them: at most
// kMaxRecordSamples (100 million, 800 MB of samples) in all, and a two-column file resampled to at
// most kMaxSamplesPerRow samples for each row it has. They keep a mistaken step or a damaged file
// from taking memory out of all proportion to the file.
inline constexpr std::size_t kMaxRecordSamples = 100'000'000;
inline constexpr std::size_t kMaxSamplesPerRow = 1000;

struct RecordOptions {
  // The step of a one-column file; for a two-column file, the step to resample at (by default
  // the file's own, which must then be constant).
  std::optional<double> timeStep;
  // The unit of the values: needed where the file states none, or two different ones. Where the
  // file states one unit and this names another, the record is refused (RecordErrorKind::
  // unitMismatch): a unit given is a label, never a conversion, and the spectra of values
  // relabelled would be wrong by the ratio of the units. Convert the results instead (the
  // front ends' output units), or set unitOverride for a file whose stated unit is wrong.
  std::optional<AccelerationUnit> unit;
  // Overrides the detection by name and content.
  std::optional<RecordFormat> format;
  // The most samples the record may have: its count in the header, its rows, or the samples
  // resampling gives. Raising it above 2147483647 (the largest record the routines take) raises
  // nothing.
  std::size_t maxSamples = kMaxRecordSamples;
  // The most samples resampling may give for each row of a two-column file.
  std::size_t maxSamplesPerRow = kMaxSamplesPerRow;
  // The channel to read of a file of several (COSMOS, CSMIP/DMG), from 1; by default all
  // (readRecords), and readRecord refuses such a file unless one is chosen.
  std::optional<int> channel;
  // K-NET and KiK-net: keep the scaled counts as they are instead of removing their mean (which
  // the network's own Max. Acc. assumes).
  bool keepMean = false;
  // Takes `unit` in place of a different unit the file states.
  bool unitOverride = false;
};

// Why a file cannot be read as a record, so that a front end need not read the message.
enum class RecordErrorKind {
  unreadable,       // cannot be opened or read, or is a directory
  notText,          // holds binary data
  malformed,        // a line is not as the format has it
  notANumber,       // a value is not a finite number (value: the text)
  countMismatch,    // the values disagree with the count the header announces
  tooManySamples,   // beyond the bounds of the options (value: the count of samples)
  unitUnclear,      // the header states two different units
  timeStep,         // a time step missing, not positive or not finite
  channel,          // a file of several channels without one chosen, or no such channel
  notAcceleration,  // the file holds another quantity (value: the type the file names)
  conflict,         // the header states one fact twice, differently (value: both)
  unitMismatch,     // the options' unit is not the one the file states (value: both)
};

// "unreadable", "not-text", "malformed", "not-a-number", "count-mismatch", "too-many-samples",
// "unit-unclear", "time-step", "channel", "not-acceleration", "conflict", "unit-mismatch".
std::string_view name(RecordErrorKind kind) noexcept;

struct RecordErrorReason {
  RecordErrorKind kind = RecordErrorKind::malformed;
  std::filesystem::path file;
  std::size_t line = 0;  // 0 where no single line is at fault
  std::string value;     // the value at fault as the file writes it, where one is
  // tooManySamples: the bounds that hold beside the count ("1000 per row, at most 100000000"),
  // where they are more than the one maxSamples.
  std::string bounds;
};

// A file that cannot be read as a record. what() is "FILE:LINE: message", or "FILE: message"
// where no single line is at fault; for tooManySamples the message ends in the record options
// that raise the bound ("(the record options' maxSamples raises the bound)"), which message()
// leaves out so that a front end can name its own.
class RecordError : public std::invalid_argument {
 public:
  RecordError(const std::filesystem::path& path, std::size_t line, const std::string& message);
  RecordError(RecordErrorReason reason, const std::string& message);
  const std::filesystem::path& path() const noexcept { return reason_.file; }
  std::size_t line() const noexcept { return reason_.line; }  // 0 where no single line is at fault
  RecordErrorKind kind() const noexcept { return reason_.kind; }
  const RecordErrorReason& reason() const noexcept { return reason_; }
  // what() without "FILE:LINE: " (and for tooManySamples, without the options that raise it).
  const std::string& message() const noexcept { return message_; }

 private:
  RecordErrorReason reason_;
  std::string message_;
};

// The format of a file: SMC by its .smc extension, AT2 by its .at2 extension or where the fourth
// line carries NPTS and DT, otherwise one- or two-column text by the number of numbers on its first
// data line. Throws: RecordError when the file cannot be read or holds no data.
RecordFormat detectRecordFormat(const std::filesystem::path& path);

// Reads a record. A two-column file is resampled at the chosen or its own step from its first time
// (the record's startTime) up to its last, through the checked resampling; its times must
// increase. Every value must be a finite number, the counts in the header must equal the values
// that follow, and the time step must be positive. A record beyond the bounds of the options is
// refused before its samples are stored.
// Throws: RecordError naming the file and the line at fault.
Record readRecord(const std::filesystem::path& path, const RecordOptions& options = {});

// Every record of a file: one per channel of a COSMOS or CSMIP/DMG file of several (only the
// options' channel when one is chosen), the one record of any other. readRecord refuses a file of
// several channels unless one is chosen.
std::vector<Record> readRecords(const std::filesystem::path& path,
                                const RecordOptions& options = {});

// The channels readRecords gives of a file: their numbers (0 for a file of one record).
std::vector<int> recordChannels(const std::filesystem::path& path,
                                const RecordOptions& options = {});

}  // namespace structnum

#endif  // STRUCTNUM_RECORDS_HPP
