// Shapes by designation from a shape table: the published table of the US steel shapes beside
// the project, whose own area and Ix the plate formulas meet within the differences its sharp
// corners and missing fillets make; the mapping of each family's columns onto the library's
// shapes; and small tables that are not what a shape table must be.
#include "structnum/shape_table.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "structnum/records.hpp"
#include "structnum/sections.hpp"
#include "support/test_data.hpp"

namespace {

using structnum::RecordError;
using structnum::Shape;
using structnum::ShapeTable;
using structnum::TableUnits;
namespace st = structnum::testing;

constexpr const char* kTable = "sections/aisc-shapes-database-v15.0.csv";

const ShapeTable& published() {
  static const ShapeTable table = ShapeTable::read(st::dataDir() / kTable);
  return table;
}

// One shape against the table: the plate formulas' area and Ix over the tabulated ones, each
// ratio within [low, high].
struct Case {
  const char* designation;
  TableUnits units;
  Shape shape;
  double areaLow, areaHigh, inertiaLow, inertiaHigh;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.designation << (c.units == TableUnits::us ? " (US)" : " (SI)");
}

class PublishedTable : public ::testing::TestWithParam<Case> {};

// The bands hold the differences the table's README states for each family (the fillets of
// rolled shapes, the rounded corners of tubes), with room for the shape at hand.
TEST_P(PublishedTable, AreaAndIxWithinTheFamilysDifference) {
  STRUCTNUM_REQUIRE_DATA(kTable);
  const Case& c = GetParam();
  const structnum::TabulatedShape s = published().lookup(c.designation, c.units);
  EXPECT_EQ(s.shape, c.shape);
  ASSERT_TRUE(s.area && s.inertiaX);
  const structnum::SectionProperties p = structnum::sectionProperties(s);
  const double area = p.area / *s.area, inertia = p.inertiaX / *s.inertiaX;
  EXPECT_GE(area, c.areaLow) << p.area << " against " << *s.area;
  EXPECT_LE(area, c.areaHigh) << p.area << " against " << *s.area;
  EXPECT_GE(inertia, c.inertiaLow) << p.inertiaX << " against " << *s.inertiaX;
  EXPECT_LE(inertia, c.inertiaHigh) << p.inertiaX << " against " << *s.inertiaX;
}

constexpr TableUnits us = TableUnits::us, si = TableUnits::si;
INSTANTIATE_TEST_SUITE_P(
    Families,
    PublishedTable,
    ::testing::Values(
        // W and its kin: no fillets, about 1 % low (up to 3 % for the lightest).
        Case{"W14X90", us, Shape::ishape, 0.975, 1.0, 0.975, 1.0},
        Case{"W44X335", us, Shape::ishape, 0.975, 1.0, 0.975, 1.0},
        Case{"W360X134", si, Shape::ishape, 0.975, 1.005, 0.975, 1.005},
        Case{"HP14X117", us, Shape::ishape, 0.975, 1.0, 0.975, 1.0},
        Case{"M12.5X12.4", us, Shape::ishape, 0.97, 1.005, 0.97, 1.005},
        Case{"S24X121", us, Shape::ishape, 0.97, 1.005, 0.97, 1.005},
        // Tees and angles, single and double, within about 1 %.
        Case{"WT7X45", us, Shape::tee, 0.98, 1.01, 0.98, 1.02},
        Case{"ST12X60.5", us, Shape::tee, 0.98, 1.01, 0.98, 1.02},
        Case{"L4X4X1/2", us, Shape::angle, 0.98, 1.01, 0.98, 1.02},
        Case{"L8X6X1", us, Shape::angle, 0.98, 1.01, 0.98, 1.02},
        Case{"2L4X4X1/2", us, Shape::doubleAngle, 0.98, 1.01, 0.98, 1.02},
        Case{"2L4X4X1/2X3/8", us, Shape::doubleAngle, 0.98, 1.01, 0.98, 1.02},
        Case{"2L8X6X1X3/8LLBB", us, Shape::doubleAngle, 0.98, 1.01, 0.98, 1.02},
        Case{"2l203x152x25.4x9slbb", si, Shape::doubleAngle, 0.98, 1.01, 0.98, 1.02},
        // Channels about the strong axis, within about 2 %.
        Case{"C10X30", us, Shape::channel, 0.98, 1.02, 0.98, 1.02},
        Case{"MC18X58", us, Shape::channel, 0.98, 1.02, 0.98, 1.02},
        // Round tubes and pipes within 0.5 % (the SI columns, rounded to three digits, a little
        // more).
        Case{"Pipe6STD", us, Shape::pipe, 0.995, 1.005, 0.995, 1.005},
        Case{"PIPE6STD", si, Shape::pipe, 0.994, 1.006, 0.994, 1.006},
        Case{"HSS6.625X0.500", us, Shape::pipe, 0.995, 1.005, 0.995, 1.005},
        // Rectangular tubes: sharp corners hold more steel, a few per cent high, more for a
        // small tube of a thick wall (its corners' radius is twice the wall).
        Case{"HSS12X8X1/2", us, Shape::box, 1.0, 1.05, 1.0, 1.08},
        Case{"HSS6X6X1/2", us, Shape::box, 1.0, 1.07, 1.0, 1.12}));

TEST(PublishedTableMapping, EachFamilysColumnsBecomeTheShapesDimensions) {
  STRUCTNUM_REQUIRE_DATA(kTable);
  const ShapeTable& t = published();
  EXPECT_EQ(t.size(), 2091u);
  // W14X90: d 14.0, bf 14.5, tw 0.440, tf 0.710 in; in SI d 356, bf 368, tw 11.2, tf 18.0 mm.
  const auto w = t.lookup("w14x90", us);
  EXPECT_EQ(w.designation, "W14X90");
  EXPECT_EQ(w.siLabel, "W360X134");
  EXPECT_EQ(w.dimensions, (std::vector<double>{14.0, 14.5, 0.710, 0.440, 14.5, 0.710}));
  const auto wSi = t.lookup(" W14X90 ", si);
  EXPECT_EQ(wSi.designation, "W360X134");
  EXPECT_EQ(wSi.dimensions, (std::vector<double>{356, 368, 18.0, 11.2, 368, 18.0}));
  // The SI columns of second moments are in 10^6 mm^4, of torsion constants in 10^3 mm^4.
  EXPECT_EQ(*wSi.inertiaX, 416e6);
  EXPECT_EQ(*wSi.torsionConstant, 1690e3);
  EXPECT_EQ(*wSi.area, 17100.0);
  // A double angle's gap is the one its label states, in the label's units.
  EXPECT_EQ(t.lookup("2L4X4X1/2", us).dimensions, (std::vector<double>{4, 8, 0.5, 0.5, 0}));
  EXPECT_EQ(t.lookup("2L4X4X1/2X3/4", us).dimensions,
            (std::vector<double>{4, 8.75, 0.5, 0.5, 0.75}));
  EXPECT_EQ(t.lookup("2L12X12X1-3/8X1-1/2", us).dimensions,
            (std::vector<double>{12, 25.5, 1.38, 1.38, 1.5}));
  // Long legs back to back: d is the long leg; short legs back to back: the short one.
  EXPECT_EQ(t.lookup("2L8X6X1X3/8LLBB", us).dimensions,
            (std::vector<double>{8, 12.375, 1, 1, 0.375}));
  EXPECT_EQ(t.lookup("2L8X6X1SLBB", us).dimensions, (std::vector<double>{6, 16, 1, 1, 0}));
  EXPECT_EQ(t.lookup("2L8X6X1X3/8LLBB", si).dimensions,
            (std::vector<double>{203, 152 + 152 + 9.0, 25.4, 25.4, 9}));
  // A gap makes the pair stiffer about y, never about x.
  const auto apart = structnum::sectionProperties(t.lookup("2L4X4X1/2X3/4", us));
  const auto together = structnum::sectionProperties(t.lookup("2L4X4X1/2", us));
  EXPECT_EQ(apart.inertiaX, together.inertiaX);
  EXPECT_GT(apart.inertiaY, together.inertiaY);
  EXPECT_NEAR(apart.inertiaY / *t.lookup("2L4X4X1/2X3/4", us).inertiaY, 1.0, 0.02);
  EXPECT_NEAR(together.inertiaY / *t.lookup("2L4X4X1/2", us).inertiaY, 1.0, 0.02);
  // Tubes: the design wall tdes, not the nominal one.
  EXPECT_EQ(t.lookup("HSS12X8X1/2", us).dimensions, (std::vector<double>{12.0, 8.0, 0.465, 0.465}));
  EXPECT_EQ(t.lookup("Pipe6STD", us).dimensions, (std::vector<double>{6.625, 0.261}));
  EXPECT_EQ(t.lookup("C10X30", us).dimensions, (std::vector<double>{10.0, 3.03, 0.436, 0.673}));
  EXPECT_EQ(t.lookup("L4X4X1/2", us).dimensions, (std::vector<double>{4, 4, 0.5, 0.5}));
  // An unequal angle stands on its long leg, as the table's x axis takes it.
  EXPECT_EQ(t.lookup("L8X6X1", us).dimensions, (std::vector<double>{8, 6, 1, 1}));
  EXPECT_EQ(t.lookup("WT7X45", us).dimensions, (std::vector<double>{7.01, 14.5, 0.710, 0.440}));
}

TEST(PublishedTableMapping, AnUnknownDesignationIsNamed) {
  STRUCTNUM_REQUIRE_DATA(kTable);
  EXPECT_FALSE(published().find("W14X91", us));
  try {
    (void)published().lookup("W14X91", si);
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("no shape 'W14X91' in the table"), std::string::npos)
        << e.what();
  }
}

