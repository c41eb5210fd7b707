// Tests of the CSMIP/DMG V2 reader: the Coalinga record of Parkfield Fault Zone 14 (three
// channels, CRLF line ends, Ctrl-Z padding) read channel by channel with its header facts and
// peaks, variants of it that differ harmlessly, the message of each malformed variant, and the
// detection of the format by content.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "api/record_reading.hpp"
#include "api/record_text.hpp"
#include "structnum/records.hpp"
#include "support/test_data.hpp"

using structnum::testing::fileText;
using structnum::testing::joined;
using structnum::testing::linesOf;

using structnum::AccelerationUnit;
using structnum::Record;
using structnum::RecordError;
using structnum::RecordFormat;
using structnum::RecordOptions;

// Reads one strong-motion file of three channels, whole and channel by channel, and then edited
// copies of it, comparing values, times and complete error messages. dmgLines gives the file as
// lines without their ends; a test changes some of them, mostly through replaceIn, joins them
// again and passes the text to readRecordOfText with a chosen channel. The expected line numbers
// and counts all rest on the layout of this file, 3810 lines after the padding is dropped, which
// two tests assert before they edit. The last two tests check that detection goes by content and
// does not claim the records of other formats.
static const char* const kDmgFile = "records/formats/dmg/ce36456p_CE36456.V2";

// Reads the file at each call, so every caller gets its own text to alter.
static std::string dmgText() { return fileText(structnum::testing::dataDir() / kDmgFile); }

// The lines of the sample without their CRLF ends, the padding after the last one dropped.
static std::vector<std::string> dmgLines() {
  // Splits at the CRLF pairs and then drops from the end the lines that are empty or hold nothing
  // but Ctrl-Z. The tests add line ends and padding back in the form they need.
  const std::string text = dmgText();
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    // Without a further CRLF find returns npos, the largest value, and min turns it into the end
    // of the text. The rest becomes the last line, and the step of 2 beyond it ends the loop.
    const std::size_t end = std::min(text.find("\r\n", at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  // find_first_not_of returns npos for an empty line as well, so blank lines at the end go
  // together with the padding. Lines inside the file are not touched.
  while (!lines.empty() && lines.back().find_first_not_of('\x1A') == std::string::npos) {
    lines.pop_back();
  }
  return lines;
}

// Line `lineNo` (from 1) with the first `from` replaced by `to`.
static void replaceIn(std::vector<std::string>& lines,
                      std::size_t lineNo,
                      const std::string& from,
                      const std::string& to) {
  // Changes the caller's vector in place; at() throws for a line number outside it.
  std::string& line = lines.at(lineNo - 1);
  const std::size_t at = line.find(from);
  // A fatal assertion is possible here because the function returns void. It leaves this function
  // and not the test, which goes on with the line unchanged but is already marked as failed.
  ASSERT_NE(at, std::string::npos) << "line " << lineNo << ": " << line;
  line.replace(at, from.size(), to);
}

static RecordOptions channel(int n) {
  // Everything but the channel keeps its default, so the format is still detected and the bound on
  // the samples is the usual one.
  RecordOptions options;
  options.channel = n;
  return options;
}

static std::size_t peakIndex(const std::vector<double>& samples) {
  std::size_t k = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    // The strict comparison keeps the first of equal magnitudes. An empty vector gives 0, so the
    // caller asserts the size first.
    if (std::fabs(samples[i]) > std::fabs(samples[k])) k = i;
  }
  return k;
}

TEST(DmgFormat, ReadsEveryChannelWithItsHeaderFactsAndPeaks) {
  STRUCTNUM_REQUIRE_DATA(kDmgFile);
  const std::vector<Record> records =
      structnum::readRecords(structnum::testing::dataDir() / kDmgFile);
  // The loop below indexes both the records and the table of expectations up to 2, so a wrong
  // number of records has to stop the test.
  ASSERT_EQ(records.size(), 3u);
  struct Expected {
    const char* component;
    std::size_t samples;
    double peak, peakTime, first, last;
  };
  // The peaks are the header's PEAK ACCELERATION lines; first and last are the block's ends.
  const Expected expected[] = {{"90 DEG", 3251, -267.957, 10.94, -3.038, -1.308},
                               {"UP", 3250, -94.805, 11.68, 2.335, 3.153},
                               {"0 DEG", 3250, -256.231, 7.74, 1.527, -4.292}};
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k + 1);
    const Record& r = records[k];
    const Expected& e = expected[k];
    EXPECT_EQ(r.name, "ce36456p_CE36456.V2");
    EXPECT_EQ(r.format, RecordFormat::dmg);
    // The number is set even though no channel was chosen, and it counts from 1.
    EXPECT_EQ(r.channel, static_cast<int>(k + 1));
    EXPECT_EQ(r.component, e.component);
    EXPECT_EQ(r.unit, AccelerationUnit::centimetresPerSecondSquared);
    EXPECT_EQ(r.timeStep, 0.02);
    EXPECT_EQ(r.startTime, 0.0);
    ASSERT_EQ(r.samples.size(), e.samples);
    EXPECT_EQ(r.samples.front(), e.first);
    EXPECT_EQ(r.samples.back(), e.last);
    const std::size_t at = peakIndex(r.samples);
    // Compared without rounding, because the data are written with three decimals, as the header's
    // peak is, and both read to the same double.
    EXPECT_EQ(r.samples[at], e.peak);
    // The time is the index times the step, with the first sample at 0: index 547 gives 547 * 0.02
    // = 10.94 s. The product need not round to the same double as the literal, hence the
    // tolerance.
    EXPECT_NEAR(static_cast<double>(at) * r.timeStep, e.peakTime, 1e-9);
    EXPECT_EQ(r.station, "36456 PARKFIELD FAULT ZONE 14");
    EXPECT_EQ(r.title, "COALINGA EARTHQUAKE, PARKFIELD FAULT ZONE 14");
    EXPECT_EQ(r.magnitude, "ML6.5");
    EXPECT_EQ(r.eventTime, "1983-05-02 23:42:38.5 UTC");
    // The trigger time, 16:42:48.2 PDT, is the first sample's.
    EXPECT_EQ(r.firstSampleTime, "1983-05-02 23:42:48.2 UTC");
    EXPECT_EQ(r.filter, "band pass, ramps 0.05-0.1 Hz and 23-25 Hz");
    EXPECT_EQ(r.sensor, "");
    // Looks for a part of the text in any of the notes, so their order, their number and their
    // remaining words are free to change.
    const auto noted = [&](const std::string& part) {
      return std::any_of(r.notes.begin(), r.notes.end(), [&](const std::string& note) {
        return note.find(part) != std::string::npos;
      });
    };
    EXPECT_TRUE(noted("trigger time 05/02/83, 16:42:48.2 PDT, local time (UTC-7), converted"));
    EXPECT_TRUE(noted("SMA-1 S/N 4384"));
    EXPECT_TRUE(noted("velocity and displacement series of the file are not"));
  }
}

