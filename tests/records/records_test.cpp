// The record readers on the real records beside the project and on small files written here,
// and the message each malformed file gives.
#include "structnum/records.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "records/record_text.hpp"
#include "structnum/spectra.hpp"
#include "support/test_data.hpp"

namespace {

namespace fs = std::filesystem;
namespace st = structnum::testing;
using structnum::AccelerationUnit;
using structnum::RecordFormat;

// One expected reading of a file under records/. The first and last samples are checked as well as
// the count, because a reader that drops a value at one end and picks up a stray one at the other
// would still give the right count.
struct RealRecord {
  const char* name;
  const char* file;
  RecordFormat format;
  std::size_t samples;
  double timeStep;
  AccelerationUnit unit;
  double first, last;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// RealRecord. Without it a failing case would print the bytes of the struct instead of its name.
void PrintTo(const RealRecord& r, std::ostream* os) { *os << r.name; }

// The plain TEST further down uses the same suite name without a clash: the parameterised cases
// register under "Records/RealRecords", the plain one under "RealRecords".
class RealRecords : public ::testing::TestWithParam<RealRecord> {};

// Detection is checked alone first and then through readRecord, so a wrong format shows up
// separately from a wrong parse. Both results are held to the same column of the table.
TEST_P(RealRecords, ReadWithTheirHeaders) {
  const RealRecord& c = GetParam();
  STRUCTNUM_REQUIRE_DATA(std::string("records/") + c.file);
  const fs::path path = st::dataDir() / "records" / c.file;
  EXPECT_EQ(structnum::detectRecordFormat(path), c.format);
  const structnum::Record r = structnum::readRecord(path);
  EXPECT_EQ(r.name, c.file);
  EXPECT_EQ(r.format, c.format);
  // Must be an ASSERT: front() and back() below are undefined on an empty vector, and every row
  // expects at least one sample.
  ASSERT_EQ(r.samples.size(), c.samples);
  // Compared exactly, also for the step formed from a rate (1.0 / 50.0 for the SMC row) and the
  // one taken from a column of times.
  EXPECT_EQ(r.timeStep, c.timeStep);
  // Stops the case before the dereference on the next line, which is undefined for an empty
  // optional.
  ASSERT_TRUE(r.unit.has_value());
  EXPECT_EQ(*r.unit, c.unit);
  // Values as printed; a resampled two-column file within rounding of its printed times.
  const double tolerance = c.format == RecordFormat::twoColumn ? 1e-11 : 0.0;
  // With a tolerance of 0.0 EXPECT_NEAR demands equality, so the fixed formats must give the very
  // double that the printed decimal parses to.
  EXPECT_NEAR(r.samples.front(), c.first, tolerance);
  EXPECT_NEAR(r.samples.back(), c.last, tolerance);
}

// Numbers are written much as the files print them, so that a row can be checked against its file
// by eye. The SMC row has "AT2" inside its file name but must still be detected as smc. The two
// older El Centro rows differ by one sample (1560 against 1559), and the test after this table
// relies on that difference.
const RealRecord kRealRecords[] = {
    {"ElCentro180", "RSN6_IMPVALL.I_I-ELC180.AT2", RecordFormat::at2, 5372, 0.01,
     AccelerationUnit::g, .9984852E-03, -.1790158E-03},
    {"Rinaldi228FilterText", "Rinaldi228.AT2", RecordFormat::at2, 1991, 0.01, AccelerationUnit::g,
     -.2556093E-02, .5856269E-02},
    {"PeknoldNoTrailingComma", "elCentro_Peknold_NS.AT2", RecordFormat::at2, 1559, 0.02,
     AccelerationUnit::g, 0.00630, 0.0},
    {"ChinoHills360", "RSN8883_14383980_13849360.AT2", RecordFormat::at2, 16396, 0.005,
     AccelerationUnit::g, -4.2537755E-07, -5.8646429E-04},
    {"WhittierSmc", "A-CAT090.AT2.smc", RecordFormat::smc, 1646, 1.0 / 50.0,
     AccelerationUnit::centimetresPerSecondSquared, 9.5746585E-04, 4.1989844E-02},
    {"ChopraTwoColumn", "elcentro_chopra_appendix6.csv", RecordFormat::twoColumn, 1560, 0.02,
     AccelerationUnit::g, 0.0, 0.0},
};

// The generator turns each row's name into part of the test name, so names must be unique and made
// of letters, digits or underscores. GoogleTest rejects blanks, dashes and duplicates.
INSTANTIATE_TEST_SUITE_P(Records,
                         RealRecords,
                         ::testing::ValuesIn(kRealRecords),
                         [](const auto& p) { return std::string(p.param.name); });

// Sample k of the AT2 file must equal sample k + 1 of the table, whose sample 0 is left out of the
// comparison. With the 1559 and 1560 samples that kRealRecords expects, the last k is 1558 and
// reads index 1559, the table's last. A shorter table would be read past its end, so the two
// counts must keep this relation.
TEST(RealRecords, TextbookTableIsTheOlderDigitisationOneStepLater) {
  STRUCTNUM_REQUIRE_DATA("records/elcentro_chopra_appendix6.csv");
  STRUCTNUM_REQUIRE_DATA("records/elCentro_Peknold_NS.AT2");
  const auto table = structnum::readRecord(st::dataDir() / "records/elcentro_chopra_appendix6.csv");
  const auto at2 = structnum::readRecord(st::dataDir() / "records/elCentro_Peknold_NS.AT2");
  for (std::size_t k = 0; k < at2.samples.size(); ++k) {
    // ASSERT rather than EXPECT: a table shifted by one step would otherwise report nearly every
    // sample.
    ASSERT_NEAR(table.samples[k + 1], at2.samples[k], 1e-11) << k;
  }
}

// A file written for one test, removed afterwards.
class Fixture : public ::testing::Test {
 protected:
  // Binary mode keeps the \r\n line ends and the byte order marks of the test texts as given on
  // every platform. The unnamed stream is destroyed at the end of its statement, which flushes and
  // closes the file before the path is handed to a reader. Writing to an existing file replaces
  // its content, so a loop may reuse one name.
  fs::path write(const std::string& name, const std::string& text) {
    const fs::path p = structnum::testing::privateTempPath("structnum_records_" + name);
    std::ofstream(p, std::ios::binary) << text;
    written_.push_back(p);
    return p;
  }
  // GoogleTest calls this also after a failed ASSERT has left the test body, so the files go
  // either way. A path noted twice does no harm: fs::remove returns false for a file that is
  // already gone.
  void TearDown() override {
    for (const auto& p : written_) fs::remove(p);
  }

