// The record files of directories and list files.
#include "record_inputs.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

#include "common.hpp"
#include "structnum/records.hpp"

namespace structnum::cli {

namespace {

namespace fs = std::filesystem;

// Whether the readers' detection tells the file's format (it reads the file's first lines).
bool isRecordFile(const fs::path& path) {
  // The exception is the answer here: whatever standard exception detection raises, a failed read
  // included, makes the file count as no record, and addDirectory skips it.
  try {
    detectRecordFormat(path);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void addDirectory(const std::string& dir, std::vector<std::string>& files) {
  std::vector<fs::path> entries;
  std::error_code ec;
  // The error_code forms end the scan on a failure instead of throwing, and the failure is
  // reported after the loop. An entry's own type error goes to `kind`, so one odd entry is passed
  // over without ending the scan. Subdirectories are not entered.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    if (it->is_regular_file(kind)) entries.push_back(it->path());
  }
  if (ec) throw InputError(dir + ": the directory cannot be read: " + ec.message());
  // A directory is iterated in no specified order; sorting makes runs repeatable. Names compare as
  // text, so "R10" comes before "R2".
  std::sort(entries.begin(), entries.end(), [](const fs::path& a, const fs::path& b) {
    return a.filename().string() < b.filename().string();
  });
  std::size_t taken = 0, skipped = 0;
  for (const fs::path& p : entries) {
    if (isRecordFile(p)) {
      files.push_back(p.string());
      ++taken;
    } else {
      ++skipped;
    }
  }
  if (taken == 0) {
    throw InputError(dir + ": the directory holds no record file (" + std::to_string(skipped) +
                     " file" + (skipped == 1 ? "" : "s") + " of no format the readers tell)");
  }
  if (skipped > 0) {
    std::fprintf(stderr,
                 "structnum: note: %s: %zu record file%s read, %zu file%s skipped (of no "
                 "format the readers tell)\n",
                 dir.c_str(), taken, taken == 1 ? "" : "s", skipped, skipped == 1 ? "" : "s");
  }
}

// Blanks are trimmed at both ends but kept inside: "  a b.AT2 " gives "a b.AT2". A carriage return
// goes first, so lists with CRLF line ends work too.
void addList(std::istream& in, std::vector<std::string>& files) {
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    const std::size_t last = line.find_last_not_of(" \t");
    files.push_back(line.substr(first, last - first + 1));
  }
}

}  // namespace

std::vector<std::string> expandRecordInputs(const std::vector<std::string>& records,
                                            const std::string& filesFrom) {
  std::vector<std::string> files;
  for (const std::string& r : records) {
    std::error_code ec;
    // A name that does not exist is no directory either, and passes through as a file for the
    // reader to report.
    if (fs::is_directory(r, ec)) {
      addDirectory(r, files);
    } else {
      files.push_back(r);
    }
  }
  if (filesFrom.empty()) return files;
  if (filesFrom == "-") {
    addList(std::cin, files);
    // Reaching the end of the input sets eof and fail but not bad, so only a real read error is
    // refused.
    if (std::cin.bad()) throw InputError("--files-from: standard input cannot be read");
    return files;
  }
  std::ifstream in(filesFrom, std::ios::binary);
  if (!in) throw InputError("--files-from: " + filesFrom + " cannot be read");
  // Listed paths are appended as written; a directory named in the list is not expanded.
  addList(in, files);
  if (in.bad()) throw InputError("--files-from: " + filesFrom + " cannot be read");
  return files;
}

void addFilesFromOption(CLI::App& cmd, std::string& filesFrom) {
  cmd.add_option("--files-from", filesFrom,
                 "Read the record files named in FILE, one path a line ('-': standard input; "
                 "blank lines and lines starting with # skipped, relative paths against the "
                 "current directory), after the RECORD arguments; a RECORD that is a directory "
                 "stands for its record files, sorted by name")
      ->type_name("FILE");
}

}  // namespace structnum::cli