TEST(DmgFormat, ChoosesAChannelAndRefusesOneThatIsNotThere) {
  STRUCTNUM_REQUIRE_DATA(kDmgFile);
  const std::filesystem::path path = structnum::testing::dataDir() / kDmgFile;
  const std::vector<Record> all = structnum::readRecords(path);
  ASSERT_EQ(all.size(), 3u);
  for (int n = 1; n <= 3; ++n) {
    const Record r = structnum::readRecord(path, channel(n));
    EXPECT_EQ(r.channel, n);
    // The single read must give the same samples as the read of all channels. The channel number
    // is from 1, the index from 0.
    EXPECT_EQ(r.samples, all[static_cast<std::size_t>(n - 1)].samples);
    const std::vector<Record> one = structnum::readRecords(path, channel(n));
    // With a channel chosen, readRecords still returns a vector, but with that one record in it.
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].samples, r.samples);
  }
  const std::string file = path.string();
  const std::string channels = "1 (90 DEG), 2 (UP), 3 (0 DEG)";
  try {
    structnum::readRecord(path);
    FAIL() << "a file of three channels read as one record";
  } catch (const RecordError& e) {
    // The whole message is compared, including the list of channels with their components, since
    // the user picks a channel from it.
    EXPECT_EQ(std::string(e.what()), file + ": holds 3 channels: " + channels +
                                         "; choose one (the channel option, --channel)");
  }
  // The numbers just below and just above the valid range of 1 to 3. Zero is refused like any
  // other channel that is not there and does not mean that all are wanted.
  for (const int n : {0, 4}) {
    try {
      structnum::readRecords(path, channel(n));
      FAIL() << "channel " << n << " read";
    } catch (const RecordError& e) {
      EXPECT_EQ(std::string(e.what()),
                file + ": has no channel " + std::to_string(n) + "; its channels are " + channels);
    }
  }
}

