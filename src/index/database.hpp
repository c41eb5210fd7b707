// The index room (src/index): SQLite held by owners that close what they open and turn every
// failure into an exception naming the database and SQLite's message; the tables of the index and
// the check of a database's kind and version (docs/index-schema.md describes the tables).
#ifndef STRUCTNUM_INDEX_DATABASE_HPP
#define STRUCTNUM_INDEX_DATABASE_HPP

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace structnum::internal {

class Database;

// A prepared statement; its parameters are bound from 1, its columns read from 0.
class Statement {
 public:
  Statement(Database& db, std::string_view sql);
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  Statement& bind(int index, double value);
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, std::span<const double> blob);  // IEEE doubles, little-endian
  Statement& bindNull(int index);
  Statement& bind(int index, const std::optional<double>& value);
  // Steps once: true while a row is there to read.
  bool step();
  // Ready to run again with new parameters.
  void reset();

  bool isNull(int column) const;
  double real(int column) const;
  std::int64_t integer(int column) const;
  std::string text(int column) const;
  std::vector<double> doubles(int column) const;

 private:
  Database& db_;
  sqlite3_stmt* statement_ = nullptr;
};

class Database {
 public:
  // Opens (readOnly) or opens and creates the database, with a busy timeout, so that a reader and
  // the writer of a build wait for each other's locks rather than fail.
  Database(const std::filesystem::path& path, bool readOnly);
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

  void exec(std::string_view sql);
  std::int64_t lastInsertId() const;
  sqlite3* handle() const noexcept { return db_; }
  const std::string& name() const noexcept { return name_; }
  // Throws std::runtime_error naming the database, `what` and SQLite's last message.
  [[noreturn]] void fail(std::string_view what) const;

 private:
  sqlite3* db_ = nullptr;
  std::string name_;
};

// A transaction committed by commit(), rolled back if it is left before.
class Transaction {
 public:
  explicit Transaction(Database& db);
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();
  void commit();

 private:
  Database& db_;
  bool open_ = true;
};

// What the database holds: nothing yet (a new or empty file), or an index of this version.
// Throws: RecordIndexError for any other database (another version, not an index).
bool holdsIndex(Database& db);
// Creates the tables of an empty database, with its meta rows, in one transaction.
void createIndexTables(Database& db, std::span<const double> periods, std::string_view generator);
// The value of a meta key, or nothing.
std::optional<std::string> metaValue(Database& db, std::string_view key);
void setMetaValue(Database& db, std::string_view key, std::string_view value);

// Numbers written so that reading them back gives the same double: the shortest such text.
std::string exactText(double value);
std::vector<double> parseNumberList(const std::string& text);

}  // namespace structnum::internal

#endif  // STRUCTNUM_INDEX_DATABASE_HPP
