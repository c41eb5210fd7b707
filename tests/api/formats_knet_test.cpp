// The K-NET and KiK-net reader on the network's own files: their header facts and peaks against
// the figures of the data folder's README, the raw scaled counts kept on request, the message of
// each malformed variant of a real file, and the detection by content alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
using structnum::AccelerationUnit;
using structnum::Record;
using structnum::RecordError;
using structnum::RecordFormat;
using structnum::RecordOptions;

// Checks the K-NET and KiK-net reader against a table of real files, then against texts made by
// changing lines of such files in memory. The helpers recompute peaks from the samples and search
// the notes, so the reader's figures are confirmed from outside it. Each file in the table is read
// with its mean removed and again with it kept, and the two results are compared. The damage cases
// start from the AOM005 E-W file, whose 17 header lines and 1188 data lines fix the line numbers
// they expect.
double peakOf(const std::vector<double>& v) {
  double peak = 0.0;
  for (const double x : v) peak = std::max(peak, std::fabs(x));
  return peak;
}

// The signed sample of largest magnitude.
double signedPeakOf(const std::vector<double>& v) {
  // Replaced only by a strictly larger magnitude, so of two equal peaks with opposite signs the
  // first is returned; an empty vector gives 0.
  double peak = 0.0;
  for (const double x : v) peak = std::fabs(x) > std::fabs(peak) ? x : peak;
  return peak;
}

// Matches part of a note, so the tests do not depend on the order of the notes or on the rest of
// their wording.
bool hasNote(const Record& r, const std::string& part) {
  return std::any_of(r.notes.begin(), r.notes.end(),
                     [&](const std::string& n) { return n.find(part) != std::string::npos; });
}

// One real file and what reading it must yield. The rows are filled by position, so the order of
// the fields here and in kKnetFiles must stay the same.
struct KnetFile {
  const char* name;
  const char* file;  // under records/formats
  RecordFormat format;
  double timeStep;
  std::size_t samples;
  const char* component;
  const char* sensor;
  // The first count in the file before scaling and before the mean is removed.
  double firstCount;
  // The quotient of the header's Scale Factor: 7845(gal)/8223790 is about 0.000954 gal, so the
  // count -11657 becomes about -11.120 gal.
  double scale;   // gal per count
  // Not simply rawPeak less the mean, because the peak can move to another sample. For Aom005EW,
  // -37.149 + 11.11 gives about -26.04, yet the maximum is 29.070: taking off a negative mean
  // lifts the positive side above the negative one.
  double maxAcc;  // the header's Max. Acc., the peak less the mean
  // The signed peak of the scaled counts: the publisher's tests assert it for K-NET to the
  // digits given, for KiK-net to one decimal (5.0, -10.7, 9.1); checked here to 3 decimals.
  double rawPeak;
  // Kept as text because it is matched inside a note; a number would have to be formatted exactly
  // as the reader does it.
  const char* mean;  // the mean of the scaled counts, as the note prints it
};

void PrintTo(const KnetFile& f, std::ostream* os) { *os << f.name; }

class KnetFiles : public ::testing::TestWithParam<KnetFile> {};