// Line ends, padding, trailing blanks and numbers that fill their fields change nothing.
TEST(DmgFormat, ToleratesHarmlessDifferences) {
  STRUCTNUM_REQUIRE_DATA(kDmgFile);
  const std::vector<Record> reference =
      structnum::readRecords(structnum::testing::dataDir() / kDmgFile);
  ASSERT_EQ(reference.size(), 3u);
  const std::vector<std::string> lines = dmgLines();
  // The index used further down for the first data line depends on this layout, so a changed
  // sample stops the test here.
  ASSERT_EQ(lines.size(), 3810u);
  // Adds blanks and a tab to every line, the data lines included, so that they run past their last
  // field. They must not be counted as a further value.
  const auto withBlanks = [&] {
    std::vector<std::string> v = lines;
    for (std::string& line : v) line += "   \t";
    return joined(v, "\r\n");
  };
  struct Variant {
    const char* name;
    std::string text;
  };
  // The second variant takes off the last two characters, the CRLF of the last line, so that the
  // Ctrl-Z characters follow its text directly. The third has 300 of them on a line of their own.
  const Variant variants[] = {
      {"LF line ends, no padding", joined(lines, "\n")},
      {"padding after the last line without its line end",
       joined(lines, "\r\n").substr(0, joined(lines, "\r\n").size() - 2) + std::string(20, '\x1A')},
      {"padding and blank lines", joined(lines, "\r\n") + "\r\n" + std::string(300, '\x1A')},
      {"trailing blanks", withBlanks()},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    for (int n = 1; n <= 3; ++n) {
      // Each variant is read once for each channel, so that a fault in finding the start of a
      // later block shows as well.
      const Record r = structnum::internal::readRecordOfText("x.V2", v.text, channel(n));
      EXPECT_EQ(r.samples, reference[static_cast<std::size_t>(n - 1)].samples);
      EXPECT_EQ(r.timeStep, 0.02);
    }
  }
  // Values that fill their 10 columns run together; they are cut by columns, not at blanks.
  std::vector<std::string> glued = lines;
  glued[46] = "111111.111-22222.222" + lines[46].substr(20);
  const Record r = structnum::internal::readRecordOfText("x.V2", joined(glued, "\r\n"), channel(1));
  ASSERT_EQ(r.samples.size(), 3251u);
  EXPECT_EQ(r.samples[0], 111111.111);
  EXPECT_EQ(r.samples[1], -22222.222);
  // The third value is unchanged, which shows that the two full fields did not shift the ones
  // after them.
  EXPECT_EQ(r.samples[2], reference[0].samples[2]);
}

