// Where the structnum tool's outputs go, end to end: through symbolic links to their targets, into
// FIFOs and descriptors directly, over files with their permission bits kept, never through a
// planted link; two outputs naming one file, a directory or a read-only file refused before
// anything is written; and a run whose writing fails leaves none of its outputs and every earlier
// file as it was. Failing writes are made without devices: a file size limit, a closed standard
// output, a FIFO whose reader leaves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/test_data.hpp"
#include "tool_test.hpp"

namespace {

namespace fs = std::filesystem;

using structnum::testing::at2Text;
using structnum::testing::Outcome;
using structnum::testing::slurp;

const std::string kTool = "'" STRUCTNUM_CLI "'";

unsigned modeOf(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0u;
}

// What a folder holds, its sub-folders included: each entry's kind and contents (a link's
// target), so that a run can be shown to have changed nothing.
using Snapshot = std::map<std::string, std::string>;

// A scratch folder per test, the working directory of the tool, with a record r.AT2 in it.
class Output : public structnum::testing::ToolTest {
 protected:
  Output() : ToolTest("structnum_output_") {}

  void SetUp() override {
    ToolTest::SetUp();
    write("r.AT2", at2Text());
  }
  // The scratch folder removed without throwing, its owner's permission bits restored first.
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    expectWellFormedFigures();
    fs::remove_all(dir_, ec);
  }

