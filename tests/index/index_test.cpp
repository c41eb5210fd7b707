// The record index built from synthetic pairs: what it stores, that it is reproducible, that a
// second build changes only what changed, and that it refuses databases of another kind.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "database_dump.hpp"
#include "structnum/record_index.hpp"
#include "structnum/records.hpp"
#include "structnum/spectra.hpp"
#include "support/test_data.hpp"
#include "synthetic_records.hpp"

namespace {

namespace fs = std::filesystem;
using structnum::testing::databaseRows;
using structnum::testing::queryTexts;

constexpr std::size_t kPairs = 12;

class RecordIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("structnum_index_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    for (std::size_t k = 0; k < kPairs; ++k) structnum::testing::writeSyntheticPair(records(), k);
    std::ofstream(records() / "P9999_BAD090.AT2") << "not a record\n";
    std::ofstream(records() / "README.md") << "# not read\n";
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path records() const { return dir_ / "records"; }
  fs::path db(const char* name = "index.sqlite") const { return dir_ / name; }

  structnum::IndexSummary build(const fs::path& database,
                                unsigned jobs = 2,
                                std::size_t batch = 4) {
    structnum::IndexOptions options;
    options.jobs = jobs;
    options.batchSize = batch;
    const std::vector<fs::path> inputs{records()};
    return structnum::buildRecordIndex(inputs, database, options);
  }

  static std::string fileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
};

TEST_F(RecordIndexTest, StoresEveryPairAndTheBadFileWithItsError) {
  const structnum::IndexSummary s = build(db());
  EXPECT_EQ(s.files, 2 * kPairs + 1);  // README.md left out
  EXPECT_EQ(s.indexed, 2 * kPairs + 1);
  EXPECT_EQ(s.failed, 1U);
  EXPECT_EQ(s.records, 2 * kPairs);
  EXPECT_EQ(s.pairs, kPairs);
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db().string().c_str(), &h), SQLITE_OK);
  const auto bad = queryTexts(h, "SELECT error FROM files WHERE path LIKE '%BAD090.AT2'");
  ASSERT_EQ(bad.size(), 1U);
  EXPECT_NE(bad[0].find("BAD090.AT2"), std::string::npos) << bad[0];
  EXPECT_EQ(queryTexts(h,
                       "SELECT count(*) FROM records r JOIN files f USING (file_id) "
                       "WHERE f.error IS NOT NULL")[0],
            "0");
  EXPECT_EQ(queryTexts(h, "SELECT DISTINCT station FROM pairs WHERE station = 'Station-4'").size(),
            1U);
  EXPECT_EQ(queryTexts(h, "SELECT count(DISTINCT event) FROM pairs")[0], "4");
  EXPECT_EQ(queryTexts(h, "PRAGMA journal_mode")[0], "wal");
  sqlite3_close(h);
}

// The stored spectra are those of the records as the library computes them, bit for bit (the
// component of a pair from RotD's angle 0 and 90, which are the components' PSA exactly), and
// RotD100 bounds RotD50 and both components from above.
TEST_F(RecordIndexTest, SpectraAreTheLibrarysBitForBit) {
  build(db());
  const fs::path h1 = structnum::testing::syntheticComponentPath(records(), 5, 90);
  const fs::path h2 = structnum::testing::syntheticComponentPath(records(), 5, 360);
  std::vector<double> frequencies;
  for (const double t : structnum::kStandardPeriods) frequencies.push_back(1.0 / t);
  const std::vector<double> dampings{0.05};
  structnum::SelectionRequest request;
  request.target.periods = {0.01, 20.0};
  request.target.values = {1.0, 1.0};
  request.count = kPairs;
  request.scaleMin = 1e-6;
  request.scaleMax = 1e6;
  const structnum::Selection s = structnum::selectRecords(db(), request);
  std::size_t found = 0;
  for (const structnum::ScaledPair& p : s.suite) {
    if (p.file1 != fs::absolute(h1).lexically_normal().generic_string()) continue;
    ++found;
    EXPECT_EQ(p.file2, fs::absolute(h2).lexically_normal().generic_string());
    for (const auto& [file, stored] : {std::pair{h1, p.psa1}, std::pair{h2, p.psa2}}) {
      const structnum::Record r = structnum::readRecord(file);
      EXPECT_EQ(stored,
                structnum::spectrum(r.samples, r.timeStep, frequencies, dampings).curves[0].psa);
    }
    for (std::size_t j = 0; j < p.rotd50.size(); ++j) {
      EXPECT_LE(p.rotd50[j], p.rotd100[j]);
      EXPECT_LE(p.psa1[j], p.rotd100[j]);
      EXPECT_LE(p.psa2[j], p.rotd100[j]);
    }
  }
  EXPECT_EQ(found, 1U);
}