// The trigger time in UTC, across midnight and the year's end; a zone not known kept as written.
TEST(DmgFormat, TriggerTimeInUtc) {
  STRUCTNUM_REQUIRE_DATA(kDmgFile);
  // PDT adds 7 hours and PST 8. 20:42 PDT becomes 27:42, that is 03:42 on the next day, and 18:00
  // PST on 28 February 1984 becomes 02:00 on the 29th, as it is a leap year. Seconds that are not
  // written are not added, and single digits are padded to two. An unknown zone or a month of 13
  // leaves the text as it was.
  const struct {
    const char* written;
    const char* utc;
  } cases[] = {{"05/02/83, 20:42:48.2 PDT", "1983-05-03 03:42:48.2 UTC"},
               {"12/31/99, 23:59:59.9 PST", "2000-01-01 07:59:59.9 UTC"},
               {"1/5/2001, 3:04:5 UTC", "2001-01-05 03:04:05 UTC"},
               {"02/28/84, 18:00 PST", "1984-02-29 02:00 UTC"},
               {"05/02/83, 16:42:48.2 XYZ", "05/02/83, 16:42:48.2 XYZ"},
               {"13/02/83, 16:42:48.2 PDT", "13/02/83, 16:42:48.2 PDT"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    // Taken anew for each case, because replaceIn looks for the original time, which the case
    // before has overwritten.
    std::vector<std::string> lines = dmgLines();
    replaceIn(lines, 5, "05/02/83, 16:42:48.2 PDT", c.written);
    const Record r =
        structnum::internal::readRecordOfText("x.V2", joined(lines, "\r\n"), channel(1));
    // The failure to convert is no error: the record is still read and carries the text as
    // written.
    EXPECT_EQ(r.firstSampleTime, c.utc);
  }
}

TEST(DmgFormat, MalformedVariantsNameTheLineAtFault) {
  STRUCTNUM_REQUIRE_DATA(kDmgFile);
  const std::vector<std::string> lines = dmgLines();
  // The cases below address lines by fixed numbers and indices up to the last end line, so the
  // layout is checked before any of them is used.
  ASSERT_EQ(lines.size(), 3810u);
  using Edit = std::function<void(std::vector<std::string>&)>;
  const auto keep = [](std::size_t n) { return [n](std::vector<std::string>& v) { v.resize(n); }; };
  const auto replace = [](std::size_t lineNo, std::string from, std::string to) {
    // Captures by value, since the edit runs later, in the loop, when the parameters of this call
    // no longer exist.
    return [=](std::vector<std::string>& v) { replaceIn(v, lineNo, from, to); };
  };
  struct Case {
    const char* name;
    Edit edit;
    std::string message;
  };
  const std::string acc = "the acceleration data of channel 1 ";
  const Case cases[] = {
      {"truncated in the acceleration data", keep(100),
       "100: " + acc + "end after 432 of the 3251 values that line 46 announces"},
      {"truncated in the headers", keep(30), "30: the file ends inside the headers of channel 1"},
      {"truncated before the last end line", keep(3809),
       "3809: the file ends inside channel 3: its end line '/& ... END OF DATA FOR CHANNEL' is "
       "missing"},
      {"series count unlike the text's", replace(46, "3251", "3252"),
       "46: the 3252 points announced here differ from the 3251 of line 16"},
      {"count beyond the data",
       [](std::vector<std::string>& v) {
         replaceIn(v, 16, "3251", "3260");
         replaceIn(v, 46, "3251", "3260");
       },
       "453: the line ends after 3 of the 8 fields of the acceleration data (8F10.3) it should "
       "hold"},
      {"acceleration lines missing",
       [](std::vector<std::string>& v) { v.erase(v.begin() + 447, v.begin() + 453); },
       "448: " + acc + "end after 3208 of the 3251 values that line 46 announces"},
      {"count short of the data",
       [](std::vector<std::string>& v) {
         replaceIn(v, 16, "3251", "3240");
         replaceIn(v, 46, "3251", "3240");
       },
       "452: " + acc + "hold more than the 3240 values that line 46 announces"},
      {"no count", replace(46, " 3251 POINTS", " POINTS"),
       "46: the line does not start with the number of points"},
      {"zero count", replace(46, "3251", "   0"),
       "46: the number of points 0 must be a whole number from 1 to 2147483647"},
      {"short last line", replace(453, "    -1.308", ""),
       "453: the line ends after 2 of the 3 fields of the acceleration data (8F10.3) it should "
       "hold"},
      {"value too many on a line", [](std::vector<std::string>& v) { v[46] += "     1.000"; },
       "47: the line holds more than the 8 fields of the acceleration data (8F10.3) it should "
       "hold"},
      {"bad number", replace(47, "-.787", "-.7x7"),
       "47: '-.7x7' in columns 11-20 (a field of the acceleration data (8F10.3)) is not a "
       "number"},
      {"blank field", replace(47, "-.787", "     "),
       "47: columns 11-20 (a field of the acceleration data (8F10.3)) are blank"},
      {"zero step", replace(46, " .020 SEC", " .000 SEC"),
       "46: the time step 0 s must be positive"},
      {"negative step", replace(46, " .020 SEC", "-.020 SEC"),
       "46: the time step -0.02 s must be positive"},
      {"no step", replace(46, "EQUALLY SPACED AT  .020 SEC.", ""),
       "46: the line gives no time step ('EQUALLY SPACED AT dt SEC.')"},
      {"step unlike the text's", replace(46, " .020 SEC", " .010 SEC"),
       "46: the time step 0.01 s differs from the 0.02 s of line 17"},
      {"no units", replace(46, "(UNITS: CM/SEC/SEC)", ""),
       "46: the line states no units ('(UNITS: CM/SEC/SEC)')"},
      {"units of velocity", replace(46, "CM/SEC/SEC", "CM/SEC"),
       "46: the units 'CM/SEC' are not a unit of acceleration"},
      {"no acceleration series", replace(46, "ACCEL DATA", "VELOC DATA"),
       "46: expected the line announcing the acceleration series, 'N POINTS OF ACCEL DATA "
       "EQUALLY SPACED AT dt SEC. (UNITS: ...)', after the channel's headers"},
      {"glued integer field not a number", replace(27, "13043", "13x43"),
       "27: '13x43' in columns 56-60 (a field of the integer header (16I5)) is not a whole "
       "number"},
      {"fraction in the integer header", replace(27, "   19", "  1.9"),
       "27: '1.9' in columns 61-65 (a field of the integer header (16I5)) is not a whole number"},
      {"short integer header line", replace(32, "    0    0    0    0", "    0    0    0"),
       "32: the line ends after 3 of the 4 fields of the integer header (16I5) it should hold"},
      {"bad real header value", replace(33, "65.000", "65.0x0"),
       "33: '65.0x0' in columns 21-30 (a field of the real header (8F10.3)) is not a number"},
      {"velocity data cut short", replace(454, "3251 POINTS", "3259 POINTS"),
       "862: the velocity data of channel 1 end after 3256 of the 3259 values that line 454 "
       "announces"},
      {"no end line between channels", [](std::vector<std::string>& v) { v[1269] = "   HELLO"; },
       "1270: expected the next series ('N POINTS OF ... DATA') or the end line '/& ...' of "
       "channel 1"},
      {"text between channels",
       [](std::vector<std::string>& v) { v.insert(v.begin() + 1270, "HELLO"); },
       "1271: expected the first line of a channel, 'CORRECTED ACCELEROGRAM ... CHAN n: ...'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy for each case, so that the edits do not add up.
    std::vector<std::string> v = lines;
    c.edit(v);
    // Each variant keeps the line ends and the padding of the file.
    const std::string text = joined(v, "\r\n") + std::string(108, '\x1A');
    // The damaged texts must still be recognised, as otherwise the user would get a message about
    // an unknown format in place of the line at fault.
    EXPECT_EQ(structnum::internal::detectRecordFormatOfText("x.V2", text), RecordFormat::dmg);
    try {
      // Channel 1 is asked for in each case, yet the file cut before its last end line is refused
      // inside channel 3: the reader goes through the whole file, whichever channel is chosen.
      structnum::internal::readRecordOfText("x.V2", text, channel(1));
      ADD_FAILURE() << "read without an error";
    } catch (const RecordError& e) {
      // The expected text starts with the line number, so this one comparison covers the name, the
      // line and the complete message.
      EXPECT_EQ(std::string(e.what()), "x.V2:" + c.message);
    }
  }
  // The announced count is held to the bound before anything is stored.
  RecordOptions bounded = channel(1);
  bounded.maxSamples = 1000;
  try {
    structnum::internal::readRecordOfText("x.V2", joined(lines, "\r\n"), bounded);
    ADD_FAILURE() << "read beyond the bound";
  } catch (const RecordError& e) {
    EXPECT_EQ(std::string(e.what()),
              "x.V2:46: the number of points 3251 exceeds the 1000 samples allowed (the record "
              "options' maxSamples raises the bound)");
  }
}

TEST(DmgFormat, DetectedByContentAlone) {
  STRUCTNUM_REQUIRE_DATA(kDmgFile);
  const std::string text = dmgText();
  // Names without an extension or with one that does not fit the content; none of them may change
  // the answer.
  for (const char* name : {"x.txt", "record", "x.AT2", "x.smc", "x.v1"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(structnum::internal::detectRecordFormatOfText(name, text), RecordFormat::dmg);
    const Record r = structnum::internal::readRecordOfText(name, text, channel(3));
    EXPECT_EQ(r.format, RecordFormat::dmg);
    // The name is handed through as given, even where its extension suggests something else.
    EXPECT_EQ(r.name, name);
    // Channel 3 has 3250 samples, one fewer than channel 1, so this also tells that the choice was
    // followed.
    EXPECT_EQ(r.samples.size(), 3250u);
  }
}

// The real files of every other format are not taken for CSMIP/DMG V2.
TEST(DmgFormat, OtherFormatsAreNotTakenForIt) {
  STRUCTNUM_REQUIRE_DATA(kDmgFile);
  std::size_t others = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(structnum::testing::dataDir() / "records")) {
    // Leaves out the README files and the sample itself, which would rightly be recognised. The
    // sample is matched by its bare file name, in whatever folder it lies.
    if (!entry.is_regular_file() || entry.path().filename() == "README.md" ||
        entry.path().filename() == "ce36456p_CE36456.V2") {
      continue;
    }
    SCOPED_TRACE(entry.path().string());
    const structnum::internal::TextFile file =
        structnum::internal::splitLines(entry.path(), fileText(entry.path()));
    // Asks the format's own test directly and not the general detection, where another format that
    // is tried earlier could hide a wrong yes.
    EXPECT_FALSE(structnum::internal::looksLikeDmg(file));
    ++others;
  }
  // Makes sure that the loop has met enough files for its result to mean something.
  EXPECT_GE(others, 20u);
}
