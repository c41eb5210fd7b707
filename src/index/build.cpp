// The index room (src/index): the index built, incrementally, in batches computed on the pool
// and committed by one writer thread, one transaction a batch.
#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "index/database.hpp"
#include "index/recording.hpp"
#include "structnum/parallel.hpp"
#include "structnum/record_index.hpp"
#include "structnum/version.hpp"

namespace structnum {

namespace {

namespace fs = std::filesystem;
using internal::Database;
using internal::FoundFile;
using internal::RecordingRows;
using internal::Statement;
using internal::Transaction;

// Files of a folder that are never records: documents, archives, images, databases.
bool isSkipped(const fs::path& file) {
  const std::string name = file.filename().string();
  if (name.empty() || name[0] == '.') return true;
  std::string ext = file.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const std::set<std::string> kSkipped = {
      ".md",  ".pdf",    ".json",    ".html",       ".htm",        ".xml",     ".zip",
      ".gz",  ".tar",    ".png",     ".jpg",        ".jpeg",       ".svg",     ".py",
      ".db",  ".sqlite", ".sqlite3", ".sqlite-wal", ".sqlite-shm", ".db-wal",  ".db-shm",
      ".doc", ".docx",   ".xlsx",    ".sh",         ".exe",        ".journal", ".bz2"};
  return kSkipped.count(ext) > 0 || name.ends_with("-wal") || name.ends_with("-shm") ||
         name.ends_with("-journal");
}

// Every record file under the inputs, by its absolute path.
std::vector<fs::path> findFiles(std::span<const fs::path> inputs, const fs::path& database) {
  std::vector<fs::path> files;
  std::error_code ec;
  const fs::path db = fs::weakly_canonical(database, ec);
  for (const fs::path& input : inputs) {
    if (fs::is_regular_file(input)) {
      files.push_back(input);
      continue;
    }
    if (!fs::is_directory(input)) {
      throw std::invalid_argument("inputs: '" + input.string() +
                                  "' is neither a folder nor a file");
    }
    for (auto it = fs::recursive_directory_iterator(input);
         it != fs::recursive_directory_iterator(); ++it) {
      if (it->is_directory() && it->path().filename().string().starts_with(".")) {
        it.disable_recursion_pending();
        continue;
      }
      if (!it->is_regular_file() || isSkipped(it->path())) continue;
      if (fs::weakly_canonical(it->path(), ec) == db) continue;
      files.push_back(it->path());
    }
  }
  for (fs::path& file : files) file = fs::absolute(file).lexically_normal();
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  return files;
}

// The file rows already in the database: path -> (hash, recording).
std::map<std::string, std::pair<std::string, std::string>> storedFiles(Database& db) {
  std::map<std::string, std::pair<std::string, std::string>> stored;
  Statement s(db, "SELECT path, content_hash, recording FROM files");
  while (s.step()) stored[s.text(0)] = {s.text(1), s.text(2)};
  return stored;
}

void deleteFile(Statement& del, const std::string& path) {
  del.bind(1, path);
  del.step();
  del.reset();
}

// Writes one recording's rows (its files' old rows removed first) within the open transaction.
struct Writer {
  explicit Writer(Database& db)
      : deleteByPath(db, "DELETE FROM files WHERE path = ?"),
        deleteByRecording(db, "DELETE FROM files WHERE recording = ?"),
        insertFile(db,
                   "INSERT INTO files (path, recording, content_hash, size_bytes, format, "
                   "error, note) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        insertRecord(db,
                     "INSERT INTO records (file_id, channel, title, station, component, "
                     "vertical, sensor, event_time, event, magnitude_text, magnitude, "
                     "file_unit, time_step_s, samples, duration_s, pga_g, pgv_cm_s, pgd_cm, "
                     "arias_m_s, d5_75_s, d5_95_s, cav_cm_s, cav5_cm_s, cav_std_cm_s, "
                     "spectrum_intensity_cm) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                     "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        insertRecordSpectrum(db,
                             "INSERT INTO record_spectra (record_id, damping, psa_g) VALUES "
                             "(?, ?, ?)"),
        insertPair(db,
                   "INSERT INTO pairs (record_1, record_2, station, event, magnitude, "
                   "time_step_s, samples, duration_s, pga_rotd50_g, pga_rotd100_g, "
                   "pgv_rotd50_cm_s, pgv_rotd100_cm_s) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                   "?, ?)"),
        insertPairSpectrum(db,
                           "INSERT INTO pair_spectra (pair_id, damping, rotd50_g, rotd100_g) "
                           "VALUES (?, ?, ?, ?)"),
        db_(db) {}

  void write(const RecordingRows& rows, std::span<const double> dampings) {
    deleteByRecording.bind(1, rows.recording);
    deleteByRecording.step();
    deleteByRecording.reset();
    std::vector<std::int64_t> fileIds, recordIds;
    const auto text = [](Statement& s, int i, const std::string& t) {
      if (t.empty()) {
        s.bindNull(i);
      } else {
        s.bind(i, t);
      }
    };
    for (const internal::FileRow& f : rows.files) {
      deleteFile(deleteByPath, f.path);
      insertFile.bind(1, f.path).bind(2, rows.recording).bind(3, f.hash).bind(4, f.size);
      text(insertFile, 5, f.format);
      text(insertFile, 6, f.error);
      text(insertFile, 7, f.note);
      insertFile.step();
      insertFile.reset();
      fileIds.push_back(db_.lastInsertId());
    }
    for (const internal::RecordRow& r : rows.records) {
      Statement& s = insertRecord;
      s.bind(1, fileIds[r.file]).bind(2, static_cast<std::int64_t>(r.channel));
      text(s, 3, r.title);
      text(s, 4, r.station);
      text(s, 5, r.component);
      s.bind(6, static_cast<std::int64_t>(r.vertical ? 1 : 0));
      text(s, 7, r.sensor);
      text(s, 8, r.eventTime);
      text(s, 9, r.event);
      text(s, 10, r.magnitudeText);
      s.bind(11, r.magnitude);
      s.bind(12, r.fileUnit).bind(13, r.timeStep).bind(14, r.samples).bind(15, r.duration);
      const RecordMeasures& m = r.measures;
      s.bind(16, m.peaks.pga).bind(17, m.peaks.pgv).bind(18, m.peaks.pgd).bind(19, m.arias);
      s.bind(20, m.d5_75).bind(21, m.d5_95).bind(22, m.cav).bind(23, m.cav5);
      s.bind(24, m.cavStd).bind(25, m.spectrumIntensity);
      s.step();
      s.reset();
      const std::int64_t id = db_.lastInsertId();
      recordIds.push_back(id);
      for (std::size_t d = 0; d < dampings.size(); ++d) {
        insertRecordSpectrum.bind(1, id).bind(2, dampings[d]).bind(3, std::span(r.psa[d]));
        insertRecordSpectrum.step();
        insertRecordSpectrum.reset();
      }
    }
    constexpr double kCmPerG = 980.665;
    for (const internal::PairRow& p : rows.pairs) {
      Statement& s = insertPair;
      s.bind(1, recordIds[p.record1]).bind(2, recordIds[p.record2]);
      text(s, 3, p.station);
      text(s, 4, p.event);
      s.bind(5, p.magnitude).bind(6, p.timeStep).bind(7, p.samples).bind(8, p.duration);
      s.bind(9, p.peaks.rotd50.pga).bind(10, p.peaks.rotd100.pga);
      s.bind(11, p.peaks.rotd50.pgv * kCmPerG).bind(12, p.peaks.rotd100.pgv * kCmPerG);
      s.step();
      s.reset();
      const std::int64_t id = db_.lastInsertId();
      for (std::size_t d = 0; d < dampings.size(); ++d) {
        insertPairSpectrum.bind(1, id).bind(2, dampings[d]);
        insertPairSpectrum.bind(3, std::span(p.rotd50[d])).bind(4, std::span(p.rotd100[d]));
        insertPairSpectrum.step();
        insertPairSpectrum.reset();
      }
    }
  }

  Statement deleteByPath, deleteByRecording, insertFile, insertRecord, insertRecordSpectrum,
      insertPair, insertPairSpectrum;

 private:
  Database& db_;
};

// Batches handed from the computing threads to the writer: at most two waiting.
class BatchQueue {
 public:
  void push(std::vector<RecordingRows> batch) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return batches_.size() < 2 || failed_; });
    if (failed_) return;
    batches_.push_back(std::move(batch));
    ready_.notify_one();
  }
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    ready_.notify_one();
  }
  // False once closed and empty.
  bool pop(std::vector<RecordingRows>& batch) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !batches_.empty() || closed_; });
    if (batches_.empty()) return false;
    batch = std::move(batches_.front());
    batches_.pop_front();
    room_.notify_one();
    return true;
  }
  void fail(std::exception_ptr e) {
    std::lock_guard lock(mutex_);
    failed_ = true;
    error_ = e;
    room_.notify_all();
  }
  std::exception_ptr error() {
    std::lock_guard lock(mutex_);
    return error_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::deque<std::vector<RecordingRows>> batches_;
  bool closed_ = false, failed_ = false;
  std::exception_ptr error_;
};

