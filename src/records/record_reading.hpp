// The record room (src/records): the readers of ground-acceleration records, over the ground room
// (src/core) and the public headers. This file: what the readers share, a file's lines
// (text_file.cpp) and the helpers that read numbers and counts from them (numbers.cpp,
// header_units.cpp), each failure naming the file and the line; the readers, one file each
// (read_at2.cpp, read_smc.cpp, read_text.cpp, read_knet.cpp, read_cosmos.cpp, read_dmg.cpp,
// read_esm.cpp); the table of formats that detects and dispatches to them (formats.cpp), which
// records.cpp's public functions read through.
#ifndef STRUCTNUM_RECORDS_RECORD_READING_HPP
#define STRUCTNUM_RECORDS_RECORD_READING_HPP

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/shown.hpp"
#include "structnum/records.hpp"

namespace structnum::records {

using core::kMaxCount;
using core::show;
using core::showApart;

// A file as lines: '\n' ends a line, and so does a lone '\r' in a file whose lines end so; a '\r'
// before '\n' and a leading UTF-8 byte-order mark are dropped. Lines are numbered from 1 in
// messages. A file read from disk may be held only in part, its first lines (the head, enough for
// every reader's header and for telling the formats apart), the rest left in the file:
// readValues streams it, and holdAll() reads it in.
struct TextFile {
  std::filesystem::path path;
  std::vector<char> text;               // the text held (moving it keeps the lines' views)
  std::vector<std::string_view> lines;  // the lines held, views into text
  std::size_t lineCount = 0;            // the lines of the whole file
  std::unique_ptr<std::istream> rest;   // where the lines not held start; none once all are
  std::uint64_t restBytes = 0;          // the bytes not held
  char lineEnd = '\n';                  // '\r' in a file whose lines end in a lone carriage return

  [[noreturn]] void fail(std::size_t line, const std::string& message) const {
    throw RecordError(RecordErrorReason{RecordErrorKind::malformed, path, line, {}, {}}, message);
  }
  [[noreturn]] void fail(std::size_t line,
                         RecordErrorKind kind,
                         const std::string& message,
                         std::string value = {}) const {
    throw RecordError(RecordErrorReason{kind, path, line, std::move(value), {}}, message);
  }

  // Reads the lines not yet held (their views, and those of the lines held, are made anew).
  void holdAll();
};

// The pieces in which a file is read.
inline constexpr std::size_t kChunkBytes = 1 << 20;

// The file's head as lines, the rest left in the file where it can be read again; a file that
// cannot (a pipe, a FIFO, a terminal) is read once, all of it, into memory, if it holds no more
// than the `maxSamples` the options allow can take.
TextFile readLines(const std::filesystem::path& path, std::size_t maxSamples = kMaxRecordSamples);

// The lines of text in memory, all held; a NUL byte fails with its line.
TextFile splitLines(const std::filesystem::path& path, std::string_view text);

// The line of `text` from `at` (up to `lineEnd`, a '\r' before a '\n' dropped), `at` moved past
// it.
std::string_view nextLine(std::string_view text, std::size_t& at, char lineEnd = '\n');

std::string upper(std::string_view s);
std::string_view trim(std::string_view s);  // blanks at both ends removed
bool isSeparator(char c);                   // a blank, a comma or a semicolon

// The numbers of line `lineNo` (its text `s`), separated by blanks, commas or semicolons, appended
// to `out`; with `glued`, a sign right after a number starts the next (Fortran E fields). A token
// that is not a finite number fails with its line.
void parseNumbers(const TextFile& file,
                  std::size_t lineNo,
                  std::string_view s,
                  bool glued,
                  std::vector<double>& out);
void parseNumbers(const TextFile& file, std::size_t lineNo, bool glued, std::vector<double>& out);

// Whether the line starts with a finite number that a separator or the end follows.
bool startsWithNumber(std::string_view line);

// The number after "KEY=" (or "KEY =") on a header line; a key that appears twice with different
// numbers fails, naming both.
std::optional<double> keywordValue(const TextFile& file, std::size_t lineNo, const char* key);

// Exactly `count` values from line `first` to the end of the file (the lines held, then those
// still in the file, streamed); fewer or more fail, naming `countName` and the line `countLine`
// that announced the count. Reserves no more than the lines can hold.
std::vector<double> readValues(const TextFile& file,
                               std::size_t first,
                               std::size_t count,
                               std::size_t countLine,
                               const std::string& countName);

// v as a count from 1 to the routines' largest, or a failure naming `what`.
std::size_t checkedCount(const TextFile& file, std::size_t lineNo, double v, const char* what);

// A count of samples held to the bound of the options (maxSamples).
void checkBound(const TextFile& file,
                std::size_t lineNo,
                std::size_t count,
                const std::string& what,
                const RecordOptions& options);

// A failure for more samples than the options allow: `message` says how many, `bounds` the
// bounds beside maxSamples where there are more, and the options that raise them are named.
[[noreturn]] void failTooMany(const TextFile& file,
                              std::size_t lineNo,
                              const std::string& message,
                              std::string count,
                              std::string bounds = {});

// A header line, by its number in the file.
struct HeaderLine {
  std::size_t lineNo;
  std::string_view text;
};

// The unit the header lines state, if any: a word in brackets or after "units", "in", ... states
// it, a unit word elsewhere only mentions it. Two different units fail unless `given`.
std::optional<AccelerationUnit> unitOfHeader(const TextFile& file,
                                             const std::vector<HeaderLine>& lines,
                                             bool given);

// The readers of PEER AT2, USGS SMC and plain text (one or two columns), and the number of
// columns of a text file (1 or 2; a file of neither fails).
Record readAt2(const TextFile& file, const RecordOptions& options);
Record readSmc(TextFile& file, const RecordOptions& options);
Record readText(const TextFile& file, const RecordOptions& options);
std::size_t textWidth(const TextFile& file);

// The readers of the formats that say what they are in their headers. Each looks* tells from
// the content alone (never the file name) whether the file is of its format; each read* returns
// one record per channel (the options' channel: only that one), with the samples in physical
// units and the unit named, the time step, and the header facts of Record.
std::optional<RecordFormat> knetFormat(const TextFile& file);  // knet, kiknet or none
std::vector<Record> readKnet(const TextFile& file, const RecordOptions& options);
bool looksLikeCosmos(const TextFile& file);
std::vector<Record> readCosmos(const TextFile& file, const RecordOptions& options);
bool looksLikeDmg(const TextFile& file);
std::vector<Record> readDmg(const TextFile& file, const RecordOptions& options);
bool looksLikeEsm(const TextFile& file);
std::vector<Record> readEsm(const TextFile& file, const RecordOptions& options);

// A format of the table (formats.cpp): what recordFormats() tells of it, the rank of its detector
// among the others (the formats whose headers say what they are first, the plain text last), the
// detector (the format the content shows, or none; null where another entry's detector tells
// this format too) and the reader (every record of the file, one per channel).
struct FormatEntry {
  RecordFormatInfo info;
  int detectionRank;
  std::optional<RecordFormat> (*detect)(TextFile& file);
  std::vector<Record> (*read)(TextFile& file, const RecordOptions& options);
};

std::span<const FormatEntry> formatTable() noexcept;
const FormatEntry& entryOf(RecordFormat format) noexcept;

// The format the file's name and content show, by the detectors of the table in their order.
RecordFormat detect(TextFile& file);

}  // namespace structnum::records

#endif  // STRUCTNUM_RECORDS_RECORD_READING_HPP