// --- small tables ----------------------------------------------------------------------------

constexpr const char* kNames[] = {"A", "d",  "bf", "tw", "tf", "OD", "t",  "tdes", "Ht", "B",
                                  "b", "Ix", "Iy", "J",  "Sx", "Sy", "Zx", "Zy",   "rx", "ry"};

std::string header() {
  std::string h = "Type,AISC_Manual_Label";
  for (const char* n : kNames) h += std::string(",") + n;
  h += ",AISC_Manual_Label";
  for (const char* n : kNames) h += std::string(",") + n;
  return h;
}

// A row: the values given by name (both halves alike), an en dash for the others.
std::string row(const std::string& type,
                const std::string& usLabel,
                const std::string& siLabel,
                const std::map<std::string, std::string>& values) {
  std::string half;
  for (const char* n : kNames) {
    const auto it = values.find(n);
    half += "," + (it == values.end() ? std::string("\xE2\x80\x93") : it->second);
  }
  return type + "," + usLabel + half + "," + siLabel + half;
}

const std::map<std::string, std::string> kW = {{"A", "26.5"},   {"d", "14.0"},   {"bf", "14.5"},
                                               {"tw", "0.440"}, {"tf", "0.710"}, {"Ix", "999"}};

class SmallTable : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& text) {
    const std::filesystem::path p = st::privateTempPath(
        std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".csv");
    std::ofstream(p, std::ios::binary) << text;
    paths_.push_back(p);
    return p;
  }
  void TearDown() override {
    for (const auto& p : paths_) std::filesystem::remove(p);
  }
  // The RecordError of reading `text`: its line and message.
  std::pair<std::size_t, std::string> failure(const std::string& text) {
    const std::filesystem::path p = write(text);
    try {
      (void)ShapeTable::read(p);
    } catch (const RecordError& e) {
      EXPECT_EQ(e.path(), p);
      return {e.line(), e.what()};
    }
    ADD_FAILURE() << "no error";
    return {};
  }
  std::vector<std::filesystem::path> paths_;
};

