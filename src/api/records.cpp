// Readers of ground-acceleration records. Every failure names the file and the line at fault;
// nothing is guessed: counts must agree with the data, values must be finite numbers and steps
// positive.
#include "structnum/records.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <span>
#include <system_error>

#include "api/check.hpp"
#include "api/record_reading.hpp"
#include "api/record_text.hpp"
#include "structnum/spectra.hpp"

namespace structnum {

namespace internal {

using internal::show;

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// A blank (as std::isspace has it), a comma or a semicolon; printable ASCII is told apart without
// the call.
bool isSeparator(char c) {
  if (c > ' ' && c < '\x7f') return c == ',' || c == ';';
  return c == ' ' || std::isspace(static_cast<unsigned char>(c));
}

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
// The head of a file read from disk: at least this many bytes and lines (or the whole file).
constexpr std::size_t kHeadBytes = 64 * 1024, kHeadLines = 256;
// The pieces in which the rest of a file is read.
constexpr std::size_t kChunkBytes = 1 << 20;

// The line of `text` from `at` as std::getline reads it (up to '\n', a '\r' before it dropped),
// `at` moved past it.
std::string_view nextLine(std::string_view text, std::size_t& at) {
  const std::size_t stop = std::min(text.find('\n', at), text.size());
  std::string_view line = text.substr(at, stop - at);
  at = std::min(stop + 1, text.size());
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// The views of the complete lines of file.text from byte `from` (a line's start); with `all`,
// a last line without its '\n' too. Returns where the lines taken end.
std::size_t indexLines(TextFile& file, std::size_t from, bool all) {
  const std::string_view text(file.text.data(), file.text.size());
  std::size_t at = from;
  while (at < text.size()) {
    if (!all && text.find('\n', at) == std::string_view::npos) break;
    file.lines.push_back(nextLine(text, at));
  }
  return at;
}

}  // namespace

void TextFile::holdAll() {
  if (!rest) return;
  const std::size_t held = text.size();
  text.resize(held + static_cast<std::size_t>(restBytes));
  rest->read(text.data() + held, static_cast<std::streamsize>(restBytes));
  if (static_cast<std::uint64_t>(rest->gcount()) != restBytes) {
    throw RecordError(path, 0, std::string("cannot be read: ") + std::strerror(errno));
  }
  rest.reset();
  restBytes = 0;
  const std::size_t start = text.size() >= 3 && std::memcmp(text.data(), kByteOrderMark, 3) == 0;
  lines.clear();
  indexLines(*this, start * 3, true);
}

// The lines of `text`, as std::getline reads them: split at '\n', a final '\n' ending the last
// line rather than starting an empty one; a '\r' before the '\n' and a UTF-8 byte-order mark
// before the first line are dropped.
TextFile splitLines(const std::filesystem::path& path, std::string_view text) {
  TextFile file{path, {}, {}, 0, {}, 0};
  if (text.substr(0, 3) == kByteOrderMark) text.remove_prefix(3);
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    const auto before =
        std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), '\n');
    file.fail(static_cast<std::size_t>(before) + 1, "holds binary data, not a text record");
  }
  file.text.assign(text.begin(), text.end());
  indexLines(file, 0, true);
  file.lineCount = file.lines.size();
  return file;
}

