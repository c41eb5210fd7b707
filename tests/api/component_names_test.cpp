// The component a file's name gives, the vertical, the grouping of files into recordings and the
// pairs of horizontal components among records: each case where a name alone, the headers alone,
// folders, sensors or the channels of a file decide.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "structnum/pairs.hpp"
#include "structnum/records.hpp"

namespace {

struct NameCase {
  const char* name;
  const char* stem;
  const char* component;
};

TEST(ComponentOfName, EachFormOfTheRule) {
  const NameCase cases[] = {
      {"AOM0051801241951.EW", "AOM0051801241951.*", "EW"},
      {"AOM0051801241951.UD", "AOM0051801241951.*", "UD"},
      {"AICH040010061330.NS2", "AICH040010061330.*2", "NS"},
      {"HI.ARS1..HNE.D.20190728.160908.C.ACC.ASC", "HI.ARS1..HN*.D.20190728.160908.C.ACC.ASC",
       "HNE"},
      {"RSN6_IMPVALL.I_I-ELC180.AT2", "RSN6_IMPVALL.I_I-ELC*.AT2", "180"},
      {"RSN8883_14383980_13849360.AT2", "RSN8883_14383980_13849*.AT2", "360"},
      {"Rinaldi228.AT2", "Rinaldi*.AT2", "228"},
      {"A-CAT090.AT2.smc", "A-CAT*.AT2.smc", "090"},
      {"elCentro_Peknold_NS.AT2", "elCentro_Peknold_*.AT2", "NS"},
      {"20101114230825_3104_ap_RawAcc_E.asc", "20101114230825_3104_ap_RawAcc_*.asc", "E"},
      {"station_h1.txt", "station_*.txt", "h1"},
      {"STA_HNE.txt", "STA_HN*.txt", "HNE"},
      {"RSN1_HELENA.A-HMC-DWN.AT2", "RSN1_HELENA.A-HMC-*.AT2", "DWN"},
      {"Station_ABC.AT2", "Station_ABC.AT2", ""},
      {"record.txt", "record.txt", ""},
      {"Cosmos12TimeSeriesTest.v1", "Cosmos12TimeSeriesTest.v1", ""},
  };
  for (const NameCase& c : cases) {
    const structnum::ComponentName got = structnum::componentOfName(c.name);
    EXPECT_EQ(got.stem, c.stem) << c.name;
    EXPECT_EQ(got.component, c.component) << c.name;
  }
}

TEST(IsVerticalComponent, NamesOfTheVertical) {
  for (const char* v :
       {"UD", "ud", "U-D", "Up", "UP", "Z", "HNZ", "BHZ", "Vertical", "UD2", "V", "DWN"}) {
    EXPECT_TRUE(structnum::isVerticalComponent(v)) << v;
  }
  for (const char* h : {"EW", "N-S", "HNE", "HN1", "090", "360", "180", "90 DEG", "H1", "E", ""}) {
    EXPECT_FALSE(structnum::isVerticalComponent(h)) << h;
  }
}

TEST(GroupRecordFiles, ByFolderAndStem) {
  const std::vector<std::filesystem::path> files = {
      "a/K.NS", "a/K.EW", "a/K.UD", "b/K.EW", "a/R180.AT2", "a/R270.AT2", "a/alone.txt"};
  const std::vector<structnum::RecordFileGroup> groups = structnum::groupRecordFiles(files);
  ASSERT_EQ(groups.size(), 4U);
  EXPECT_EQ(groups[0].files, (std::vector<std::filesystem::path>{"a/K.EW", "a/K.NS", "a/K.UD"}));
  EXPECT_EQ(groups[1].files, (std::vector<std::filesystem::path>{"a/R180.AT2", "a/R270.AT2"}));
  EXPECT_EQ(groups[2].files, (std::vector<std::filesystem::path>{"a/alone.txt"}));
  EXPECT_EQ(groups[3].files, (std::vector<std::filesystem::path>{"b/K.EW"}));
}

structnum::Record header(const std::string& name,
                         const std::string& station = "",
                         const std::string& eventTime = "",
                         const std::string& component = "",
                         const std::string& sensor = "",
                         int channel = 0) {
  structnum::Record r;
  r.name = name;
  r.station = station;
  r.eventTime = eventTime;
  r.component = component;
  r.sensor = sensor;
  r.channel = channel;
  return r;
}

TEST(IsVertical, TheHeadersComponentElseTheNames) {
  EXPECT_TRUE(structnum::isVertical(header("RSN1_STA_UP.AT2")));
  EXPECT_TRUE(structnum::isVertical(header("K.UD2")));
  EXPECT_TRUE(structnum::isVertical(header("STA_HNZ.txt")));
  EXPECT_FALSE(structnum::isVertical(header("RSN1_STA_090.AT2")));
  // The header's component comes first.
  EXPECT_TRUE(structnum::isVertical(header("RSN1_STA_090.AT2", "", "", "Up")));
  EXPECT_FALSE(structnum::isVertical(header("RSN1_STA_UP.AT2", "", "", "90 DEG")));
}

TEST(RecordingConflict, NamesWhatTheHeadersBothStateDifferently) {
  using structnum::recordingConflict;
  EXPECT_EQ(recordingConflict(header("a", "S1"), header("b", "S2")),
            "the stations differ ('S1', 'S2')");
  EXPECT_EQ(recordingConflict(header("a", "S", "t1"), header("b", "S", "t2")),
            "the event times differ ('t1', 't2')");
  EXPECT_EQ(recordingConflict(header("a", "S", "t", "", "surface"),
                              header("b", "S", "t", "", "borehole")),
            "the sensors differ ('surface', 'borehole')");
  EXPECT_EQ(recordingConflict(header("a", "S", "t"), header("b", "", "", "", "surface")), "");
}

struct PairCase {
  const char* what;
  std::vector<structnum::Record> records;
  std::vector<std::filesystem::path> files;  // empty: the records' names
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  std::vector<structnum::PairedBy> by;
};

TEST(HorizontalPairs, EachWayRecordsAreOfOneRecording) {
  using structnum::PairedBy;
  const std::string t = "2011-03-11 14:46:00 JST";
  const std::vector<PairCase> cases = {
      {"names: azimuths, short codes, the digits that end a name; three horizontals and one alone "
       "are no pair",
       {header("RSN1_STA_090.AT2"), header("RSN1_STA_360.AT2"), header("RSN1_STA_UP.AT2"),
        header("Site228.AT2"), header("Site318.AT2"), header("B-NS.AT2"), header("B-EW.AT2"),
        header("C_1.AT2"), header("C_2.AT2"), header("C_3.AT2"), header("Lonely_X1.AT2")},
       {},
       {{0, 1}, {3, 4}, {5, 6}},
       {PairedBy::names, PairedBy::names, PairedBy::names}},
      {"a name with no component pairs with nothing",
       {header("Station_ABC.AT2"), header("Station_XYZ.AT2")},
       {},
       {},
       {}},
      {"channel codes in dotted names",
       {header("HI.ARS1..HNE.D.20190728.160908.C.ACC.ASC"),
        header("HI.ARS1..HNN.D.20190728.160908.C.ACC.ASC"),
        header("HI.ARS1..HNZ.D.20190728.160908.C.ACC.ASC")},
       {},
       {{0, 1}},
       {PairedBy::names}},
      {"one stem in two folders is two recordings",
       {header("K_NS.AT2"), header("K_EW.AT2"), header("K_NS.AT2")},
       {"a/K_NS.AT2", "b/K_EW.AT2", "b/K_NS.AT2"},
       {{1, 2}},
       {PairedBy::names}},
      {"headers pair files whatever their names, surface and borehole apart",
       {header("x.EW1", "IWTH25", t, "E-W", "borehole"),
        header("y.NS1", "IWTH25", t, "N-S", "borehole"),
        header("z.UD1", "IWTH25", t, "U-D", "borehole"),
        header("x.EW2", "IWTH25", t, "E-W", "surface"),
        header("y.NS2", "IWTH25", t, "N-S", "surface")},
       {},
       {{0, 1}, {3, 4}},
       {PairedBy::headers, PairedBy::headers}},
      {"a header silent on the station and event does not part a recording the names make",
       {header("S_090.AT2", "S", t), header("S_360.AT2")},
       {},
       {{0, 1}},
       {PairedBy::names}},
      {"headers that state different stations part one stem",
       {header("S_090.AT2", "S1"), header("S_360.AT2", "S2")},
       {},
       {},
       {}},
      {"the channels of a file of several pair only within it",
       {header("CE36456.V2", "", "", "90 DEG", "", 1), header("CE36456.V2", "", "", "UP", "", 2),
        header("CE36456.V2", "", "", "0 DEG", "", 3), header("CE36457.V2", "", "", "90 DEG", "", 1),
        header("CE36457.V2", "", "", "UP", "", 2), header("CE36457.V2", "", "", "0 DEG", "", 3)},
       {},
       {{0, 2}, {3, 5}},
       {PairedBy::names, PairedBy::names}},
  };
  for (const PairCase& c : cases) {
    const std::vector<structnum::RecordPairing> got =
        structnum::horizontalPairs(c.records, c.files);
    ASSERT_EQ(got.size(), c.pairs.size()) << c.what;
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].first, c.pairs[k].first) << c.what;
      EXPECT_EQ(got[k].second, c.pairs[k].second) << c.what;
      EXPECT_EQ(got[k].by, c.by[k]) << c.what;
    }
  }
}

TEST(HorizontalPairs, RefusesFilesNotOneForEachRecord) {
  const std::vector<structnum::Record> records = {header("a_NS.AT2"), header("a_EW.AT2")};
  const std::vector<std::filesystem::path> one = {"a_NS.AT2"};
  try {
    structnum::horizontalPairs(records, one);
    FAIL() << "accepted one file for two records";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()),
              "horizontalPairs: files: 1 for 2 records; give one for each record, or none");
  }
}

}  // namespace
