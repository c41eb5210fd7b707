// What the checked functions tell beside their results: notes (what was done to the input) and
// warnings (a result to read with care), each a sentence and a kind that programs can test; and
// the checks of a spectrum's periods against a record that spectrum() leaves to its callers.
#ifndef STRUCTNUM_NOTES_HPP
#define STRUCTNUM_NOTES_HPP

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "structnum/records.hpp"
#include "structnum/spectra.hpp"

namespace structnum {

enum class NoteLevel { note, warning };

enum class NoteKind {
  unitConverted,        // a component converted to the pair's unit
  timeStepRounded,      // a step that differs from the other's by rounding only, taken as it
  samplesDropped,       // samples of a component outside the part the pair shares, left out
  samplesPadded,        // zeros added to a component to the length of the other
  startsAligned,        // components that start at different stated times, aligned by time
  startUnknown,         // a component whose start is not stated (or not read), taken as the other's
  periodsBeyondRecord,  // periods longer than the record: no complete cycle within it
  padsKept,             // a processed record's zero pads kept before and after it
  noHighPass,           // a record integrated without a high-pass filter: its drift kept
  residualDrift,        // a processed record's final displacement large beside its peak
  periodsBeyondUsableBand,  // periods longer than a high-pass filter leaves usable
  cornersChosen,            // corners chosen from a record's signal-to-noise ratio
  highpassRaised,           // a high-pass corner raised for the drift of the displacement
  matchNotMet,              // a spectral match that stopped short of its misfit limits
};

struct Note {
  NoteLevel level = NoteLevel::note;
  NoteKind kind = NoteKind::unitConverted;
  std::string message;  // one sentence, without a leading "note:" or "warning:"
};

// "note", "warning".
std::string_view name(NoteLevel level) noexcept;
// "unit-converted", "time-step-rounded", "samples-dropped", "samples-padded", "starts-aligned",
// "start-unknown", "periods-beyond-record", "pads-kept", "no-high-pass", "residual-drift",
// "periods-beyond-usable-band", "corners-chosen", "highpass-raised",
// "match-not-met".
std::string_view name(NoteKind kind) noexcept;

// The most sub-steps per record step that SubSteps::automatic is taken to (ceil(10 dt / T) for
// a period T down to a thousandth of the step): shorter periods would take millions of sub-steps
// per step, and hours, for a response that is the ground's own acceleration.
inline constexpr int kMaxAutomaticSubSteps = 10000;

// The periods 1 / f of the frequencies that are longer than a record of `samples` samples at
// timeStep (its duration (samples - 1) timeStep), ascending, each once; frequencies that are not
// positive and finite are passed over.
std::vector<double> periodsBeyondRecord(std::size_t samples,
                                        double timeStep,
                                        std::span<const double> frequencies);

// Whom a warning speaks of: one record, or the two components of a pair.
enum class Components { one, pair };

// The checks of a spectrum's periods against a record of `samples` samples at timeStep, beyond
// those of spectrum(): under SubSteps::automatic no period may be below a thousandth of the step
// (f timeStep <= kMaxAutomaticSubSteps / 10); a period longer than the record is accepted with a
// warning (NoteKind::periodsBeyondRecord) saying how many there are and their range.
// Frequencies that are not positive and finite are left to spectrum()'s checks.
// Throws: std::invalid_argument naming the shortest period and the bound, when a period is below
// it, and for a time step that is not positive and finite.
std::vector<Note> checkPeriods(std::size_t samples,
                               double timeStep,
                               std::span<const double> frequencies,
                               SubSteps rule,
                               Components components = Components::one);

// The record's unit.
// Throws: std::invalid_argument when the record does not state one.
AccelerationUnit statedUnit(const Record& record);

}  // namespace structnum

#endif  // STRUCTNUM_NOTES_HPP