 private:
  // Filled by write() and read only by TearDown(). GoogleTest makes a new fixture object for each
  // test, so the list starts empty.
  std::vector<fs::path> written_;
};

const char* const kAt2 =
    "PEER NGA STRONG MOTION DATABASE RECORD\r\n"
    "Test event, 1/1/2000, Station, 090\r\n"
    "ACCELERATION TIME SERIES IN UNITS OF G\r\n"
    "NPTS=      7, DT=   .0050 SEC,\r\n"
    "  .1000000E-01 -.2000000E-01  .3000000E-01  .4000000E-01 -.5000000E-01\r\n"
    "  .6000000E-01  .7000000E-01\r\n";

// The AT2 part also covers \r\n line ends: the title must come back without its \r, and the last
// value of each row must still parse.
TEST_F(Fixture, At2AndOneAndTwoColumnText) {
  const auto at2 = structnum::readRecord(write("a.at2", kAt2));
  EXPECT_EQ(at2.title, "Test event, 1/1/2000, Station, 090");
  EXPECT_EQ(at2.timeStep, 0.005);
  EXPECT_EQ(at2.samples, (std::vector<double>{0.01, -0.02, 0.03, 0.04, -0.05, 0.06, 0.07}));

  // One column at a given step; the unit comes from the options.
  structnum::RecordOptions options;
  // A one-column file holds no times, so the step has to be given. Without it the read is refused,
  // as the row TextOneColumnNoStep shows.
  options.timeStep = 0.01;
  options.unit = AccelerationUnit::metresPerSecondSquared;
  const auto one =
      structnum::readRecord(write("one.txt", "# accelerations\n0.5\n-1.5\n2e-1\n"), options);
  EXPECT_EQ(one.format, RecordFormat::oneColumn);
  EXPECT_EQ(one.samples, (std::vector<double>{0.5, -1.5, 0.2}));
  EXPECT_EQ(one.unit, AccelerationUnit::metresPerSecondSquared);

  // Two columns at their own step, and resampled at a given one.
  const fs::path two = write("two.csv", "t [s], a [cm/s^2]\n0, 0\n0.5, 1\n1.0, 3\n1.5, 2\n");
  // With no options the step comes from the time column (0, 0.5, 1.0, 1.5 give 0.5) and the
  // samples are the second column unchanged. The unit is taken from the bracketed text in the
  // header line.
  const auto own = structnum::readRecord(two);
  EXPECT_EQ(own.format, RecordFormat::twoColumn);
  EXPECT_EQ(own.unit, AccelerationUnit::centimetresPerSecondSquared);
  EXPECT_EQ(own.timeStep, 0.5);
  EXPECT_EQ(own.samples, (std::vector<double>{0.0, 1.0, 3.0, 2.0}));
  structnum::RecordOptions quarter;
  // Half the file's own step, so each second sample is interpolated linearly: between 1 and 3
  // comes 2, between 3 and 2 comes 2.5. The 1.5 s span gives 1.5 / 0.25 + 1 = 7 samples, both ends
  // included.
  quarter.timeStep = 0.25;
  const auto fine = structnum::readRecord(two, quarter);
  EXPECT_EQ(fine.samples, (std::vector<double>{0.0, 0.5, 1.0, 2.0, 3.0, 2.5, 2.0}));
}

// An SMC record of 6 samples at `rate` samples per second, of the data type `type`; its first
// real header line is line 18.
std::string smcRecord(const std::string& rate,
                      const std::string& type = "2 CORRECTED ACCELEROGRAM") {
  std::string smc = type + "\n";
  for (int i = 0; i < 10; ++i) smc += "*\n";
  // Two entries must agree with what is appended below: the 16th integer, 2, with the two lines
  // that begin with "|", and the 17th, 6, with the six data values.
  const char* ints[] = {
      "    -32768    -32768    -32768    -32768    -32768    -32768    -32768    -32768\n",
      "    -32768    -32768    -32768    -32768    -32768    -32768    -32768         2\n",
      "         6    -32768    -32768    -32768    -32768    -32768    -32768    -32768\n"};
  for (const char* line : ints) smc += line;
  for (int i = 0; i < 3; ++i) smc += std::string(ints[0]);
  // The rate is the second real and is inserted as text, not as a number, so callers can pass
  // tokens such as 0x10 or 1e-320 and see how the reader takes them.
  smc += "  0.1700000E+39  " + rate + "  0.1700000E+39  0.1700000E+39  0.1700000E+39\n";
  for (int i = 0; i < 9; ++i) {
    smc += "  0.1700000E+39  0.1700000E+39  0.1700000E+39  0.1700000E+39  0.1700000E+39\n";
  }
  smc += "| comment\n|\n";
  // Each value fills 14 characters, and a minus sign takes the place of the leading blank, so
  // 1.0000000E+00 and -2.5000000E+00 touch. Splitting this row at blanks would give three tokens
  // instead of five values.
  smc += " 1.0000000E+00-2.5000000E+00 3.0000000E-01-4.0000000E+00 5.0000000E+00\n";
  smc += "-6.0000000E+00\n";
  return smc;
}

// The rate 0.1000000E+03 is 100 samples per second, hence the step 1 / 100 = 0.01 s. No text in
// the file names a unit, so cm/s^2 has to come from the format itself.
TEST_F(Fixture, SmcWithGluedNegativeValues) {
  const auto r = structnum::readRecord(write("r.smc", smcRecord("0.1000000E+03")));
  EXPECT_EQ(r.format, RecordFormat::smc);
  EXPECT_EQ(r.timeStep, 0.01);
  EXPECT_EQ(r.unit, AccelerationUnit::centimetresPerSecondSquared);
  EXPECT_EQ(r.samples, (std::vector<double>{1.0, -2.5, 0.3, -4.0, 5.0, -6.0}));
}

// The first line of an SMC file names its data type; only accelerograms (and files that do not
// say) are read, the others refused by the type they name, not read as acceleration.
TEST_F(Fixture, SmcOfAnotherQuantityIsRefusedByItsType) {
  // The same six samples must come back for all three types, so the type line decides only whether
  // the file is read, not how.
  for (const char* type : {"0 UNKNOWN", "1 UNCORRECTED ACCELEROGRAM", "2 CORRECTED ACCELEROGRAM"}) {
    const auto r = structnum::readRecord(write("a.smc", smcRecord("0.1000000E+03", type)));
    EXPECT_EQ(r.samples, (std::vector<double>{1.0, -2.5, 0.3, -4.0, 5.0, -6.0})) << type;
  }
  // The last two entries give a number without words and a word without a number. Both are refused
  // as well, so neither half of the line is needed for a refusal.
  for (const char* type : {"3 VELOCITY", "4 DISPLACEMENT", "5 RESPONSE SPECTRA",
                           "6 FOURIER AMPLITUDE SPECTRA", "7", "VELOCITY"}) {
    const fs::path p = write("v.smc", smcRecord("0.1000000E+03", type));
    try {
      (void)structnum::readRecord(p);
      // ADD_FAILURE does not return, so the remaining types are still tried after one is wrongly
      // read.
      ADD_FAILURE() << type << ": read";
    } catch (const structnum::RecordError& e) {
      EXPECT_EQ(std::string(e.what()),
                p.string() + ":1: the SMC data type is '" + type +
                    "', not an accelerogram (0 unknown, 1 uncorrected or 2 corrected): only "
                    "acceleration records are read");
      // Kind and value let a caller tell this refusal from others without parsing the message. The
      // value is the type line as the file has it, number included.
      EXPECT_EQ(e.kind(), structnum::RecordErrorKind::notAcceleration);
      EXPECT_EQ(e.reason().value, type);
    }
  }
}

// A key given twice with the same value is no conflict.
TEST_F(Fixture, At2KeyRepeatedWithTheSameValue) {
  // The repeats are spelled differently on purpose: "NPTS= 2" and "NPTS=2", ".01" and "0.010".
  // They must be compared as numbers, since comparing their text would report a conflict for the
  // step.
  const auto r = structnum::readRecord(write(
      "twice.AT2", "PEER\nEvent\nUNITS OF G\nNPTS= 2, DT= .01 SEC, NPTS=2, DT=0.010\n .1 .2\n"));
  EXPECT_EQ(r.samples, (std::vector<double>{0.1, 0.2}));
  EXPECT_EQ(r.timeStep, 0.01);
}

// The message of the RecordError that reading `path` throws ("" where it reads).
std::string readError(const fs::path& path, const structnum::RecordOptions& options = {}) {
  // Only RecordError is turned into text. Any other exception passes through and fails the calling
  // test, and a file that reads gives "", which cannot equal an expected message.
  try {
    structnum::readRecord(path, options);
  } catch (const structnum::RecordError& e) {
    return e.what();
  }
  return "";
}

TEST_F(Fixture, TwoColumnRecordsStartAtTheirFirstTime) {
  // Sampled from the first time on, not extrapolated back to t = 0 nor cut at it.
  const auto late = structnum::readRecord(write("late.txt", "10 0.25\n10.5 -0.5\n11 0.75\n"));
  // The start is kept in startTime and the samples begin with the first row. Counting from t = 0
  // at this step would put 20 extra samples before it.
  EXPECT_EQ(late.startTime, 10.0);
  EXPECT_EQ(late.timeStep, 0.5);
  EXPECT_EQ(late.samples, (std::vector<double>{0.25, -0.5, 0.75}));
  // Times may be negative: the two rows before t = 0 are kept, and the start is the first time,
  // -1.
  const auto early = structnum::readRecord(write("early.txt", "-1 2\n-0.5 0\n0 1\n0.5 3\n"));
  EXPECT_EQ(early.startTime, -1.0);
  EXPECT_EQ(early.samples, (std::vector<double>{2.0, 0.0, 1.0, 3.0}));
  structnum::RecordOptions half;
  // The grid of a given step also begins at the first time: 10, 10.5, 11, 11.5 and 12 s. The two
  // new samples are the means of their neighbours, 1 and 1.
  half.timeStep = 0.5;
  const auto given = structnum::readRecord(write("given.txt", "10 0\n11 2\n12 0\n"), half);
  EXPECT_EQ(given.startTime, 10.0);
  EXPECT_EQ(given.samples, (std::vector<double>{0.0, 1.0, 2.0, 1.0, 0.0}));
  // Records of the other formats, and two-column ones from 0, start at 0.
  EXPECT_EQ(structnum::readRecord(write("a.at2", kAt2)).startTime, 0.0);
  // Decimal times such as 0.3 and 0.9 have no exact binary form, so interpolated values may differ
  // from the printed ones in the last bits. The expected samples are therefore formed by
  // structnum::resample from the same numbers, and the reader must match them exactly.
  const fs::path zero = write("zero.txt", "0 1\n0.3 2\n0.6 -1\n0.9 4\n");
  const auto fromZero = structnum::readRecord(zero);
  EXPECT_EQ(fromZero.startTime, 0.0);
  const std::vector<double> t{0.0, 0.3, 0.6, 0.9}, a{1.0, 2.0, -1.0, 4.0};
  EXPECT_EQ(fromZero.samples, structnum::resample(t, a, 0.3));
  // A repeated time is refused also where a step to resample at is given.
  const fs::path repeat = write("repeat.txt", "0 0\n0.5 1\n0.5 2\n1 3\n");
  EXPECT_EQ(readError(repeat, half), repeat.string() +
                                         ":3: time 0.5 s repeats the time on line 2; the times "
                                         "must increase");
}

// A header and the unit the reader must take from it. An empty unit means that the record is read
// but carries no unit, not that it is refused.
struct HeaderUnit {
  const char* name;
  const char* header;  // the lines before the data of a two-column file
  std::optional<AccelerationUnit> unit;
};

void PrintTo(const HeaderUnit& h, std::ostream* os) { *os << h.name; }

// Takes write() and the clean-up from Fixture and adds only the parameter interface. TestWithParam
// would bring in a second ::testing::Test base and make its members ambiguous.
class HeaderUnits : public Fixture, public ::testing::WithParamInterface<HeaderUnit> {};

TEST_P(HeaderUnits, AreWholeWordsAndAStatedOneWins) {
  // Both data rows follow the header directly, so each header must end in a newline, or its last
  // line would run into "0 0.5".
  const auto r = structnum::readRecord(write(std::string(GetParam().name) + ".txt",
                                             std::string(GetParam().header) + "0 0.5\n0.5 1\n"));
  EXPECT_EQ(r.unit, GetParam().unit);
}

// Each row separates one rule from its neighbours. "Galway" must not count as gal, nor "G12" or
// "gauge" as g. A unit in brackets or after "units" wins over one in free text, so "(g), converted
// from m/s2" gives g, while "values are gal" counts because nothing stronger is there. "cm/s" is a
// velocity and must not be taken for the beginning of cm/s2.
const HeaderUnit kHeaderUnits[] = {
    {"PlaceNameHoldingGal", "Galway Bay station\ntime,acc (g)\n", AccelerationUnit::g},
    {"StatedBeatsFreeText", "time, acc (g), converted from m/s2\n", AccelerationUnit::g},
    {"InUnitsOf", "acceleration in units of g\n", AccelerationUnit::g},
    {"UnitsKeyword", "units: g\n", AccelerationUnit::g},
    {"GalWord", "acceleration in gal\n", AccelerationUnit::centimetresPerSecondSquared},
    {"FreeTextOnly", "values are gal\n", AccelerationUnit::centimetresPerSecondSquared},
    {"SecondsSpelledOut", "t, a [cm/sec/sec]\n", AccelerationUnit::centimetresPerSecondSquared},
    {"Superscript", "t (s), a (m/s\u00b2)\n", AccelerationUnit::metresPerSecondSquared},
    {"VelocityIsNoAcceleration", "time, acc; peak velocity 30 cm/s\n", std::nullopt},
    {"LetterGInAWord", "station G12, gauge\n", std::nullopt},
    {"NoUnit", "time,acc\n", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Records,
                         HeaderUnits,
                         ::testing::ValuesIn(kHeaderUnits),
                         [](const auto& p) { return std::string(p.param.name); });

// Covers two sides of the same rule: loose words beside a stated unit are ignored, but two stated
// units are a conflict that the reader leaves to the caller.
TEST_F(Fixture, At2UnitLineAndAmbiguousHeaders) {
  std::string at2 = kAt2;
  // "GALLATIN" begins with GAL and "M/S2" is a real unit, but neither is stated as the unit of the
  // values, so the G after "IN UNITS OF" holds.
  at2.replace(at2.find("IN UNITS OF G"), 13, "IN UNITS OF G, GALLATIN ARRAY, M/S2 FILTERED");
  EXPECT_EQ(structnum::readRecord(write("galatin.at2", at2)).unit, AccelerationUnit::g);

  // Two units stated: the unit must be given, and then the given one is read.
  const fs::path both = write("both.txt", "time (s), acc (g)\nsee [cm/s2]\n0 0\n0.5 1\n");
  EXPECT_EQ(readError(both), both.string() +
                                 ":2: the header states the unit cm/s2 here and g on line 1; give "
                                 "the unit of the record (--units)");
  structnum::RecordOptions cm;
  // The unit given is one of the two in the header, and no unitOverride is needed for it.
  cm.unit = AccelerationUnit::centimetresPerSecondSquared;
  EXPECT_EQ(structnum::readRecord(both, cm).unit, AccelerationUnit::centimetresPerSecondSquared);
  std::string twice = kAt2;
  twice.replace(twice.find("IN UNITS OF G"), 13, "IN UNITS OF G (CM/S2)");
  const fs::path at2Both = write("both.at2", twice);
  EXPECT_EQ(readError(at2Both), at2Both.string() +
                                    ":3: the header states the unit cm/s2 here and g on line 3; "
                                    "give the unit of the record (--units)");
}

// A unit given labels values whose file states none; one that contradicts the file's would
// relabel them without converting, so it is refused naming both units, unless unitOverride says
// the file's is wrong. Samples are never scaled either way.
TEST_F(Fixture, AGivenUnitThatContradictsTheFileIsRefused) {
  const fs::path at2 = write("g.at2", kAt2);  // states g
  const fs::path none = write("none.txt", "0 0\n0.5 1\n");
  const fs::path both = write("both.txt", "time (s), acc (g)\nsee [cm/s2]\n0 0\n0.5 1\n");
  // Read without options, as the reference that later shows the samples are not scaled.
  const structnum::Record plain = structnum::readRecord(at2);
  // The last field does two jobs: it is the unit expected after a successful read, and where it is
  // empty the read must be refused. In "two stated" the given m/s^2 matches neither g nor cm/s2
  // and is still taken without an override, since a header that contradicts itself has no single
  // unit to defend.
  const struct {
    const char* name;
    fs::path file;
    AccelerationUnit unit;
    bool override;
    std::optional<AccelerationUnit> read;  // nothing: refused
  } cases[] = {
      {"contradicting", at2, AccelerationUnit::metresPerSecondSquared, false, std::nullopt},
      {"contradicting, cm/s2", at2, AccelerationUnit::centimetresPerSecondSquared, false,
       std::nullopt},
      {"the same unit", at2, AccelerationUnit::g, false, AccelerationUnit::g},
      {"overridden", at2, AccelerationUnit::metresPerSecondSquared, true,
       AccelerationUnit::metresPerSecondSquared},
      {"none stated", none, AccelerationUnit::metresPerSecondSquared, false,
       AccelerationUnit::metresPerSecondSquared},
      {"two stated", both, AccelerationUnit::metresPerSecondSquared, false,
       AccelerationUnit::metresPerSecondSquared},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    structnum::RecordOptions options;
    options.unit = c.unit;
    options.unitOverride = c.override;
    if (c.read) {
      const structnum::Record r = structnum::readRecord(c.file, options);
      EXPECT_EQ(r.unit, c.read);
      // Only the AT2 file has a reference reading. Its samples must be equal both with its own
      // unit and with the overriding one, so an override changes the label alone.
      if (c.file == at2) {
        EXPECT_EQ(r.samples, plain.samples);
      }
      continue;
    }
    try {
      structnum::readRecord(c.file, options);
      // FAIL returns from the test, so the cases after a wrongly accepted one are not run.
      FAIL() << "no exception";
    } catch (const structnum::RecordError& e) {
      EXPECT_EQ(e.kind(), structnum::RecordErrorKind::unitMismatch);
      const std::string given(structnum::name(c.unit));
      // The value holds two units with a blank between them, the file's first and the given one
      // second.
      EXPECT_EQ(e.reason().value, "g " + given);
      EXPECT_EQ(e.message(), "the file states its values in g, not " + given +
                                 "; a unit given relabels the values without converting them. To "
                                 "have results in " +
                                 given +
                                 ", convert them (the output units, --output-units); where the "
                                 "file's stated unit is wrong, override it (the unit override, "
                                 "--units-override)");
      EXPECT_EQ(e.line(), 0u);
    }
  }
  EXPECT_EQ(structnum::name(structnum::RecordErrorKind::unitMismatch), "unit-mismatch");
  // readRecords holds to it as readRecord does.
  structnum::RecordOptions m;
  m.unit = AccelerationUnit::metresPerSecondSquared;
  EXPECT_THROW(structnum::readRecords(at2, m), structnum::RecordError);
}

TEST_F(Fixture, ValuesThatOverflowNameTheirLines) {
  // Each value of the file is finite; what is formed from them must be too.
  const fs::path smc = write("slow.smc", smcRecord("1e-320"));
  EXPECT_EQ(readError(smc), smc.string() +
                                ":18: the sampling rate 1e-320 per second gives a time "
                                "step that is not finite");
  // strtod would read 0x10 as 16. Hexadecimal is refused here, and also in an AT2 header by the
  // row At2HexStep.
  const fs::path hex = write("hex.smc", smcRecord("0x10"));
  EXPECT_EQ(readError(hex), hex.string() + ":18: '0x10' is not a number");
  // The difference of the two values, -2e308, overflows to -inf, and at the first sample -inf
  // times 0 is nan. That is why the message gives nan at t = 0 s although both values are finite.
  const fs::path steep = write("steep.txt", "0,1e308\n1,-1e308\n");
  EXPECT_EQ(readError(steep), steep.string() +
                                  ":2: resampling from line 1 to line 2 gives nan at "
                                  "t = 0 s; the values change too steeply");
  // The gap between the two times is 2e308 s, above the largest double, so no finite step can be
  // formed from them.
  const fs::path apart = write("apart.txt", "-1e308 0\n1e308 1\n");
  EXPECT_EQ(readError(apart), apart.string() +
                                  ":2: time 1e+308 s is too far from the time "
                                  "-1e+308 s on line 1; their difference overflows");
  structnum::RecordOptions step;
  // Neighbouring times are 1e308 s apart, which a double still holds, but the third lies 2e308 s
  // from the first. Checking neighbours alone would miss it, so the distance from the first time
  // is checked too.
  step.timeStep = 1e307;
  const fs::path span = write("span.txt", "-1e308 0\n0 1\n1e308 2\n");
  EXPECT_EQ(readError(span, step), span.string() +
                                       ":3: time 1e+308 s is too far from the first "
                                       "time -1e+308 s on line 1; their difference "
                                       "overflows");
}

TEST_F(Fixture, ByteOrderMarkBeforeTheFirstNumber) {
  structnum::RecordOptions step;
  step.timeStep = 0.01;
  const auto r = structnum::readRecord(write("bom.txt",
                                             "\xEF\xBB\xBF"
                                             "0.5\n-1.5\n0.25\n1\n2\n"),
                                       step);
  EXPECT_EQ(r.samples, (std::vector<double>{0.5, -1.5, 0.25, 1.0, 2.0}));
  // In an AT2 file the mark stands before the first header line instead of a number, and all 7
  // samples must still be read.
  const auto at2 = structnum::readRecord(write("bom.at2", std::string("\xEF\xBB\xBF") + kAt2));
  EXPECT_EQ(at2.samples.size(), 7u);
}

TEST_F(Fixture, SampleCountsAreBoundedByTheFile) {
  // 2 rows resampled at 1 us: a million samples, beyond 1000 per row, unless the bound is raised.
  structnum::RecordOptions fine;
  // One second at 1e-6 s gives 1 / 1e-6 + 1 = 1000001 samples, while two rows allow 2 * 1000 =
  // 2000. The count is estimated and refused before resampling, so a tiny step cannot demand
  // memory out of proportion to the file.
  fine.timeStep = 1e-6;
  const fs::path two = write("short.txt", "0 0\n1 1\n");
  EXPECT_EQ(readError(two, fine),
            two.string() +
                ": resampling at 1e-06 s would give about 1000001 samples from the 2 rows of "
                "the file, more than the 2000 allowed (1000 per row, at most "
                "100000000; the record options maxSamplesPerRow and maxSamples raise "
                "the bound)");
  // The bound is the smaller of rows times maxSamplesPerRow and maxSamples. Here it becomes 2 *
  // 1000000 = 2000000, which the million samples stay under.
  fine.maxSamplesPerRow = 1'000'000;
  // The running sum of the steps passes t = 1 s just before its millionth step.
  EXPECT_EQ(structnum::readRecord(two, fine).samples.size(), 1000000u);
  // Now maxSamples is the smaller of the two, 1000 against 2000000, so the same file and step are
  // refused again.
  fine.maxSamples = 1000;
  EXPECT_EQ(readError(two, fine),
            two.string() +
                ": resampling at 1e-06 s would give about 1000001 samples from the 2 "
                "rows of the file, more than the 1000 allowed (1000000 per row, at "
                "most 1000; the record options maxSamplesPerRow and maxSamples raise "
                "the bound)");
  // Far beyond the bound, the count is not formed.
  fine.timeStep = 1e-300;
  // The span over the step is 1e300 / 1e-300 = 1e600, which no double holds, so the message says
  // "more than 1e+308" instead of giving a count.
  const fs::path far = write("far.txt", "0 0\n1e300 1\n");
  EXPECT_EQ(readError(far, fine),
            far.string() +
                ": resampling at 1e-300 s would give more than 1e+308 samples from the "
                "2 rows of the file, more than the 1000 allowed (1000000 per row, at "
                "most 1000; the record options maxSamplesPerRow and maxSamples raise "
                "the bound)");

  // A count in the header, and the rows of a one-column file, are held to maxSamples.
  structnum::RecordOptions few;
  few.maxSamples = 6;
  const fs::path at2 = write("seven.at2", kAt2);
  EXPECT_EQ(readError(at2, few), at2.string() +
                                     ":4: NPTS= 7 exceeds the 6 samples allowed (the "
                                     "record options' maxSamples raises the bound)");
  // The bound is inclusive: exactly 7 samples are allowed.
  few.maxSamples = 7;
  EXPECT_EQ(structnum::readRecord(at2, few).samples.size(), 7u);
  few.maxSamples = 2;
  // Needed so that the one-column file fails on its count and not on its missing step. No single
  // line is at fault, so the message carries no line number.
  few.timeStep = 0.01;
  const fs::path one = write("three.txt", "1\n2\n3\n");
  EXPECT_EQ(readError(one, few), one.string() +
                                     ": holds 3 values, more than the 2 samples allowed "
                                     "(the record options' maxSamples raises the "
                                     "bound)");
}

TEST_F(Fixture, AGivenFormatHolds) {
  structnum::RecordOptions options;
  options.format = RecordFormat::twoColumn;
  const fs::path one = write("one.txt", "# a\n0.5\n1.5\n");
  EXPECT_EQ(
      readError(one, options),
      one.string() + ":2: the line holds 1 value; a time/value text record has 2 on each line");
  options.format = RecordFormat::oneColumn;
  // Given so that a missing time step cannot be the reason for the refusal.
  options.timeStep = 0.01;
  const fs::path two = write("two.txt", "0 0.5\n0.01 1.5\n");
  EXPECT_EQ(
      readError(two, options),
      two.string() + ":1: the line holds 2 values; a one-column text record has 1 on each line");
}

// One malformed text with the whole error expected for it. Rows that leave out the last two fields
// expect the kind malformed and an empty value.
struct BadFile {
  const char* name;
  const char* text;
  const char* message;  // after "FILE"
  structnum::RecordErrorKind kind = structnum::RecordErrorKind::malformed;
  const char* value = "";  // the reason's value
};

using Kind = structnum::RecordErrorKind;

void PrintTo(const BadFile& b, std::ostream* os) { *os << b.name; }

// Built like HeaderUnits: write() and the clean-up come from Fixture, the row from the parameter
// interface.
class BadFiles : public Fixture, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFiles, NameTheFileAndLine) {
  const std::string name = GetParam().name;
  // The row's name chooses the extension: names that begin with "At2" give an .AT2 file, all
  // others a .txt file. A new AT2 row therefore needs that prefix.
  const fs::path p = write(name + (name.rfind("At2", 0) == 0 ? ".AT2" : ".txt"), GetParam().text);
  try {
    // Read without options, so a one-column file has no step here and must be refused for it.
    structnum::readRecord(p);
    FAIL() << "no exception";
  } catch (const structnum::RecordError& e) {
    EXPECT_EQ(std::string(e.what()), p.string() + GetParam().message);
    EXPECT_EQ(e.path(), p);
    // The reason tells the same without the message: its kind, file, line and value.
    EXPECT_EQ(e.kind(), GetParam().kind) << name;
    EXPECT_EQ(e.reason().file, p);
    EXPECT_EQ(e.reason().value, GetParam().value);
    const std::string located = p.string() + (e.line() > 0 ? ":" + std::to_string(e.line()) : "");
    EXPECT_EQ(std::string(e.what()), located + ": " + e.message());
  }
}

#define AT2_HEADER(npts_line)                \
  "PEER NGA STRONG MOTION DATABASE RECORD\n" \
  "Event\n"                                  \
  "ACCELERATION TIME SERIES IN UNITS OF G\n" npts_line "\n"

const BadFile kBadFiles[] = {
    {"At2TooFewValues", AT2_HEADER("NPTS=  4, DT= .01 SEC,") "  .1E-01  .2E-01\n  .3E-01\n\n",
     ":6: the data end after 3 values; NPTS= on line 4 announces 4", Kind::countMismatch, "4"},
    {"At2TooManyValues", AT2_HEADER("NPTS=  2, DT= .01 SEC,") "  .1E-01  .2E-01\n  .3E-01\n",
     ":6: the data hold more than the 2 values that NPTS= on line 4 announces", Kind::countMismatch,
     "2"},
    {"At2NotANumber", AT2_HEADER("NPTS=  2, DT= .01 SEC,") "  .1E-01  abc\n",
     ":5: 'abc' is not a number", Kind::notANumber, "abc"},
    {"At2NaN", AT2_HEADER("NPTS=  2, DT= .01 SEC,") "  .1E-01  nan\n",
     ":5: value nan is not finite", Kind::notANumber, "nan"},
    {"At2Overflow", AT2_HEADER("NPTS=  2, DT= .01 SEC,") "  .1E-01  1e999\n",
     ":5: value 1e999 is out of the range of a double", Kind::notANumber, "1e999"},
    {"At2ZeroStep", AT2_HEADER("NPTS=  2, DT= 0.0 SEC,") "  .1E-01  .2E-01\n",
     ":4: DT= 0 must be positive"},
    {"At2NoCount", AT2_HEADER("POINTS 2, DT= .01 SEC,") "  .1E-01  .2E-01\n",
     ":4: the header line has no NPTS= count"},
    {"At2FractionalCount", AT2_HEADER("NPTS= 2.5, DT= .01 SEC,") "  .1E-01  .2E-01\n",
     ":4: NPTS= 2.5 must be a whole number from 1 to 2147483647"},
    {"At2BadStep", AT2_HEADER("NPTS= 2, DT= x SEC,") "  .1E-01  .2E-01\n",
     ":4: DT= is not followed by a number"},
    {"At2HexStep", AT2_HEADER("NPTS= 2, DT= 0x10 SEC,") "  .1E-01  .2E-01\n",
     ":4: DT= '0x10' is not a number"},
    {"At2TwoCounts", AT2_HEADER("NPTS= 2, DT= .01 SEC, NPTS= 3") "  .1E-01  .2E-01\n",
     ":4: the line gives NPTS= 2 and NPTS= 3; which holds is not clear", Kind::conflict, "2 3"},
    {"At2TwoSteps", AT2_HEADER("NPTS= 2, DT= .01 SEC, DT=.02") "  .1E-01  .2E-01\n",
     ":4: the line gives DT= .01 and DT= .02; which holds is not clear", Kind::conflict, ".01 .02"},
    {"At2CountWithText", AT2_HEADER("NPTS= 2pts, DT= .01 SEC,") "  .1E-01  .2E-01\n",
     ":4: NPTS= '2pts' is not a number"},
    {"TextColumnsDisagree", "0 0\n0.1 1\n0.2 2 3\n",
     ":3: the line holds 3 values; the lines before it hold 2"},
    {"TextThreeColumns", "t a b\n0 0 1\n",
     ":2: the line holds 3 values; a text record has one column (acceleration) or two (time, "
     "acceleration), and no header of a format read here (PEER AT2, USGS SMC, K-NET and KiK-net "
     "ASCII, COSMOS V2, CSMIP/DMG V2, ESM ASCII) comes before it"},
    {"TextTimeGoesBack", "0 0\n0.1 1\n0.05 2\n",
     ":3: time 0.05 s is before the time 0.1 s on line 2"},
    {"TextUnevenStep", "0 0\n0.01 1\n0.02 2\n0.04 1\n",
     ":4: the time step 0.02 s differs from the step 0.01 s of the first lines; give a time step "
     "to resample at"},
    {"TextZeroStep", "0 0\n0 1\n", ":2: the time step 0 s from line 1 must be positive"},
    {"TextTimeRepeats", "0 0\n0.5 1\n0.5 2\n1 3\n",
     ":3: time 0.5 s repeats the time on line 2; the times must increase"},
    {"TextOneColumnNoStep", "0.1\n0.2\n",
     ": holds one column of values and no time step; the time step must be given", Kind::timeStep},
    {"TextNoNumbers", "time,acc\n",
     ": holds no numbers, and no header of a format read here (PEER AT2, USGS SMC, K-NET and "
     "KiK-net ASCII, COSMOS V2, CSMIP/DMG V2, ESM ASCII; time/value or one-column text)"},
    {"TextInfinity", "0 0\n0.1 inf\n", ":2: value inf is not finite", Kind::notANumber, "inf"},
    {"TextTwoSigns", "0 0\n0.1 +-1\n", ":2: '+-1' is not a number", Kind::notANumber, "+-1"},
};

// The name also becomes part of the file name through write(), so it should stay plain letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Records, BadFiles, ::testing::ValuesIn(kBadFiles), [](const auto& p) {
  return std::string(p.param.name);
});