// The default read must remove the mean and the second read must keep it, with the same mean named
// in the notes of both.
TEST_P(KnetFiles, ReadWithTheirHeaderFactsAndPeaks) {
  const KnetFile& c = GetParam();
  STRUCTNUM_REQUIRE_DATA(std::string("records/formats/") + c.file);
  const fs::path path = structnum::testing::dataDir() / "records/formats" / c.file;
  EXPECT_EQ(structnum::detectRecordFormat(path), c.format);
  const Record r = structnum::readRecord(path);
  EXPECT_EQ(r.name, path.filename().string());
  EXPECT_EQ(r.format, c.format);
  EXPECT_EQ(r.timeStep, c.timeStep);
  EXPECT_EQ(r.startTime, 0.0);
  // An empty optional does not equal the value either, so this one line also covers a missing
  // unit.
  ASSERT_EQ(r.unit, AccelerationUnit::centimetresPerSecondSquared);
  // Ends the case on a wrong count, since the loop at the end indexes the samples up to c.samples.
  ASSERT_EQ(r.samples.size(), c.samples);
  EXPECT_EQ(r.component, c.component);
  EXPECT_EQ(r.sensor, c.sensor);
  EXPECT_EQ(r.channel, 0);
  // The peak less the mean is the header's Max. Acc. to its 3 decimals.
  EXPECT_NEAR(peakOf(r.samples), c.maxAcc, 0.0005);
  EXPECT_TRUE(hasNote(r, std::string("the mean of ") + c.mean + " gal removed")) << c.mean;

  RecordOptions keep;
  // Keeps the scaled counts as recorded, which is what firstCount and rawPeak describe.
  keep.keepMean = true;
  const Record raw = structnum::readRecord(path, keep);
  ASSERT_EQ(raw.samples.size(), c.samples);
  // Compared exactly, so the reader has to form the quotient first and multiply by the count
  // afterwards; another order of operations could differ in the last bit.
  EXPECT_EQ(raw.samples.front(), c.firstCount * c.scale);
  EXPECT_NEAR(signedPeakOf(raw.samples), c.rawPeak, 0.0005);
  EXPECT_TRUE(hasNote(raw, std::string("the mean of ") + c.mean + " gal kept"));
  // The two differ by the one mean, to rounding.
  const double mean = raw.samples.front() - r.samples.front();
  // A spot check: 10 of 9500 samples or 29 of 28600. The stride is odd, so with eight values to a
  // line the samples come from changing columns.
  for (std::size_t k = 0; k < c.samples; k += 997) {
    // ASSERT stops at the first sample that differs, and the index is printed with it.
    ASSERT_NEAR(raw.samples[k] - r.samples[k], mean, 1e-12) << k;
  }
}

// The K-NET rows hold 9500 samples at 0.01 s, 95 s in all, and the KiK-net rows 28600 at 0.005 s,
// 143 s.
const KnetFile kKnetFiles[] = {
    {"Aom005EW", "knet/AOM0051801241951.EW", RecordFormat::knet, 0.01, 9500, "E-W", "", -11657,
     7845.0 / 8223790.0, 29.070, -37.149, "-11.11"},
    {"Aom005NS", "knet/AOM0051801241951.NS", RecordFormat::knet, 0.01, 9500, "N-S", "", 4220,
     7845.0 / 8223790.0, 28.821, 32.859, "4.039"},
    {"Aom005UD", "knet/AOM0051801241951.UD", RecordFormat::knet, 0.01, 9500, "U-D", "", 38983,
     7845.0 / 8223790.0, 11.817, 49.000, "37.18"},
    {"Aich04EW2", "kiknet/AICH040010061330.EW2", RecordFormat::kiknet, 0.005, 28600, "E-W",
     "surface", 6963, 2000.0 / 8388608.0, 3.896, 5.021, "1.652"},
    {"Aich04NS2", "kiknet/AICH040010061330.NS2", RecordFormat::kiknet, 0.005, 28600, "N-S",
     "surface", -21777, 2000.0 / 8388608.0, 5.605, -10.749, "-5.144"},
    {"Aich04UD2", "kiknet/AICH040010061330.UD2", RecordFormat::kiknet, 0.005, 28600, "U-D",
     "surface", 32636, 2000.0 / 8388608.0, 1.488, 9.111, "7.804"},
};

// The first field names the test, so it must be unique and hold only characters that gtest allows.
INSTANTIATE_TEST_SUITE_P(Knet, KnetFiles, ::testing::ValuesIn(kKnetFiles), [](const auto& p) {
  return std::string(p.param.name);
});