// The file's head as lines, the rest left in the file. A first pass over the whole file counts
// its lines and refuses binary data (a NUL byte) before any line is read, in pieces of a fixed
// size.
TextFile readLines(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    throw RecordError(path, 0, "is a directory, not a record");
  }
  auto in = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (!*in) throw RecordError(path, 0, std::string("cannot be opened: ") + std::strerror(errno));
  const auto cannotRead = [&] {
    throw RecordError(path, 0, std::string("cannot be read: ") + std::strerror(errno));
  };
  TextFile file{path, {}, {}, 0, {}, 0};
  // A piece no larger than the file (its size as far as can be told; the pass reads to the end).
  const std::uintmax_t told = std::filesystem::file_size(path, ec);
  std::vector<char> chunk(
      ec ? kChunkBytes : static_cast<std::size_t>(std::min<std::uintmax_t>(told + 1, kChunkBytes)));
  std::uint64_t size = 0, newlines = 0;
  char last = '\n';
  bool bom = false;
  while (true) {
    in->read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const auto got = static_cast<std::size_t>(in->gcount());
    if (in->bad()) cannotRead();
    std::string_view piece(chunk.data(), got);
    if (size == 0 && got >= 3 && piece.substr(0, 3) == kByteOrderMark) {
      bom = true;
      piece.remove_prefix(3);
    }
    if (const std::size_t nul = piece.find('\0'); nul != std::string_view::npos) {
      const auto before =
          std::count(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(nul), '\n');
      file.fail(static_cast<std::size_t>(newlines) + static_cast<std::size_t>(before) + 1,
                "holds binary data, not a text record");
    }
    newlines += static_cast<std::uint64_t>(std::count(piece.begin(), piece.end(), '\n'));
    if (!piece.empty()) last = piece.back();
    size += got;
    if (got < chunk.size()) break;
  }
  const std::uint64_t textBytes = size - (bom ? 3 : 0);
  file.lineCount = static_cast<std::size_t>(newlines + (textBytes > 0 && last != '\n' ? 1 : 0));
  // The head: whole lines, at least kHeadBytes and kHeadLines of them where the file has more.
  in->clear();
  in->seekg(0);
  if (!*in) cannotRead();
  std::size_t taken = bom ? 3 : 0;
  while (true) {
    const std::size_t held = file.text.size();
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(size - held, kHeadBytes));
    file.text.resize(held + want);
    in->read(file.text.data() + held, static_cast<std::streamsize>(want));
    if (static_cast<std::size_t>(in->gcount()) != want) cannotRead();
    const bool all = file.text.size() == size;
    taken = indexLines(file, taken, all);
    if (all || (file.text.size() >= kHeadBytes && file.lines.size() >= kHeadLines)) break;
  }
  if (taken < file.text.size() || file.text.size() < size) {
    // The partial line after the head is the rest's first.
    file.restBytes = size - taken;
    file.text.resize(taken);
    in->clear();
    in->seekg(static_cast<std::streamoff>(taken));
    if (!*in) cannotRead();
    file.rest = std::move(in);
  }
  return file;
}

namespace {

// The numbers of one line, separated by blanks, commas or semicolons. With `glued`, a sign right
// after a number starts the next one, as in Fortran's fixed-width E fields.
void parseLine(const TextFile& file,
               std::size_t lineNo,
               std::string_view s,
               bool glued,
               std::vector<double>& out) {
  const char* const end = s.data() + s.size();
  std::size_t i = 0;
  while (i < s.size()) {
    if (isSeparator(s[i])) {
      ++i;
      continue;
    }
    const char* const begin = s.data() + i;
    const char* p = begin;
    // from_chars takes no plus sign; one before a digit or a point is skipped.
    if (*p == '+' && p + 1 < end && (std::isdigit(static_cast<unsigned char>(p[1])) || p[1] == '.'))
      ++p;
    double v = 0.0;
    const auto [ptr, ec] = std::from_chars(p, end, v);
    const bool ends = ptr == end || isSeparator(*ptr) || (glued && (*ptr == '-' || *ptr == '+'));
    if (ec == std::errc::invalid_argument || !ends) {
      std::size_t stop = i;
      while (stop < s.size() && !isSeparator(s[stop])) ++stop;
      std::string message = "'";
      message.append(s.substr(i, stop - i));
      message.append("' is not a number");
      file.fail(lineNo, message);
    }
    if (ec == std::errc::result_out_of_range) {
      file.fail(lineNo, "value " + std::string(begin, ptr) + " is out of the range of a double");
    }
    if (!std::isfinite(v)) file.fail(lineNo, "value " + std::string(begin, ptr) + " is not finite");
    out.push_back(v);
    i = static_cast<std::size_t>(ptr - s.data());
  }
}

}  // namespace

void parseNumbers(const TextFile& file, std::size_t lineNo, bool glued, std::vector<double>& out) {
  parseLine(file, lineNo, file.lines[lineNo - 1], glued, out);
}

bool startsWithNumber(std::string_view line) {
  line = trim(line);
  if (!line.empty() && line.front() == '+') line.remove_prefix(1);
  double v = 0.0;
  const auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), v);
  return ec == std::errc{} && (ptr == line.data() + line.size() || isSeparator(*ptr)) &&
         std::isfinite(v);
}

// A header line, by its number in the file.
struct HeaderLine {
  std::size_t lineNo;
  std::string_view text;
};

// The unit a word of a header names: "cm/s2", "cm/s^2", "cm/s**2", "cm/s/s", "cm/s²", each also
// with "sec" for "s", "gal" and "gals", the same in m; "g" only where `stated`, since a lone
// letter g is also a name or a label. Case is ignored; a full stop after the word is dropped.
std::optional<AccelerationUnit> unitOfWord(std::string_view word, bool stated) {
  std::string u = upper(word);
  if (!u.empty() && u.back() == '.') u.pop_back();
  for (std::size_t at; (at = u.find("SEC")) != std::string::npos;) u.replace(at, 3, "S");
  for (std::size_t at; (at = u.find("\xC2\xB2")) != std::string::npos;) u.replace(at, 2, "2");
  if (u == "GALS") return AccelerationUnit::centimetresPerSecondSquared;
  if (u == "G" && !stated) return std::nullopt;
  return parseAccelerationUnit(u);
}

