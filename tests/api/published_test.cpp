// With the automatic sub-step rule, the 5 % spectra of the NGA-West2 records equal the values
// that the ground-motion database publishes at every one of its periods, to the printed digits.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "structnum/records.hpp"
#include "structnum/spectra.hpp"
#include "support/test_data.hpp"

namespace {

namespace st = structnum::testing;

// One column of a published table, each value with half a unit of its last printed digit.
// The database prints seven significant digits; the exact piecewise-linear oscillator agrees
// with them to within three units of the last one (relative 2.3e-6 at worst), while at one
// sub-step per record step the short periods differ by up to 2.7 %.
struct Published {
  std::vector<double> periods, values, halfUnit;
};

Published readColumn(const std::string& file, std::size_t column) {
  Published p;
  for (const std::vector<std::string>& cells : st::readCsvCells(st::dataDir() / "refs" / file)) {
    const std::string& v = cells.at(column);
    const std::size_t dot = v.find('.');
    const std::size_t decimals = dot == std::string::npos ? 0 : v.size() - dot - 1;
    p.periods.push_back(std::stod(cells[0]));
    p.values.push_back(std::stod(v));
    p.halfUnit.push_back(0.5 * std::pow(10.0, -static_cast<double>(decimals)));
  }
  return p;
}

struct Case {
  const char* name;
  const char* record;
  const char* published;
  std::size_t column;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PublishedSpectra : public ::testing::TestWithParam<Case> {};

TEST_P(PublishedSpectra, AutomaticSubStepsMatchEveryPublishedPeriod) {
  const Case& c = GetParam();
  STRUCTNUM_REQUIRE_DATA(std::string("records/") + c.record);
  STRUCTNUM_REQUIRE_DATA(std::string("refs/") + c.published);
  const structnum::Record r = structnum::readRecord(st::dataDir() / "records" / c.record);
  const Published p = readColumn(c.published, c.column);
  ASSERT_EQ(p.periods.size(), 111u);
  ASSERT_EQ(p.periods, std::vector<double>(structnum::kStandardPeriods.begin(),
                                           structnum::kStandardPeriods.end()));

  const std::vector<double> freqs = structnum::frequencyList({}, p.periods);
  const auto s = structnum::spectrum(r.samples, r.timeStep, freqs, std::vector<double>{0.05},
                                     structnum::SubSteps::automatic);
  for (std::size_t k = 0; k < p.periods.size(); ++k) {
    const std::size_t row = freqs.size() - 1 - k;  // ascending frequencies, ascending periods
    const double psa = s.curves[0].psa[row];
    EXPECT_LE(std::fabs(psa - p.values[k]), 6.0 * p.halfUnit[k])
        << "T = " << p.periods[k] << " s: " << psa << " against " << p.values[k];
  }
}

const Case kCases[] = {
    {"ElCentro180", "RSN6_IMPVALL.I_I-ELC180.AT2", "PEER_NGAW2_RSN6_ElCentro1940_psa_5pct.csv", 1},
    {"ElCentro270", "RSN6_IMPVALL.I_I-ELC270.AT2", "PEER_NGAW2_RSN6_ElCentro1940_psa_5pct.csv", 2},
    {"ChinoHills360", "RSN8883_14383980_13849360.AT2", "PEER_NGAW2_RSN8883_psa.csv", 1},
    {"ChinoHills090", "RSN8883_14383980_13849090.AT2", "PEER_NGAW2_RSN8883_psa.csv", 2},
};

INSTANTIATE_TEST_SUITE_P(NgaWest2,
                         PublishedSpectra,
                         ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