// The first sample's time is derived, not read: Record Time 19:51:40 less the 15 s delay is
// 19:51:25 JST, and nine hours less is 10:51:25 UTC, which appears in a note.
TEST(KnetHeader, TimesInJstLessTheTriggerDelayStationAndMagnitude) {
  STRUCTNUM_REQUIRE_DATA("records/formats/knet/AOM0051801241951.EW");
  STRUCTNUM_REQUIRE_DATA("records/formats/kiknet/AICH040010061330.UD2");
  const fs::path formats = structnum::testing::dataDir() / "records/formats";
  const Record knet = structnum::readRecord(formats / "knet/AOM0051801241951.EW");
  EXPECT_EQ(knet.station, "AOM005");
  EXPECT_EQ(knet.eventTime, "2018/01/24 19:51:00 JST");
  EXPECT_EQ(knet.magnitude, "M6.2");
  EXPECT_EQ(knet.firstSampleTime, "2018/01/24 19:51:25 JST");
  EXPECT_TRUE(hasNote(knet,
                      "Record Time 2018/01/24 19:51:40 is JST and includes the logger's 15 s "
                      "trigger delay"));
  EXPECT_TRUE(hasNote(knet, "2018/01/24 10:51:25 UTC"));
  EXPECT_TRUE(hasNote(knet, "counts times 7845(gal)/8223790"));
  // The note on a differing Max. Acc. must stay away when the data agree with the header; the next
  // test provokes it.
  EXPECT_FALSE(hasNote(knet, "differs from the header's Max. Acc."));

  const Record kiknet = structnum::readRecord(formats / "kiknet/AICH040010061330.UD2");
  EXPECT_EQ(kiknet.station, "AICH04");
  EXPECT_EQ(kiknet.eventTime, "2000/10/06 13:30:00 JST");
  EXPECT_EQ(kiknet.magnitude, "M7.3");
  EXPECT_EQ(kiknet.firstSampleTime, "2000/10/06 13:31:09 JST");
  EXPECT_TRUE(hasNote(kiknet, "2000/10/06 04:31:09 UTC"));
  EXPECT_TRUE(hasNote(kiknet, "Dir. 6: the surface sensor's U-D channel"));
  EXPECT_TRUE(hasNote(kiknet, "counts times 2000(gal)/8388608"));
}

// Taking off 15 s and then nine hours has to borrow across days, months and years. The 2016 case
// lands on 29 February in UTC, while the 2100 case goes from 1 March straight to 28 February,
// since 2100 is no leap year.
TEST(KnetHeader, FirstSampleTimesAcrossDaysMonthsAndYears) {
  STRUCTNUM_REQUIRE_DATA("records/formats/knet/AOM0051801241951.EW");
  std::vector<std::string> lines =
      linesOf(fileText(structnum::testing::dataDir() / "records/formats/knet/AOM0051801241951.EW"));
  struct Case {
    const char* recordTime;
    const char* jst;
    const char* utc;
  };
  const Case cases[] = {
      {"2000/01/01 00:00:10", "1999/12/31 23:59:55 JST", "1999/12/31 14:59:55 UTC"},
      {"2016/03/01 08:00:05", "2016/03/01 07:59:50 JST", "2016/02/29 22:59:50 UTC"},
      {"2100/03/01 00:00:00", "2100/02/28 23:59:45 JST", "2100/02/28 14:59:45 UTC"},
      {"2011/03/11 14:46:33", "2011/03/11 14:46:18 JST", "2011/03/11 05:46:18 UTC"},
  };
  for (const Case& c : cases) {
    lines[9] = std::string("Record Time       ") + c.recordTime;
    const Record r = structnum::internal::readRecordOfText("x", joined(lines));
    EXPECT_EQ(r.firstSampleTime, c.jst) << c.recordTime;
    EXPECT_TRUE(hasNote(r, c.utc)) << c.recordTime;
  }
  // A header whose Max. Acc. the data do not bear out is read, and says so.
  lines[14] = "Max. Acc. (gal)   30.000";
  // The altered header value leads to a note and not to an error. The record time of the last case
  // is still in place, which has no bearing on the peak.
  EXPECT_TRUE(hasNote(structnum::internal::readRecordOfText("x", joined(lines)),
                      "the peak 29.070 gal differs from the header's Max. Acc. 30.000 gal"));
}

