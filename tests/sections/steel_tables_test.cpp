// Published steel section tables against the plate formulas. The tables include the root fillets
// and rounded corners that plate assemblies leave out, so the comparison allows a few per cent;
// it catches a wrong dimension order or a property in the wrong slot, not the last digits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "structnum/structnum.h"
#include "support/test_data.hpp"

namespace {

constexpr const char* kTable = "sections/aisc-shapes-database-v15.0.csv";

// Rows of the shapes database, keyed by column name (the first, US-unit, occurrence of each).
// A missing value (an en dash) reads as NaN.
struct ShapeTable {
  std::map<std::string, std::size_t> column;
  std::vector<std::vector<std::string>> rows;

  double value(const std::vector<std::string>& row, const std::string& name) const {
    const std::string& cell = row[column.at(name)];
    char* end = nullptr;
    const double v = std::strtod(cell.c_str(), &end);
    return end == cell.c_str() ? std::nan("") : v;
  }
};

std::vector<std::string> splitCsv(const std::string& line) {
  std::vector<std::string> cells(1);
  for (char ch : line) {
    if (ch == ',') {
      cells.emplace_back();
    } else if (ch != '\r') {
      cells.back() += ch;
    }
  }
  return cells;
}

ShapeTable readShapes(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);  // byte-order mark
  ShapeTable t;
  const std::vector<std::string> names = splitCsv(line);
  for (std::size_t i = 0; i < names.size(); ++i) t.column.emplace(names[i], i);
  while (std::getline(in, line)) t.rows.push_back(splitCsv(line));
  return t;
}

struct Family {
  const char* type;
  int32_t code;
  std::vector<const char*> dims;                        // the columns giving dims(1), dims(2), ...
  std::vector<std::pair<int, const char*>> properties;  // record position (0-based), column
};

// Every shape of a family within 5 % of the table, and the median deviation within 1.5 %: the
// fillets and rounded corners of rolled shapes move the smallest shapes by up to about 4 %.
TEST(SteelTables, PlateFormulasMatchPublishedShapes) {
  STRUCTNUM_REQUIRE_DATA(kTable);
  const ShapeTable table = readShapes(structnum::testing::dataDir() / kTable);
  const std::vector<std::pair<int, const char*>> both = {{0, "A"},  {2, "Ix"}, {3, "Iy"}, {6, "Sx"},
                                                         {7, "Sy"}, {8, "Zx"}, {9, "Zy"}};
  const Family families[] = {
      {"W", 1, {"d", "bf", "tf", "tw", "bf", "tf"}, both},
      {"WT", 3, {"d", "bf", "tf", "tw"}, both},
      // The table's b is the leg along which y is measured, the vertical leg here.
      {"L", 4, {"b", "d", "t", "t"}, both},
      // Positions 2 and 3 are not read for a circular section.
      {"PIPE", 7, {"OD", "OD", "OD", "tdes"}, {{0, "A"}, {2, "Ix"}, {6, "Sx"}, {8, "Zx"}}},
  };
  for (const Family& f : families) {
    std::vector<std::vector<double>> deviations(f.properties.size());
    for (const auto& row : table.rows) {
      if (row[0] != f.type) continue;
      std::vector<double> dims;
      for (const char* c : f.dims) dims.push_back(table.value(row, c));
      double props[12];
      const int32_t code = f.code;
      CPROPS(dims.data(), props, &code);
      for (std::size_t k = 0; k < f.properties.size(); ++k) {
        const auto& [slot, name] = f.properties[k];
        const double deviation = props[slot] / table.value(row, name) - 1.0;
        EXPECT_LT(std::fabs(deviation), 0.05) << row[2] << " " << name << " " << props[slot];
        deviations[k].push_back(deviation);
      }
    }
    for (std::size_t k = 0; k < f.properties.size(); ++k) {
      std::vector<double>& d = deviations[k];
      ASSERT_GT(d.size(), 40u) << f.type;
      std::nth_element(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(d.size() / 2), d.end());
      EXPECT_LT(std::fabs(d[d.size() / 2]), 0.015) << f.type << " " << f.properties[k].second;
    }
  }
}

}  // namespace
