// libFuzzer target of the target and suite files (the C++ API's readTargetFile and
// readSuiteFile): every input is either refused with std::invalid_argument or read into a target
// whose periods are positive and strictly increasing, whose values are positive and finite, that
// targetAt gives back exactly at its own periods and that targetCsv writes to a file read back the
// same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "fuzz_file.hpp"
#include "structnum/targets.hpp"

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static structnum::fuzz::FuzzFile file("structnum_fuzz_target_", ".csv");
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto& path = file.write(text);
  try {
    const structnum::TargetSpectrum t = structnum::readTargetFile(path);
    require(t.periods.size() >= 2 && t.periods.size() == t.values.size());
    for (std::size_t i = 0; i < t.periods.size(); ++i) {
      require(t.periods[i] > 0.0 && std::isfinite(t.periods[i]));
      require(i == 0 || t.periods[i] > t.periods[i - 1]);
      require(t.values[i] > 0.0 && std::isfinite(t.values[i]));
    }
    require(structnum::targetAt(t, t.periods) == t.values);
    const structnum::TargetSpectrum back =
        structnum::readTargetFile(file.write(structnum::targetCsv(t)));
    require(back.periods == t.periods && back.values == t.values &&
            back.peakGroundAcceleration == t.peakGroundAcceleration && back.damping == t.damping);
  } catch (const std::invalid_argument&) {
  }
  try {
    for (const structnum::SuiteEntry& e : structnum::readSuiteFile(file.write(text))) {
      require(e.scaleFactor > 0.0 && std::isfinite(e.scaleFactor) && !e.first.empty());
    }
  } catch (const std::invalid_argument&) {
  }
  return 0;
}
