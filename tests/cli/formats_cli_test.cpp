// The strong-motion formats through the tool: each sample file recognised by its content (also
// renamed), read with its unit and step, and a file of several channels giving a record for each;
// the spectra of the K-NET AOM005 and ESM ARS1 horizontal pairs end to end.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "support/test_data.hpp"
#include "tool_test.hpp"

namespace {

namespace fs = std::filesystem;
namespace st = structnum::testing;

class Formats : public st::ToolTest {
 protected:
  Formats() : ToolTest("structnum_formats_") {}
  static std::string data(const std::string& relative) {
    return (st::dataDir() / "records/formats" / relative).string();
  }
};

TEST_F(Formats, EverySampleFileIsRecognisedByItsContent) {
  struct Case {
    const char* file;
    const char* format;  // as the JSON names it
    double timeStep;
    int records;
  } cases[] = {
      {"knet/AOM0051801241951.EW", "K-NET ASCII", 0.01, 1},
      {"kiknet/AICH040010061330.NS2", "KiK-net ASCII", 0.005, 1},
      {"cosmos/us1000hyfh_akbmrp_AKBMR--n.1000hyfh.BNZ.--.acc.V2c", "COSMOS V2", 0.005, 1},
      {"cosmos/Cosmos12TimeSeriesTest.v1", "COSMOS V2", 0.01, 1},
      {"dmg/ce36456p_CE36456.V2", "CSMIP/DMG V2", 0.02, 3},
      {"esm/HI.ARS1..HNE.D.20190728.160908.C.ACC.ASC", "ESM ASCII", 0.005, 1},
      {"esm/20101114230825_3104_ap_RawAcc_E.asc", "ESM ASCII", 0.01, 1},
  };
  for (const Case& c : cases) {
    STRUCTNUM_REQUIRE_DATA(std::string("records/formats/") + c.file);
    // Renamed: the content alone tells the format.
    write("renamed.txt", st::slurp(data(c.file)));
    const st::Outcome r = run("spectrum renamed.txt --periods 0.2,1 --format json");
    ASSERT_EQ(r.code, 0) << c.file << ": " << r.err;
    const auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j["records"].size(), static_cast<std::size_t>(c.records)) << c.file;
    for (const auto& rec : j["records"]) {
      EXPECT_EQ(rec["format"], c.format) << c.file;
      EXPECT_EQ(rec["record_unit"], "cm/s2") << c.file;
      EXPECT_DOUBLE_EQ(rec["time_step_s"].get<double>(), c.timeStep) << c.file;
    }
  }
}

TEST_F(Formats, AFileOfSeveralChannelsGivesARecordEach) {
  STRUCTNUM_REQUIRE_DATA("records/formats/dmg/ce36456p_CE36456.V2");
  const std::string dmg = "'" + data("dmg/ce36456p_CE36456.V2") + "'";
  const st::Outcome all = run("spectrum " + dmg + " --periods 0.2,1 --out all.csv --plot p.svg");
  ASSERT_EQ(all.code, 0) << all.err;
  const auto rows = st::csvRows(file("all.csv"));
  ASSERT_EQ(rows.size(), 7u);  // a header and two periods of each of three channels
  EXPECT_EQ(rows[1][0], "ce36456p_CE36456.V2 chan 1");
  EXPECT_EQ(rows[6][0], "ce36456p_CE36456.V2 chan 3");
  for (const char* plot : {"p-ce36456p_CE36456-chan1.svg", "p-ce36456p_CE36456-chan2.svg",
                           "p-ce36456p_CE36456-chan3.svg"}) {
    EXPECT_TRUE(fs::exists(dir_ / plot)) << plot;
  }
  // One channel: the same numbers as that channel among all.
  const st::Outcome two = run("spectrum " + dmg + " --periods 0.2,1 --channel 2 --out two.csv");
  ASSERT_EQ(two.code, 0) << two.err;
  const auto chosen = st::csvRows(file("two.csv"));
  ASSERT_EQ(chosen.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(chosen[1].begin() + 1, chosen[1].end()),
            std::vector<std::string>(rows[3].begin() + 2, rows[3].end()));
  const st::Outcome none = run("spectrum " + dmg + " --channel 7");
  EXPECT_EQ(none.code, 2);
}

