// Tests of the COSMOS V2 reader: the two sample files read with their header facts and peaks,
// files of several channels, the variants in the wild that read the same, malformed variants of a
// valid file each refused at its line, and the detection by content.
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

using structnum::AccelerationUnit;
using structnum::Record;
using structnum::RecordError;
using structnum::RecordFormat;
using structnum::RecordOptions;

// Reads two sample records and texts derived from them, and checks each result exactly, down to
// single samples and the opening words of error messages. Most tests load a sample with fileText,
// cut it into lines, change one thing and hand the joined text to readRecordOfText, so no file has
// to be written; the test of several channels also goes through a temporary file and readRecords.
// The helpers here build those texts: channels stacks copies of one block, edited changes one
// line. The line numbers used throughout are those of the first sample, so the edits hold only as
// long as that file keeps its layout of 922 lines.
const char* const kCosmos12 = "records/formats/cosmos/Cosmos12TimeSeriesTest.v1";
// The second sample differs where a reader could go wrong: its scaling factor is not 1, its step
// is 5 ms, and its text header gives no usable component.
const char* const kBremner =
    "records/formats/cosmos/us1000hyfh_akbmrp_AKBMR--n.1000hyfh.BNZ.--.acc.V2c";

// The index of the sample of largest magnitude.
std::size_t peakIndex(const std::vector<double>& v) {
  // Magnitudes are compared, so a negative peak counts, and of equal magnitudes the first one
  // wins. An empty vector gives 0, which is no valid index; the callers therefore assert the
  // number of samples before they use the result.
  return static_cast<std::size_t>(
      std::max_element(v.begin(), v.end(),
                       [](double a, double b) { return std::fabs(a) < std::fabs(b); }) -
      v.begin());
}

// Rounds half away from zero at the given decimal. With 3 digits -161.9618 becomes -161961.8, then
// -161962, then -161.962. The last division is of two exact whole numbers, so it gives the same
// double as the literal -161.962 and the tests can compare with EXPECT_EQ.
double rounded(double v, int digits) {
  const double scale = std::pow(10.0, digits);
  return std::round(v * scale) / scale;
}

TEST(CosmosReader, ReadsTheCorrectedTestRecordWithItsHeaderFacts) {
  STRUCTNUM_REQUIRE_DATA(kCosmos12);
  const Record r = structnum::readRecord(structnum::testing::dataDir() / kCosmos12);
  EXPECT_EQ(r.format, RecordFormat::cosmos);
  EXPECT_EQ(r.name, "Cosmos12TimeSeriesTest.v1");
  // An assertion that stops the test, since front, back and the fixed indices below would read out
  // of range in a shorter vector.
  ASSERT_EQ(r.samples.size(), 7000U);
  EXPECT_EQ(r.timeStep, 0.01);  // real #62 = 10 ms, not real #34 = 0.005
  EXPECT_EQ(r.unit, AccelerationUnit::centimetresPerSecondSquared);
  EXPECT_EQ(r.samples.front(), -0.00001);  // "   -.00001", read by its F10.5 field
  EXPECT_EQ(r.samples.back(), -0.00003);
  const std::size_t peak = peakIndex(r.samples);
  EXPECT_EQ(rounded(r.samples[peak], 3), -161.962);  // "Max = -161.962 cm/sec2 at 27.850 sec"
  EXPECT_EQ(peak, 2785U);                            // 27.85 s
  // "-154.52480-161.96180-135.65910": F10.5 fields that run together.
  EXPECT_EQ(r.samples[2784], -154.5248);
  EXPECT_EQ(r.samples[2785], -161.9618);
  EXPECT_EQ(r.samples[2786], -135.6591);
  EXPECT_EQ(r.station, "CE-J2236 CDMG Yucaipa - Bryant & Oak Glen");
  EXPECT_EQ(r.component, "340 deg");
  EXPECT_EQ(r.eventTime, "06/16/2005, 20:53:26.1 UTC (SCSN)");
  EXPECT_EQ(r.magnitude, "ML4.9, Mw4.8, Ms4.2");
  EXPECT_EQ(r.firstSampleTime, "06/16/2005, 20:53:04.400 UTC");
  EXPECT_EQ(r.filter, "0.30-40.0 Hz");
  EXPECT_EQ(r.title, "Somewhere in Los Angeles, CA June 16,2005 13:53 PDT");
  // A file of one channel read without a choice carries 0; the records of a file with several
  // channels are numbered from 1, as the test of three channels shows.
  EXPECT_EQ(r.channel, 0);
  EXPECT_TRUE(r.notes.empty());  // the scaling factor is 1
}

