// The record index's speed, printed: N synthetic pairs (AT2 files of two components, 20 s at
// 0.01 s by default) written to a folder, indexed from scratch on every processor given (reading,
// hashing, the measures, the spectra of both components and RotD50/RotD100 at the 111 standard
// periods, writing SQLite), indexed again with nothing changed, and the selection of 11 pairs
// over all of them, timed five times (the median printed). --json also prints the figures as one
// line of JSON (for bench/run_all.py).
//   index_bench [--pairs N] [--samples M] [--jobs J] [--dir FOLDER] [--keep] [--json]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "structnum/record_index.hpp"
#include "structnum/spectra.hpp"
#include "structnum/targets.hpp"

namespace {

namespace fs = std::filesystem;

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Pair k: two components of sines under an envelope, different for every pair; three pairs an
// event, 40 events a magnitude step.
void writePair(const fs::path& folder, std::size_t k, std::size_t samples) {
  const std::size_t event = k / 3;
  for (const int azimuth : {90, 360}) {
    char name[64];
    std::snprintf(name, sizeof name, "P%05zu_SYN%03d.AT2", k, azimuth);
    std::ofstream out(folder / name);
    out << "PEER NGA STRONG MOTION DATABASE RECORD\n";
    out << "Event-" << event << ", 1/1/2000, Station-" << k << ", " << azimuth << "\n";
    out << "ACCELERATION TIME SERIES IN UNITS OF G\n";
    out << "NPTS=" << samples << ", DT= .0100 SEC\n";
    const double phase = azimuth == 90 ? 0.0 : 1.3;
    const double f1 = 0.3 + 0.17 * static_cast<double>(k % 23);
    const double f2 = 1.5 + 0.41 * static_cast<double>(k % 17);
    const double amplitude = 0.05 + 0.01 * static_cast<double>(k % 29);
    char value[32];
    std::string text;
    for (std::size_t i = 0; i < samples; ++i) {
      const double t = 0.01 * static_cast<double>(i);
      const double a = amplitude * t * std::exp(-t / 3.0) *
                       (std::sin(6.283185307179586 * f1 * t + phase) +
                        0.5 * std::sin(6.283185307179586 * f2 * t + 2.0 * phase));
      std::snprintf(value, sizeof value, "%15.7E", a);
      text += value;
      if (i % 5 == 4 || i + 1 == samples) text += '\n';
    }
    out << text;
  }
}

struct Options {
  std::size_t pairs = 10000, samples = 2000;
  unsigned jobs = structnum::defaultJobs();
  fs::path dir = fs::temp_directory_path() / "structnum_index_bench";
  bool keep = false, json = false;
};

// The options of the command line, or false (with the usage printed) on one it does not know.
bool parseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool value = i + 1 < argc;
    if (a == "--pairs" && value) {
      o.pairs = std::strtoul(argv[++i], nullptr, 10);
    } else if (a == "--samples" && value) {
      o.samples = std::strtoul(argv[++i], nullptr, 10);
    } else if (a == "--jobs" && value) {
      o.jobs = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (a == "--dir" && value) {
      o.dir = argv[++i];
    } else if (a == "--keep") {
      o.keep = true;
    } else if (a == "--json") {
      o.json = true;
    } else {
      std::fprintf(stderr,
                   "usage: %s [--pairs N] [--samples M] [--jobs J] [--dir D] [--keep] "
                   "[--json]\n",
                   argv[0]);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parseOptions(argc, argv, o)) return 2;
  const std::size_t pairs = o.pairs, samples = o.samples;
  const unsigned jobs = o.jobs;
  const fs::path dir = o.dir;
  fs::remove_all(dir);
  fs::create_directories(dir / "records");
  auto start = std::chrono::steady_clock::now();
  for (std::size_t k = 0; k < pairs; ++k) writePair(dir / "records", k, samples);
  const double writeTime = seconds(start);
  std::printf("wrote %zu pairs (%zu files of %zu samples) in %.1f s\n", pairs, 2 * pairs, samples,
              writeTime);
  std::uintmax_t textBytes = 0;
  for (const auto& file : fs::directory_iterator(dir / "records")) textBytes += file.file_size();

  const fs::path db = dir / "records.sqlite";
  const std::vector<fs::path> inputs{dir / "records"};
  structnum::IndexOptions options;
  options.jobs = jobs;
  start = std::chrono::steady_clock::now();
  const structnum::IndexSummary built = structnum::buildRecordIndex(inputs, db, options);
  const double buildTime = seconds(start);
  std::printf(
      "index from scratch, %u threads: %.2f s, %.0f pairs/s (%zu pairs, %zu records, %zu "
      "failed)\n",
      jobs, buildTime, static_cast<double>(built.pairs) / buildTime, built.pairs, built.records,
      built.failed);
  start = std::chrono::steady_clock::now();
  const structnum::IndexSummary again = structnum::buildRecordIndex(inputs, db, options);
  const double againTime = seconds(start);
  std::printf("index again, nothing changed: %.2f s (%zu unchanged)\n", againTime, again.unchanged);

  const std::vector<double> periods(structnum::kStandardPeriods.begin(),
                                    structnum::kStandardPeriods.end());
  structnum::SelectionRequest request;
  request.target = structnum::asce7Spectrum({1.0, 0.6, 8.0, false}, periods);
  request.count = 11;
  request.maxPerEvent = 3;
  std::vector<double> times;
  std::size_t candidates = 0;
  for (int k = 0; k < 5; ++k) {
    start = std::chrono::steady_clock::now();
    const structnum::Selection s = structnum::selectRecords(db, request);
    times.push_back(seconds(start));
    candidates = s.candidates;
  }
  std::sort(times.begin(), times.end());
  std::printf("selection of 11 over %zu candidates: median %.3f s (of 5: %.3f to %.3f s)\n",
              candidates, times[2], times.front(), times.back());
  const double databaseMb = static_cast<double>(fs::file_size(db)) / 1e6;
  std::printf("database: %.1f MB\n", databaseMb);
  if (o.json) {
    std::printf(
        "{\"name\": \"index\", \"pairs\": %zu, \"samples\": %zu, \"text_mb\": %.6g, "
        "\"write_s\": %.6g, \"threads\": %u, \"build_s\": %.6g, \"indexed_pairs\": %zu, "
        "\"records\": %zu, \"failed\": %zu, \"pairs_per_s\": %.6g, \"again_s\": %.6g, "
        "\"unchanged\": %zu, \"candidates\": %zu, \"select_median_s\": %.6g, "
        "\"select_min_s\": %.6g, \"select_max_s\": %.6g, \"database_mb\": %.6g}\n",
        pairs, samples, static_cast<double>(textBytes) / 1e6, writeTime, jobs, buildTime,
        built.pairs, built.records, built.failed, static_cast<double>(built.pairs) / buildTime,
        againTime, again.unchanged, candidates, times[2], times.front(), times.back(), databaseMb);
  }
  if (!o.keep) fs::remove_all(dir);
  return 0;
}