std::vector<double> mergedDampings(std::span<const double> given, const std::string& stored) {
  std::vector<double> dampings = internal::parseNumberList(stored);
  dampings.push_back(0.05);
  for (const double d : given) {
    if (!(d >= 0.0 && d < 1.0)) {
      throw std::invalid_argument("dampings: " + internal::exactText(d) + " is not in [0, 1)");
    }
    dampings.push_back(d);
  }
  std::sort(dampings.begin(), dampings.end());
  dampings.erase(std::unique(dampings.begin(), dampings.end()), dampings.end());
  return dampings;
}

std::string joined(std::span<const double> values) {
  std::string s;
  for (const double v : values) s += (s.empty() ? "" : ",") + internal::exactText(v);
  return s;
}

std::size_t countRows(Database& db, const char* table) {
  Statement s(db, std::string("SELECT count(*) FROM ") + table);
  s.step();
  return static_cast<std::size_t>(s.integer(0));
}

bool isUnder(const std::string& path, std::span<const fs::path> inputs) {
  for (const fs::path& input : inputs) {
    const std::string folder = fs::absolute(input).lexically_normal().generic_string();
    if (path == folder) return true;
    const std::string prefix = folder.ends_with("/") ? folder : folder + "/";
    if (fs::is_directory(input) && path.starts_with(prefix)) return true;
  }
  return false;
}

}  // namespace

