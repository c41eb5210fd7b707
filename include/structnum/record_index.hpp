// An index of one's own records in an SQLite database, and the selection of a suite of pairs
// from it for a target spectrum. The database's tables are described in docs/index-schema.md;
// any SQLite client (Python's standard sqlite3 among them) reads it.
//
// Built only where the library is built with SQLite (STRUCTNUM_SQLITE, the structnum_index
// library); structnum.hpp does not include this header.
#ifndef STRUCTNUM_RECORD_INDEX_HPP
#define STRUCTNUM_RECORD_INDEX_HPP

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "structnum/pairs.hpp"
#include "structnum/records.hpp"
#include "structnum/spectra.hpp"
#include "structnum/targets.hpp"

namespace structnum {

// The version of the tables written here, kept in the database as PRAGMA user_version and in its
// meta table; a database of another version is refused, never changed.
inline constexpr int kRecordIndexSchemaVersion = 1;

// The index groups files into recordings by groupRecordFiles and pairs a recording's records by
// horizontalPairs (structnum/pairs.hpp).

// Progress of an index build, told from the writer's thread after each batch is committed.
struct IndexProgress {
  std::size_t groupsDone = 0, groupsTotal = 0;
};

struct IndexOptions {
  // The dampings of the spectra stored, beside 5 %, which is always stored.
  std::vector<double> dampings;
  unsigned jobs = defaultJobs();
  // Groups (recordings) computed and committed together in one transaction.
  std::size_t batchSize = 64;
  // The unit of records whose file states none; without it such a record is stored as failed.
  std::optional<AccelerationUnit> unit;
  std::function<void(const IndexProgress&)> progress;
};

struct IndexSummary {
  std::size_t files = 0;               // record files found
  std::size_t unchanged = 0;           // of them, already indexed with the same content
  std::size_t indexed = 0;             // read and stored this time
  std::size_t failed = 0;              // stored with their error (of those read this time)
  std::size_t removed = 0;             // indexed before under a folder given, and now gone
  std::size_t records = 0, pairs = 0;  // in the database after the build
};

// Refused databases and requests: another schema version, not a record index, a selection that
// the candidates cannot satisfy. The message says what and why.
class RecordIndexError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Indexes every record file under the given folders (searched recursively; a file given is taken
// as it is) into `database`, created where missing: header facts, content hash, the measures, the
// spectra of every record and the RotD50 and RotD100 of every pair at kStandardPeriods, in g.
// Files already indexed with the same content hash (and the same grouping) are skipped; files
// whose content changed are indexed again, and those gone from a folder given removed. The
// records are computed in batches on `jobs` threads of the process's pool and written by one
// writer thread, each batch in one transaction, so that an interrupted build keeps every batch
// committed and the next build resumes after it. The database is in WAL mode: readers may read
// it while it is built. A file that cannot be read or computed is stored with its error, and the
// build goes on.
// Throws: RecordIndexError for a database of another schema version or another kind (nothing is
// written), std::invalid_argument for a damping outside [0, 1) or jobs 0, a folder that does not
// exist; std::runtime_error when SQLite fails.
IndexSummary buildRecordIndex(std::span<const std::filesystem::path> inputs,
                              const std::filesystem::path& database,
                              const IndexOptions& options = {});

struct SelectionRequest {
  // The target spectrum in g, read at the index's periods by targetAt (log-log).
  TargetSpectrum target;
  std::size_t count = 11;
  // The periods compared: those of the index within [periodFrom, periodTo], inside the target's.
  double periodFrom = 0.1, periodTo = 4.0;
  // The scale factor's bounds: the least-squares factor of scaleFactor() is clamped to them.
  double scaleMin = 0.5, scaleMax = 4.0;
  std::size_t maxPerEvent = 0;                       // 0: no limit
  std::optional<double> magnitudeMin, magnitudeMax;  // pairs without a magnitude then excluded
  PairMeasure measure = PairMeasure::rotd50;
  double damping = 0.05;
};

// One candidate pair scaled to the target.
struct ScaledPair {
  long long pairId = 0;
  std::string file1, file2;        // as indexed
  int channel1 = 0, channel2 = 0;  // within a file of several channels, else 0
  std::string station, event;
  std::optional<double> magnitude;
  double scaleFactor = 0.0;
  bool clamped = false;  // the least-squares factor was outside the bounds
  // The root mean square over the periods compared of ln(target) - ln(scale * spectrum).
  double misfit = 0.0;
  std::vector<double> spectrum;  // the measure at every period of the index, in g, unscaled
  // The measures and the components' spectra, for the code checks (unscaled, in g).
  std::vector<double> rotd50, rotd100, psa1, psa2;
  double pga1 = 0.0, pga2 = 0.0;  // the components' peak ground accelerations [g]
};

struct Selection {
  std::vector<double> periods;  // the index's periods
  std::vector<double> target;   // the target at them (0 outside the target's periods)
  std::size_t firstCompared = 0, lastCompared = 0;  // the periods compared: [first, last]
  std::size_t candidates = 0;                       // pairs passing the constraints
  std::vector<ScaledPair> suite;                    // the chosen pairs, best first
};

// Ranks every pair of the index that passes the constraints by its misfit under its scale factor
// (scaleFactor's least squares over the periods compared, uniform weights: ln s = the mean of
// ln(target) - ln(spectrum), then clamped to the bounds), ties by pair id, and picks the best
// `count`, at most maxPerEvent of one event (a pair's event: the event time its files state, else
// the event its title names). The database is opened read-only.
//
// Throws: std::invalid_argument for a target checkTarget refuses, a period range empty or outside
// the target, scale bounds not 0 < min <= max, count 0; RecordIndexError for a database that is
// not an index of this version or holds no spectra at the damping, and when fewer than `count`
// pairs are left by the constraints (naming how many).
Selection selectRecords(const std::filesystem::path& database, const SelectionRequest& request);

}  // namespace structnum

#endif  // STRUCTNUM_RECORD_INDEX_HPP
