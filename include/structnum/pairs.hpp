// Pairs of horizontal components taken together (rotated spectra, rotated peak motions): two
// records reconciled once, by one rule, into samples on one time axis in one unit.
//
// The rule, in order:
//  - Units: both components in one unit, the options' unit or else the first's; a component in
//    another is converted (a note says so). Both must state a unit, or neither (the samples are
//    then taken as they are).
//  - Time step: the same for both (to a relative 1e-9, the rounding of a step formed from a
//    file's times; the first's is taken, with a note), or the pair is refused naming both steps.
//  - Start: the time of a record's first sample is its stated clock time (firstSampleTime, read
//    where it has the form "YYYY-MM-DD hh:mm:ss[.f] ZONE", also with "/" in the date or as
//    "MM/DD/YYYY, hh:mm:ss", ZONE being UTC, GMT, Z or JST) plus its startTime. Where both state a
//    clock time, or neither does, the components are aligned by time: the one that starts later
//    starts the pair, the earlier one's samples before it are dropped (padded: the later one gets
//    zeros before its first sample). Where only one states it, they are taken to start together,
//    with a note. Starts that differ by other than a whole number of steps are refused.
//  - Length: the pair runs over the time both components cover, the longer one's samples beyond
//    the shorter's end dropped, with a note of how many; or, with padShorter, up to the longer
//    one's end, the shorter padded with zeros (a note says how many).
// Nothing is interpolated: every sample of the pair is a sample of its record, converted, or a
// padding zero.
#ifndef STRUCTNUM_PAIRS_HPP
#define STRUCTNUM_PAIRS_HPP

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "structnum/measures.hpp"
#include "structnum/notes.hpp"
#include "structnum/records.hpp"
#include "structnum/rotd.hpp"
#include "structnum/spectra.hpp"