bool isWordBreak(char c) {
  return std::isspace(static_cast<unsigned char>(c)) || std::strchr(",;:=()[]{}\"'", c) != nullptr;
}

// The unit the header lines state, if any. Units are read from whole words only. A word in
// brackets ("acc (g)", "a [cm/s^2]") or after "units", "units of", "units are", "unit is" or "in"
// states the unit; elsewhere a word such as "gal" or "cm/s2" only mentions it, and a stated unit
// wins over units mentioned. Two different units stated (or, with none stated, mentioned) make
// the header ambiguous: an error that asks for the unit, unless `given` overrides it anyway.
std::optional<AccelerationUnit> unitOfHeader(const TextFile& file,
                                             const std::vector<HeaderLine>& lines,
                                             bool given) {
  struct Found {
    AccelerationUnit unit;
    std::size_t lineNo;
  };
  std::optional<Found> stated, mentioned;
  auto note = [&](std::optional<Found>& found, AccelerationUnit unit, std::size_t lineNo) {
    if (!found) {
      found = Found{unit, lineNo};
    } else if (found->unit != unit && !given) {
      file.fail(lineNo, "the header states the unit " + std::string(name(unit)) + " here and " +
                            std::string(name(found->unit)) + " on line " +
                            std::to_string(found->lineNo) +
                            "; give the unit of the record (--units)");
    }
  };
  for (const HeaderLine& line : lines) {
    const std::string_view s = line.text;
    std::string before, beforeThat;  // the two words before, in upper case
    std::size_t i = 0;
    while (i < s.size()) {
      if (isWordBreak(s[i])) {
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < s.size() && !isWordBreak(s[end])) ++end;
      const std::string_view word = s.substr(i, end - i);
      std::size_t open = i, close = end;
      while (open > 0 && s[open - 1] == ' ') --open;
      while (close < s.size() && s[close] == ' ') ++close;
      const bool bracketed =
          open > 0 && close < s.size() &&
          ((s[open - 1] == '(' && s[close] == ')') || (s[open - 1] == '[' && s[close] == ']') ||
           (s[open - 1] == '{' && s[close] == '}'));
      const bool afterUnits = before == "UNITS" || before == "UNIT" || before == "IN" ||
                              ((before == "OF" || before == "ARE" || before == "IS") &&
                               (beforeThat == "UNITS" || beforeThat == "UNIT"));
      const bool isStated = bracketed || afterUnits;
      if (const auto unit = unitOfWord(word, isStated)) {
        note(isStated ? stated : mentioned, *unit, line.lineNo);
      }
      beforeThat = std::move(before);
      before = upper(word);
      i = end;
    }
  }
  if (stated) return stated->unit;
  if (mentioned) return mentioned->unit;
  return std::nullopt;
}

// The number after "KEY=" (or "KEY =") on a header line.
std::optional<double> keywordValue(const TextFile& file, std::size_t lineNo, const char* key) {
  const std::string u = upper(file.lines[lineNo - 1]);
  std::size_t at = 0;
  while ((at = u.find(key, at)) != std::string::npos) {
    std::size_t p = at + std::strlen(key);
    while (p < u.size() && u[p] == ' ') ++p;
    if (p < u.size() && u[p] == '=') {
      ++p;
      while (p < u.size() && u[p] == ' ') ++p;
      double v = 0.0;
      const auto [ptr, ec] = std::from_chars(u.data() + p, u.data() + u.size(), v);
      if (ec != std::errc{} || !std::isfinite(v)) {
        file.fail(lineNo, std::string(key) + "= is not followed by a number");
      }
      // The number is the whole field: "DT= 0x10" or "NPTS= 2pts" is not read as its start.
      if (ptr != u.data() + u.size() && !isSeparator(*ptr)) {
        std::size_t stop = p;
        while (stop < u.size() && !isSeparator(u[stop])) ++stop;
        file.fail(lineNo, std::string(key) + "= '" +
                              std::string(file.lines[lineNo - 1].substr(p, stop - p)) +
                              "' is not a number");
      }
      return v;
    }
    at = p;
  }
  return std::nullopt;
}