// The AOM005 E-W file with line `lineNo` (from 1) replaced, or the file cut after line `lineNo`
// where `replacement` is null.
struct Damage {
  const char* name;
  // Either the line to replace or, for a cut, the number of lines kept.
  std::size_t lineNo;
  const char* replacement;
  std::size_t errorLine;
  // A part of the message, not the whole of it; the line number is checked separately.
  const char* message;
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class KnetDamaged : public ::testing::TestWithParam<Damage> {};

// No format is forced, so the damaged text must still reach the K-NET reader, which then has to
// refuse it with the right line in the exception and in the text.
TEST_P(KnetDamaged, RefusedNamingTheLine) {
  const Damage& d = GetParam();
  STRUCTNUM_REQUIRE_DATA("records/formats/knet/AOM0051801241951.EW");
  std::vector<std::string> lines =
      linesOf(fileText(structnum::testing::dataDir() / "records/formats/knet/AOM0051801241951.EW"));
  // 17 header lines and 1188 data lines; the line numbers in the table hold for this length only.
  ASSERT_EQ(lines.size(), 1205u);
  // A null replacement means a cut, so a row that wants an empty line must give an empty string
  // instead.
  if (d.replacement) {
    lines[d.lineNo - 1] = d.replacement;
  } else {
    lines.resize(d.lineNo);
  }
  try {
    structnum::internal::readRecordOfText("AOM0051801241951.EW", joined(lines));
    FAIL() << "read without complaint";
  } catch (const RecordError& e) {
    EXPECT_EQ(e.line(), d.errorLine) << e.what();
    EXPECT_NE(std::string(e.what()).find(d.message), std::string::npos) << e.what();
    // rfind with position 0 tests for a prefix: the message must open with the file name and a
    // colon.
    EXPECT_EQ(std::string(e.what()).rfind("AOM0051801241951.EW:", 0), 0u) << e.what();
  }
}

const Damage kDamages[] = {
    {"HeaderCut", 12, nullptr, 12, "the file ends inside the 17-line header"},
    {"HeaderOnly", 17, nullptr, 17, "no data follow the K-NET header"},
    {"LabelMissing", 14, "Scale             7845(gal)/8223790", 14, "starts with 'Scale Factor'"},
    {"ZeroRate", 11, "Sampling Freq(Hz) 0Hz", 11, "the sampling frequency 0 Hz must be positive"},
    {"NegativeRate", 11, "Sampling Freq(Hz) -100Hz", 11, "must be positive"},
    {"NoRate", 11, "Sampling Freq(Hz) ", 11, "the sampling frequency '' is not a number of Hz"},
    {"RateNotNumber", 11, "Sampling Freq(Hz) fastHz", 11, "is not a number of Hz"},
    {"NoDuration", 12, "Duration Time(s)  ", 12, "must be a positive number of seconds"},
    {"ZeroDuration", 12, "Duration Time(s)  0", 12, "must be a positive number of seconds"},
    {"ScaleWithoutUnit", 14, "Scale Factor      7845/8223790", 14, "must read A(gal)/B"},
    {"ScaleZero", 14, "Scale Factor      0(gal)/8223790", 14, "must read A(gal)/B"},
    {"ScaleNoDenominator", 14, "Scale Factor      7845(gal)/", 14, "must read A(gal)/B"},
    {"DirUnknown", 13, "Dir.              7", 13, "Dir. '7' is neither N-S, E-W, U-D"},
    {"RecordTimeBad", 10, "Record Time       2018/02/30 19:51:40", 10,
     "Record Time '2018/02/30 19:51:40' is not a date and time"},
    // One second more than the data hold: a block of 100 values short.
    {"DurationLonger", 12, "Duration Time(s)  96", 1205,
     "the data end after 9500 values; Duration Time(s) on line 12 announces 9600"},
    // The values go past 9000 + 100 at the 9100th, on line 17 + 1138.
    {"DurationShorter", 12, "Duration Time(s)  90", 1155,
     "the data hold more than the 9000 values that Duration Time(s) on line 12 announces"},
    {"DataCut", 1000, nullptr, 1000, "the data end after 7864 values"},
    {"NotANumber", 500, "  -11657   -11655   -11637   abc   -11654   -11655   -11641   -11638 ",
     500, "'abc' is not a number"},
    {"NotWhole", 600, "  -11657   -11655   -11637   -11638.5   -11654   -11655   -11641   -11638 ",
     600, "value -11638.5 is not a whole count"},
    {"NotFinite", 700, "  -11657   -11655   -11637   1e999   -11654   -11655   -11641   -11638 ",
     700, "out of the range of a double"},
    {"ShortLineInside", 100, "  -11657   -11655   -11637   -11638   -11654   -11655   -11641 ", 100,
     "the line holds 7 values; the data lines of a K-NET record hold 8 each, only the last one"},
    {"LongLine", 101, "  1 2 3 4 5 6 7 8 9", 101, "the line holds 9 values"},
};

INSTANTIATE_TEST_SUITE_P(Knet, KnetDamaged, ::testing::ValuesIn(kDamages), [](const auto& p) {
  return std::string(p.param.name);
});

// Blanks are stripped from the line ends, blank lines added and the line ends changed all at once;
// samples, step and even the notes must come out identical.
TEST(KnetTolerance, CrlfTrailingBlanksAndBlankLinesReadTheSame) {
  STRUCTNUM_REQUIRE_DATA("records/formats/knet/AOM0051801241951.UD");
  const fs::path path = structnum::testing::dataDir() / "records/formats/knet/AOM0051801241951.UD";
  const Record original = structnum::readRecord(path);
  std::vector<std::string> lines = linesOf(fileText(path));
  for (std::string& line : lines) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
  }
  // Lands among the data lines. A blank line there is passed over, whereas a line of seven values
  // in the same region is refused as ShortLineInside.
  lines.insert(lines.begin() + 600, "   ");
  lines.push_back("");
  lines.push_back("  ");
  const Record r = structnum::internal::readRecordOfText("x.txt", joined(lines, "\r\n"));
  EXPECT_EQ(r.format, RecordFormat::knet);
  EXPECT_EQ(r.samples, original.samples);
  EXPECT_EQ(r.timeStep, original.timeStep);
  EXPECT_EQ(r.notes, original.notes);