// The components of one station differ only in their extension: their plots keep it, each its
// own; records of distinct names keep the plain names (the extension dropped).
TEST_F(Formats, ComponentsOfOneStationArePlottedApart) {
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> plots;
  } cases[] = {
      {{"knet/AOM0051801241951.EW", "knet/AOM0051801241951.NS", "knet/AOM0051801241951.UD"},
       {"knet-AOM0051801241951.EW.svg", "knet-AOM0051801241951.NS.svg",
        "knet-AOM0051801241951.UD.svg"}},
      {{"knet/AOM0051801241951.EW", "esm/HI.ARS1..HNE.D.20190728.160908.C.ACC.ASC"},
       {"knet-AOM0051801241951.svg", "knet-HI.ARS1..HNE.D.20190728.160908.C.ACC.svg"}},
  };
  for (const Case& c : cases) {
    std::string args;
    for (const std::string& f : c.files) {
      STRUCTNUM_REQUIRE_DATA("records/formats/" + f);
      args += " '" + data(f) + "'";
    }
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    const st::Outcome r = run("spectrum" + args + " --periods 0.2,1 --out s.csv --plot knet.svg");
    ASSERT_EQ(r.code, 0) << r.err;
    for (const std::string& plot : c.plots) EXPECT_TRUE(fs::exists(dir_ / plot)) << plot;
    std::size_t svgs = 0;
    for (const auto& entry : fs::directory_iterator(dir_))
      svgs += entry.path().extension() == ".svg";
    EXPECT_EQ(svgs, c.plots.size());
  }
}

// A plot's title names the record's event and station where the header tells them, as an AT2
// file's title line does.
TEST_F(Formats, PlotTitlesNameTheEventAndTheStation) {
  const std::pair<const char*, const char*> cases[] = {
      {"knet/AOM0051801241951.EW",
       "<title>AOM0051801241951.EW - M6.2 event of 2018/01/24 19:51:00 JST, station AOM005, "
       "E-W</title>"},
      {"esm/HI.ARS1..HNE.D.20190728.160908.C.ACC.ASC",
       "<title>HI.ARS1..HNE.D.20190728.160908.C.ACC.ASC - ML4.6 event of 2019-07-28 16:09:08 "
       "UTC, station HI.ARS1 Town Hall,Argos,Argolis,Peloponnese, HNE</title>"},
  };
  for (const auto& [f, title] : cases) {
    STRUCTNUM_REQUIRE_DATA(std::string("records/formats/") + f);
    const st::Outcome r =
        run("spectrum '" + data(f) + "' --periods 0.2,1 --out s.csv --plot p.svg");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(st::contains(file("p.svg"), title)) << file("p.svg").substr(0, 400);
  }
}

TEST_F(Formats, HorizontalPairsEndToEnd) {
  // The K-NET AOM005 and ESM ARS1 pairs: spectra of both components, the peak ground
  // acceleration of each (the spectrum at the shortest period follows it) near the header's.
  struct Pair {
    const char* first;
    const char* second;
    double peakFirst, peakSecond;  // cm/s2, the header's (K-NET: the mean removed)
  } pairs[] = {
      {"knet/AOM0051801241951.EW", "knet/AOM0051801241951.NS", 29.070, 28.821},
      {"esm/HI.ARS1..HNE.D.20190728.160908.C.ACC.ASC",
       "esm/HI.ARS1..HNN.D.20190728.160908.C.ACC.ASC", 0.300022, 0.359017},
  };
  for (const Pair& p : pairs) {
    STRUCTNUM_REQUIRE_DATA(std::string("records/formats/") + p.first);
    STRUCTNUM_REQUIRE_DATA(std::string("records/formats/") + p.second);
    const st::Outcome r = run("spectrum '" + data(p.first) + "' '" + data(p.second) +
                              "' --periods 0.01,1 --format json");
    ASSERT_EQ(r.code, 0) << p.first << ": " << r.err;
    const auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j["records"].size(), 2u);
    const double peaks[] = {p.peakFirst, p.peakSecond};
    for (std::size_t k = 0; k < 2; ++k) {
      const auto& rec = j["records"][k];
      const double psa = rec["spectra"][0]["psa"][0];  // T = 0.01 s
      EXPECT_NEAR(psa, peaks[k], 0.05 * peaks[k]) << rec["name"];
      EXPECT_GT(rec["spectra"][0]["psa"][1].get<double>(), 0.0) << rec["name"];
    }
  }
}

}  // namespace
