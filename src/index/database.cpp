// The index room (src/index): SQLite's statements and transactions, and the tables of the index.
#include "index/database.hpp"

#include <sqlite3.h>

#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "structnum/record_index.hpp"

namespace structnum::internal {

namespace {

// The kind of database the meta table names, beside its version.
constexpr std::string_view kSchemaName = "structnum-record-index";

// Version 1 of the tables (docs/index-schema.md). Every record row belongs to a file row and every
// pair and spectrum row to its records: removing a file's row removes all that came of it.
constexpr const char* kTables = R"sql(
CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE periods (period_index INTEGER PRIMARY KEY, period_s REAL NOT NULL);
CREATE TABLE files (
  file_id INTEGER PRIMARY KEY,
  path TEXT NOT NULL UNIQUE,
  recording TEXT NOT NULL,
  content_hash TEXT NOT NULL,
  size_bytes INTEGER NOT NULL,
  format TEXT,
  error TEXT,
  note TEXT);
CREATE INDEX files_recording ON files (recording);
CREATE TABLE records (
  record_id INTEGER PRIMARY KEY,
  file_id INTEGER NOT NULL REFERENCES files (file_id) ON DELETE CASCADE,
  channel INTEGER NOT NULL,
  title TEXT, station TEXT, component TEXT, vertical INTEGER NOT NULL, sensor TEXT,
  event_time TEXT, event TEXT, magnitude_text TEXT, magnitude REAL,
  file_unit TEXT NOT NULL, time_step_s REAL NOT NULL, samples INTEGER NOT NULL,
  duration_s REAL NOT NULL,
  pga_g REAL, pgv_cm_s REAL, pgd_cm REAL, arias_m_s REAL, d5_75_s REAL, d5_95_s REAL,
  cav_cm_s REAL, cav5_cm_s REAL, cav_std_cm_s REAL, spectrum_intensity_cm REAL);
CREATE INDEX records_file ON records (file_id);
CREATE TABLE pairs (
  pair_id INTEGER PRIMARY KEY,
  record_1 INTEGER NOT NULL REFERENCES records (record_id) ON DELETE CASCADE,
  record_2 INTEGER NOT NULL REFERENCES records (record_id) ON DELETE CASCADE,
  station TEXT, event TEXT, magnitude REAL,
  time_step_s REAL NOT NULL, samples INTEGER NOT NULL, duration_s REAL NOT NULL,
  pga_rotd50_g REAL, pga_rotd100_g REAL, pgv_rotd50_cm_s REAL, pgv_rotd100_cm_s REAL);
CREATE INDEX pairs_record_1 ON pairs (record_1);
CREATE INDEX pairs_record_2 ON pairs (record_2);
CREATE TABLE record_spectra (
  record_id INTEGER NOT NULL REFERENCES records (record_id) ON DELETE CASCADE,
  damping REAL NOT NULL, psa_g BLOB NOT NULL, PRIMARY KEY (record_id, damping));
CREATE TABLE pair_spectra (
  pair_id INTEGER NOT NULL REFERENCES pairs (pair_id) ON DELETE CASCADE,
  damping REAL NOT NULL, rotd50_g BLOB NOT NULL, rotd100_g BLOB NOT NULL,
  PRIMARY KEY (pair_id, damping));
)sql";

bool holdsIndexOrFails(Database& db);

}  // namespace

Database::Database(const std::filesystem::path& path, bool readOnly) : name_(path.string()) {
  const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  if (sqlite3_open_v2(name_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error(name_ + ": cannot be opened: " + message);
  }
  sqlite3_busy_timeout(db_, 60000);
  exec("PRAGMA foreign_keys = ON");
}

Database::~Database() { sqlite3_close(db_); }

void Database::exec(std::string_view sql) {
  const std::string text(sql);
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(text);
}

std::int64_t Database::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

void Database::fail(std::string_view what) const {
  const std::string w(what.substr(0, what.find('\n')));
  throw std::runtime_error(name_ + ": " + sqlite3_errmsg(db_) + " (in " + w + ")");
}

Statement::Statement(Database& db, std::string_view sql) : db_(db) {
  if (sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &statement_,
                         nullptr) != SQLITE_OK) {
    db.fail(sql);
  }
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement& Statement::bind(int index, double value) {
  if (sqlite3_bind_double(statement_, index, value) != SQLITE_OK) db_.fail("bind");
  return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) db_.fail("bind");
  return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
  if (sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK) {
    db_.fail("bind");
  }
  return *this;
}

Statement& Statement::bind(int index, std::span<const double> blob) {
  std::string bytes(blob.size() * sizeof(double), '\0');
  for (std::size_t k = 0; k < blob.size(); ++k) {
    auto bits = std::bit_cast<std::uint64_t>(blob[k]);
    for (std::size_t b = 0; b < 8; ++b) {
      bytes[8 * k + b] = static_cast<char>(static_cast<unsigned char>(bits & 0xffU));
      bits >>= 8;
    }
  }
  if (sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK) {
    db_.fail("bind");
  }
  return *this;
}

