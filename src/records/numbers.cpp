// The numbers of a record's lines: values separated by blanks, commas or semicolons, the data
// that follow a header up to a count, keyword values and counts of the header.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "records/record_reading.hpp"

namespace structnum::records {

// The numbers of one line, separated by blanks, commas or semicolons. With `glued`, a sign right
// after a number starts the next one, as in Fortran's fixed-width E fields.
void parseNumbers(const TextFile& file,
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
      file.fail(lineNo, RecordErrorKind::notANumber, message, std::string(s.substr(i, stop - i)));
    }
    if (ec == std::errc::result_out_of_range) {
      file.fail(lineNo, RecordErrorKind::notANumber,
                "value " + std::string(begin, ptr) + " is out of the range of a double",
                std::string(begin, ptr));
    }
    if (!std::isfinite(v)) {
      file.fail(lineNo, RecordErrorKind::notANumber,
                "value " + std::string(begin, ptr) + " is not finite", std::string(begin, ptr));
    }
    out.push_back(v);
    i = static_cast<std::size_t>(ptr - s.data());
  }
}

void parseNumbers(const TextFile& file, std::size_t lineNo, bool glued, std::vector<double>& out) {
  parseNumbers(file, lineNo, file.lines[lineNo - 1], glued, out);
}

bool startsWithNumber(std::string_view line) {
  line = trim(line);
  if (!line.empty() && line.front() == '+') line.remove_prefix(1);
  double v = 0.0;
  const auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), v);
  return ec == std::errc{} && (ptr == line.data() + line.size() || isSeparator(*ptr)) &&
         std::isfinite(v);
}

// The number after "KEY=" (or "KEY =") on a header line; the key given twice must give the same
// number both times.
std::optional<double> keywordValue(const TextFile& file, std::size_t lineNo, const char* key) {
  const std::string u = upper(file.lines[lineNo - 1]);
  std::optional<double> found;
  std::string foundText;  // as the line writes it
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
      std::size_t stop = p;
      while (stop < u.size() && !isSeparator(u[stop])) ++stop;
      const std::string text(file.lines[lineNo - 1].substr(p, stop - p));
      if (ptr != u.data() + u.size() && !isSeparator(*ptr)) {
        file.fail(lineNo, std::string(key) + "= '" + text + "' is not a number");
      }
      if (!found) {
        found = v;
        foundText = text;
      } else if (v != *found) {
        file.fail(lineNo, RecordErrorKind::conflict,
                  "the line gives " + std::string(key) + "= " + foundText + " and " +
                      std::string(key) + "= " + text + "; which holds is not clear",
                  foundText + " " + text);
      }
    }
    at = p;
  }
  return found;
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
    parseNumbers(file, lineNo, line, true, values);
    if (values.size() > before) lastData = lineNo;
    if (values.size() > count) {
      file.fail(lineNo, RecordErrorKind::countMismatch,
                "the data hold more than the " + std::to_string(count) + " values that " +
                    countName + " on line " + std::to_string(countLine) + " announces",
                std::to_string(count));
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
        file.fail(0, RecordErrorKind::unreadable,
                  std::string("cannot be read: ") + std::strerror(errno));
      }
      left -= want;
      const std::string_view text(buffer.data(), buffer.size());
      const std::size_t end = left > 0 ? text.rfind(file.lineEnd) + 1 : text.size();  // 0 when none
      std::size_t at = 0;
      while (at < end) {
        const std::string_view line = nextLine(text.substr(0, end), at, file.lineEnd);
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
    file.fail(lastData, RecordErrorKind::countMismatch,
              "the data end after " + std::to_string(values.size()) + " values; " + countName +
                  " on line " + std::to_string(countLine) + " announces " + std::to_string(count),
              std::to_string(count));
  }
  return values;
}

std::size_t checkedCount(const TextFile& file, std::size_t lineNo, double v, const char* what) {
  if (!(v >= 1.0) || v != std::floor(v) || v > static_cast<double>(kMaxCount)) {
    file.fail(lineNo, std::string(what) + " " + show(v) + " must be a whole number from 1 to " +
                          std::to_string(kMaxCount));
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
    failTooMany(file, lineNo,
                what + " " + std::to_string(count) + " exceeds the " +
                    std::to_string(options.maxSamples) + " samples allowed",
                std::to_string(count));
  }
}

void failTooMany(const TextFile& file,
                 std::size_t lineNo,
                 const std::string& message,
                 std::string count,
                 std::string bounds) {
  throw RecordError(RecordErrorReason{RecordErrorKind::tooManySamples, file.path, lineNo,
                                      std::move(count), std::move(bounds)},
                    message);
}

}  // namespace structnum::records
