// The outputs of one run of the structnum tool: named and checked before anything is computed,
// formed in memory, then committed together, so that a failed run leaves none of them and no
// earlier file is touched. Also the checks on standard output when the tool exits.
#ifndef STRUCTNUM_CLI_OUTPUT_HPP
#define STRUCTNUM_CLI_OUTPUT_HPP

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace structnum::cli {

// The outputs of a run. An output is either
//  - a file: a regular file, new or replaced, or a symbolic link to one, whose target is
//    replaced. The text goes to a temporary file created exclusively (an unused random name) in
//    the target's own directory, which is renamed over the target at the end; a replaced file
//    keeps its permission bits (and its owner and group where the process may set them), a new
//    one gets the umask's. A read-only file is replaced only when `force` is given;
//  - a stream: standard output, a descriptor named by path (/dev/stdout, /dev/fd/N), or a path
//    that is neither a regular file nor a directory (a device, a FIFO). It is written directly,
//    every write and the final close checked.
// commit() writes every file to its temporary, then writes the streams (standard output last),
// and only when all of that succeeded renames the files into place; when anything fails the
// temporaries are removed, so no file of the run appears. A stream written before the failure
// cannot be taken back, nor a file renamed before a later rename fails (the one step left that
// can fail after the outputs appear, and one that fails only when the file system does).
class OutputFiles {
 public:
  explicit OutputFiles(bool force = false) : force_(force) {}
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;
  ~OutputFiles();  // removes whatever temporaries were not committed

  // Names an output and checks it before anything is computed; `what` says what it holds in
  // messages ("--out", "the plot of a.AT2"). Returns its number for set().
  // Throws: InputError when the path is a directory, sits in a missing or unwritable directory,
  // is a dangling symbolic link or a read-only file (without force), or names the same file as an
  // earlier output (both named).
  std::size_t reserve(const std::string& path, const std::string& what);
  // The same for standard output.
  std::size_t reserveStandardOutput();
  // --out: standard output when `out` is empty or "-", else the file.
  std::size_t reserveOut(const std::string& out);

  // The contents of a reserved output.
  void set(std::size_t output, std::string contents);
  // reserve() and set() at once.
  void add(const std::string& path, const std::string& contents);

  // Commits every output, each of which must have its contents.
  // Throws: std::runtime_error naming the output that could not be written; then none of the
  // files exists.
  void commit();

 private:
  struct Output {
    enum class Kind { file, stream } kind = Kind::file;
    std::string given;             // the path as given; empty for standard output
    std::string what;              // what it holds, for messages
    std::filesystem::path target;  // file: the one replaced or created; stream: the path opened
    int descriptor = -1;           // a stream on a descriptor of the process (1: standard output)
    bool identified = false;       // device and inode known (of an existing file or stream)
    std::uint64_t device = 0, inode = 0;
    bool characterDevice = false;  // a terminal, /dev/null: outputs may share it
    bool exists = false;           // file: there is one to replace
    unsigned mode = 0;             // file: the permission bits of the one replaced
    long owner = -1, group = -1;   // file: its owner and group, where the system has them
    std::string contents;
    bool ready = false;
    std::filesystem::path temporary;  // file: written, not yet renamed
  };

  std::size_t append(Output output);
  std::string describe(const Output& o) const;

  bool force_ = false;
  std::vector<Output> outputs_;
};

// An output as the command line names it ("--out", "a.csv"), for refuseOutputsOverInputs.
struct NamedOutput {
  std::string what, path;
};

// Refuses, before anything is read, an output that is one of the run's inputs however either is
// named (symbolic links, "..", hard links): the same device and inode where both exist, else the
// same normalised absolute path. Standard output ("" or "-") and character devices (a terminal,
// the null device) are nobody's input.
// Throws: InputError naming both.
void refuseOutputsOverInputs(const std::vector<NamedOutput>& outputs,
                             const std::vector<std::string>& inputs);

// Writes the text to --out's `path` (standard output when empty or "-").
// Throws: as OutputFiles::reserve and commit.
void writeOutput(const std::string& path, const std::string& text, bool force = false);

// Makes the standard streams safe to write before anything else runs: a write to a closed pipe
// or past the file size limit fails with an error instead of ending the process, and a standard
// descriptor that is closed is opened on the null device in the wrong direction, so that a file the
// tool opens does not take its number and every write to it fails.
void prepareStandardStreams() noexcept;

// Flushes and closes standard output. Returns false, with errno set where it is known, when
// anything written to it was not delivered.
bool closeStandardOutput() noexcept;

}  // namespace structnum::cli

#endif  // STRUCTNUM_CLI_OUTPUT_HPP
