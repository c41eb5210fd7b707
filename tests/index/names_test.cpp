// The component a file's name gives and the grouping of files into recordings.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "structnum/record_index.hpp"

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
  for (const char* v : {"UD", "ud", "U-D", "Up", "UP", "Z", "HNZ", "BHZ", "Vertical", "UD2", "V"}) {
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

}  // namespace