// Values from line `first` on until the end, exactly `count` of them: from the lines held, then
// from the rest of the file, read in pieces of whole lines.
std::vector<double> readValues(const TextFile& file,
                               std::size_t first,
                               std::size_t count,
                               std::size_t countLine,
                               const std::string& countName) {
  std::vector<double> values;
  // The count is only announced: no more is reserved than the lines that follow can hold, a
  // value and a separator (or the sign of the next value) taking at least two characters.
  std::uint64_t characters = file.restBytes;
  for (std::size_t lineNo = first; lineNo <= file.lines.size(); ++lineNo) {
    characters += file.lines[lineNo - 1].size() + 1;
  }
  values.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, characters / 2)));
  std::size_t lastData = first - 1;
  const auto take = [&](std::size_t lineNo, std::string_view line) {
    const std::size_t before = values.size();
    parseLine(file, lineNo, line, true, values);
    if (values.size() > before) lastData = lineNo;
    if (values.size() > count) {
      file.fail(lineNo, "the data hold more than the " + std::to_string(count) + " values that " +
                            countName + " on line " + std::to_string(countLine) + " announces");
    }
  };
  for (std::size_t lineNo = first; lineNo <= file.lines.size(); ++lineNo) {
    take(lineNo, file.lines[lineNo - 1]);
  }
  if (file.rest) {
    // The lines past those held; a piece ends at its last '\n', the rest of it carried over.
    std::size_t lineNo = std::max(file.lines.size() + 1, first);
    std::size_t skip = first > file.lines.size() + 1 ? first - file.lines.size() - 1 : 0;
    std::vector<char> buffer;
    std::uint64_t left = file.restBytes;
    std::size_t carried = 0;
    while (left > 0 || carried > 0) {
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunkBytes));
      buffer.resize(carried + want);
      file.rest->read(buffer.data() + carried, static_cast<std::streamsize>(want));
      if (static_cast<std::size_t>(file.rest->gcount()) != want) {
        file.fail(0, std::string("cannot be read: ") + std::strerror(errno));
      }
      left -= want;
      const std::string_view text(buffer.data(), buffer.size());
      const std::size_t end = left > 0 ? text.rfind('\n') + 1 : text.size();  // 0 when none
      std::size_t at = 0;
      while (at < end) {
        const std::string_view line = nextLine(text.substr(0, end), at);
        if (skip > 0) {
          --skip;
        } else {
          take(lineNo, line);
        }
        ++lineNo;
      }
      carried = buffer.size() - end;
      std::memmove(buffer.data(), buffer.data() + end, carried);
      if (left == 0) break;
    }
  }
  if (values.size() < count) {
    file.fail(lastData, "the data end after " + std::to_string(values.size()) + " values; " +
                            countName + " on line " + std::to_string(countLine) + " announces " +
                            std::to_string(count));
  }
  return values;
}

std::size_t checkedCount(const TextFile& file, std::size_t lineNo, double v, const char* what) {
  if (!(v >= 1.0) || v != std::floor(v) || v > static_cast<double>(internal::kMaxCount)) {
    file.fail(lineNo, std::string(what) + " " + show(v) + " must be a whole number from 1 to " +
                          std::to_string(internal::kMaxCount));
  }
  return static_cast<std::size_t>(v);
}

// A count in the header, held to the bound of the options.
void checkBound(const TextFile& file,
                std::size_t lineNo,
                std::size_t count,
                const std::string& what,
                const RecordOptions& options) {
  if (count > options.maxSamples) {
    file.fail(lineNo, what + " " + std::to_string(count) + " exceeds the " +
                          std::to_string(options.maxSamples) +
                          " samples allowed (the record options' maxSamples raises the bound)");
  }
}

Record readAt2(const TextFile& file, const RecordOptions& options) {
  if (file.lines.size() < 4) {
    file.fail(file.lines.size(), "the file ends inside the 4-line header of a PEER .AT2 record");
  }
  const auto npts = keywordValue(file, 4, "NPTS");
  if (!npts) file.fail(4, "the header line has no NPTS= count");
  const auto dt = keywordValue(file, 4, "DT");
  if (!dt) file.fail(4, "the header line has no DT= time step");
  if (!(*dt > 0.0)) file.fail(4, "DT= " + show(*dt) + " must be positive");
  const std::size_t count = checkedCount(file, 4, *npts, "NPTS=");
  checkBound(file, 4, count, "NPTS=", options);
  Record r;
  r.format = RecordFormat::at2;
  r.title = std::string(trim(file.lines[1]));
  r.timeStep = *dt;
  r.unit = unitOfHeader(file, {{3, file.lines[2]}}, options.unit.has_value());
  r.samples = readValues(file, 5, count, 4, "NPTS=");
  return r;
}