TEST(CosmosReader, ReadsTheAnchorageRecordWithoutApplyingItsScalingFactor) {
  STRUCTNUM_REQUIRE_DATA(kBremner);
  const Record r = structnum::readRecord(structnum::testing::dataDir() / kBremner);
  EXPECT_EQ(r.format, RecordFormat::cosmos);
  // Guards the indexing below, and the search for the peak, against a short read.
  ASSERT_EQ(r.samples.size(), 42000U);
  EXPECT_EQ(r.timeStep, 0.005);  // real #62 = 5 ms, not real #34 = 0.02
  EXPECT_EQ(r.unit, AccelerationUnit::centimetresPerSecondSquared);
  EXPECT_EQ(r.samples.front(), 3.437285e-04);
  EXPECT_EQ(r.samples.back(), 2.412614e-04);
  // Real #88 is 980.665; applied, the peak would be 6719 rather than the header's -6.852.
  const std::size_t peak = peakIndex(r.samples);
  EXPECT_EQ(rounded(r.samples[peak], 3), -6.852);
  EXPECT_EQ(peak, 15243U);  // 76.215 s
  EXPECT_EQ(r.station, "AK-BMR UAF Bremner River, AK, USA");
  EXPECT_EQ(r.component, "BNZ");  // from the comments: the text header says "Other"
  EXPECT_EQ(r.eventTime, "2018/11/30 17:29:29 UTC");
  EXPECT_EQ(r.magnitude, "Mw7.0");
  EXPECT_EQ(r.firstSampleTime, "2018/11/30 17:29:39.137 UTC");
  EXPECT_EQ(r.filter, "0.03-20.0 Hz");
  // The two notes are checked by position, the scaling factor first and the component second, so a
  // further note or another order fails the test. The assertion on the size also protects the two
  // accesses.
  ASSERT_EQ(r.notes.size(), 2U);
  EXPECT_NE(r.notes[0].find("scaling factor 980.665, not applied"), std::string::npos);
  EXPECT_NE(r.notes[1].find("'Other'"), std::string::npos);

  // The 5-75 % significant duration of the record: 45.325 s (5 % at 37.665 s, 75 % at 82.990 s).
  double total = 0.0;
  // The duration is taken from the running sum of squared samples. The time step would multiply
  // both the sum and the total, so it cancels in the comparison and is left out of both.
  for (const double a : r.samples) total += a * a;
  double sum = 0.0;
  std::size_t at5 = 0, at75 = 0;
  for (std::size_t k = 0; k < r.samples.size(); ++k) {
    sum += r.samples[k] * r.samples[k];
    // An index of 0 means that the level is not reached yet, so each index is set once, at the
    // first sample that reaches its share. This works because the record does not reach 5 % at its
    // very first sample.
    if (at5 == 0 && sum >= 0.05 * total) at5 = k;
    if (at75 == 0 && sum >= 0.75 * total) at75 = k;
  }
  // The levels fall at samples 37.665 / 0.005 = 7533 and 82.990 / 0.005 = 16598, so 9065 steps
  // make 45.325 s. The tolerance of about 0.0045 s is less than one step of 0.005 s: a shift of
  // either index by one already fails.
  EXPECT_NEAR(static_cast<double>(at75 - at5) * r.timeStep, 45.325, 45.325e-4);
}

// The test record's text with the blocks of `n` channels, the k-th one's orientation `k*90` deg.
std::string channels(const std::string& one, int n) {
  std::string text;
  for (int k = 1; k <= n; ++k) {
    std::vector<std::string> lines = linesOf(one);
    const std::string from = "340 deg", to = std::to_string(k * 90) + " deg";
    lines[8].replace(lines[8].find(from), from.size(), to);
    text += joined(lines);
  }
  return text;
}

