// The line on standard error that tells of each file a command has written:
// "structnum: wrote out.csv (111 rows)".
#ifndef STRUCTNUM_CLI_WRITTEN_HPP
#define STRUCTNUM_CLI_WRITTEN_HPP

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>

namespace structnum::cli {

// True when an --out value names a file rather than standard output.
inline bool isFile(const std::string& out) { return !out.empty() && out != "-"; }

// Said of files only: a device, a pipe or a descriptor path (/dev/fd/2, /dev/stdout) is a stream
// the output went through, and the line could land in the very stream it describes.
inline void sayWritten(const std::string& path, const std::string& what) {
  std::error_code ec;
  if (path.starts_with("/dev/") || path.starts_with("/proc/") ||
      !std::filesystem::is_regular_file(path, ec)) {
    return;
  }
  std::fprintf(stderr, "structnum: wrote %s (%s)\n", path.c_str(), what.c_str());
}

// "1 record", "4 records".
inline std::string count(std::size_t n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// "1 row", "111 rows": the lines of a text, less its header lines.
inline std::string rowCount(const std::string& text, std::size_t headerLines) {
  const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  return count(lines > headerLines ? lines - headerLines : 0, "row");
}

}  // namespace structnum::cli

#endif  // STRUCTNUM_CLI_WRITTEN_HPP
