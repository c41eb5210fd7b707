// The index room (src/index): one recording (a group of files) read and computed into the rows
// the index stores, apart from the database, so that recordings are computed on the pool's
// threads while one writer stores them.
#ifndef STRUCTNUM_INDEX_RECORDING_HPP
#define STRUCTNUM_INDEX_RECORDING_HPP

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "structnum/measures.hpp"
#include "structnum/record_index.hpp"

namespace structnum::internal {

// A file found, with what identifies its content.
struct FoundFile {
  std::filesystem::path path;
  std::string hash;  // FNV-1a 64 of the bytes, 16 hexadecimal digits; empty if unreadable
  std::int64_t size = 0;
};

struct FileRow {
  std::string path, hash, format, error, note;
  std::int64_t size = 0;
};

struct RecordRow {
  std::size_t file = 0;  // in the recording's files
  int channel = 0;
  std::string title, station, component, sensor, eventTime, event, magnitudeText, fileUnit;
  bool vertical = false;
  std::optional<double> magnitude;
  double timeStep = 0.0, duration = 0.0;
  std::int64_t samples = 0;
  RecordMeasures measures;
  std::vector<std::vector<double>> psa;  // per damping, at the index's periods, in g
};

struct PairRow {
  std::size_t record1 = 0, record2 = 0;  // in the recording's records
  std::string station, event;
  std::optional<double> magnitude;
  double timeStep = 0.0, duration = 0.0;
  std::int64_t samples = 0;
  RotDPeakMotions peaks;                             // in g and g s
  std::vector<std::vector<double>> rotd50, rotd100;  // per damping
};

struct RecordingRows {
  std::string recording;
  std::vector<FileRow> files;
  std::vector<RecordRow> records;
  std::vector<PairRow> pairs;
};

// The FNV-1a 64 hash of a file's bytes and its size. Throws: std::runtime_error when unreadable.
FoundFile hashFile(const std::filesystem::path& path);

// Reads the recording's files and computes their rows; a file that cannot be read or computed is
// a file row with its error, never an exception (but for running out of memory).
RecordingRows computeRecording(const RecordFileGroup& group,
                               std::span<const FoundFile> files,
                               std::span<const double> periods,
                               std::span<const double> dampings,
                               const std::optional<AccelerationUnit>& unit);

}  // namespace structnum::internal

#endif  // STRUCTNUM_INDEX_RECORDING_HPP