TEST_F(SmallTable, ByteOrderMarkCarriageReturnsAndEmptyRowsAreRead) {
  const auto p = write("\xEF\xBB\xBF" + header() + "\r\n" + row("W", "W14X90", "W360X134", kW) +
                       "\r\n" + std::string(42, ',') + "\r\n" + std::string(42, ','));
  const ShapeTable t = ShapeTable::read(p);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t.designations(), std::vector<std::string>{"W14X90"});
  const auto s = t.lookup("W360X134", us);
  EXPECT_EQ(s.designation, "W14X90");
  EXPECT_FALSE(s.inertiaY);
  EXPECT_EQ(structnum::sectionProperties(s).values(),
            structnum::sectionProperties(structnum::IShape{14.0, 14.5, 0.710, 0.440, 14.5, 0.710})
                .values());
}

TEST_F(SmallTable, MalformedTablesNameTheirLine) {
  struct Bad {
    std::string text;
    std::size_t line;
    const char* message;
  };
  std::string noIx = header();
  noIx.replace(noIx.rfind(",Ix,"), 4, ",Iq,");
  const std::vector<Bad> cases = {
      {"", 0, "is empty"},
      {header() + "\n", 0, "holds no shapes"},
      {"Name,d,bf\nW14X90,14,14.5\n", 1, "no column Type"},
      {noIx + "\n" + row("W", "W14X90", "W360X134", kW), 1, "does not name the column Ix twice"},
      {header() + "\n" + row("W", "W14X90", "W360X134", kW) + ",1\n", 2,
       "has 44 fields; the header names 43"},
      {header() + "\n" + row("W", "W14X90", "W360X134", kW) + "\n" +
           row("W", "W14X91", "W360X135", {{"d", "14.0"}, {"tf", "0.7l0"}}),
       3, "column tf (US): '0.7l0' is neither a number"},
      {header() + "\n" + row("W", "W14X90", "W360X134", {{"Ix", "-"}}), 2,
       "column Ix (US): '-' is neither"},
      {header() + "\n" + row("W", "W14X90", "W360X134", kW) + "\n" +
           row("W", "w14x90", "W360X999", kW),
       3, "the label w14x90 is that of line 2 too"},
      {header() + "\n" + row("W", "", "W360X134", kW), 2, "has no AISC_Manual_Label"},
      {header() + "\n" + row("W", "W14X90", "W360X134", {{"d", "nan"}}), 2,
       "column d (US): 'nan' is neither"},
  };
  for (const Bad& b : cases) {
    const auto [line, message] = failure(b.text);
    EXPECT_EQ(line, b.line) << message;
    EXPECT_NE(message.find(b.message), std::string::npos) << message;
    if (line > 0) {
      EXPECT_NE(message.find(".csv:" + std::to_string(line) + ": "), std::string::npos) << message;
    }
  }
}

