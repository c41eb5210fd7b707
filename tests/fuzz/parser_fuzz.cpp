// A libFuzzer target of the tool's list and file parsers: the input is read as the text of a
// list option (--periods 0.1,0.2) and as a file whose first column holds the values. Either may
// refuse the input only with an InputError that says why; what they accept is finite, and the
// file's values positive, no more of them than the input has lines or items.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common.hpp"
#include "fuzz_file.hpp"

namespace {

[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "parser fuzz: %s\n", what);
  std::abort();
}

std::size_t count(std::string_view text, char c) {
  std::size_t n = 0;
  for (const char x : text) n += x == c ? 1 : 0;
  return n;
}

void checkFinite(const std::vector<double>& values) {
  for (const double v : values) {
    if (!std::isfinite(v)) broken("a value that is not finite");
  }
}

// The input as a file of this process's own (its name unique to the process), written once per
// input.
std::filesystem::path inputFile(std::string_view text) {
  static structnum::fuzz::FuzzFile file("structnum_parser_fuzz_", ".txt");
  return file.write(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  using structnum::cli::InputError;
  try {
    const std::vector<double> values = structnum::cli::parseList(text, "--periods");
    checkFinite(values);
    if (values.empty()) broken("an empty list accepted");
    if (values.size() > text.size()) broken("more values than characters");
  } catch (const InputError& e) {
    if (e.what()[0] == '\0') broken("an empty message");
  }
  try {
    const std::vector<double> values = structnum::cli::readFirstColumn(inputFile(text), "period");
    checkFinite(values);
    for (const double v : values) {
      if (!(v > 0.0)) broken("a period that is not positive");
    }
    if (values.size() > count(text, '\n') + 1) broken("more values than lines");
  } catch (const InputError& e) {
    if (e.what()[0] == '\0') broken("an empty message");
  }
  return 0;
}