Record readSmc(TextFile& file, const RecordOptions& options) {
  constexpr std::size_t kTextLines = 11, kIntegers = 48, kReals = 50;
  std::size_t lineNo = kTextLines;
  if (file.lines.size() <= lineNo)
    file.fail(file.lines.size(), "the file ends inside the SMC text header");
  std::vector<std::size_t> lineOfReal;  // the line of each real of the header
  auto block = [&](std::size_t wanted, const char* what) {
    std::vector<double> v;
    lineOfReal.clear();
    while (v.size() < wanted) {
      if (++lineNo > file.lines.size()) {
        file.fail(file.lines.size(), std::string("the file ends inside the SMC ") + what);
      }
      parseNumbers(file, lineNo, true, v);
      lineOfReal.resize(v.size(), lineNo);
    }
    if (v.size() > wanted) {
      file.fail(lineNo, std::string("the SMC ") + what + " holds more than " +
                            std::to_string(wanted) + " numbers");
    }
    return v;
  };
  const std::vector<double> integers = block(kIntegers, "integer header");
  const std::size_t integerEnd = lineNo;
  const std::vector<double> reals = block(kReals, "real header");
  const double nComments = integers[15];
  if (!(nComments >= 0.0) || nComments != std::floor(nComments) ||
      nComments > static_cast<double>(file.lineCount)) {
    file.fail(integerEnd, "the number of comment lines " + show(nComments) + " is not valid");
  }
  const std::size_t count = checkedCount(file, integerEnd, integers[16], "the sample count");
  checkBound(file, integerEnd, count, "the sample count", options);
  const double rate = reals[1];
  // 1.7e38 marks an unknown value in SMC headers.
  if (!(rate > 0.0) || rate >= 1.0e38) {
    file.fail(lineOfReal[1],
              "the sampling rate " + show(rate) + " per second must be given and positive");
  }
  const double step = 1.0 / rate;
  if (!std::isfinite(step)) {
    file.fail(lineOfReal[1], "the sampling rate " + show(rate) +
                                 " per second gives a time step that is not finite");
  }
  // The title: the first comment line that, like an AT2's second line, gives the event and the
  // station separated by commas.
  std::string title;
  if (lineNo + static_cast<std::size_t>(nComments) >= file.lines.size()) file.holdAll();
  for (std::size_t k = 0; k < static_cast<std::size_t>(nComments); ++k) {
    if (++lineNo > file.lines.size())
      file.fail(file.lines.size(), "the file ends inside the SMC comments");
    const std::string_view line = file.lines[lineNo - 1];
    if (line.empty() || line.front() != '|') {
      file.fail(lineNo, "comment line " + std::to_string(k + 1) + " of " + show(nComments) +
                            " does not start with '|'");
    }
    if (title.empty() && line.find(',') != std::string_view::npos) {
      title = std::string(trim(line.substr(1)));
    }
  }
  Record r;
  r.title = title;
  r.format = RecordFormat::smc;
  r.timeStep = step;
  r.unit = AccelerationUnit::centimetresPerSecondSquared;
  r.samples = readValues(file, lineNo + 1, count, integerEnd, "the sample count");
  return r;
}

// Rows of a one- or two-column text file; lines before the first number are a header.
struct Columns {
  std::size_t width = 0;
  std::vector<std::vector<double>> columns;
  std::vector<std::size_t> lineOf;  // the line of each row
  std::vector<HeaderLine> header;
};

Columns readColumns(const TextFile& file) {
  Columns c;
  std::vector<double> row;
  for (std::size_t lineNo = 1; lineNo <= file.lines.size(); ++lineNo) {
    const std::string_view line = trim(file.lines[lineNo - 1]);
    if (line.empty() || line.front() == '#') continue;
    if (c.width == 0 && !startsWithNumber(line)) {
      c.header.push_back({lineNo, line});
      continue;
    }
    row.clear();
    parseNumbers(file, lineNo, false, row);
    if (c.width == 0) {
      if (row.size() > 2) {
        file.fail(lineNo, "the line holds " + std::to_string(row.size()) +
                              " values; a text record has one column (acceleration) or two "
                              "(time, acceleration), and no header of a format read here (PEER "
                              "AT2, USGS SMC, K-NET and KiK-net ASCII, COSMOS V2, CSMIP/DMG V2, "
                              "ESM ASCII) comes before it");
      }
      c.width = row.size();
      c.columns.resize(c.width);
    } else if (row.size() != c.width) {
      file.fail(lineNo, "the line holds " + std::to_string(row.size()) +
                            " values; the lines "
                            "before it hold " +
                            std::to_string(c.width));
    }
    for (std::size_t k = 0; k < c.width; ++k) c.columns[k].push_back(row[k]);
    c.lineOf.push_back(lineNo);
  }
  if (c.width == 0) {
    file.fail(0,
              "holds no numbers, and no header of a format read here (PEER AT2, USGS SMC, K-NET "
              "and KiK-net ASCII, COSMOS V2, CSMIP/DMG V2, ESM ASCII; time/value or one-column "
              "text)");
  }
  if (c.lineOf.size() > internal::kMaxCount)
    file.fail(0, "holds more values than a record can have");
  return c;
}

