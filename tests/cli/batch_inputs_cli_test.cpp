// The inputs and the progress line of the commands that read many records: a directory for its
// record files, --files-from (a file or standard input), --progress and --no-progress.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_test.hpp"

namespace structnum::testing {
namespace {

class BatchInputs : public ToolTest {
 protected:
  BatchInputs() : ToolTest("structnum_batch_") {}
};

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The progress line appears on a pipe when asked for, and never with --no-progress.
TEST_F(BatchInputs, ProgressLineForcedOrSilenced) {
  write("a.AT2", at2Text());
  const Outcome on = run("spectrum a.AT2 --progress");
  ASSERT_EQ(on.code, 0) << on.err;
  EXPECT_TRUE(contains(on.err, "1 of 1 records done")) << on.err;
  EXPECT_TRUE(contains(on.err, "records/s")) << on.err;
  EXPECT_TRUE(contains(on.err, "left")) << on.err;
  for (const char* args : {"spectrum a.AT2 --no-progress", "spectrum a.AT2"}) {
    const Outcome off = run(args);
    ASSERT_EQ(off.code, 0) << off.err;
    EXPECT_FALSE(contains(off.err, "records done")) << args << ": " << off.err;
    EXPECT_EQ(off.out, on.out);
  }
  EXPECT_EQ(run("spectrum a.AT2 --progress --no-progress").code, 2);
}

// A directory stands for its record files sorted by name; the others are skipped and counted.
TEST_F(BatchInputs, DirectoryOfRecords) {
  write("recs/b.AT2", at2Text());
  write("recs/a.AT2", at2Text());
  write("recs/empty.txt", "");
  const Outcome o = run("measures recs");
  ASSERT_EQ(o.code, 0) << o.err;
  const auto rows = csvRows(o.out);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[1][0].ends_with("a.AT2")) << rows[1][0];
  EXPECT_TRUE(rows[2][0].ends_with("b.AT2")) << rows[2][0];
  EXPECT_TRUE(contains(o.err, "2 record files read, 1 file skipped")) << o.err;
  const Outcome s = run("spectrum recs --format json");
  ASSERT_EQ(s.code, 0) << s.err;
  EXPECT_EQ(occurrences(s.out, "\"file\""), 2u) << s.out.substr(0, 400);
  write("none/empty.txt", "");
  const Outcome none = run("spectrum none");
  EXPECT_EQ(none.code, 2);
  EXPECT_TRUE(contains(none.err, "holds no record file")) << none.err;
}

TEST_F(BatchInputs, FilesFromAList) {
  write("x/a.AT2", at2Text());
  write("b.AT2", at2Text());
  write("list.txt", "# records\n\nx/a.AT2\n  b.AT2  \n");
  const Outcome o = run("measures --files-from list.txt");
  ASSERT_EQ(o.code, 0) << o.err;
  const auto rows = csvRows(o.out);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1][0], "a.AT2");
  EXPECT_EQ(rows[2][0], "b.AT2");
  const Outcome s = run("spectrum b.AT2 --files-from list.txt");
  EXPECT_EQ(s.code, 2);  // b.AT2 twice
  const Outcome t = run("spectrum --files-from list.txt");
  ASSERT_EQ(t.code, 0) << t.err;
  // Both records' rows, a.AT2's first.
  const auto spectra = csvRows(t.out);
  const std::size_t single = csvRows(run("spectrum b.AT2").out).size() - 1;
  ASSERT_EQ(spectra.size(), 2 * single + 1);
  EXPECT_EQ(spectra[1][0], "a.AT2");
  EXPECT_EQ(spectra[single + 1][0], "b.AT2");
#if !defined(_WIN32)
  const Outcome piped = run("measures --files-from - < list.txt");
  ASSERT_EQ(piped.code, 0) << piped.err;
  EXPECT_EQ(piped.out, o.out);
#endif
  const Outcome missing = run("spectrum --files-from nowhere.txt");
  EXPECT_EQ(missing.code, 2);
  EXPECT_TRUE(contains(missing.err, "--files-from: nowhere.txt")) << missing.err;
}

}  // namespace
}  // namespace structnum::testing