TEST_F(RecordIndexTest, TwoBuildsGiveTheSameRowsWhateverTheThreadsAndBatches) {
  build(db("a.sqlite"), 1, 1);
  build(db("b.sqlite"), 4, 64);
  EXPECT_EQ(databaseRows(db("a.sqlite")), databaseRows(db("b.sqlite")));
}

TEST_F(RecordIndexTest, ASecondBuildReadsOnlyWhatChanged) {
  build(db());
  const std::vector<std::string> first = databaseRows(db());
  const structnum::IndexSummary again = build(db());
  EXPECT_EQ(again.indexed, 0U);
  EXPECT_EQ(again.unchanged, 2 * kPairs + 1);
  EXPECT_EQ(databaseRows(db()), first);
  // Pair 3 changed (written longer), pair 7 lost a component.
  structnum::testing::writeSyntheticPair(records(), 3, 1200);
  fs::remove(structnum::testing::syntheticComponentPath(records(), 7, 360));
  const structnum::IndexSummary changed = build(db());
  EXPECT_EQ(changed.indexed, 3U);  // pair 3's two files, pair 7's one left
  EXPECT_EQ(changed.removed, 1U);
  EXPECT_EQ(changed.pairs, kPairs - 1);
  EXPECT_EQ(changed.records, 2 * kPairs - 1);
}

// A damping asked for later makes every recording stale once; it is kept from then on.
TEST_F(RecordIndexTest, ADampingAddedLaterIsComputedForEveryRecording) {
  build(db());
  structnum::SelectionRequest request;
  request.target.periods = {0.01, 20.0};
  request.target.values = {0.5, 0.05};
  request.count = 2;
  request.damping = 0.1;
  EXPECT_THROW(structnum::selectRecords(db(), request), structnum::RecordIndexError);
  structnum::IndexOptions options;
  options.dampings = {0.1};
  const std::vector<fs::path> inputs{records()};
  EXPECT_EQ(structnum::buildRecordIndex(inputs, db(), options).indexed, 2 * kPairs + 1);
  EXPECT_EQ(build(db()).indexed, 0U);
  EXPECT_EQ(structnum::selectRecords(db(), request).suite.size(), 2U);
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db().string().c_str(), &h), SQLITE_OK);
  EXPECT_EQ(queryTexts(h, "SELECT value FROM meta WHERE key = 'dampings'")[0], "0.05,0.1");
  EXPECT_EQ(queryTexts(h, "SELECT count(*) FROM pair_spectra")[0], std::to_string(2 * kPairs));
  sqlite3_close(h);
}