// Values interpolated between two finite values can still overflow, where the values change by
// more than the largest double or the times lie closer than its inverse. The first sample that
// is not finite is blamed on the lines of its segment, found as the resampling finds it: the
// running sample time, and the first segment that ends at or after it.
void checkResampled(const TextFile& file,
                    const std::vector<std::size_t>& lineOf,
                    std::span<const double> times,
                    double step,
                    double t0,
                    const std::vector<double>& samples) {
  const auto bad =
      std::find_if(samples.begin(), samples.end(), [](double v) { return !std::isfinite(v); });
  if (bad == samples.end()) return;
  double at = 0.0;
  for (auto it = samples.begin(); it != bad; ++it) at = at + step;
  std::size_t k = 0;
  while (k + 2 < times.size() && times[k + 1] - at < 0.0) ++k;
  file.fail(lineOf[k + 1], "resampling from line " + std::to_string(lineOf[k]) + " to line " +
                               std::to_string(lineOf[k + 1]) + " gives " + show(*bad) +
                               " at t = " + show(t0 + at) + " s; the values change too steeply");
}

// The number of samples resampling gives from 0 to `span` at `step`, held to the bounds of the
// options: `rows` times maxSamplesPerRow, and maxSamples. The count is formed (a loop over the
// running sample times) only where the quotient span / step is within the bound.
std::size_t resampledCount(const TextFile& file,
                           double span,
                           double step,
                           std::size_t rows,
                           const RecordOptions& options) {
  const std::size_t bound = options.maxSamplesPerRow > options.maxSamples / rows
                                ? options.maxSamples
                                : options.maxSamplesPerRow * rows;
  const double estimate = span / step;
  std::string count;
  std::size_t n = 0;
  if (!(estimate <= static_cast<double>(bound))) {
    count = std::isfinite(estimate) ? "about " + show(std::floor(estimate) + 1.0)
                                    : std::string("more than 1e+308");
  } else {
    n = samplesUpTo(span, step);
    if (n <= bound) return n;
    count = std::to_string(n);
  }
  file.fail(0, "resampling at " + show(step) + " s would give " + count + " samples from the " +
                   std::to_string(rows) + " rows of the file, more than the " +
                   std::to_string(bound) + " allowed (" + std::to_string(options.maxSamplesPerRow) +
                   " per row, at most " + std::to_string(options.maxSamples) +
                   "; the record options maxSamplesPerRow and maxSamples raise the bound)");
}