namespace structnum {

struct PairOptions {
  // The unit of the pair's samples (and so of the results); by default the first record's.
  std::optional<AccelerationUnit> unit;
  // Components of different extents: pad the shorter with zeros to the longer's, rather than
  // drop the longer's samples beyond the shorter's.
  bool padShorter = false;
};

// Two components as the rule above pairs them.
struct ComponentPair {
  std::vector<double> first, second;  // the same length, in `unit`
  double timeStep = 0.0;
  double startTime = 0.0;                // of the pair's first sample, on the first record's times
  std::optional<AccelerationUnit> unit;  // empty where neither record states one
  // For each record: the index in the pair of its first sample used (before it, padding zeros),
  // the index in the record of that sample, and the samples it lost or was padded with.
  std::size_t firstBegin = 0, secondBegin = 0;
  std::size_t firstFrom = 0, secondFrom = 0;
  std::size_t firstDropped = 0, secondDropped = 0;
  std::size_t firstPadded = 0, secondPadded = 0;
  // What the pairing did (units converted, samples dropped or padded, starts aligned or taken
  // together) and, for a computation on the pair, what it tells (periods longer than the pair).
  std::vector<Note> notes;
};

// The pair of `first` and `second` under the rule above. A record is named in notes and messages
// by its name (with its channel, for a file of several), else as "the first component" or "the
// second component". Throws: std::invalid_argument for different time steps (naming both), a step
// not positive and finite, one record stating a unit and the other none (or a unit asked for that a
// record does not state), starts that are not a whole number of steps apart, and components that
// share no time.
ComponentPair pairComponents(const Record& first,
                             const Record& second,
                             const PairOptions& options = {});

// A result computed on a pair, with the pair it was computed on.
template <typename Result>
struct Paired {
  Result result;
  ComponentPair pair;
};

// rotatedSpectrum of the pair's samples, its notes also of checkPeriods on the pair.
// Throws: as pairComponents, checkPeriods and rotatedSpectrum.
Paired<RotatedSpectrum> rotatedSpectrum(
    const Record& first,
    const Record& second,
    std::span<const double> frequencies,
    std::span<const double> dampings,
    SubSteps rule = SubSteps::automatic,
    std::span<const double> percentiles = kDefaultRotDPercentiles,
    double angleStep = 1.0,
    const PairOptions& options = {});

// rotatedPeakMotions and rotDPeakMotions of the pair's samples.
// Throws: as pairComponents and the functions of the samples.
Paired<RotatedPeakMotions> rotatedPeakMotions(const Record& first,
                                              const Record& second,
                                              const PairOptions& options = {});
Paired<RotDPeakMotions> rotDPeakMotions(const Record& first,
                                        const Record& second,
                                        const PairOptions& options = {});

// Which records are the two horizontal components of one recording: the rule the record index,
// `structnum inspect` (and so the browser application) and Python's horizontal_pairs share.

// The component a file's name gives, and the name with it taken out: files of one folder whose
// stems are equal are components of one recording. The component is, the first that applies:
//  - an extension EW, NS or UD with an optional digit (K-NET: ".EW"; KiK-net: ".EW2", the digit
//    the sensor, kept in the stem so that surface and borehole stay apart);
//  - the last dot-separated field, the extension aside, that is a channel code: a band letter,
//    an instrument letter N, L, G or H, and E, N, Z, 1, 2 or 3 ("HI.ARS1..HNE.D.20190728...":
//    the last letter);
//  - after dropping up to two final extensions of at most four letters and digits with a letter
//    among them (".AT2", ".smc", ".V2"): a direction word NS, EW, UD, UP, DWN, N, E, Z, V, H1, H2,
//    X, Y or a channel code at the end after '_', '-' or '.' ("elCentro_NS", "..._RawAcc_E",
//    "STA_HNE"), else the last one to three digits at the end, an azimuth
//    ("RSN6_IMPVALL.I_I-ELC180", "Rinaldi228", "A-CAT090.AT2.smc").
// Case is ignored. A name with none of these has no component: its file is a recording alone.
struct ComponentName {
  std::string stem;       // the name with the component replaced by '*'
  std::string component;  // as the name writes it: "EW", "E", "180"; empty when none
};
ComponentName componentOfName(std::string_view fileName);

// True for a component that names the vertical: UD, UP, DWN, Z, V, U-D, "Up", "Vertical", a
// channel code ending in Z (case ignored; a sensor digit after it allowed).
bool isVerticalComponent(std::string_view component);

// True for a record whose component (the header's, else its name's) is the vertical.
bool isVertical(const Record& record);

// The files of one recording, as the names group them: one folder and one stem, sorted by path.
struct RecordFileGroup {
  std::string stem;  // the folder and the stem ("data/RSN6_IMPVALL.I_I-ELC*.AT2")
  std::vector<std::filesystem::path> files;
};
// The files grouped by folder and stem, the groups sorted by their first file.
std::vector<RecordFileGroup> groupRecordFiles(std::span<const std::filesystem::path> files);

// Why the headers of two records say they are not of one recording: the stations, the event
// times or the sensors both state differ (the message names both); empty where none does.
std::string recordingConflict(const Record& first, const Record& second);

// What put the two records of a pair in one recording.
enum class PairedBy {
  headers,  // both headers state the station and the event time, the same
  names,    // the names, one folder and one stem (componentOfName)
};

struct RecordPairing {
  std::size_t first = 0, second = 0;  // indices into the records, first < second
  PairedBy by = PairedBy::names;
};

// The pairs of horizontal components among `records`, records[k] read from files[k] (`files`
// empty: each from its name, all in one folder). Records are of one recording when their headers
// both state the same station, event time (and sensor, where both state one), or when their files
// are in one folder and have one stem (componentOfName); a recording also holds the records of
// those of its own. The channels of a file of several are a recording by themselves. A
// recording's records are a pair when exactly two of them are horizontal (isVertical false) and
// recordingConflict finds nothing; whether pairComponents accepts them is a further question.
// The pairs are in the order of their first records. Throws: std::invalid_argument for `files`
// neither empty nor of the records' size.
std::vector<RecordPairing> horizontalPairs(std::span<const Record> records,
                                           std::span<const std::filesystem::path> files = {});

}  // namespace structnum

#endif  // STRUCTNUM_PAIRS_HPP