TEST_F(SmallTable, AMissingFileOrFolderIsARecordError) {
  EXPECT_THROW((void)ShapeTable::read(st::privateTempPath("no-such-table.csv")), RecordError);
  EXPECT_THROW((void)ShapeTable::read(std::filesystem::temp_directory_path()), RecordError);
}

TEST_F(SmallTable, RowsThatCannotMakeTheirShapeAreRefusedAtLookup) {
  const auto p = write(
      header() + "\n" + row("W", "W14X90", "W360X134", {{"d", "14.0"}, {"bf", "14.5"}}) + "\n" +
      row("Z", "Z4X4", "Z100X100", kW) + "\n" +
      row("2L", "2L4X4X1/2XQ", "2L102X102X12.7XQ", {{"d", "4"}, {"b", "4"}, {"t", "0.5"}}) + "\n" +
      row("W", "W8X10", "W200X15", {{"d", "8"}, {"bf", "4"}, {"tf", "4.5"}, {"tw", "0.2"}}));
  const ShapeTable t = ShapeTable::read(p);
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"W14X90", "W14X90 (line 2 of "},
      {"W14X90", "has no tf, which its shape needs"},
      {"Z4X4", "is of the type Z, which is not one the library maps"},
      {"2L4X4X1/2XQ", "the gap between the angles cannot be read"},
  };
  for (const auto& [designation, part] : cases) {
    try {
      (void)t.lookup(designation, us);
      ADD_FAILURE() << designation << ": no error";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
  }
  // Dimensions the shape's own checks reject: two flanges of 4.5 in a depth of 8 in.
  EXPECT_THROW((void)structnum::sectionProperties(t.lookup("W8X10", us)), std::invalid_argument);
  EXPECT_EQ(structnum::tableUnitsFromName("SI"), TableUnits::si);
  EXPECT_EQ(structnum::tableUnitsFromName("us"), TableUnits::us);
  EXPECT_FALSE(structnum::tableUnitsFromName("metric"));
}

}  // namespace
