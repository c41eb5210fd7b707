// The README's table of record formats against the readers' table (recordFormats()): a row for
// every format read, named as the table names it, with its short name and its usual file names,
// and no row for a format not read. The README's table lies between two marker comments.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "structnum/records.hpp"

namespace {

// The rows of the README's table of formats (the header rows left out).
std::vector<std::string> readmeRows() {
  std::ifstream in(std::string(STRUCTNUM_SOURCE_DIR) + "/README.md");
  std::vector<std::string> rows;
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.find("<!-- record formats:") != std::string::npos) {
      inside = true;
    } else if (line.find("<!-- end of record formats -->") != std::string::npos) {
      break;
    } else if (inside) {
      const std::size_t bar = line.find('|');
      if (bar == std::string::npos) continue;
      const std::string row = line.substr(bar);
      if (row.rfind("| format", 0) == 0 || row.rfind("|---", 0) == 0) continue;
      rows.push_back(row);
    }
  }
  return rows;
}

// The cells of a row, between its bars.
std::vector<std::string> cells(const std::string& row) {
  std::vector<std::string> out;
  std::stringstream in(row.substr(1));
  std::string cell;
  while (std::getline(in, cell, '|')) out.push_back(cell);
  return out;
}

TEST(ReadmeFormats, TheTableListsEveryFormatOfTheReaders) {
  const std::vector<std::string> rows = readmeRows();
  ASSERT_FALSE(rows.empty()) << "no table between the README's record format markers";
  const auto formats = structnum::recordFormats();
  ASSERT_EQ(rows.size(), formats.size());
  for (std::size_t k = 0; k < formats.size(); ++k) {
    const structnum::RecordFormatInfo& f = formats[k];
    const std::vector<std::string> c = cells(rows[k]);
    ASSERT_GE(c.size(), 4u) << rows[k];
    EXPECT_EQ(c[0], " " + std::string(f.name) + " (`" + std::string(f.optionName) + "`) ")
        << "row " << k + 1 << " of the README's table of formats";
    std::stringstream usual{std::string(f.usualNames)};
    for (std::string ending; usual >> ending;) {
      EXPECT_NE(c[1].find("`" + ending + "`"), std::string::npos)
          << f.name << ": the README's row does not name " << ending;
    }
  }
}

}  // namespace
