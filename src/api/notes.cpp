// The names of notes, and the checks of a spectrum's periods against a record that the tool and
// the Python package apply before they compute.
#include "structnum/notes.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "api/check.hpp"
#include "api/spectrum_checks.hpp"

namespace structnum {

using api::fail;
using api::show;

std::string_view name(NoteLevel level) noexcept {
  return level == NoteLevel::warning ? "warning" : "note";
}

std::string_view name(NoteKind kind) noexcept {
  switch (kind) {
    case NoteKind::unitConverted:
      return "unit-converted";
    case NoteKind::timeStepRounded:
      return "time-step-rounded";
    case NoteKind::samplesDropped:
      return "samples-dropped";
    case NoteKind::samplesPadded:
      return "samples-padded";
    case NoteKind::startsAligned:
      return "starts-aligned";
    case NoteKind::startUnknown:
      return "start-unknown";
    case NoteKind::periodsBeyondRecord:
      return "periods-beyond-record";
  }
  return "note";
}

std::vector<double> periodsBeyondRecord(std::size_t samples,
                                        double timeStep,
                                        std::span<const double> frequencies) {
  const double duration = static_cast<double>(samples > 0 ? samples - 1 : 0) * timeStep;
  std::vector<double> periods;
  for (const double f : frequencies) {
    if (f > 0.0 && std::isfinite(f) && 1.0 / f > duration) periods.push_back(1.0 / f);
  }
  std::sort(periods.begin(), periods.end());
  periods.erase(std::unique(periods.begin(), periods.end()), periods.end());
  return periods;
}

std::vector<Note> checkPeriods(std::size_t samples,
                               double timeStep,
                               std::span<const double> frequencies,
                               SubSteps rule) {
  api::checkTimeStep(timeStep);
  if (rule == SubSteps::automatic) {
    // The highest frequency, the shortest period, takes the most sub-steps (frequencies that are
    // not positive and finite are left to spectrum()'s checks).
    double highest = 0.0;
    for (const double f : frequencies) {
      if (std::isfinite(f)) highest = std::max(highest, f);
    }
    constexpr double kLimit = static_cast<double>(kMaxAutomaticSubSteps) / 10.0;
    if (!(highest * timeStep <= kLimit)) {
      fail("period " + show(1.0 / highest) + " s is below " + show(timeStep / kLimit) +
           " s, a thousandth of the record's time step, too short for automatic sub-steps");
    }
  }
  std::vector<Note> notes;
  const std::vector<double> longer = periodsBeyondRecord(samples, timeStep, frequencies);
  if (!longer.empty()) {
    const double duration = static_cast<double>(samples > 0 ? samples - 1 : 0) * timeStep;
    const bool one = longer.size() == 1;
    notes.push_back({NoteLevel::warning, NoteKind::periodsBeyondRecord,
                     std::to_string(longer.size()) + (one ? " period" : " periods") + " from " +
                         show(longer.front()) + " s to " + show(longer.back()) + " s " +
                         (one ? "is" : "are") + " longer than the record (" + show(duration) +
                         " s); their oscillators do not complete a cycle within it"});
  }
  return notes;
}

AccelerationUnit statedUnit(const Record& record) {
  if (!record.unit) fail("the file does not state the unit of its values");
  return *record.unit;
}

}  // namespace structnum
