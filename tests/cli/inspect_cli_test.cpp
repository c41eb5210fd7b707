// `structnum inspect`: the header facts of every record of the files given, every channel of a
// file of several, and the pairs of horizontal components they form (by station and event where
// the headers state them, else by name), as JSON.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "support/test_data.hpp"
#include "tool_test.hpp"

namespace {

using nlohmann::json;
using structnum::testing::at2Header;
using structnum::testing::at2Values;
using structnum::testing::contains;
using structnum::testing::Outcome;

class InspectCli : public structnum::testing::ToolTest {
 protected:
  InspectCli() : ToolTest("structnum_inspect_") {}

  void writeAt2(const std::string& name, int samples = 40) {
    write(name, at2Header("Test, 1/1/2000, Station, 000") + "NPTS=" + std::to_string(samples) +
                    ", DT= .0100 SEC\n" + at2Values(samples));
  }

  // The pairs of a run's JSON as pairs of record names.
  static std::vector<std::pair<std::string, std::string>> pairNames(const json& j) {
    std::vector<std::pair<std::string, std::string>> names;
    for (const json& p : j["pairs"]) {
      names.emplace_back(j["records"][p["first"].get<std::size_t>()]["name"],
                         j["records"][p["second"].get<std::size_t>()]["name"]);
    }
    return names;
  }
};

TEST_F(InspectCli, PairsHorizontalComponentsByNameAndLeavesOutTheVertical) {
  // Azimuths, short codes and the digits that end a name are the component; a group of three
  // horizontals, or of one, is no pair.
  for (const char* name :
       {"RSN1_STA_090.AT2", "RSN1_STA_360.AT2", "RSN1_STA_UP.AT2", "Site228.AT2", "Site318.AT2",
        "B-NS.AT2", "B-EW.AT2", "C_1.AT2", "C_2.AT2", "C_3.AT2", "Lonely_X1.AT2"}) {
    writeAt2(name);
  }
  const Outcome o = run(
      "inspect RSN1_STA_090.AT2 RSN1_STA_360.AT2 RSN1_STA_UP.AT2 Site228.AT2 Site318.AT2 B-NS.AT2 "
      "B-EW.AT2 C_1.AT2 C_2.AT2 C_3.AT2 Lonely_X1.AT2");
  ASSERT_EQ(o.code, 0) << o.err;
  const json j = json::parse(o.out);
  ASSERT_EQ(j["records"].size(), 11u);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"RSN1_STA_090.AT2", "RSN1_STA_360.AT2"},
      {"Site228.AT2", "Site318.AT2"},
      {"B-NS.AT2", "B-EW.AT2"}};
  EXPECT_EQ(pairNames(j), expected);
  EXPECT_TRUE(j["records"][2]["vertical"].get<bool>());
  EXPECT_FALSE(j["records"][0]["vertical"].get<bool>());
  for (const json& p : j["pairs"]) EXPECT_EQ(p["by"], "file names");
}

TEST_F(InspectCli, TellsTheHeaderFactsOfARecord) {
  writeAt2("One_090.AT2", 41);
  const Outcome o = run("inspect One_090.AT2 --out facts.json");
  ASSERT_EQ(o.code, 0) << o.err;
  const json r = json::parse(file("facts.json"))["records"][0];
  EXPECT_EQ(r["name"], "One_090.AT2");
  EXPECT_EQ(r["file"], "One_090.AT2");
  EXPECT_EQ(r["format"], "PEER AT2");
  EXPECT_EQ(r["record_unit"], "g");
  EXPECT_EQ(r["time_step_s"].get<double>(), 0.01);
  EXPECT_EQ(r["samples"].get<int>(), 41);
  EXPECT_EQ(r["duration_s"].get<double>(), 0.01 * 40);
  EXPECT_EQ(r["title"], "Test, 1/1/2000, Station, 000");
}

TEST_F(InspectCli, AMalformedFileIsBadInputNamingIt) {
  write("broken.AT2", "not a record\n");
  const Outcome o = run("inspect broken.AT2");
  EXPECT_EQ(o.code, 2);
  EXPECT_TRUE(contains(o.err, "structnum: broken.AT2")) << o.err;
  EXPECT_EQ(o.out, "");
}

TEST_F(InspectCli, PairsTheChannelsOfOneFileAndTheFilesOfAStationByTheirHeaders) {
  // The DMG file holds three channels (90 DEG, UP, 0 DEG); the K-NET files of one station and
  // event are paired by their headers, their vertical left out.
  const std::string base = (structnum::testing::dataDir() / "records/formats/").string();
  for (const char* f : {"dmg/ce36456p_CE36456.V2", "knet/AOM0051801241951.EW",
                        "knet/AOM0051801241951.NS", "knet/AOM0051801241951.UD"}) {
    STRUCTNUM_REQUIRE_DATA(std::string("records/formats/") + f);
  }
  const Outcome o =
      run("inspect '" + base + "dmg/ce36456p_CE36456.V2' '" + base + "knet/AOM0051801241951.UD' '" +
          base + "knet/AOM0051801241951.EW' '" + base + "knet/AOM0051801241951.NS'");
  ASSERT_EQ(o.code, 0) << o.err;
  const json j = json::parse(o.out);
  ASSERT_EQ(j["records"].size(), 6u);
  EXPECT_EQ(j["records"][1]["channel"], 2);
  EXPECT_TRUE(j["records"][1]["vertical"].get<bool>());
  EXPECT_TRUE(j["records"][3]["vertical"].get<bool>());
  ASSERT_EQ(j["pairs"].size(), 2u);
  EXPECT_EQ(j["pairs"][0]["first"], 0);
  EXPECT_EQ(j["pairs"][0]["second"], 2);
  EXPECT_EQ(j["pairs"][1]["first"], 4);
  EXPECT_EQ(j["pairs"][1]["second"], 5);
  for (const json& p : j["pairs"]) EXPECT_EQ(p["by"], "station and event time");
}

}  // namespace
