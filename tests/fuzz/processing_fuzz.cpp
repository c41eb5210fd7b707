// A libFuzzer target of record processing: the first bytes of the input choose the steps (corners
// on both sides of the Nyquist frequency, orders, degrees, taper fractions, pads, pre-event
// windows and conventions, corners from the signal-to-noise ratio and the high-pass raise, bad
// ones among them), the rest are the samples, 16-bit integers. The
// checks may refuse the steps only with std::invalid_argument; what process() accepts gives three
// arrays of one length, the record's plus the pads unless stripped, every value finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "structnum/processing.hpp"
#include "structnum/records.hpp"

namespace {

[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "processing fuzz: %s\n", what);
  std::abort();
}

constexpr std::size_t kHead = 10;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHead + 4) return 0;
  namespace sn = structnum;
  sn::Record record;
  record.timeStep = 0.005 * (1 + data[0] % 4);
  record.unit = static_cast<sn::AccelerationUnit>(data[1] % 3);
  for (std::size_t i = kHead; i + 1 < size && record.samples.size() < 20000; i += 2) {
    record.samples.push_back(
        static_cast<double>(static_cast<std::int16_t>(data[i] | data[i + 1] << 8)));
  }
  const double nyquist = 0.5 / record.timeStep;
  sn::ProcessingSteps s;
  const std::uint8_t choose = data[2];
  if (choose & 1) s.highpass = nyquist * (data[3] / 200.0) * (data[3] / 200.0);
  if (choose & 2) s.lowpass = nyquist * data[4] / 200.0;
  s.order = data[5] % 14;
  s.convention = static_cast<sn::FilterConvention>((choose >> 2) % 3);
  s.taperFraction = data[6] / 400.0;
  s.pad = static_cast<sn::PadRule>((choose >> 4) % 4);
  s.padSeconds = data[7] / 10.0 - 1.0;
  if (data[8] % 8 != 0) s.detrendDegree = data[8] % 8 - 1;
  s.mean = static_cast<sn::MeanRemoval>(data[9] % 3);
  s.preEventSeconds = data[9] / 20.0;
  s.baseline = (choose & 64) ? sn::Baseline::nga : sn::Baseline::none;
  s.stripPads = (choose & 128) != 0;
  if (data[0] & 4) {
    s.autoCorners = true;
    s.noiseSeconds = data[6] / 10.0;
    s.snrThreshold = (data[1] >> 4) / 2.0;
  }
  s.raiseHighpass = (data[0] & 8) != 0;
  sn::ProcessedRecord p;
  try {
    p = sn::process(record, s);
  } catch (const std::invalid_argument&) {
    return 0;
  }
  const std::size_t n = p.acceleration.size();
  if (p.velocity.size() != n || p.displacement.size() != n) broken("arrays of unequal length");
  const std::size_t pads = p.padsKept ? p.padBefore + p.padAfter : 0;
  if (n != record.samples.size() + pads) broken("a length other than the record's and its pads");
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(p.acceleration[i]) || !std::isfinite(p.velocity[i]) ||
        !std::isfinite(p.displacement[i])) {
      broken("a value that is not finite");
    }
  }
  return 0;
}