Record readText(const TextFile& file, const RecordOptions& options) {
  Columns c = readColumns(file);
  // A format given in the options holds: the columns must be the ones it has.
  const std::size_t forced = options.format == RecordFormat::oneColumn   ? 1
                             : options.format == RecordFormat::twoColumn ? 2
                                                                         : c.width;
  if (c.width != forced) {
    file.fail(c.lineOf[0], "the line holds " + std::to_string(c.width) +
                               (c.width == 1 ? " value" : " values") + "; a " +
                               std::string(name(*options.format)) + " record has " +
                               std::to_string(forced) + " on each line");
  }
  Record r;
  r.unit = unitOfHeader(file, c.header, options.unit.has_value());
  if (c.width == 1) {
    r.format = RecordFormat::oneColumn;
    if (!options.timeStep) {
      file.fail(0, "holds one column of values and no time step; the time step must be given");
    }
    if (c.lineOf.size() > options.maxSamples) {
      file.fail(0, "holds " + std::to_string(c.lineOf.size()) + " values, more than the " +
                       std::to_string(options.maxSamples) +
                       " samples allowed (the record options' maxSamples raises the bound)");
    }
    r.timeStep = *options.timeStep;
    r.samples = std::move(c.columns[0]);
    return r;
  }
  r.format = RecordFormat::twoColumn;
  const std::vector<double>& t = c.columns[0];
  const std::vector<double>& a = c.columns[1];
  if (t.size() < 2) file.fail(c.lineOf[0], "a time/value record needs at least 2 lines of data");
  double step = 0.0;
  if (options.timeStep) {
    step = *options.timeStep;
  } else {
    // The file's own step: the first one, which every later step must repeat (to 1 %).
    step = t[1] - t[0];
    if (!(step > 0.0)) {
      file.fail(c.lineOf[1], "the time step " + show(step) + " s from line " +
                                 std::to_string(c.lineOf[0]) + " must be positive");
    }
  }
  for (std::size_t k = 1; k < t.size(); ++k) {
    if (t[k] < t[k - 1]) {
      file.fail(c.lineOf[k], "time " + show(t[k]) + " s is before the time " + show(t[k - 1]) +
                                 " s on line " + std::to_string(c.lineOf[k - 1]));
    }
    if (t[k] == t[k - 1]) {
      file.fail(c.lineOf[k], "time " + show(t[k]) + " s repeats the time on line " +
                                 std::to_string(c.lineOf[k - 1]) + "; the times must increase");
    }
    if (!std::isfinite(t[k] - t[k - 1])) {
      file.fail(c.lineOf[k], "time " + show(t[k]) + " s is too far from the time " +
                                 show(t[k - 1]) + " s on line " + std::to_string(c.lineOf[k - 1]) +
                                 "; their difference overflows");
    }
  }
  if (!options.timeStep) {
    for (std::size_t k = 2; k < t.size(); ++k) {
      const double d = t[k] - t[k - 1];
      if (std::fabs(d - step) > 0.01 * step) {
        std::string dText, stepText;
        internal::showApart(d, step, dText, stepText);
        file.fail(c.lineOf[k], "the time step " + dText + " s differs from the step " + stepText +
                                   " s of the first lines; give a time step to "
                                   "resample at");
      }
    }
  }
  // The samples start at the first time. The resampling counts its sample times from t = 0, so
  // the times are taken relative to the first one. A record that starts at t = 0 (or -0) is
  // resampled from its own times, bit for bit. Otherwise t - t0 is the exact difference only
  // where it is representable (by Sterbenz's lemma whenever t0 <= t <= 2 t0 for t0 > 0, and for
  // times on a common binary grid such as whole seconds); elsewhere it is rounded to the nearest
  // double, at most half an ulp of the difference, and the samples are interpolated at those
  // rounded offsets. The step, its uniformity and the order of the times are checked on the
  // times as printed.
  const double t0 = t.front();
  std::vector<double> shifted;
  std::span<const double> times = t;
  if (t0 != 0.0) {
    shifted.resize(t.size());
    for (std::size_t k = 0; k < t.size(); ++k) {
      shifted[k] = t[k] - t0;
      if (!std::isfinite(shifted[k])) {
        file.fail(c.lineOf[k], "time " + show(t[k]) + " s is too far from the first time " +
                                   show(t0) + " s on line " + std::to_string(c.lineOf[0]) +
                                   "; their difference overflows");
      }
    }
    times = shifted;
  }
  const std::size_t n = resampledCount(file, times.back(), step, t.size(), options);
  try {
    r.samples = resample(times, a, step, n);
  } catch (const std::invalid_argument& e) {
    file.fail(0, e.what());
  }
  checkResampled(file, c.lineOf, times, step, t0, r.samples);
  r.timeStep = step;
  r.startTime = t0;
  return r;
}

bool hasSmcExtension(const std::filesystem::path& path) {
  return upper(path.extension().string()) == ".SMC";
}

bool looksLikeAt2(const TextFile& file) {
  if (upper(file.path.extension().string()) == ".AT2") return true;
  if (file.lines.size() < 4) return false;
  const std::string u = upper(file.lines[3]);
  return u.find("NPTS") != std::string::npos && u.find("DT") != std::string::npos;
}

RecordFormat detect(TextFile& file) {
  // The formats whose headers say what they are, by their content alone.
  if (const auto f = knetFormat(file)) return *f;
  if (looksLikeCosmos(file)) return RecordFormat::cosmos;
  if (looksLikeDmg(file)) return RecordFormat::dmg;
  if (looksLikeEsm(file)) return RecordFormat::esm;
  if (hasSmcExtension(file.path)) return RecordFormat::smc;
  if (looksLikeAt2(file)) return RecordFormat::at2;
  file.holdAll();
  return readColumns(file).width == 1 ? RecordFormat::oneColumn : RecordFormat::twoColumn;
}

// Every record of the file (one per channel where it has several), or the one chosen.
std::vector<Record> readAll(TextFile& file, const RecordOptions& options) {
  if (options.timeStep && !(*options.timeStep > 0.0 && std::isfinite(*options.timeStep))) {
    file.fail(0, "the given time step " + show(*options.timeStep) + " must be positive and finite");
  }
  const RecordFormat format = options.format ? *options.format : detect(file);
  // The readers of AT2 and SMC stream their data from the file; the others read it all.
  if (format != RecordFormat::at2 && format != RecordFormat::smc) file.holdAll();
  std::vector<Record> records;
  switch (format) {
    case RecordFormat::at2:
      records.push_back(readAt2(file, options));
      break;
    case RecordFormat::smc:
      records.push_back(readSmc(file, options));
      break;
    case RecordFormat::twoColumn:
    case RecordFormat::oneColumn:
      records.push_back(readText(file, options));
      break;
    case RecordFormat::knet:
    case RecordFormat::kiknet:
      records = readKnet(file, options);
      break;
    case RecordFormat::cosmos:
      records = readCosmos(file, options);
      break;
    case RecordFormat::dmg:
      records = readDmg(file, options);
      break;
    case RecordFormat::esm:
      records = readEsm(file, options);
      break;
  }
  for (Record& r : records) {
    if (options.unit) r.unit = options.unit;
    r.name = file.path.filename().string();
  }
  return records;
}