  // Runs a shell command line in the scratch folder; TOOL stands for the tool.
  Outcome shell(std::string line) {
    for (std::size_t at; (at = line.find("TOOL")) != std::string::npos;) {
      line.replace(at, 4, kTool);
    }
    const std::string command =
        "cd '" + dir_.string() + "' && { " + line + "; } >stdout.txt 2>stderr.txt";
    const int status = std::system(command.c_str());
    return outcome(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  Outcome run(const std::string& args) { return shell("TOOL " + args); }

  Snapshot snapshot() {
    Snapshot s;
    for (const auto& e : fs::recursive_directory_iterator(dir_)) {
      const std::string name = e.path().lexically_relative(dir_).string();
      if (name == "stdout.txt" || name == "stderr.txt") continue;
      if (e.is_symlink()) {
        s[name] = "link to " + fs::read_symlink(e.path()).string();
      } else if (e.is_directory()) {
        s[name] = "folder";
      } else if (e.is_fifo()) {
        s[name] = "fifo";
      } else {
        s[name] = "file " + std::to_string(modeOf(e.path())) + ": " + slurp(e.path());
      }
    }
    return s;
  }

  // The spectra of r.AT2 as the tool prints them.
  std::string expectedCsv(const std::string& options) {
    const Outcome r = run("spectrum r.AT2 " + options);
    EXPECT_EQ(r.code, 0) << r.err;
    return r.out;
  }
};

TEST_F(Output, ASymbolicLinkIsKeptAndItsTargetReplaced) {
  const std::string csv = expectedCsv("--periods 0.1,1");
  // A link beside its target, one from a sub-folder through "..", and a link to a link.
  write("real/t.csv", "old\n");
  fs::create_directory_symlink("real", dir_ / "realdir");
  fs::create_symlink("real/t.csv", dir_ / "link.csv");
  fs::create_directories(dir_ / "sub");
  fs::create_symlink("../realdir/t.csv", dir_ / "sub/up.csv");
  fs::create_symlink("link.csv", dir_ / "chain.csv");
  for (const char* link : {"link.csv", "sub/up.csv", "chain.csv"}) {
    write("real/t.csv", "old\n");
    fs::permissions(dir_ / "real/t.csv", static_cast<fs::perms>(0640));
    const Snapshot before = snapshot();
    const Outcome r = run(std::string("spectrum r.AT2 --periods 0.1,1 --out ") + link);
    ASSERT_EQ(r.code, 0) << link << ": " << r.err;
    Snapshot after = snapshot();
    EXPECT_EQ(after["real/t.csv"], "file " + std::to_string(0640) + ": " + csv) << link;
    after["real/t.csv"] = before.at("real/t.csv");
    EXPECT_EQ(after, before) << link << ": the links are kept, nothing else is written";
  }
}

// The replaced file's permission bits, or the umask's for a new one.
TEST_F(Output, PermissionBitsOfTheReplacedFileOrTheUmask) {
  struct Case {
    const char* umask;
    int existing;  // the mode of the file there before, or -1 for none
    unsigned expected;
  };
  const Case cases[] = {{"022", -1, 0644},
                        {"077", -1, 0600},
                        {"022", 0640, 0640},
                        {"077", 0606, 0606},
                        {"000", 0600, 0600}};
  for (const Case& c : cases) {
    fs::remove(dir_ / "s.csv");
    if (c.existing >= 0) {
      write("s.csv", "old\n");
      fs::permissions(dir_ / "s.csv", static_cast<fs::perms>(c.existing));
    }
    const Outcome r =
        shell(std::string("umask ") + c.umask + " && TOOL spectrum r.AT2 --periods 1 --out s.csv");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(modeOf(dir_ / "s.csv"), c.expected)
        << "umask " << c.umask << ", existing " << c.existing;
    EXPECT_NE(slurp(dir_ / "s.csv"), "old\n");
  }
}

TEST_F(Output, AReadOnlyFileIsReplacedOnlyWithForce) {
  const std::string csv = expectedCsv("--periods 1");
  write("ro.csv", "old\n");
  fs::permissions(dir_ / "ro.csv", static_cast<fs::perms>(0444));
  const Outcome refused = run("spectrum r.AT2 --periods 1 --out ro.csv");
  EXPECT_EQ(refused.code, 2);
  EXPECT_EQ(refused.err, "structnum: ro.csv: is read-only; give --force to replace it\n");
  EXPECT_EQ(slurp(dir_ / "ro.csv"), "old\n");

  const Outcome forced = run("spectrum r.AT2 --periods 1 --out ro.csv --force");
  ASSERT_EQ(forced.code, 0) << forced.err;
  EXPECT_EQ(slurp(dir_ / "ro.csv"), csv);
  EXPECT_EQ(modeOf(dir_ / "ro.csv"), 0444u);
  for (const char* command : {"section rectangle 100 200", "angles 1 0 0 0 1 0 0 0 1"}) {
    const std::string earlier = slurp(dir_ / "ro.csv");
    fs::permissions(dir_ / "ro.csv", static_cast<fs::perms>(0444));
    EXPECT_EQ(run(std::string(command) + " --out ro.csv").code, 2) << command;
    EXPECT_EQ(slurp(dir_ / "ro.csv"), earlier) << command;
    EXPECT_EQ(run(std::string(command) + " --out ro.csv --force").code, 0) << command;
    EXPECT_NE(slurp(dir_ / "ro.csv"), earlier) << command;
    EXPECT_EQ(modeOf(dir_ / "ro.csv"), 0444u) << command;
  }
}

// The temporary file is not at a name known in advance: a link planted at the name the process
// id gives is left alone, and the file it points to is untouched.
TEST_F(Output, APlantedLinkAtATemporaryNameRedirectsNothing) {
  write("victim.txt", "precious\n");
  const Outcome r = shell(
      "ln -s victim.txt s.csv.tmp-$$ && ln -s victim.txt .s.csv.tmp-$$ && exec TOOL spectrum "
      "r.AT2 --periods 1 --out s.csv");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(slurp(dir_ / "victim.txt"), "precious\n");
  EXPECT_FALSE(fs::is_symlink(dir_ / "s.csv"));
  EXPECT_EQ(slurp(dir_ / "s.csv"), expectedCsv("--periods 1"));
  int planted = 0;
  for (const auto& e : fs::directory_iterator(dir_)) {
    if (e.is_symlink()) {
      ++planted;
      EXPECT_EQ(fs::read_symlink(e.path()), "victim.txt");
    }
  }
  EXPECT_EQ(planted, 2);
}

// Refused before anything is computed or written: exit 2, a message naming the output, and the
// folder as it was.
struct Refused {
  const char* name;
  const char* args;
  const char* message;  // a part of the message; empty where another check may speak first
};

class RefusedOutputs : public Output, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedOutputs, LeaveEverythingAsItWas) {
  const Refused& c = GetParam();
  write("x.AT2", at2Text());
  write("a/x.AT2", at2Text());
  write("b/x.AT2", at2Text());
  write("modes.csv", "1,2,3\n4,5,6\n");
  write("t.csv", "old\n");
  write("ro.csv", "old\n");
  write("p.svg", "old plot\n");
  fs::permissions(dir_ / "ro.csv", static_cast<fs::perms>(0444));
  fs::create_directories(dir_ / "d");
  fs::create_directories(dir_ / "d.svg");
  fs::create_directories(dir_ / "sub");
  fs::create_symlink("t.csv", dir_ / "link.csv");
  fs::create_symlink("p.svg", dir_ / "link.svg");
  fs::create_symlink("/dev/fd/1", dir_ / "fd1.svg");
  fs::create_symlink("missing.csv", dir_ / "dangling.csv");
  write("h2.AT2", at2Text());
  write("periods.txt", "0.1\n1\n");
  fs::create_symlink("r.AT2", dir_ / "rlink.AT2");
  fs::create_hard_link(dir_ / "x.AT2", dir_ / "hard.AT2");
  const Snapshot before = snapshot();
  const Outcome r = run(c.args);
  EXPECT_EQ(r.code, 2) << r.err;
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(snapshot(), before);
}

const Refused kRefused[] = {
    {"OutIsADirectory", "spectrum r.AT2 --plot p.svg --out d", "structnum: d: is a directory\n"},
    {"OutEndsInASlash", "spectrum r.AT2 --out new/", "new/: is a directory"},
    {"PlotIsADirectory", "spectrum r.AT2 --plot d.svg --out s.csv", "d.svg: is a directory"},
    {"MissingFolder", "spectrum r.AT2 --out nowhere/s.csv", "nowhere"},
    {"DanglingLink", "spectrum r.AT2 --out dangling.csv", "dangling.csv"},
    {"ReadOnly", "spectrum r.AT2 --plot p.svg --out ro.csv", "ro.csv: is read-only"},
    {"PlotAndOutOneName", "spectrum r.AT2 --plot same.svg --out same.svg",
     "structnum: same.svg (--plot) and same.svg (--out) are one file; give each output a name of "
     "its own\n"},
    {"SameRecordTwice", "spectrum x.AT2 x.AT2 --plot p.svg --out s.csv", ""},
    {"TwoRecordsOfOneName", "spectrum a/x.AT2 b/x.AT2 --plot p.svg --out s.csv",
     "p-x.svg (the plot of a/x.AT2) and p-x.svg (the plot of b/x.AT2) are one file"},
    {"ThroughDotDot", "spectrum r.AT2 --plot s.svg --out sub/../s.svg",
     "s.svg (--plot) and sub/../s.svg (--out) are one file"},
    {"ThroughALink", "spectrum r.AT2 --plot p.svg --out link.svg",
     "p.svg (--plot) and link.svg (--out) are one file"},
    {"PlotIsStandardOutputByDescriptor", "spectrum r.AT2 --plot fd1.svg",
     "fd1.svg (--plot) and standard output are one file"},
    {"OutAndPlotOneDescriptor", "spectrum r.AT2 --out /dev/fd/1 --plot fd1.svg",
     "fd1.svg (--plot) and /dev/fd/1 (--out) are one file"},
    {"CombineOutIsADirectory", "combine modes.csv --method srss --out d", "d: is a directory"},
    {"SectionOutIsADirectory", "section rectangle 100 200 --out d", "d: is a directory"},
    {"AnglesOutIsADirectory", "angles 1 0 0 0 1 0 0 0 1 --out d/", "d/: is a directory"},
    // An output that is an input would replace what the run reads, however it is named.
    {"OutIsTheRecord", "spectrum r.AT2 --out r.AT2",
     "structnum: --out r.AT2 is an input of the run; the output would replace it: give the "
     "output a name of its own\n"},
    {"OutIsTheRecordThroughALink", "spectrum r.AT2 --out rlink.AT2",
     "--out rlink.AT2 (r.AT2) is an input of the run"},
    {"OutIsTheRecordThroughDotDot", "spectrum r.AT2 --out sub/../r.AT2",
     "--out sub/../r.AT2 (r.AT2) is an input of the run"},
    {"OutIsTheRecordByAHardLink", "spectrum x.AT2 --out hard.AT2",
     "--out hard.AT2 (x.AT2) is an input of the run"},
    {"PlotIsTheRecord", "spectrum r.AT2 --plot ./r.AT2 --out s.csv",
     "--plot ./r.AT2 (r.AT2) is an input of the run"},
    {"OutIsThePeriodsFile", "spectrum r.AT2 --periods periods.txt --out periods.txt",
     "--out periods.txt is an input of the run"},
    {"MeasuresOutIsTheRecord", "measures r.AT2 --out r.AT2", "--out r.AT2 is an input"},
    {"MeasuresOutIsAPairsComponent", "measures --pair r.AT2 h2.AT2 --out rlink.AT2",
     "--out rlink.AT2 (r.AT2) is an input"},
    {"FourierOutIsTheRecord", "fourier r.AT2 --out r.AT2", "--out r.AT2 is an input"},
    {"FourierPlotIsTheRecord", "fourier r.AT2 --out f.csv --plot rlink.AT2",
     "--plot rlink.AT2 (r.AT2) is an input"},
    {"RotdOutIsH2", "rotd r.AT2 h2.AT2 --out h2.AT2", "--out h2.AT2 is an input"},
    {"RotdOutIsThePeriodsFile", "rotd r.AT2 h2.AT2 --periods periods.txt --out periods.txt",
     "--out periods.txt is an input"},
    {"CombineOutIsTheResponses", "combine modes.csv --method srss --out modes.csv",
     "--out modes.csv is an input"},
};

INSTANTIATE_TEST_SUITE_P(Output, RefusedOutputs, ::testing::ValuesIn(kRefused), [](const auto& p) {
  return std::string(p.param.name);
});

// A write that fails: exit 1, a message naming where, no output of the run left and every earlier
// file as it was. A file size limit (with its signal ignored) makes writing to files fail as on a
// full disk; a standard output that was closed fails every write to it.
struct Failed {
  const char* name;
  const char* line;
  const char* message;  // a part of the message (none where standard error is limited too)
};

class FailedWrites : public Output, public ::testing::WithParamInterface<Failed> {};

TEST_P(FailedWrites, LeaveNoOutputAndEarlierFilesUntouched) {
  const Failed& c = GetParam();
  write("p.svg", "old plot\n");
  write("s.csv", "old csv\n");
  write("modes.csv", "1,2,3\n4,5,6\n");
  const Snapshot before = snapshot();
  const Outcome r = shell(c.line);
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  EXPECT_EQ(snapshot(), before);
}

#define STRUCTNUM_LIMITED(kb) "trap '' XFSZ && ulimit -f " #kb " && exec TOOL "

const Failed kFailed[] = {
    {"FileSystemFull",
     STRUCTNUM_LIMITED(2) "spectrum r.AT2 --plot p.svg --out s.csv --periods 0.1,1",
     "p.svg: cannot be written: File too large"},
    {"FileSystemFullForTheTable",
     STRUCTNUM_LIMITED(2) "spectrum r.AT2 --out s.csv --damping 0.02,0.05,0.1,0.2",
     "s.csv: cannot be written: File too large"},
    // Without the trap the limit's signal would end the tool midway; it ignores the signal itself.
    {"FileSizeLimitWithItsSignal",
     "ulimit -f 2 && exec TOOL spectrum r.AT2 --plot p.svg --out s.csv --periods 0.1,1",
     "p.svg: cannot be written: File too large"},
    {"FileSizeLimitWithItsSignalForTheTable",
     "ulimit -f 10 && exec TOOL spectrum r.AT2 --out s.csv --damping 0.02,0.05,0.1,0.2",
     "s.csv: cannot be written: File too large"},
    {"StandardOutputClosedAfterThePlotIsReady", "TOOL spectrum r.AT2 --plot p.svg >&-",
     "structnum: standard output: cannot be written: Bad file descriptor\n"},
    {"StandardOutputFull", STRUCTNUM_LIMITED(0) "spectrum r.AT2 --periods 1", ""},
    {"SectionToAClosedOutput", "TOOL section rectangle 100 200 >&-", "standard output"},
    {"CombineToAClosedOutput", "TOOL combine modes.csv --method srss >&-", "standard output"},
    {"AnglesToAClosedOutput", "TOOL angles 1 0 0 0 1 0 0 0 1 >&-", "standard output"},
    {"HelpToAClosedOutput", "TOOL --help >&-", "standard output: cannot be written"},
    {"CommandHelpToAClosedOutput", "TOOL spectrum --help >&-", "standard output"},
    {"VersionToAClosedOutput", "TOOL --version >&-", "standard output"},
    {"HelpToAFullFile", STRUCTNUM_LIMITED(0) "--help", ""},
};

INSTANTIATE_TEST_SUITE_P(Output, FailedWrites, ::testing::ValuesIn(kFailed), [](const auto& p) {
  return std::string(p.param.name);
});

// Reads a FIFO on a thread of its own: to its end, or, as a reader that goes away, not at all.
class FifoReader {
 public:
  FifoReader(fs::path path, bool leaveAtOnce) : path_(std::move(path)) {
    thread_ = std::thread([this, leaveAtOnce] {
      const int fd = ::open(path_.c_str(), O_RDONLY);
      if (fd >= 0) {
        char buffer[4096];
        ssize_t n = 0;
        while (!leaveAtOnce && (n = ::read(fd, buffer, sizeof buffer)) > 0) {
          data_.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
      }
      done_ = true;
    });
  }
  // What was read; a reader still waiting for a writer (none came) is let go first.
  std::string finish() {
    while (!done_) {
      const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    thread_.join();
    return data_;
  }

 private:
  fs::path path_;
  std::string data_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

TEST_F(Output, AFifoIsWrittenThroughAndStaysAFifo) {
  const std::string csv = expectedCsv("--periods 0.1,1");
  ASSERT_EQ(::mkfifo((dir_ / "f").c_str(), 0600), 0);
  FifoReader reader(dir_ / "f", false);
  const Outcome r = run("spectrum r.AT2 --periods 0.1,1 --out f");
  EXPECT_EQ(reader.finish(), csv);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::is_fifo(dir_ / "f"));
  EXPECT_EQ(snapshot().size(), 2u);  // r.AT2 and f
}

// More than a pipe holds, to a FIFO whose reader goes away: the write fails (not the process),
// and the plot that was ready does not appear.
TEST_F(Output, AFifoWhoseReaderLeavesFailsTheRun) {
  std::string periods;
  for (int k = 1; k <= 1500; ++k) periods += std::to_string(0.002 * k) + "\n";  // within 4 s
  write("periods.txt", periods);
  const std::string options = "--periods periods.txt --damping 0.02,0.05,0.1";
  ASSERT_GT(expectedCsv(options).size(), 200000u);
  ASSERT_EQ(::mkfifo((dir_ / "f").c_str(), 0600), 0);
  const Snapshot before = snapshot();
  FifoReader reader(dir_ / "f", true);
  const Outcome r = run("spectrum r.AT2 " + options + " --plot p.svg --out f");
  EXPECT_EQ(reader.finish(), "");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "structnum: f: cannot be written: Broken pipe\n");
  EXPECT_EQ(snapshot(), before);
}

// /dev/fd/N and /dev/stdout are the descriptor, written as it is (a redirection appending to a
// file keeps what was there).
TEST_F(Output, ADescriptorPathIsTheDescriptor) {
  const std::string csv = expectedCsv("--periods 1");
  for (const char* path : {"/dev/fd/1", "/proc/self/fd/1"}) {
    write("log.txt", "earlier\n");
    const Outcome r =
        shell(std::string("TOOL spectrum r.AT2 --periods 1 --out ") + path + " >>log.txt");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(slurp(dir_ / "log.txt"), "earlier\n" + csv) << path;
    EXPECT_EQ(fs::status(dir_ / "log.txt").type(), fs::file_type::regular);
  }
  const Outcome r = run("spectrum r.AT2 --periods 1 --out /dev/fd/2");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, csv);
}

}  // namespace
