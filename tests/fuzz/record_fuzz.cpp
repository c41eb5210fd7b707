// A libFuzzer target of the record readers, built once for each reader (STRUCTNUM_FUZZ_READER):
// the input is read as a PEER .AT2, a USGS SMC, a two-column or a one-column record, or (detect)
// by the format its name and content select. A reader may refuse an input only with a
// RecordError; a record it accepts must hold finite samples at a positive finite step, no more
// of them than the bounds of the options allow. Every input is read twice, from memory and from a
// file on disk (held in part and streamed in pieces), which must give the same records or the
// same refusal; the target `file` first grows the input past the file reader's head and pieces
// (its last line repeated, or joined into one long line) to reach their boundaries.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_file.hpp"
#include "records/record_text.hpp"
#include "structnum/records.hpp"

namespace {

using structnum::Record;
using structnum::RecordError;
using structnum::RecordFormat;
using structnum::RecordOptions;

enum class Reader { at2, smc, twoColumn, oneColumn, detect, knet, cosmos, dmg, esm, file };
constexpr Reader kReader = static_cast<Reader>(STRUCTNUM_FUZZ_READER);

[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "record fuzz: %s\n", what);
  std::abort();
}

// Rows of the input: an upper bound on the rows of a two-column file.
std::size_t linesOf(std::string_view text) {
  std::size_t n = 1;
  for (const char c : text) n += c == '\n' ? 1 : 0;
  return n;
}

void check(const Record& r, const RecordOptions& options, std::string_view text) {
  if (!(r.timeStep > 0.0) || !std::isfinite(r.timeStep)) broken("the time step is not positive");
  if (!std::isfinite(r.startTime)) broken("the start time is not finite");
  if (r.samples.empty()) broken("a record without samples");
  for (const double v : r.samples) {
    if (!std::isfinite(v)) broken("a sample is not finite");
  }
  if (r.samples.size() > options.maxSamples) broken("more samples than maxSamples");
  if (r.format == RecordFormat::twoColumn &&
      r.samples.size() > options.maxSamplesPerRow * linesOf(text)) {
    broken("more samples than maxSamplesPerRow for each line of the file");
  }
  if (r.format != RecordFormat::twoColumn && r.startTime != 0.0) {
    broken("a record other than two-column text does not start at 0");
  }
  // K-NET's reader reads KiK-net files too, the format telling which.
  const bool knetFamily = options.format == RecordFormat::knet && r.format == RecordFormat::kiknet;
  if (options.format && r.format != *options.format && !knetFamily) {
    broken("not read in the format forced");
  }
}

// What reading gave: the records, or the refusal's message and reason.
struct Outcome {
  std::vector<Record> records;
  std::string refusal;
  structnum::RecordErrorKind kind = structnum::RecordErrorKind::malformed;
  std::size_t line = 0;
};

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// The file reader against the reader of text in memory: the same records, bit for bit, or the
// same refusal.
void compare(const Outcome& memory, const Outcome& disk) {
  if (memory.refusal != disk.refusal) broken("the file reader refuses otherwise than from memory");
  if (memory.kind != disk.kind || memory.line != disk.line) broken("another reason from the file");
  if (memory.records.size() != disk.records.size()) broken("another number of records from a file");
  for (std::size_t k = 0; k < memory.records.size(); ++k) {
    const Record& m = memory.records[k];
    const Record& d = disk.records[k];
    if (!sameBits(m.samples, d.samples)) broken("other samples from the file");
    if (m.timeStep != d.timeStep || m.format != d.format || m.title != d.title ||
        m.unit != d.unit || m.channel != d.channel || m.startTime != d.startTime) {
      broken("another record from the file");
    }
  }
}

// Reads `text` under `name`, from memory (readOfText) and from a file of that extension (read).
template <typename OfText, typename OfFile>
void readBoth(const char* name,
              std::string_view text,
              const RecordOptions& options,
              OfText readOfText,
              OfFile readFile) {
  const auto outcome = [&](auto&& reader) {
    Outcome o;
    try {
      o.records = reader();
      for (const Record& r : o.records) check(r, options, text);
    } catch (const RecordError& e) {
      if (e.what()[0] == '\0') broken("an empty message");
      o.refusal = e.message();  // its file named apart
      o.kind = e.kind();
      o.line = e.line();
    }
    return o;
  };
  const std::string_view extension = std::strrchr(name, '.');
  static structnum::fuzz::FuzzFile at2("structnum_record_fuzz_", ".AT2"),
      smc("structnum_record_fuzz_", ".smc"), other("structnum_record_fuzz_", ".txt");
  structnum::fuzz::FuzzFile& file = extension == ".AT2" || extension == ".at2" ? at2
                                    : extension == ".smc"                      ? smc
                                                                               : other;
  const std::filesystem::path& path = file.write(text);
  const Outcome memory = outcome([&] { return readOfText(std::filesystem::path(name), text); });
  const Outcome disk = outcome([&] { return readFile(path); });
  compare(memory, disk);
}