Statement& Statement::bindNull(int index) {
  if (sqlite3_bind_null(statement_, index) != SQLITE_OK) db_.fail("bind");
  return *this;
}

Statement& Statement::bind(int index, const std::optional<double>& value) {
  return value ? bind(index, *value) : bindNull(index);
}

bool Statement::step() {
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  db_.fail(sqlite3_sql(statement_));
}

void Statement::reset() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

bool Statement::isNull(int column) const {
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}
double Statement::real(int column) const { return sqlite3_column_double(statement_, column); }
std::int64_t Statement::integer(int column) const {
  return sqlite3_column_int64(statement_, column);
}
std::string Statement::text(int column) const {
  const unsigned char* t = sqlite3_column_text(statement_, column);
  return t ? std::string(reinterpret_cast<const char*>(t),
                         static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
           : std::string();
}

std::vector<double> Statement::doubles(int column) const {
  const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement_, column));
  const auto n = static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)) / 8;
  std::vector<double> values(n);
  for (std::size_t k = 0; k < n; ++k) {
    std::uint64_t bits = 0;
    for (std::size_t b = 8; b-- > 0;) bits = (bits << 8) | bytes[8 * k + b];
    values[k] = std::bit_cast<double>(bits);
  }
  return values;
}

Transaction::Transaction(Database& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  if (open_) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
  db_.exec("COMMIT");
  open_ = false;
}

bool holdsIndex(Database& db) {
  try {
    return holdsIndexOrFails(db);
  } catch (const RecordIndexError&) {
    throw;
  } catch (const std::runtime_error& e) {
    throw RecordIndexError(std::string(e.what()) + ": not a structnum record index");
  }
}

namespace {

bool holdsIndexOrFails(Database& db) {
  Statement version(db, "PRAGMA user_version");
  version.step();
  const std::int64_t userVersion = version.integer(0);
  Statement tables(db, "SELECT count(*) FROM sqlite_master");
  tables.step();
  const std::int64_t objects = tables.integer(0);
  if (userVersion == 0 && objects == 0) return false;
  std::optional<std::string> schema;
  Statement meta(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'meta'");
  meta.step();
  if (meta.integer(0) == 1) schema = metaValue(db, "schema");
  if (!schema || *schema != kSchemaName) {
    throw RecordIndexError(db.name() + ": not a structnum record index (no meta row schema = '" +
                           std::string(kSchemaName) + "'); it is left as it is");
  }
  if (userVersion != kRecordIndexSchemaVersion) {
    throw RecordIndexError(db.name() + ": a record index of schema version " +
                           std::to_string(userVersion) + ", and this structnum reads and writes " +
                           "version " + std::to_string(kRecordIndexSchemaVersion) +
                           " only; it is left as it is (build a new index)");
  }
  return true;
}

}  // namespace

void createIndexTables(Database& db, std::span<const double> periods, std::string_view generator) {
  Transaction t(db);
  db.exec(kTables);
  db.exec("PRAGMA user_version = " + std::to_string(kRecordIndexSchemaVersion));
  setMetaValue(db, "schema", kSchemaName);
  setMetaValue(db, "schema_version", std::to_string(kRecordIndexSchemaVersion));
  setMetaValue(db, "generator", generator);
  setMetaValue(db, "spectrum_unit", "g");
  setMetaValue(db, "content_hash", "fnv1a-64");
  setMetaValue(db, "spectra_encoding", "float64-little-endian");
  setMetaValue(db, "dampings", "0.05");
  std::string list;
  Statement insert(db, "INSERT INTO periods (period_index, period_s) VALUES (?, ?)");
  for (std::size_t k = 0; k < periods.size(); ++k) {
    insert.bind(1, static_cast<std::int64_t>(k)).bind(2, periods[k]);
    insert.step();
    insert.reset();
    list += (k == 0 ? "" : ",") + exactText(periods[k]);
  }
  setMetaValue(db, "periods", list);
  t.commit();
}

std::optional<std::string> metaValue(Database& db, std::string_view key) {
  Statement s(db, "SELECT value FROM meta WHERE key = ?");
  s.bind(1, key);
  if (!s.step()) return std::nullopt;
  return s.text(0);
}

void setMetaValue(Database& db, std::string_view key, std::string_view value) {
  Statement s(db,
              "INSERT INTO meta (key, value) VALUES (?, ?) "
              "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
  s.bind(1, key).bind(2, value);
  s.step();
}

std::string exactText(double value) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc{} ? std::string(buffer, end) : std::string("nan");
}

std::vector<double> parseNumberList(const std::string& text) {
  std::vector<double> values;
  std::size_t begin = 0;
  while (begin <= text.size() && !text.empty()) {
    const std::size_t comma = text.find(',', begin);
    const std::string item = text.substr(begin, comma == std::string::npos ? comma : comma - begin);
    values.push_back(std::stod(item));
    if (comma == std::string::npos) break;
    begin = comma + 1;
  }
  return values;
}

}  // namespace structnum::internal