TEST_F(RecordIndexTest, ADatabaseOfAnotherKindOrVersionIsLeftAsItIs) {
  {
    build(db());
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db().string().c_str(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, "PRAGMA user_version = 2", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(h);
  }
  {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db("other.sqlite").string().c_str(), &h), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(h, "CREATE TABLE t (x); INSERT INTO t VALUES (1)", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(h);
  }
  std::ofstream(db("text.sqlite")) << "period_s,psa_g\n";
  for (const char* name : {"index.sqlite", "other.sqlite", "text.sqlite"}) {
    const std::string before = fileBytes(db(name));
    EXPECT_THROW(build(db(name)), structnum::RecordIndexError) << name;
    structnum::SelectionRequest request;
    request.target.periods = {0.01, 20.0};
    request.target.values = {1.0, 1.0};
    EXPECT_THROW(structnum::selectRecords(db(name), request), structnum::RecordIndexError) << name;
    EXPECT_EQ(fileBytes(db(name)), before) << name;
  }
}

TEST_F(RecordIndexTest, SelectionHonoursItsConstraints) {
  build(db());
  structnum::SelectionRequest request;
  request.target.periods = {0.01, 20.0};
  request.target.values = {0.5, 0.05};
  request.count = 4;
  request.maxPerEvent = 1;
  request.scaleMin = 0.25;
  request.scaleMax = 4.0;
  const structnum::Selection s = structnum::selectRecords(db(), request);
  ASSERT_EQ(s.suite.size(), 4U);
  EXPECT_EQ(s.candidates, kPairs);
  for (std::size_t k = 0; k < s.suite.size(); ++k) {
    EXPECT_GE(s.suite[k].scaleFactor, 0.25);
    EXPECT_LE(s.suite[k].scaleFactor, 4.0);
    if (k > 0) {
      EXPECT_LE(s.suite[k - 1].misfit, s.suite[k].misfit);
    }
    for (std::size_t m = 0; m < k; ++m) EXPECT_NE(s.suite[m].event, s.suite[k].event);
  }
  // Four events of three pairs each: a fifth pair of another event there is not.
  request.count = 5;
  EXPECT_THROW(structnum::selectRecords(db(), request), structnum::RecordIndexError);
  // No synthetic pair states a magnitude.
  request.count = 1;
  request.magnitudeMin = 5.0;
  request.magnitudeMax = 8.0;
  EXPECT_THROW(structnum::selectRecords(db(), request), structnum::RecordIndexError);
  request.magnitudeMin.reset();
  request.magnitudeMax.reset();
  // A range outside the target.
  request.periodFrom = 0.005;
  EXPECT_THROW(structnum::selectRecords(db(), request), std::invalid_argument);
}

// The real records beside the project: every pair their names and headers make, and none else.
TEST(RecordIndexOfRealRecords, PairsTheComponentsOfEachFormat) {
  STRUCTNUM_REQUIRE_DATA("records/formats/knet/AOM0051801241951.EW");
  const fs::path db = structnum::testing::privateTempPath("index_real.sqlite");
  const std::vector<fs::path> inputs{structnum::testing::dataDir() / "records"};
  const structnum::IndexSummary s = structnum::buildRecordIndex(inputs, db);
  EXPECT_EQ(s.failed, 0U);
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.string().c_str(), &h), SQLITE_OK);
  const std::vector<std::string> pairs = queryTexts(
      h,
      "SELECT replace(f1.path, rtrim(f1.path, replace(f1.path, '/', '')), '') || ' ' || "
      "replace(f2.path, rtrim(f2.path, replace(f2.path, '/', '')), '') FROM pairs p "
      "JOIN records r1 ON r1.record_id = p.record_1 JOIN records r2 ON r2.record_id = p.record_2 "
      "JOIN files f1 ON f1.file_id = r1.file_id JOIN files f2 ON f2.file_id = r2.file_id "
      "ORDER BY f1.path");
  sqlite3_close(h);
  fs::remove(db);
  fs::remove(db.string() + "-wal");
  fs::remove(db.string() + "-shm");
  const std::vector<std::string> expected = {
      "A-CAT090.AT2.smc A-CAT180.AT2.smc",
      "RSN6_IMPVALL.I_I-ELC180.AT2 RSN6_IMPVALL.I_I-ELC270.AT2",
      "RSN8883_14383980_13849090.AT2 RSN8883_14383980_13849360.AT2",
      "Rinaldi228.AT2 Rinaldi318.AT2",
      "ce36456p_CE36456.V2 ce36456p_CE36456.V2",  // two horizontal channels of one file
      "HI.ARS1..HNE.D.20190728.160908.C.ACC.ASC HI.ARS1..HNN.D.20190728.160908.C.ACC.ASC",
      "AICH040010061330.EW2 AICH040010061330.NS2",
      "AOM0051801241951.EW AOM0051801241951.NS",
  };
  EXPECT_EQ(pairs, expected);
}

}  // namespace
