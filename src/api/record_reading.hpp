// What the record readers share: a file's lines and the helpers that read numbers and counts
// from them, each failure naming the file and the line. records.cpp holds these and the readers
// of PEER AT2, USGS SMC and plain text, and dispatches to the readers of the other formats, one
// file each (read_knet.cpp, read_cosmos.cpp, read_dmg.cpp, read_esm.cpp).
#ifndef STRUCTNUM_API_RECORD_READING_HPP
#define STRUCTNUM_API_RECORD_READING_HPP

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "structnum/records.hpp"

namespace structnum::internal {

// A file as lines: '\n' ends a line, a '\r' before it and a leading UTF-8 byte-order mark are
// dropped. Lines are numbered from 1 in messages. A file read from disk may be held only in part,
// its first lines (the head, enough for every reader's header and for telling the formats
// apart), the rest left in the file: readValues streams it, and holdAll() reads it in.
struct TextFile {
  std::filesystem::path path;
  std::vector<char> text;               // the text held (moving it keeps the lines' views)
  std::vector<std::string_view> lines;  // the lines held, views into text
  std::size_t lineCount = 0;            // the lines of the whole file
  std::unique_ptr<std::istream> rest;   // where the lines not held start; none once all are
  std::uint64_t restBytes = 0;          // the bytes not held

  [[noreturn]] void fail(std::size_t line, const std::string& message) const {
    throw RecordError(path, line, message);
  }

  // Reads the lines not yet held (their views, and those of the lines held, are made anew).
  void holdAll();
};

// The lines of text in memory, all held; a NUL byte fails with its line.
TextFile splitLines(const std::filesystem::path& path, std::string_view text);

std::string upper(std::string_view s);
std::string_view trim(std::string_view s);  // blanks at both ends removed

// The numbers of line `lineNo`, separated by blanks, commas or semicolons, appended to `out`;
// with `glued`, a sign right after a number starts the next (Fortran E fields). A token that is
// not a finite number fails with its line.
void parseNumbers(const TextFile& file, std::size_t lineNo, bool glued, std::vector<double>& out);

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

}  // namespace structnum::internal

#endif  // STRUCTNUM_API_RECORD_READING_HPP