  // A duration rounded either way: the 9500 values cover 95 s, and so "94.5" or "95.4".
  for (const char* duration : {"Duration Time(s)  94.5", "Duration Time(s)  95.99"}) {
    // At 100 Hz these announce 9450 and 9599 samples. Both are less than one second, 100 samples,
    // away from the 9500 present, so the read succeeds and keeps all the values; 96 s is exactly
    // 100 away and is refused in kDamages.
    lines[11] = duration;
    EXPECT_EQ(structnum::internal::readRecordOfText("x", joined(lines)).samples, original.samples)
        << duration;
  }
}

// The count is the duration times the rate: 20000000 s at 100 Hz makes 2000000000 samples.
TEST(KnetBounds, TheAnnouncedCountIsHeldToTheBoundBeforeTheData) {
  STRUCTNUM_REQUIRE_DATA("records/formats/knet/AOM0051801241951.EW");
  std::vector<std::string> lines =
      linesOf(fileText(structnum::testing::dataDir() / "records/formats/knet/AOM0051801241951.EW"));
  // 2e9 samples announced over a file of 9500: refused by the bound, then by the data.
  lines[11] = "Duration Time(s)  20000000";
  try {
    structnum::internal::readRecordOfText("x", joined(lines));
    FAIL() << "read without complaint";
  } catch (const RecordError& e) {
    EXPECT_EQ(e.line(), 12u) << e.what();
    EXPECT_NE(std::string(e.what()).find("2000000000 exceeds the 100000000 samples allowed"),
              std::string::npos)
        << e.what();
  }
  RecordOptions options;
  options.maxSamples = 9499;
  lines[11] = "Duration Time(s)  95";
  EXPECT_THROW(structnum::internal::readRecordOfText("x", joined(lines), options), RecordError);
  // A bound equal to the count is accepted and one below it is refused, so the limit is inclusive.
  options.maxSamples = 9500;
  EXPECT_EQ(structnum::internal::readRecordOfText("x", joined(lines), options).samples.size(),
            9500u);
}

