// A libFuzzer target of the record readers, built once for each reader (STRUCTNUM_FUZZ_READER):
// the input is read as a PEER .AT2, a USGS SMC, a two-column or a one-column record, or (detect)
// by the format its name and content select. A reader may refuse an input only with a
// RecordError; a record it accepts must hold finite samples at a positive finite step, no more
// of them than the bounds of the options allow.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "api/record_text.hpp"
#include "structnum/records.hpp"

namespace {

using structnum::Record;
using structnum::RecordError;
using structnum::RecordFormat;
using structnum::RecordOptions;

enum class Reader { at2, smc, twoColumn, oneColumn, detect, knet, cosmos, dmg, esm };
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

// Reads the input under `name`; a RecordError is a refusal, any other exception escapes.
void read(const char* name, std::string_view text, const RecordOptions& options) {
  try {
    check(structnum::internal::readRecordOfText(name, text, options), options, text);
  } catch (const RecordError& e) {
    if (e.what()[0] == '\0') broken("an empty message");
  }
}

// Every channel of the input; each record accepted must hold, and refusals are RecordErrors.
void readAll(const char* name, std::string_view text, const RecordOptions& options) {
  try {
    for (const Record& r : structnum::internal::readRecordsOfText(name, text, options)) {
      check(r, options, text);
    }
  } catch (const RecordError& e) {
    if (e.what()[0] == '\0') broken("an empty message");
  }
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
    case Reader::detect:
      for (const char* name : {"input.txt", "input.at2", "input.smc"}) {
        std::optional<RecordFormat> detected;
        try {
          detected = structnum::internal::detectRecordFormatOfText(name, text);
        } catch (const RecordError&) {
        }
        read(name, text, options);
        options.timeStep = 0.01;  // for a one-column file
        try {
          const Record r = structnum::internal::readRecordOfText(name, text, options);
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