TEST_F(Fixture, MissingFileAndDirectory) {
  const fs::path missing = fs::path(::testing::TempDir()) / "structnum_no_such_record.at2";
  // EXPECT_THROW checks only the type, so the inner handler checks the message and then throws
  // again. Without that rethrow the macro would see no exception and fail.
  EXPECT_THROW(
      {
        try {
          structnum::readRecord(missing);
        } catch (const structnum::RecordError& e) {
          EXPECT_EQ(std::string(e.what()),
                    missing.string() + ": cannot be opened: No such file or directory");
          throw;
        }
      },
      structnum::RecordError);
  // A directory is tried as well because on some platforms a stream opens it without an error and
  // fails only on the first read.
  EXPECT_THROW(structnum::readRecord(::testing::TempDir()), structnum::RecordError);
}

}  // namespace

namespace {

// The table of formats holds every format once; the names and the parsing of short names come
// from it, and the text reader's message for a file of no format names every format that says
// what it is in its header.
TEST(RecordFormats, OneTableNamesEveryFormat) {
  // A new format must raise this count and also be added to the list of choices expected further
  // down.
  const auto formats = structnum::recordFormats();
  ASSERT_EQ(formats.size(), 9u);
  for (std::size_t k = 0; k < formats.size(); ++k) {
    const structnum::RecordFormatInfo& f = formats[k];
    // Compares each row with those before it, which covers every pair once.
    for (std::size_t j = 0; j < k; ++j) EXPECT_NE(formats[j].format, f.format);
    EXPECT_EQ(structnum::name(f.format), f.name);
    EXPECT_EQ(structnum::optionName(f.format), f.optionName);
    EXPECT_EQ(structnum::parseRecordFormat(f.optionName), f.format);
    // The short name in capitals with a blank at each end must parse to the same format, so case
    // and surrounding blanks do not matter. The cast to unsigned char is needed because
    // std::toupper is undefined for negative values other than EOF.
    std::string shouted(f.optionName);
    for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(structnum::parseRecordFormat(" " + shouted + " "), f.format);
    EXPECT_FALSE(f.description.empty());
    EXPECT_FALSE(f.usualNames.empty());
  }
  // Only the short names count. "peer" appears in the messages as part of "PEER AT2", but an
  // unknown name gives an empty optional, not an exception.
  EXPECT_FALSE(structnum::parseRecordFormat("peer").has_value());
  EXPECT_EQ(structnum::recordFormatChoices(),
            "at2, smc, two-column, one-column, knet, kiknet, cosmos, dmg or esm");
  // The text is passed in directly, with no file written. It holds no number and no known header,
  // so the reader has to answer with its list of formats.
  try {
    (void)structnum::records::readRecordOfText("x.txt", "time,acc\n");
    ADD_FAILURE() << "read";
  } catch (const structnum::RecordError& e) {
    const std::string message = e.what();
    for (const structnum::RecordFormatInfo& f : formats) {
      // These two formats have no header to be recognised by, so their names are not looked for in
      // the message.
      if (f.format == RecordFormat::oneColumn || f.format == RecordFormat::twoColumn) continue;
      // "K-NET and KiK-net ASCII" names the two.
      const std::string name = f.format == RecordFormat::knet ? "K-NET" : std::string(f.name);
      EXPECT_NE(message.find(name), std::string::npos) << f.name;
    }
  }
}

}  // namespace