TEST(CosmosReader, ReadsAFileOfSeveralChannelsChannelByChannel) {
  STRUCTNUM_REQUIRE_DATA(kCosmos12);
  const std::string one = fileText(structnum::testing::dataDir() / kCosmos12);
  const std::string three = channels(one, 3);
  const std::filesystem::path path = structnum::testing::privateTempPath("three.v2");
  // Binary mode keeps the line ends as they are in the text. The stream is a temporary, destroyed
  // at the end of this statement, so the file is flushed and closed before it is read.
  std::ofstream(path, std::ios::binary) << three;
  const std::vector<Record> all = structnum::readRecords(path);
  // Removed before the first assertion, since a failed ASSERT_EQ leaves the test at once and would
  // leave the file behind.
  std::filesystem::remove(path);
  ASSERT_EQ(all.size(), 3U);
  for (int k = 1; k <= 3; ++k) {
    const Record& r = all[static_cast<std::size_t>(k - 1)];
    // Numbered by position in the file from 1, while the vector is indexed from 0.
    EXPECT_EQ(r.channel, k);
    EXPECT_EQ(r.component, std::to_string(k * 90) + " deg");
    EXPECT_EQ(r.samples.size(), 7000U);
    EXPECT_EQ(r.timeStep, 0.01);
    // The known peak sample is found at the same index in each block, which shows that a block's
    // data start afresh and are not appended to those of the block before.
    EXPECT_EQ(r.samples[2785], -161.9618);
    EXPECT_EQ(r.name, path.filename().string());
  }

  RecordOptions second;
  second.channel = 2;
  const Record r = structnum::internal::readRecordOfText("three.v2", three, second);
  EXPECT_EQ(r.channel, 2);
  EXPECT_EQ(r.component, "180 deg");

  // Without a choice a single record cannot be read; a channel not there is named with those
  // that are.
  struct Case {
    std::string text;
    // An empty optional stands for no choice. It is distinct from 0, which is a choice and is
    // refused.
    std::optional<int> channel;
    std::string message;
  };
  const Case cases[] = {
      {three, std::nullopt,
       "three.v2: holds 3 channels: 1 (90 deg), 2 (180 deg), 3 (270 deg); choose one"},
      {three, 4,
       "three.v2: holds no channel 4; its channels are 1 (90 deg), 2 (180 deg), 3 (270 deg)"},
      {three, 0, "three.v2: holds no channel 0; its channels are 1"},
      {one, 2, "three.v2: holds no channel 2; its one channel is 1 (340 deg)"},
  };
  for (const Case& c : cases) {
    RecordOptions options;
    options.channel = c.channel;
    try {
      structnum::internal::readRecordOfText("three.v2", c.text, options);
      ADD_FAILURE() << "no error; expected " << c.message;
    } catch (const RecordError& e) {
      // rfind with position 0 can match at the start only, so this tests for a prefix. The
      // expected text may therefore stop early, as the case of channel 0 does after the first
      // channel.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0U) << e.what();
    }
  }
  RecordOptions first;
  // In a file of one channel that channel can still be asked for by the number 1, with the same
  // result as no choice.
  first.channel = 1;
  EXPECT_EQ(structnum::internal::readRecordOfText("one.v2", one, first).component, "340 deg");
}

TEST(CosmosReader, VariantsInTheWildReadTheSame) {
  STRUCTNUM_REQUIRE_DATA(kCosmos12);
  const std::string text = fileText(structnum::testing::dataDir() / kCosmos12);
  // The unchanged text is read by the same function as the variants, so a difference can come from
  // the change of the text alone.
  const Record reference = structnum::internal::readRecordOfText("a.v2", text);
  const std::vector<std::string> lines = linesOf(text);
  std::vector<std::string> trailing = lines, noEnd = lines;
  for (std::string& line : trailing) line += "   ";
  // Dropping the last line leaves the 7000 values as the end of the text; the case below adds
  // blank lines after them.
  noEnd.pop_back();  // no end-of-data line
  struct Case {
    const char* what;
    std::string text;
  };
  // The last case cuts one character, the line end that closes the text, so that the end-of-data
  // line runs to the very end of the input.
  const Case cases[] = {
      {"CRLF line ends", joined(lines, "\r\n")},
      {"trailing blanks", joined(trailing)},
      {"no end-of-data line, blank lines after", joined(noEnd) + "\n\n"},
      {"no final line end", text.substr(0, text.size() - 1)},
  };
  for (const Case& c : cases) {
    const Record r = structnum::internal::readRecordOfText("a.v2", c.text);
    EXPECT_EQ(r.samples, reference.samples) << c.what;
    EXPECT_EQ(r.timeStep, reference.timeStep) << c.what;
    EXPECT_EQ(r.station, reference.station) << c.what;
  }
}