IndexSummary buildRecordIndex(std::span<const fs::path> inputs,
                              const fs::path& database,
                              const IndexOptions& options) {
  if (options.jobs == 0) throw std::invalid_argument("jobs: 0; give at least 1");
  if (options.batchSize == 0) throw std::invalid_argument("batchSize: 0; give at least 1");
  for (const double d : options.dampings) {
    if (!(d >= 0.0 && d < 1.0)) {
      throw std::invalid_argument("dampings: " + internal::exactText(d) + " is not in [0, 1)");
    }
  }
  const std::vector<fs::path> paths = findFiles(inputs, database);
  Database db(database, false);
  if (!internal::holdsIndex(db)) {
    internal::createIndexTables(db, kStandardPeriods,
                                "structnum " + std::string(structnum::version()));
  }
  db.exec("PRAGMA journal_mode = WAL");
  db.exec("PRAGMA synchronous = NORMAL");
  const std::vector<double> periods =
      internal::parseNumberList(*internal::metaValue(db, "periods"));
  const std::string storedDampings = internal::metaValue(db, "dampings").value_or("0.05");
  const std::vector<double> dampings = mergedDampings(options.dampings, storedDampings);
  const bool newDampings = joined(dampings) != storedDampings;

  IndexSummary summary;
  summary.files = paths.size();
  // Every file's content hash, on the pool.
  std::vector<FoundFile> found(paths.size());
  parallelFor(paths.size(), options.jobs, [&](std::size_t k) {
    try {
      found[k] = internal::hashFile(paths[k]);
    } catch (const std::runtime_error&) {
      found[k] = FoundFile{paths[k], "", 0};
    }
  });
  std::map<fs::path, std::size_t> foundIndex;
  for (std::size_t k = 0; k < found.size(); ++k) foundIndex[found[k].path] = k;

  const std::vector<RecordFileGroup> groups = groupRecordFiles(paths);
  auto stored = storedFiles(db);
  // A recording is up to date when its files, and only they, are stored under it with the same
  // content (and no damping was added).
  std::map<std::string, std::size_t> storedPerRecording;
  for (const auto& [path, value] : stored) ++storedPerRecording[value.second];
  std::vector<std::size_t> stale;
  std::set<std::string> current;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    bool upToDate = !newDampings && storedPerRecording[groups[g].stem] == groups[g].files.size();
    for (const fs::path& file : groups[g].files) {
      const std::string key = file.generic_string();
      current.insert(key);
      const auto it = stored.find(key);
      const FoundFile& f = found[foundIndex[file]];
      upToDate = upToDate && it != stored.end() && !f.hash.empty() && it->second.first == f.hash &&
                 it->second.second == groups[g].stem;
    }
    if (upToDate) {
      summary.unchanged += groups[g].files.size();
    } else {
      stale.push_back(g);
    }
  }
  // Files indexed before under a folder given and gone now.
  {
    Transaction t(db);
    Statement del(db, "DELETE FROM files WHERE path = ?");
    for (const auto& [path, value] : stored) {
      if (current.count(path) == 0 && isUnder(path, inputs)) {
        deleteFile(del, path);
        ++summary.removed;
      }
    }
    if (newDampings) internal::setMetaValue(db, "dampings", joined(dampings));
    t.commit();
  }

  // The stale recordings in batches: computed on the pool, written by one thread.
  BatchQueue queue;
  IndexProgress progress{0, stale.size()};
  std::thread writer([&] {
    try {
      Writer w(db);
      std::vector<RecordingRows> batch;
      while (queue.pop(batch)) {
        Transaction t(db);
        for (const RecordingRows& rows : batch) w.write(rows, dampings);
        t.commit();
        progress.groupsDone += batch.size();
        for (const RecordingRows& rows : batch) {
          summary.indexed += rows.files.size();
          for (const internal::FileRow& f : rows.files) summary.failed += f.error.empty() ? 0 : 1;
        }
        if (options.progress) options.progress(progress);
      }
    } catch (...) {
      queue.fail(std::current_exception());
    }
  });
  try {
    for (std::size_t first = 0; first < stale.size() && !queue.error();
         first += options.batchSize) {
      const std::size_t n = std::min(options.batchSize, stale.size() - first);
      std::vector<RecordingRows> batch(n);
      parallelFor(n, options.jobs, [&](std::size_t k) {
        const RecordFileGroup& group = groups[stale[first + k]];
        std::vector<FoundFile> files;
        for (const fs::path& file : group.files) files.push_back(found[foundIndex[file]]);
        batch[k] = internal::computeRecording(group, files, periods, dampings, options.unit);
      });
      queue.push(std::move(batch));
    }
  } catch (...) {
    queue.close();
    writer.join();
    throw;
  }
  queue.close();
  writer.join();
  if (const std::exception_ptr e = queue.error()) std::rethrow_exception(e);
  summary.records = countRows(db, "records");
  summary.pairs = countRows(db, "pairs");
  return summary;
}

}  // namespace structnum
