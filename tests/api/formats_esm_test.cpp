// The ESM ASCII reader on the ESM sample files (the DYNA 1.2 header of HI.ARS1 and the AFAD
// variant of TK.3104): their header facts and peaks, their detection by content, the message of
// each malformed variant and the harmless differences it tolerates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "api/record_reading.hpp"
#include "api/record_text.hpp"
#include "structnum/records.hpp"
#include "support/test_data.hpp"

namespace {

using structnum::testing::fileText;
using structnum::testing::joined;
using structnum::testing::linesOf;

namespace fs = std::filesystem;
namespace st = structnum::testing;
using structnum::AccelerationUnit;
using structnum::RecordFormat;

// Runs the ESM reader over real files and over edited copies of one of them, and compares the
// outcome with two tables. kEsmFiles drives the suite that reads from disk and the renaming test,
// which passes the same text under misleading names. kMalformed changes one line of the ARS1 east
// file or cuts its end, and the edited text goes through readRecordOfText in memory. The remaining
// tests cover near misses of the detection, tolerated layout and a forced format. The line numbers
// in the table and the tests hold only while that file stays as it is.
const char* const kArs1East = "esm/HI.ARS1..HNE.D.20190728.160908.C.ACC.ASC";

// One sample file and what reading it must yield. The rows are filled by position, so a field
// added or moved here must be added or moved in the rows of kEsmFiles too; two neighbouring
// strings can be swapped without a complaint from the compiler.
struct EsmFile {
  const char* file;  // under records/formats/
  std::size_t samples;
  double timeStep;
  const char* station;
  const char* component;
  const char* eventTime;
  const char* magnitude;
  // The record's startTime stays 0, so this text is what ties the sample at index 0 to absolute
  // time, with the fraction of a second kept.
  const char* firstSampleTime;
  // Corners, type and order in one text; it has no characters for the AFAD variant, and the test
  // below tells that variant by it.
  const char* filter;
  // Compared exactly, so samples shifted by one at either end show up even when the count is
  // right.
  double first, last;
  double peak;         // the signed sample of largest magnitude
  double peakTime;     // s after the first sample
  // Compared with the signed peak, so a row whose peak is negative needs a negative value here.
  double headerPeak;   // PGA_CM/S^2
  int headerDecimals;  // the digits it is printed to
};

// gtest finds this overload through the namespace of EsmFile and prints the file name in failures
// instead of the raw bytes of the struct.
void PrintTo(const EsmFile& c, std::ostream* os) { *os << c.file; }

const char* const kArs1Filter = "0.100-30.000 Hz (BUTTERWORTH, order 2)";
const char* const kArs1Station = "HI.ARS1 Town Hall,Argos,Argolis,Peloponnese";

// The three ARS1 rows are the channels of one recording: they share step, count, times and filter
// and differ in component and values.
const EsmFile kEsmFiles[] = {
    {kArs1East, 19128, 0.005, kArs1Station, "HNE", "2019-07-28 16:09:08 UTC", "ML4.6",
     "2019-07-28 16:09:19.870 UTC", kArs1Filter, 0.0, 7e-06, 0.300022, 20.670, 0.300022, 6},
    {"esm/HI.ARS1..HNN.D.20190728.160908.C.ACC.ASC", 19128, 0.005, kArs1Station, "HNN",
     "2019-07-28 16:09:08 UTC", "ML4.6", "2019-07-28 16:09:19.870 UTC", kArs1Filter, 0.0, 8e-06,
     0.359017, 22.655, 0.359017, 6},
    {"esm/HI.ARS1..HNZ.D.20190728.160908.C.ACC.ASC", 19128, 0.005, kArs1Station, "HNZ",
     "2019-07-28 16:09:08 UTC", "ML4.6", "2019-07-28 16:09:19.870 UTC", kArs1Filter, 0.0, 3e-06,
     0.202093, 20.025, 0.202093, 6},
    // The AFAD variant: day-first dates, no station name (LOCATION holds the place), no corners.
    {"esm/20101114230825_3104_ap_RawAcc_E.asc", 5600, 0.01,
     "TK.3104 HATAY_HASSA_AKTEPE_SALYK_OCAY_BAHCESI", "HNE", "2010-11-14 23:08:25.75 UTC", "ML5.1",
     "2010-11-14 23:09:19.300 UTC", "", -0.001192, 0.036478, 1.631975, 22.74, 1.632, 3},
};

class EsmFiles : public ::testing::TestWithParam<EsmFile> {};

TEST_P(EsmFiles, ReadWithTheirHeaderFactsAndPeaks) {
  const EsmFile& c = GetParam();
  STRUCTNUM_REQUIRE_DATA(std::string("records/formats/") + c.file);
  const fs::path path = st::dataDir() / "records/formats" / c.file;
  EXPECT_EQ(structnum::detectRecordFormat(path), RecordFormat::esm);
  // Both public entries are used: readRecords must find exactly one record, and its samples must
  // equal those of readRecord further down.
  const std::vector<structnum::Record> all = structnum::readRecords(path);
  ASSERT_EQ(all.size(), 1u);
  const structnum::Record r = structnum::readRecord(path);
  EXPECT_EQ(r.name, path.filename().string());
  EXPECT_EQ(r.format, RecordFormat::esm);
  EXPECT_EQ(r.channel, 0);
  // A wrong count ends the case here, because front(), back() and the peak search below need
  // samples to work on.
  ASSERT_EQ(r.samples.size(), c.samples);
  EXPECT_EQ(r.timeStep, c.timeStep);
  EXPECT_EQ(r.startTime, 0.0);
  // ASSERT and not EXPECT, since the next line dereferences the optional.
  ASSERT_TRUE(r.unit.has_value());
  EXPECT_EQ(*r.unit, AccelerationUnit::centimetresPerSecondSquared);
  EXPECT_EQ(r.station, c.station);
  EXPECT_EQ(r.component, c.component);
  EXPECT_EQ(r.eventTime, c.eventTime);
  EXPECT_EQ(r.magnitude, c.magnitude);
  EXPECT_EQ(r.firstSampleTime, c.firstSampleTime);
  EXPECT_EQ(r.filter, c.filter);
  EXPECT_EQ(r.samples.front(), c.first);
  EXPECT_EQ(r.samples.back(), c.last);
  EXPECT_EQ(all.front().samples, r.samples);

  // The comparison uses magnitudes but the iterator points at the sample itself, so the sign is
  // kept; of equal magnitudes the first is found.
  const auto at = std::max_element(r.samples.begin(), r.samples.end(),
                                   [](double a, double b) { return std::fabs(a) < std::fabs(b); });
  EXPECT_EQ(*at, c.peak);
  // Index times step gives the time: index 4134 at 0.005 s is 20.670 s for the HNE file. The
  // tolerance covers the rounding of the product and is far below one step, so a peak one sample
  // off fails.
  EXPECT_NEAR(static_cast<double>(at - r.samples.begin()) * r.timeStep, c.peakTime, 1e-9);
  // The header's PGA is the peak to the digits it prints.
  EXPECT_LE(std::fabs(*at - c.headerPeak), 0.5 * std::pow(10.0, -c.headerDecimals) + 1e-12);

  // How the times are given, and the corrections the publisher made, are said in the notes.
  const auto noted = [&](const char* words) {
    // Looks for part of a note, so the words around it and the order of the notes are free to
    // change.
    return std::any_of(r.notes.begin(), r.notes.end(), [&](const std::string& note) {
      return note.find(words) != std::string::npos;
    });
  };
  // A row without filter text counts as AFAD. A new row that lacks corners for another reason
  // would therefore be expected to carry the day-first note as well.
  const bool afad = c.filter[0] == '\0';
  EXPECT_TRUE(noted("times are UTC"));
  // Checked in both directions: the note must be present for the AFAD file and absent for the ARS1
  // files.
  EXPECT_EQ(noted("day first"), afad);
  EXPECT_EQ(noted("corners not stated"), afad);
  EXPECT_TRUE(noted("baseline correction: BASELINE REMOVED"));
}

// Without a name function the cases are numbered; the file paths hold slashes and dots, which
// gtest does not accept in test names.
INSTANTIATE_TEST_SUITE_P(Samples, EsmFiles, ::testing::ValuesIn(kEsmFiles));

// The extensions point to another format or to none, yet detection and the full read must both
// give ESM: the content decides, and the given name ends up as the record's name.
TEST(EsmDetection, RenamedFilesAreStillEsm) {
  for (const EsmFile& c : kEsmFiles) {
    STRUCTNUM_REQUIRE_DATA(std::string("records/formats/") + c.file);
    const std::string text = fileText(st::dataDir() / "records/formats" / c.file);
    for (const char* name : {"x.txt", "record.at2", "record.smc", "noextension"}) {
      SCOPED_TRACE(std::string(c.file) + " as " + name);
      EXPECT_EQ(structnum::internal::detectRecordFormatOfText(name, text), RecordFormat::esm);
      const structnum::Record r = structnum::internal::readRecordOfText(name, text);
      EXPECT_EQ(r.format, RecordFormat::esm);
      EXPECT_EQ(r.name, name);
      EXPECT_EQ(r.samples.size(), c.samples);
    }
  }
}

// Asks looksLikeEsm itself and not the whole detection, so a file that another format would claim
// first cannot hide a wrong yes.
TEST(EsmDetection, OtherFormatsAreNotEsm) {
  STRUCTNUM_REQUIRE_DATA("records/formats/README.md");
  std::size_t seen = 0;
  for (const char* folder : {"records", "records/formats/knet", "records/formats/kiknet",
                             "records/formats/cosmos", "records/formats/dmg"}) {
    // The iterator does not descend into subfolders, so "records" yields its own files and the
    // format folders have to be listed by name.
    for (const auto& entry : fs::directory_iterator(st::dataDir() / folder)) {
      if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
      SCOPED_TRACE(entry.path().string());
      const structnum::internal::TextFile file =
          structnum::internal::splitLines(entry.path(), fileText(entry.path()));
      EXPECT_FALSE(structnum::internal::looksLikeEsm(file));
      ++seen;
    }
  }
  // Without this floor the test would pass on empty folders, having checked nothing.
  EXPECT_GE(seen, 19u);  // 10 records, 3 K-NET, 3 KiK-net, 2 COSMOS, 1 CSMIP/DMG
  // Text of `KEY: value` lines without the step and the count is not ESM either.
  EXPECT_FALSE(structnum::internal::looksLikeEsm(
      structnum::internal::splitLines("t.txt", "UNITS: cm/s^2\nNDATA: 2\n1\n2\n")));
  // This text does have the step and the count, but it opens with a line that is no key and value
  // and no sample follows; it must be declined too.
  EXPECT_FALSE(structnum::internal::looksLikeEsm(
      structnum::internal::splitLines("t.txt", "title\nSAMPLING_INTERVAL_S: 0.01\nNDATA: 1\n")));
}

// One edit of the ARS1 east file and the complete message it must cause.
struct Malformed {
  const char* name;
  std::size_t line;  // the line to replace (1-based), or 0 to keep the lines
  const char* replacement;
  // Must not exceed the number of lines, as the subtraction is unsigned. Dropping 100 of 19192
  // leaves 19092 lines, of which 19092 - 64 = 19028 are samples, the figures in the Truncated row.
  std::size_t dropLast;  // lines removed at the end
  // Begins with the colon before the line number, because the test puts the file name directly in
  // front of it.
  const char* message;   // what() after the path
};

void PrintTo(const Malformed& c, std::ostream* os) { *os << c.name; }

// The ARS1 east file: NDATA on line 30, 64 header lines, the samples on lines 65-19192.
const Malformed kMalformed[] = {
    {"Truncated", 0, "", 100,
     ":19092: the data end after 19028 values; NDATA on line 30 announces 19128"},
    {"NoSamples", 0, "", 19128,
     ":64: the data end after 0 values; NDATA on line 30 announces 19128"},
    {"CountTooSmall", 30, "NDATA: 19127", 0,
     ":19192: the data hold more than the 19127 values that NDATA on line 30 announces"},
    {"CountTooLarge", 30, "NDATA: 19129", 0,
     ":19192: the data end after 19128 values; NDATA on line 30 announces 19129"},
    {"CountZero", 30, "NDATA: 0", 0, ":30: NDATA 0 must be a whole number from 1 to 2147483647"},
    {"CountFraction", 30, "NDATA: 19128.5", 0,
     ":30: NDATA 19128.5 must be a whole number from 1 to 2147483647"},
    {"CountNotANumber", 30, "NDATA: 19128x", 0, ":30: NDATA '19128x' is not a number"},
    {"CountEmpty", 30, "NDATA: ", 0, ":30: the header gives no sample count (NDATA)"},
    {"CountBeyondTheBound", 30, "NDATA: 2000000000", 0,
     ":30: NDATA 2000000000 exceeds the 100000000 samples allowed (the record options' "
     "maxSamples raises the bound)"},
    {"StepZero", 29, "SAMPLING_INTERVAL_S: 0.000000", 0,
     ":29: SAMPLING_INTERVAL_S 0 must be positive"},
    {"StepNegative", 29, "SAMPLING_INTERVAL_S: -0.005", 0,
     ":29: SAMPLING_INTERVAL_S -0.005 must be positive"},
    {"StepEmpty", 29, "SAMPLING_INTERVAL_S:", 0,
     ":29: the header gives no time step (SAMPLING_INTERVAL_S)"},
    {"StepNotANumber", 29, "SAMPLING_INTERVAL_S: 0.005s", 0,
     ":29: SAMPLING_INTERVAL_S '0.005s' is not a number"},
    {"StepDisagreesWithDuration", 29, "SAMPLING_INTERVAL_S: 0.05", 0,
     ":31: DURATION_S 95.64 s disagrees with the 19128 samples (NDATA, line 30) at 0.05 s "
     "(SAMPLING_INTERVAL_S, line 29)"},
    {"BadValue", 100, "0.00x1", 0, ":100: '0.00x1' is not a number"},
    {"NotFinite", 101, "nan", 0, ":101: value nan is not finite"},
    {"TwoValuesOnALine", 102, "0.000001 0.000002", 0,
     ":102: the line holds 2 values; an ESM record has one sample per line"},
    {"HeaderLineAmongTheData", 19000, "USER6: x", 0, ":19000: 'USER6:' is not a number"},
    {"NotAcceleration", 50, "DATA_TYPE: VELOCITY", 0,
     ":50: DATA_TYPE 'VELOCITY' is not ACCELERATION; only acceleration records are read"},
    {"UnitOfVelocity", 33, "UNITS: cm/s", 0,
     ":33: UNITS 'cm/s' is not a unit of acceleration; give the unit of the record (--units)"},
    {"NoUnit", 33, "UNITS: ", 0,
     ":33: the header states no UNITS; give the unit of the record (--units)"},
    {"CountRepeated", 61, "NDATA: 19000", 0, ":61: NDATA '19000' differs from '19128' on line 30"},
    {"FirstSampleDate", 27, "DATE_TIME_FIRST_SAMPLE_YYYYMMDD_HHMMSS: 2019-07-28T16:09:19", 0,
     ":27: DATE_TIME_FIRST_SAMPLE_YYYYMMDD_HHMMSS '2019-07-28T16:09:19' is not a date written "
     "YYYYMMDD, YYYY/MM/DD or DD/MM/YYYY"},
    {"FirstSampleTime", 27, "DATE_TIME_FIRST_SAMPLE_YYYYMMDD_HHMMSS: 20190728_256919.870", 0,
     ":27: DATE_TIME_FIRST_SAMPLE_YYYYMMDD_HHMMSS '256919.870' is not a time written HHMMSS or "
     "HH:MM:SS, with or without a fraction"},
    {"EventMonth", 3, "EVENT_DATE_YYYYMMDD: 20191328", 0,
     ":3: EVENT_DATE_YYYYMMDD '20191328' is not a date written YYYYMMDD, YYYY/MM/DD or "
     "DD/MM/YYYY"},
    {"FilterCorner", 45, "LOW_CUT_FREQUENCY_HZ: 0.1O0", 0,
     ":45: LOW_CUT_FREQUENCY_HZ '0.1O0' is not a number"},
};

class EsmMalformed : public ::testing::TestWithParam<Malformed> {};

TEST_P(EsmMalformed, FailsNamingTheLine) {
  const Malformed& c = GetParam();
  STRUCTNUM_REQUIRE_DATA(std::string("records/formats/") + kArs1East);
  std::vector<std::string> lines = linesOf(fileText(st::dataDir() / "records/formats" / kArs1East));
  // The line numbers in the table are meaningless for a file of another length, so the case stops
  // before editing it.
  ASSERT_EQ(lines.size(), 19192u);
  // Rows count lines from 1, the vector from 0. The test for 0 also keeps the unsigned index from
  // wrapping round.
  if (c.line > 0) lines[c.line - 1] = c.replacement;
  lines.resize(lines.size() - c.dropLast);
  const std::string text = joined(lines);
  try {
    // No format is forced, so the damaged text must still be recognised as ESM before the reader
    // can name the fault.
    structnum::internal::readRecordOfText("bad.asc", text);
    FAIL() << "read without an error";
  } catch (const structnum::RecordError& e) {
    // The whole text is compared: a change to the reader's wording or number format needs the same
    // change in kMalformed.
    EXPECT_EQ(std::string(e.what()), std::string("bad.asc") + c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(Variants,
                         EsmMalformed,
                         ::testing::ValuesIn(kMalformed),
                         [](const ::testing::TestParamInfo<Malformed>& p) {
                           // Becomes part of the test name, so the names in the table must be
                           // unique and made of letters, digits or underscores.
                           return std::string(p.param.name);
                         });

TEST(EsmTolerance, HarmlessDifferencesReadTheSame) {
  STRUCTNUM_REQUIRE_DATA(std::string("records/formats/") + kArs1East);
  const std::string text = fileText(st::dataDir() / "records/formats" / kArs1East);
  const structnum::Record reference = structnum::internal::readRecordOfText("a.asc", text);
  std::vector<std::string> lines = linesOf(text);

  // CRLF line ends, blanks after the values and the keys' values, blank lines at the end.
  std::vector<std::string> padded = lines;
  // Header lines are padded as well as samples, which is why station and filter are compared
  // below: blanks left on a key's value would show there.
  for (std::string& line : padded) line += "  \t";
  padded.push_back("");
  padded.push_back("   ");
  // A short last line: no line end after the last value.
  std::string unterminated = joined(lines);
  // Removes the line end that joined puts after the last line, so the final value runs up to the
  // end of the text.
  unterminated.pop_back();
  for (const std::string& variant : {joined(lines, "\r\n"), joined(padded), unterminated}) {
    const structnum::Record r = structnum::internal::readRecordOfText("b.asc", variant);
    EXPECT_EQ(r.samples, reference.samples);
    EXPECT_EQ(r.timeStep, reference.timeStep);
    EXPECT_EQ(r.station, reference.station);
    EXPECT_EQ(r.firstSampleTime, reference.firstSampleTime);
    EXPECT_EQ(r.filter, reference.filter);
  }

  // The unit given overrides one the header does not know; the bound of the options holds.
  lines[32] = "UNITS: counts";
  structnum::RecordOptions given;
  given.unit = AccelerationUnit::g;
  const structnum::Record r = structnum::internal::readRecordOfText("c.asc", joined(lines), given);
  EXPECT_EQ(r.unit, AccelerationUnit::g);
  // The given unit labels the values and does not convert them: the numbers read as g equal those
  // read as cm/s^2.
  EXPECT_EQ(r.samples, reference.samples);
  structnum::RecordOptions small;
  // One below the 19128 samples that NDATA announces, so the bound is exceeded by the least
  // possible amount.
  small.maxSamples = 19127;
  EXPECT_THROW(structnum::internal::readRecordOfText("a.asc", text, small), structnum::RecordError);
}

TEST(EsmForced, AFileWithoutTheHeaderIsRefused) {
  structnum::RecordOptions forced;
  forced.format = RecordFormat::esm;
  try {
    structnum::internal::readRecordOfText("plain.txt", "0.1\n0.2\n", forced);
    FAIL() << "read without an error";
  } catch (const structnum::RecordError& e) {
    EXPECT_EQ(std::string(e.what()),
              "plain.txt: the header states no UNITS; give the unit of the record (--units)");
  }
}

}  // namespace