// The test record's lines with line `lineNo` (from 1) changed: `from` replaced by `to`.
std::string edited(std::vector<std::string> lines,
                   std::size_t lineNo,
                   const std::string& from,
                   const std::string& to) {
  // The lines come by value, so the caller's copy stays whole for the next case. Numbers are from
  // 1, and at() throws for a line that does not exist.
  std::string& line = lines.at(lineNo - 1);
  const std::size_t at = line.find(from);
  // A text that is not found fails the test here and leaves the lines unchanged; otherwise a case
  // could go on with an edit that was never made. The first match on the line is the one replaced,
  // and a replacement of equal length keeps the columns of the fields after it.
  if (at == std::string::npos) ADD_FAILURE() << "'" << from << "' not on line " << lineNo;
  if (at != std::string::npos) line.replace(at, from.size(), to);
  return joined(lines);
}

TEST(CosmosReader, RefusesMalformedVariantsAtTheirLine) {
  STRUCTNUM_REQUIRE_DATA(kCosmos12);
  const std::string text = fileText(structnum::testing::dataDir() / kCosmos12);
  const std::vector<std::string> lines = linesOf(text);
  // Lines of the test record: 1-13 text header, 14 and 15-24 the integer header, 25 and 26-42
  // the real header (real #62 on line 36), 43 and 44-45 the comments, 46 the data line, 47-921
  // the 7000 values 8 to a line, 922 the end-of-data line.
  ASSERT_EQ(lines.size(), 922U);
  const std::vector<std::string> cut(lines.begin(), lines.begin() + 900);
  std::vector<std::string> cutInLine = lines;
  cutInLine[899].resize(30);
  std::vector<std::string> noIntegerLine = lines;
  noIntegerLine.erase(noIntegerLine.begin() + 23);
  struct Case {
    const char* what;
    std::string text;
    // Counted from 1, and compared both with the error's own line() and with the number in its
    // text.
    std::size_t line;
    std::string message;
  };
  const Case cases[] = {
      {"truncated", joined(cut), 900,
       "the values of the data end after 6832 of the 7000 that line 46 announces"},
      {"truncated in a line", joined(cutInLine), 900,
       "the line holds 3 values where the 7000 values that line 46 announces in the format "
       "(8F10.5) put 8"},
      {"count too large", edited(lines, 46, "   7000  acc", "   7008  acc"), 921,
       "the values of the data end after 7000 of the 7008 that line 46 announces"},
      {"count too small by a line", edited(lines, 46, "   7000  acc", "   6992  acc"), 921,
       "there are more values of the data than the 6992 values that line 46 announces"},
      {"count too small by one", edited(lines, 46, "   7000  acc", "   6999  acc"), 921,
       "there are more values of the data than the 6999 that line 46 announces"},
      {"no count", edited(lines, 46, "   7000  acc", "      0  acc"), 46,
       "the count of the data 0 must be a whole number from 1"},
      {"a count beyond the bound", edited(lines, 46, "   7000  acc", "2000000000  acc"), 46,
       "the count of the data 2000000000 exceeds the 100000000 samples allowed"},
      {"bad number", edited(lines, 47, "    .00013", "    .0x013"), 47,
       "'.0x013' in columns 11-20 is not a number (the format (8F10.5))"},
      {"values split by blanks, not in their fields",
       edited(lines, 47, "   -.00001    .00013", "-.00001 .00013      "), 47,
       "'-.00001 .0' in columns 1-10 is not a number"},
      {"a blank field", edited(lines, 47, "    .00013", "          "), 47,
       "columns 11-20 are blank between two values"},
      {"zero step", edited(lines, 36, "    10.000000", "     0.000000"), 36,
       "real #62, the time step, is 0 ms; it must be given and positive"},
      {"unknown step", edited(lines, 36, "    10.000000", "  -999.000000"), 36,
       "real #62, the time step, is -999 ms"},
      {"step in seconds", edited(lines, 36, "    10.000000", "     0.010000"), 46,
       "the 7000 values at the step of real #62, 0.01 ms (line 36), span 0.07 s, not the approx "
       "70 s"},
      {"not a whole number", edited(lines, 15, "       2       1", "     2.5       1"), 15,
       "'2.5' in columns 1-8 is not a whole number (the format (10I8))"},
      {"an integer line missing", joined(noIntegerLine), 23,
       "the values of the integer header end after 90 of the 100 that line 14 announces"},
      {"wrong line count", edited(lines, 14, "on  10 lines", "on  9 lines"), 14,
       "the integer header is said to follow on 9 lines, but its 100 values in the format (10I8) "
       "take 10"},
      {"unknown format", edited(lines, 14, "(10I8)", "(10A8)"), 14,
       "the format (10A8) is not one this reader takes"},
      {"reals in an integer format", edited(lines, 25, "(6F13.6)", "(6I13)"), 25,
       "the format (6I13) is not one of reals"},
      {"text lines miscounted", edited(lines, 1, "with 13 text", "with 12 text"), 13,
       "'Values used when parameter or data value is unknown/unspecified: -999, -999.0' is not "
       "the line that announces the integer header"},
      {"comments miscounted", edited(lines, 43, "  2 Comment", "  3 Comment"), 46,
       "comment line 3 of the 3 that line 43 announces does not start with '|'"},
      {"velocity", edited(lines, 46, "acceleration pts", "velocity pts"), 46,
       "the data are 'velocity', not acceleration"},
      {"processing stage",
       edited(lines, 15, "       2       1       4", "       3       1       4"), 15,
       "integer #1, the processing stage, is 3"},
      {"units codes differ", edited(lines, 46, "units=cm/sec2(04)", "units=g(02)"), 46,
       "the units code 2 of the data line is not integer #3, 4, on line 15"},
      {"units name and code differ", edited(lines, 46, "units=cm/sec2(04)", "units=g(04)"), 46,
       "the units 'g' of the data line are not those of the units code 4 (cm/s2)"},
      {"counts",
       edited(linesOf(edited(lines, 15, "       2       1       4", "       2       1      50")),
              46, "units=cm/sec2(04)", "units=counts(50)"),
       46, "the data are in units 'counts' (integer #3 is 50), not a unit of acceleration"},
      {"no end-of-data line but text", edited(lines, 922, "/&  ----------  End of data", "xyz"),
       922, "'xyz for channel 1 ----------' is not the end-of-data line"},
      {"text after the data", text + "hello\n", 923,
       "'hello' is not the first line of a COSMOS channel block"},
      {"header only", joined({lines[0]}), 1, "the file ends inside the text header of 13 lines"},
  };
  for (const Case& c : cases) {
    try {
      structnum::internal::readRecordOfText("bad.v2", c.text);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const RecordError& e) {
      EXPECT_EQ(e.line(), c.line) << c.what << ": " << e.what();
      const std::string expected = "bad.v2:" + std::to_string(c.line) + ": " + c.message;
      // The prefix holds the name, the line and the start of the message, so what follows in the
      // message can be reworded without touching these cases.
      EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0U) << c.what << ": " << e.what();
    }
  }
}

