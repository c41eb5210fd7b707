// `structnum section --table FILE DESIGNATION`: the properties of a shape of the published table
// beside the project, equal bit for bit to the C++ API's, with the table's own values beside
// them; and what the tool refuses, with exit 2 and one message.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "structnum/sections.hpp"
#include "structnum/shape_table.hpp"
#include "support/test_data.hpp"
#include "tool_test.hpp"

namespace {

namespace st = structnum::testing;
using st::Outcome;
using structnum::TableUnits;

// Relative to the data folder; the tests that need the table name it as required data before
// reading it.
constexpr const char* kTable = "sections/aisc-shapes-database-v15.0.csv";

// The tests run the tool on a table and, where it accepts the input, look up the same shape
// through the API. table() is put into the command without quotes, so the data folder's path must
// hold no spaces.
class SectionTableCli : public st::ToolTest {
 protected:
  SectionTableCli() : ToolTest("structnum_section_table_") {}
  std::string table() const { return (st::dataDir() / kTable).string(); }
};

TEST_F(SectionTableCli, JsonGivesTheApisPropertiesAndTheTablesValues) {
  STRUCTNUM_REQUIRE_DATA(kTable);
  const structnum::ShapeTable t = structnum::ShapeTable::read(st::dataDir() / kTable);
  struct Case {
    const char* designation;
    const char* flags;
    TableUnits units;
    const char* unit;
  };
  // The cases cross US and SI columns with several kinds of shape. The lower-case designation must
  // still be found, and --unit millimetre changes only the unit's label, as the numbers are still
  // compared with the SI ones.
  for (const Case& c :
       {Case{"W14X90", "", TableUnits::us, "in"}, Case{"hss6x6x1/2", " --si", TableUnits::si, "mm"},
        Case{"2L4X4X1/2X3/8", "", TableUnits::us, "in"},
        Case{"Pipe6STD", " --si --unit millimetre", TableUnits::si, "millimetre"}}) {
    SCOPED_TRACE(c.designation);
    const Outcome r =
        run("section --table " + table() + " " + c.designation + c.flags + " --format json");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::ordered_json::parse(r.out);
    const structnum::TabulatedShape s = t.lookup(c.designation, c.units);
    // Compared with the table's own spelling, not with what was typed.
    EXPECT_EQ(j["designation"], s.designation);
    EXPECT_EQ(j["shape"], std::string(structnum::shapeInfo(s.shape).name));
    EXPECT_EQ(j["unit"], c.unit);
    const auto values = structnum::sectionProperties(s).values();
    // values() and kSectionPropertyInfo share one order, so index k links a value to its JSON
    // name.
    for (std::size_t k = 0; k < 12; ++k) {
      const std::string name(structnum::kSectionPropertyInfo[k].name);
      EXPECT_EQ(j["properties"][name].get<double>(), values[k]) << name;
    }
    // ordered_json keeps the keys as written, so dimensions can be matched by position; a plain
    // json object would sort them by name. A surplus dimension makes at() throw, and a missing one
    // is caught by the count after the loop.
    std::size_t k = 0;
    for (const auto& [name, v] : j["dimensions"].items()) {
      EXPECT_EQ(v.get<double>(), s.dimensions.at(k++)) << name;
    }
    EXPECT_EQ(k, s.dimensions.size());
    EXPECT_EQ(j["tabulated"]["area"].get<double>(), *s.area);
    EXPECT_EQ(j["tabulated"]["inertia_x"].get<double>(), *s.inertiaX);
    EXPECT_TRUE(j["tabulated"]["shear_area_y"].is_null());
  }
  // The table form of the text output names the designation and gives the table's value.
  const Outcome text = run("section --table " + table() + " W14X90");
  ASSERT_EQ(text.code, 0) << text.err;
  EXPECT_TRUE(st::contains(text.out, "W14X90, ishape: depth 14 ")) << text.out;
  EXPECT_TRUE(st::contains(text.out, "(table 999)")) << text.out;
  const auto rows = st::csvRows(run("section --table " + table() + " W14X90 --format csv").out);
  // A header and the twelve properties.
  ASSERT_EQ(rows.size(), 13u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"property", "value", "unit", "tabulated"}));
  EXPECT_EQ(rows[1][3], "26.5");
}

TEST_F(SectionTableCli, RefusedWithOneMessage) {
  // A small table of one W shape, its second row short of a field.
  std::string header = "Type,AISC_Manual_Label";
  // Builds the header's two halves, the second opened by a repeated label column: 2 + 20 + 1 + 20
  // = 43 names, the count the message must give.
  for (const char* half : {"", ",AISC_Manual_Label"}) {
    header += half;
    for (const char* n : {"A", "d",  "bf", "tw", "tf", "OD", "t",  "tdes", "Ht", "B",
                          "b", "Ix", "Iy", "J",  "Sx", "Sy", "Zx", "Zy",   "rx", "ry"}) {
      header += std::string(",") + n;
    }
  }
  write("short.csv", header + "\nW,W14X90\n");
  struct Case {
    std::string args, message;
  };
  const std::vector<Case> cases = {
      {"section --table short.csv W14X90",
       "structnum: short.csv:2: has 2 fields; the header names 43"},
      {"section --table missing.csv W14X90", "structnum: missing.csv: cannot be opened: "},
      {"section --si rectangle 20 10",
       "structnum: section: --si chooses the SI columns of a --table"},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.args);
    EXPECT_EQ(r.code, 2) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
    // rfind from position 0 tests that the output begins with the message. The text may go on
    // after it, as with the reason a file cannot be opened.
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << c.args << ": " << r.err;
  }
}

TEST_F(SectionTableCli, AnUnknownDesignationOrDimensionsBesideItAreRefused) {
  STRUCTNUM_REQUIRE_DATA(kTable);
  const Outcome unknown = run("section --table " + table() + " W14X91");
  EXPECT_EQ(unknown.code, 2);
  EXPECT_TRUE(st::contains(unknown.err, "structnum: section: no shape 'W14X91' in the table "))
      << unknown.err;
  const Outcome extra = run("section --table " + table() + " W14X90 14");
  EXPECT_EQ(extra.code, 2);
  // The whole of standard error is compared here, so any further line would fail. The count in the
  // message covers only the values after the designation, here the single 14.
  EXPECT_EQ(extra.err,
            "structnum: section: with --table give the DESIGNATION alone; 1 more value is given\n");
}

}  // namespace