// Reads the input under `name`; a RecordError is a refusal, any other exception escapes.
void read(const char* name, std::string_view text, const RecordOptions& options) {
  readBoth(
      name, text, options,
      [&](const std::filesystem::path& p, std::string_view t) {
        return std::vector<Record>{structnum::records::readRecordOfText(p, t, options)};
      },
      [&](const std::filesystem::path& p) {
        return std::vector<Record>{structnum::readRecord(p, options)};
      });
}

// Every channel of the input; each record accepted must hold, and refusals are RecordErrors.
void readAll(const char* name, std::string_view text, const RecordOptions& options) {
  readBoth(
      name, text, options,
      [&](const std::filesystem::path& p, std::string_view t) {
        return structnum::records::readRecordsOfText(p, t, options);
      },
      [&](const std::filesystem::path& p) { return structnum::readRecords(p, options); });
}

// The input grown past the file reader's head (64 KiB, 256 lines) and its pieces (1 MiB): the
// first byte chooses the size (16 KiB to 2 MiB) and whether the copies of the last line are
// lines of their own or one long line.
std::string grown(std::string_view input) {
  if (input.empty()) return {};
  const auto mode = static_cast<unsigned char>(input.front());
  std::string text(input.substr(1));
  const std::size_t size = std::size_t{1} << (14 + (mode & 7));
  const std::size_t lastStart = text.find_last_of('\n', text.size() >= 2 ? text.size() - 2 : 0);
  std::string last = text.substr(lastStart == std::string::npos ? 0 : lastStart + 1);
  while (!last.empty() && (last.back() == '\n' || last.back() == '\r')) last.pop_back();
  if (last.empty()) last = " 0.1";
  const std::string separator = (mode & 8) ? " " : (mode & 16) ? "\r\n" : "\n";
  if (!text.empty() && text.back() != '\n') text += separator;
  while (text.size() < size) text += last + separator;
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RecordOptions options;
  switch (kReader) {
    case Reader::at2:
      options.format = RecordFormat::at2;
      read("input.AT2", text, options);
      break;
    case Reader::smc:
      options.format = RecordFormat::smc;
      read("input.smc", text, options);
      break;
    case Reader::twoColumn:
      options.format = RecordFormat::twoColumn;
      read("input.csv", text, options);  // at the file's own step
      options.timeStep = 0.005;
      read("input.csv", text, options);
      break;
    case Reader::oneColumn:
      options.format = RecordFormat::oneColumn;
      options.timeStep = 0.01;
      read("input.txt", text, options);
      break;
    case Reader::knet:
      options.format = RecordFormat::knet;
      readAll("input.EW", text, options);
      options.keepMean = true;
      readAll("input.EW", text, options);
      break;
    case Reader::cosmos:
      options.format = RecordFormat::cosmos;
      readAll("input.V2", text, options);
      break;
    case Reader::dmg:
      options.format = RecordFormat::dmg;
      readAll("input.V2", text, options);
      break;
    case Reader::esm:
      options.format = RecordFormat::esm;
      readAll("input.ASC", text, options);
      break;
    case Reader::file: {
      // As detected, and as an AT2 (whose values the file reader streams past its head).
      const std::string text2 = grown(text);
      read("input.txt", text2, options);
      options.timeStep = 0.01;
      read("input.txt", text2, options);
      options.timeStep.reset();
      options.format = RecordFormat::at2;
      read("input.AT2", text2, options);
      options.format = RecordFormat::smc;
      read("input.smc", text2, options);
      options.format = RecordFormat::cosmos;
      readAll("input.V2", text2, options);
      break;
    }
    case Reader::detect:
      for (const char* name : {"input.txt", "input.at2", "input.smc"}) {
        std::optional<RecordFormat> detected;
        try {
          detected = structnum::records::detectRecordFormatOfText(name, text);
        } catch (const RecordError&) {
        }
        read(name, text, options);
        options.timeStep = 0.01;  // for a one-column file
        try {
          const Record r = structnum::records::readRecordOfText(name, text, options);
          check(r, options, text);
          if (!detected || r.format != *detected) broken("read in a format other than detected");
        } catch (const RecordError&) {
        }
        options.timeStep.reset();
      }
      break;
  }
  return 0;
}
