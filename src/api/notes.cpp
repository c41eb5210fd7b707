// The names of notes, and the checks of a spectrum's periods against a record that the tool and
// the Python package apply before they compute.
#include "structnum/notes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "api/check.hpp"
#include "api/spectrum_checks.hpp"

namespace structnum {

using internal::fail;
using internal::show;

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
    case NoteKind::padsKept:
      return "pads-kept";
    case NoteKind::noHighPass:
      return "no-high-pass";
    case NoteKind::residualDrift:
      return "residual-drift";
    case NoteKind::periodsBeyondUsableBand:
      return "periods-beyond-usable-band";
    case NoteKind::cornersChosen:
      return "corners-chosen";
    case NoteKind::highpassRaised:
      return "highpass-raised";
    case NoteKind::matchNotMet:
      return "match-not-met";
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

namespace {

// A period as the warning names it: six significant digits, as given rather than as 1 / its
// frequency (999.99, not 999.9900000000001).
std::string readable(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", v);
  return buffer;
}

}  // namespace

std::vector<Note> checkPeriods(std::size_t samples,
                               double timeStep,
                               std::span<const double> frequencies,
                               SubSteps rule,
                               Components components) {
  internal::checkTimeStep(timeStep);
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
    const bool pair = components == Components::pair;
    const std::string which = longer.size() == 1
                                  ? "1 period, " + readable(longer.front()) + " s, is"
                                  : std::to_string(longer.size()) + " periods from " +
                                        readable(longer.front()) + " s to " +
                                        readable(longer.back()) + " s are";
    notes.push_back({NoteLevel::warning, NoteKind::periodsBeyondRecord,
                     which + (pair ? " longer than the records (" : " longer than the record (") +
                         readable(duration) + " s); their oscillators do not complete a cycle " +
                         (pair ? "within them" : "within it")});
  }
  return notes;
}

AccelerationUnit statedUnit(const Record& record) {
  if (!record.unit) fail("the file does not state the unit of its values");
  return *record.unit;
}

}  // namespace structnum
