// Every row of every table of a database as text, in the order of each table's first column, to
// compare two databases row for row (values as SQLite's quote() writes them, blobs in hex).
#ifndef STRUCTNUM_TESTS_INDEX_DATABASE_DUMP_HPP
#define STRUCTNUM_TESTS_INDEX_DATABASE_DUMP_HPP

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace structnum::testing {

inline std::vector<std::string> queryTexts(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
    throw std::runtime_error(sqlite3_errmsg(db));
  }
  std::vector<std::string> rows;
  while (sqlite3_step(s) == SQLITE_ROW) {
    std::string row;
    for (int c = 0; c < sqlite3_column_count(s); ++c) {
      const unsigned char* t = sqlite3_column_text(s, c);
      row += (c ? "|" : "") + std::string(t ? reinterpret_cast<const char*>(t) : "NULL");
    }
    rows.push_back(row);
  }
  sqlite3_finalize(s);
  return rows;
}

// The rows of every table, each line "table: values".
inline std::vector<std::string> databaseRows(const std::filesystem::path& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    throw std::runtime_error("cannot open " + path.string());
  }
  std::vector<std::string> all;
  for (const std::string& table :
       queryTexts(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
    std::vector<std::string> columns;
    for (const std::string& c :
         queryTexts(db, "SELECT name FROM pragma_table_info('" + table + "') ORDER BY cid")) {
      columns.push_back("quote(" + c + ")");
    }
    std::string list;
    for (const std::string& c : columns) list += (list.empty() ? "" : ", ") + c;
    for (const std::string& row :
         queryTexts(db, "SELECT " + list + " FROM " + table + " ORDER BY 1, 2")) {
      all.push_back(table + ": " + row);
    }
  }
  all.push_back("user_version: " + queryTexts(db, "PRAGMA user_version").front());
  sqlite3_close(db);
  return all;
}

}  // namespace structnum::testing

#endif  // STRUCTNUM_TESTS_INDEX_DATABASE_DUMP_HPP