TEST(CosmosReader, RefusesAnEmptyFileForcedToBeCosmos) {
  RecordOptions options;
  // The format is set by hand because an empty text has no content to detect it from. The message
  // then names the file without a line number, as there is no line to point to.
  options.format = RecordFormat::cosmos;
  try {
    structnum::internal::readRecordOfText("empty.v2", "", options);
    ADD_FAILURE() << "no error";
  } catch (const RecordError& e) {
    EXPECT_STREQ(e.what(), "empty.v2: is empty, not a COSMOS record");
  }
}

// A file's lines as the readers see them.
structnum::internal::TextFile textFile(const std::filesystem::path& path) {
  // The path is used twice, as the name the lines are split under and as the file to read.
  return structnum::internal::splitLines(path, fileText(path));
}

TEST(CosmosReader, TellsItsFormatByContentAlone) {
  STRUCTNUM_REQUIRE_DATA(kCosmos12);
  STRUCTNUM_REQUIRE_DATA(kBremner);
  const std::filesystem::path data = structnum::testing::dataDir();
  for (const char* file : {kCosmos12, kBremner}) {
    const std::string text = fileText(data / file);
    // The names given here, x.txt and x.at2, do not fit the format, so the answer has to come from
    // the text.
    EXPECT_EQ(structnum::internal::detectRecordFormatOfText("x.txt", text), RecordFormat::cosmos)
        << file;
    EXPECT_EQ(structnum::internal::readRecordOfText("x.at2", text).format, RecordFormat::cosmos)
        << file;
  }
  // Every other real record, of any format, is not taken for COSMOS.
  std::size_t others = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data / "records")) {
    // Directories and the notes in .md files are not records; the next line leaves out the files
    // of the cosmos folder itself, which are meant to be recognised.
    if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
    if (entry.path().parent_path().filename() == "cosmos") continue;
    EXPECT_FALSE(structnum::internal::looksLikeCosmos(textFile(entry.path()))) << entry.path();
    ++others;
  }
  // Without a lower bound the loop would also succeed on a folder that is nearly empty, having
  // compared nothing.
  EXPECT_GE(others, 20U);
}

}  // namespace