Record read(TextFile& file, const RecordOptions& options) {
  std::vector<Record> records = readAll(file, options);
  if (records.size() != 1) {
    std::string channels;
    for (const Record& r : records) {
      channels += (channels.empty() ? "" : ", ") + std::to_string(r.channel) +
                  (r.component.empty() ? "" : " (" + r.component + ")");
    }
    file.fail(0, "holds " + std::to_string(records.size()) + " channels: " + channels +
                     "; choose one (the channel option, --channel)");
  }
  return std::move(records.front());
}

}  // namespace internal

using internal::detect;
using internal::read;
using internal::readAll;
using internal::readLines;
using internal::splitLines;
using internal::TextFile;
using internal::trim;
using internal::upper;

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

}  // namespace

RecordError::RecordError(const std::filesystem::path& path,
                         std::size_t line,
                         const std::string& message)
    : std::invalid_argument(located(path, line, message)), path_(path), line_(line) {}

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

std::string_view name(RecordFormat format) noexcept {
  switch (format) {
    case RecordFormat::at2:
      return "PEER AT2";
    case RecordFormat::smc:
      return "USGS SMC";
    case RecordFormat::twoColumn:
      return "time/value text";
    case RecordFormat::oneColumn:
      return "one-column text";
    case RecordFormat::knet:
      return "K-NET ASCII";
    case RecordFormat::kiknet:
      return "KiK-net ASCII";
    case RecordFormat::cosmos:
      return "COSMOS V2";
    case RecordFormat::dmg:
      return "CSMIP/DMG V2";
    case RecordFormat::esm:
      return "ESM ASCII";
  }
  return "?";
}

RecordFormat detectRecordFormat(const std::filesystem::path& path) {
  TextFile file = readLines(path);
  return detect(file);
}

Record readRecord(const std::filesystem::path& path, const RecordOptions& options) {
  TextFile file = readLines(path);
  return read(file, options);
}

std::vector<Record> readRecords(const std::filesystem::path& path, const RecordOptions& options) {
  TextFile file = readLines(path);
  return readAll(file, options);
}

std::vector<int> recordChannels(const std::filesystem::path& path, const RecordOptions& options) {
  std::vector<int> channels;
  for (const Record& r : readRecords(path, options)) channels.push_back(r.channel);
  return channels;
}

namespace {

constexpr RecordFormat kFormats[] = {
    RecordFormat::at2,       RecordFormat::smc,  RecordFormat::twoColumn,
    RecordFormat::oneColumn, RecordFormat::knet, RecordFormat::kiknet,
    RecordFormat::cosmos,    RecordFormat::dmg,  RecordFormat::esm};

}  // namespace

std::string_view optionName(RecordFormat format) noexcept {
  switch (format) {
    case RecordFormat::at2:
      return "at2";
    case RecordFormat::smc:
      return "smc";
    case RecordFormat::twoColumn:
      return "two-column";
    case RecordFormat::oneColumn:
      return "one-column";
    case RecordFormat::knet:
      return "knet";
    case RecordFormat::kiknet:
      return "kiknet";
    case RecordFormat::cosmos:
      return "cosmos";
    case RecordFormat::dmg:
      return "dmg";
    case RecordFormat::esm:
      return "esm";
  }
  return "?";
}

std::optional<RecordFormat> parseRecordFormat(std::string_view text) {
  const std::string u = upper(trim(text));
  for (const RecordFormat f : kFormats) {
    if (upper(optionName(f)) == u) return f;
  }
  return std::nullopt;
}

namespace internal {

RecordFormat detectRecordFormatOfText(const std::filesystem::path& path, std::string_view text) {
  TextFile file = splitLines(path, text);
  return detect(file);
}

Record readRecordOfText(const std::filesystem::path& path,
                        std::string_view text,
                        const RecordOptions& options) {
  TextFile file = splitLines(path, text);
  return read(file, options);
}

std::vector<Record> readRecordsOfText(const std::filesystem::path& path,
                                      std::string_view text,
                                      const RecordOptions& options) {
  TextFile file = splitLines(path, text);
  return readAll(file, options);
}

}  // namespace internal

}  // namespace structnum
