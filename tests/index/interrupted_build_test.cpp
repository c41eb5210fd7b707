// An index build killed (SIGKILL) after some of its batches are committed, and built again: the
// database it resumes to holds the same rows as one built without interruption, and a reader
// reads it while it is built.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "database_dump.hpp"
#include "support/test_data.hpp"
#include "synthetic_records.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPairs = 40;

pid_t startIndex(const fs::path& records, const fs::path& db) {
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string r = records.string(), d = db.string();
    execl(STRUCTNUM_CLI, STRUCTNUM_CLI, "index", r.c_str(), "--db", d.c_str(), "--batch", "1",
          "--jobs", "1", "--quiet", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

int waitFor(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// The files committed so far, read while the build writes (WAL): -1 before the tables exist.
long committedFiles(const fs::path& db) {
  sqlite3* h = nullptr;
  long n = -1;
  if (sqlite3_open_v2(db.string().c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(h, 1000);
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT count(*) FROM files", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
      n = sqlite3_column_int64(s, 0);
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(h);
  return n;
}

TEST(InterruptedIndexBuild, ResumesToTheSameDatabase) {
  const fs::path dir = structnum::testing::privateTempPath("interrupted_index");
  fs::remove_all(dir);
  for (std::size_t k = 0; k < kPairs; ++k) {
    structnum::testing::writeSyntheticPair(dir / "records", k, 4000);
  }
  const fs::path whole = dir / "whole.sqlite", killed = dir / "killed.sqlite";
  ASSERT_TRUE(WIFEXITED(waitFor(startIndex(dir / "records", whole))));

  const pid_t pid = startIndex(dir / "records", killed);
  long seen = -1;
  for (int k = 0; k < 20000 && seen < 6; ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    seen = committedFiles(killed);
  }
  kill(pid, SIGKILL);
  const int status = waitFor(pid);
  const long atKill = committedFiles(killed);
  if (WIFSIGNALED(status)) {
    EXPECT_LT(atKill, static_cast<long>(2 * kPairs)) << "killed after the last batch";
  } else {
    std::printf(
        "note: the build ended before it was killed; the resumed build is checked anyway\n");
  }
  ASSERT_TRUE(WIFEXITED(waitFor(startIndex(dir / "records", killed))));
  EXPECT_EQ(structnum::testing::databaseRows(killed), structnum::testing::databaseRows(whole));
  fs::remove_all(dir);
}

}  // namespace