// Two of the names carry extensions of other formats and one has none; the text alone must tell
// K-NET from KiK-net.
TEST(KnetDetection, RenamedFilesAreStillReadByTheirContent) {
  STRUCTNUM_REQUIRE_DATA("records/formats/knet/AOM0051801241951.NS");
  STRUCTNUM_REQUIRE_DATA("records/formats/kiknet/AICH040010061330.NS2");
  const fs::path formats = structnum::testing::dataDir() / "records/formats";
  const std::string knet = fileText(formats / "knet/AOM0051801241951.NS");
  const std::string kiknet = fileText(formats / "kiknet/AICH040010061330.NS2");
  for (const char* name : {"x.txt", "record.at2", "a.smc", "noextension"}) {
    EXPECT_EQ(structnum::internal::detectRecordFormatOfText(name, knet), RecordFormat::knet)
        << name;
    EXPECT_EQ(structnum::internal::detectRecordFormatOfText(name, kiknet), RecordFormat::kiknet)
        << name;
    // A full read and not just detection: the sensor must still be found when the name gives no
    // hint of the channel.
    EXPECT_EQ(structnum::internal::readRecordOfText(name, kiknet).sensor, "surface") << name;
  }
  // A forced format is the record's, and a borehole channel is named as such.
  RecordOptions forced;
  // The forced format takes precedence over what the content says, even for a KiK-net file.
  forced.format = RecordFormat::knet;
  EXPECT_EQ(structnum::internal::readRecordOfText("x", kiknet, forced).format, RecordFormat::knet);
  std::vector<std::string> lines = linesOf(kiknet);
  lines[12] = "Dir.              2";
  const Record borehole = structnum::internal::readRecordOfText("x", joined(lines));
  EXPECT_EQ(borehole.format, RecordFormat::kiknet);
  EXPECT_EQ(borehole.sensor, "borehole");
  EXPECT_EQ(borehole.component, "E-W");
}

// A file's lines as the readers split them.
structnum::internal::TextFile fileOf(const fs::path& path) {
  // The path goes along with the text because splitLines takes both.
  return structnum::internal::splitLines(path, fileText(path));
}

// Calls knetFormat directly, so a wrong match cannot be hidden by another format being tried
// first.
TEST(KnetDetection, TheOtherFormatsRealFilesAreNotTakenForKnet) {
  STRUCTNUM_REQUIRE_DATA("records/formats/cosmos");
  const fs::path records = structnum::testing::dataDir() / "records";
  std::vector<fs::path> others;
  for (const char* folder : {"", "formats/cosmos", "formats/dmg", "formats/esm"}) {
    // The empty folder name stands for records itself; its subfolders are not entered and fail the
    // regular file test.
    for (const auto& entry : fs::directory_iterator(records / folder)) {
      if (entry.is_regular_file() && entry.path().filename() != "README.md") {
        others.push_back(entry.path());
      }
    }
  }
  // Keeps the test from passing on empty folders. ASSERT, because the loop below would then have
  // too little to check.
  ASSERT_GE(others.size(), 17u);
  for (const fs::path& path : others) {
    // An empty optional is the answer for text that is neither K-NET nor KiK-net.
    EXPECT_FALSE(structnum::internal::knetFormat(fileOf(path)).has_value()) << path;
  }
  // Nor text that merely starts like a K-NET header.
  const structnum::internal::TextFile text =
      structnum::internal::splitLines("t", "Origin Time 2018/01/24\n0.1\n0.2\n");
  EXPECT_FALSE(structnum::internal::knetFormat(text).has_value());
}

}  // namespace
