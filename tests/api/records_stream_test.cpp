// Records read from disk in pieces: an AT2 or SMC file past its head is streamed, so its values,
// and its failures with their lines, must be those of the same text read from memory, whatever
// the line endings and wherever a piece ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/record_text.hpp"
#include "structnum/records.hpp"

namespace {

namespace fs = std::filesystem;

// A temporary file of `text`, removed at the end of the test.
struct TempFile {
  fs::path path;
  TempFile(const std::string& name, const std::string& text)
      : path(fs::temp_directory_path() / ("structnum_stream_" + std::to_string(++serial) + name)) {
    std::ofstream(path, std::ios::binary) << text;
  }
  ~TempFile() {
    std::error_code ec;
    fs::remove(path, ec);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  static inline int serial = 0;
};

// An AT2 record of n values, five to a line, each line ended by `end`; its values differ in
// their last digits so that a line taken twice or skipped shows.
std::string at2(std::size_t n, const char* end) {
  std::string t = std::string("PEER NGA STRONG MOTION DATABASE RECORD") + end +
                  "Somewhere, 1/1/2000, Station, 90" + end +
                  "ACCELERATION TIME SERIES IN UNITS OF G" + end + "NPTS=  " + std::to_string(n) +
                  ", DT=   0.005 SEC" + end;
  char field[32];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(field, sizeof field, " %14.7E", (static_cast<double>(i % 9973) - 4986.0) * 1e-5);
    t += field;
    if (i % 5 == 4 || i + 1 == n) t += end;
  }
  return t;
}

std::vector<std::uint64_t> bits(const std::vector<double>& v) {
  std::vector<std::uint64_t> b;
  for (const double x : v) b.push_back(std::bit_cast<std::uint64_t>(x));
  return b;
}

std::string messageOf(const fs::path& path, const std::string& text) {
  try {
    (void)structnum::readRecord(path);
    return "no error";
  } catch (const structnum::RecordError& e) {
    EXPECT_EQ(e.path(), path);
    // The same text from memory fails alike.
    try {
      (void)structnum::internal::readRecordOfText(path, text);
      ADD_FAILURE() << "from memory: no error";
    } catch (const structnum::RecordError& m) {
      EXPECT_STREQ(m.what(), e.what());
      EXPECT_EQ(m.line(), e.line());
    }
    return e.what();
  }
}

// Sizes around the head (64 KiB and 256 lines) and the pieces (1 MiB), with either line end.
TEST(StreamedRecords, GiveTheValuesOfTheSameTextInMemory) {
  for (const char* end : {"\n", "\r\n"}) {
    for (const std::size_t n : {100u, 1279u, 4300u, 4301u, 70001u, 150000u}) {
      const std::string text = at2(n, end);
      const TempFile file(".AT2", text);
      const structnum::Record fromDisk = structnum::readRecord(file.path);
      const structnum::Record fromMemory = structnum::internal::readRecordOfText(file.path, text);
      ASSERT_EQ(fromDisk.samples.size(), n) << n;
      EXPECT_EQ(bits(fromDisk.samples), bits(fromMemory.samples)) << n;
      EXPECT_EQ(fromDisk.title, fromMemory.title);
      EXPECT_EQ(fromDisk.timeStep, 0.005);
    }
  }
}

// Failures far past the head name the line at fault, as from memory.
TEST(StreamedRecords, NameTheLineOfAFailureInTheStreamedPart) {
  const std::size_t n = 150000;  // 30,000 data lines from line 5
  std::string good = at2(n, "\n");
  struct Case {
    const char* name;
    std::string text;
    std::string line;      // the line at fault and the start of the message
    std::string expected;  // the end of the message
  };
  // The line of byte `at` of `text`.
  const auto lineAt = [](const std::string& text, std::size_t at) {
    return std::to_string(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n') + 1);
  };
  std::string badToken = good;
  const std::size_t badAt = badToken.find("\n", badToken.size() - 2000) + 1;
  badToken.replace(badAt, 3, "x.5");
  const std::string shorter = good.substr(0, good.rfind('\n', good.size() - 2) + 1);
  const std::string longer = good + " 1.0\n";
  std::string binary = good;
  binary[binary.size() - 100] = '\0';
  const Case cases[] = {
      {"bad token", badToken, lineAt(badToken, badAt) + ": 'x.5", "is not a number"},
      {"too few", shorter, lineAt(shorter, shorter.size() - 2) + ": the data end after 149995",
       "announces 150000"},
      {"too many", longer, lineAt(longer, longer.size() - 2) + ": the data hold more",
       "that NPTS= on line 4 announces"},
      {"binary", binary, lineAt(binary, binary.size() - 100) + ": holds binary data",
       "not a text record"},
  };
  for (const Case& c : cases) {
    const TempFile file(".AT2", c.text);
    const std::string message = messageOf(file.path, c.text);
    EXPECT_NE(message.find(c.expected), std::string::npos) << c.name << ": " << message;
    EXPECT_NE(message.find(":" + c.line), std::string::npos) << c.name << ": " << message;
  }
}

// An SMC file with its data past the head, and one whose comments reach past it.
TEST(StreamedRecords, SmcDataAndLongCommentsPastTheHead) {
  for (const std::size_t comments : {2u, 400u}) {
    std::string t;
    t += "0 UNKNOWN\n";
    for (int k = 0; k < 10; ++k) t += "*\n";
    const std::size_t n = 40000;
    std::string integers;
    for (int k = 0; k < 48; ++k) {
      const long v = k == 15   ? static_cast<long>(comments)
                     : k == 16 ? static_cast<long>(n)
                               : -32768;
      char f[16];
      std::snprintf(f, sizeof f, "%10ld", v);
      integers += f;
      if (k % 8 == 7) integers += "\n";
    }
    t += integers;
    for (int k = 0; k < 50; ++k) {
      t += k == 1 ? "  0.2000000E+03" : "  0.1700000E+39";
      if (k % 5 == 4) t += "\n";
    }
    for (std::size_t k = 0; k < comments; ++k) t += k == 0 ? "|Event, station\n" : "| note\n";
    char f[32];
    for (std::size_t i = 0; i < n; ++i) {
      std::snprintf(f, sizeof f, "%14.7E", static_cast<double>(i % 101) * 1e-3 - 0.05);
      t += f;
      if (i % 5 == 4) t += "\n";
    }
    const TempFile file(".smc", t);
    const structnum::Record fromDisk = structnum::readRecord(file.path);
    const structnum::Record fromMemory = structnum::internal::readRecordOfText(file.path, t);
    ASSERT_EQ(fromDisk.samples.size(), n);
    EXPECT_EQ(bits(fromDisk.samples), bits(fromMemory.samples)) << comments;
    EXPECT_EQ(fromDisk.title, "Event, station");
    EXPECT_EQ(fromDisk.timeStep, 1.0 / 200.0);
  }
}

}  // namespace
