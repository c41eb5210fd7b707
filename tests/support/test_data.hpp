// Access to the real records and published spectra beside the project, for the tests that
// compare with them. Where the folder is missing the tests skip with a message, unless the build
// requires the data (STRUCTNUM_REQUIRE_DATA, on in continuous integration): then they fail.
#ifndef STRUCTNUM_TESTS_TEST_DATA_HPP
#define STRUCTNUM_TESTS_TEST_DATA_HPP

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace structnum::testing {

inline std::filesystem::path dataDir() { return STRUCTNUM_DATA_DIR; }

// A path in the temporary folder that no other test process uses at the same time: `name`
// behind a tag drawn once per process (its extension kept), so that suites of several build
// trees can run at once.
inline std::filesystem::path privateTempPath(const std::string& name) {
  static const std::string tag = [] {
    std::random_device device;
    return std::to_string(device()) + std::to_string(device());
  }();
  return std::filesystem::path(::testing::TempDir()) / (tag + "_" + name);
}

#if defined(STRUCTNUM_DATA_REQUIRED)
inline constexpr bool kDataRequired = true;
#else
inline constexpr bool kDataRequired = false;
#endif

// GTEST_SKIP unless the data file exists (a failure where the build requires the data); use as
// the first statement of a test.
#define STRUCTNUM_REQUIRE_DATA(relative)                                                           \
  do {                                                                                             \
    const std::filesystem::path structnumDataPath_ = ::structnum::testing::dataDir() / (relative); \
    if (!std::filesystem::exists(structnumDataPath_)) {                                            \
      if (::structnum::testing::kDataRequired)                                                     \
        FAIL() << "reference data " << structnumDataPath_                                          \
               << " is missing, and this build requires it";                                       \
      GTEST_SKIP() << "reference data " << structnumDataPath_ << " is not present; skipping";      \
    }                                                                                              \
  } while (0)

// A file's bytes, whole.
inline std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines of a text, each without its '\n' (a '\r' before it is kept).
inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Lines joined again, each ended by `end`.
inline std::string joined(const std::vector<std::string>& lines, const char* end = "\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// A PEER .AT2 record: four header lines, NPTS and DT on the fourth, then the values.
struct Record {
  double timeStep = 0.0;
  std::vector<double> samples;
};

inline Record readAt2(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string line;
  for (int i = 0; i < 4; ++i) std::getline(in, line);
  Record r;
  std::size_t npts = 0;
  const auto n = line.find("NPTS=");
  const auto d = line.find("DT=");
  npts = std::strtoul(line.c_str() + n + 5, nullptr, 10);
  r.timeStep = std::strtod(line.c_str() + d + 3, nullptr);
  double v = 0.0;
  while (r.samples.size() < npts && in >> v) r.samples.push_back(v);
  return r;
}

// Rows of a comma-separated file as printed, '#' comment lines and one header line skipped.
inline std::vector<std::vector<std::string>> readCsvCells(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string line;
  std::vector<std::vector<std::string>> rows;
  bool header = true;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    std::vector<std::string> row;
    std::stringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) row.push_back(cell);
    rows.push_back(row);
  }
  return rows;
}

// The same rows as numbers.
inline std::vector<std::vector<double>> readCsv(const std::filesystem::path& path) {
  std::vector<std::vector<double>> rows;
  for (const std::vector<std::string>& cells : readCsvCells(path)) {
    std::vector<double> row;
    for (const std::string& cell : cells) row.push_back(std::strtod(cell.c_str(), nullptr));
    rows.push_back(row);
  }
  return rows;
}

}  // namespace structnum::testing

#endif  // STRUCTNUM_TESTS_TEST_DATA_HPP
