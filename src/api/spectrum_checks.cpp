// The checks of the spectrum functions' inputs: records, time functions, steps, frequencies and
// dampings.
#include "api/spectrum_checks.hpp"

#include <cmath>
#include <string>

#include "api/check.hpp"

namespace structnum::api {

void checkTimeStep(double timeStep) {
  if (!(timeStep > 0.0)) fail("time step " + show(timeStep) + " must be positive");
  if (!std::isfinite(timeStep)) fail("time step " + show(timeStep) + " must be finite");
}

void checkTimeFunction(std::span<const double> times, std::span<const double> values) {
  if (times.size() != values.size()) {
    fail("the time function has " + std::to_string(times.size()) + " times but " +
         std::to_string(values.size()) + " values; they must pair up");
  }
  if (times.size() < 2) {
    fail("the time function has " + std::to_string(times.size()) +
         (times.size() == 1 ? " point" : " points") + "; at least 2 are needed");
  }
  if (times.size() > api::kMaxCount) {
    fail("the time function has " + std::to_string(times.size()) + " points; at most " +
         std::to_string(api::kMaxCount) + " are possible");
  }
  for (std::size_t k = 0; k < times.size(); ++k) {
    if (!std::isfinite(times[k])) {
      fail("time " + show(times[k]) + " at position " + std::to_string(k + 1) + " is not finite");
    }
    if (!std::isfinite(values[k])) {
      fail("value " + show(values[k]) + " at position " + std::to_string(k + 1) + " is not finite");
    }
    if (k > 0 && times[k] < times[k - 1]) {
      fail("time " + show(times[k]) + " at position " + std::to_string(k + 1) +
           " is before the time " + show(times[k - 1]) + " of the point before it");
    }
  }
  if (times.front() == times.back()) {
    fail("the points all lie at t = " + show(times.front()) + " s and span no time");
  }
}

void checkRecord(std::span<const double> record, double timeStep) {
  if (record.size() < 2) {
    fail("the record has " + std::to_string(record.size()) +
         (record.size() == 1 ? " sample" : " samples") + "; at least 2 are needed");
  }
  if (record.size() > api::kMaxCount) {
    fail("the record has " + std::to_string(record.size()) + " samples; at most " +
         std::to_string(api::kMaxCount) + " are possible");
  }
  for (std::size_t k = 0; k < record.size(); ++k) {
    if (!std::isfinite(record[k])) {
      fail("record sample " + show(record[k]) + " at position " + std::to_string(k + 1) +
           " is not finite");
    }
  }
  checkTimeStep(timeStep);
}

void checkFrequenciesAndDampings(std::span<const double> frequencies,
                                 std::span<const double> dampings) {
  if (frequencies.empty()) fail("no frequencies are given");
  if (frequencies.size() > api::kMaxCount) {
    fail("the spectrum has " + std::to_string(frequencies.size()) + " frequencies; at most " +
         std::to_string(api::kMaxCount) + " are possible");
  }
  for (std::size_t k = 0; k < frequencies.size(); ++k) {
    api::requirePositive("frequency", frequencies[k], k + 1);
  }
  if (dampings.empty()) fail("no dampings are given");
  for (const double xi : dampings) {
    if (!(xi >= 0.0 && xi < 1.0)) fail("damping " + show(xi) + " is outside [0, 1)");
  }
}

}  // namespace structnum::api
