// The record files a command is given: files as named, every record file of a directory, and the
// paths of a list file (--files-from), expanded once into the files the command reads.
#ifndef STRUCTNUM_CLI_RECORD_INPUTS_HPP
#define STRUCTNUM_CLI_RECORD_INPUTS_HPP

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace structnum::cli {

// The files of `records` in order, each directory among them replaced by its record files sorted
// by name (the regular files whose format the readers' detection tells; the others are skipped,
// and a note on standard error says how many), followed by the paths `filesFrom` lists: a file of
// one path a line ("-" for standard input), blank lines and lines starting with '#' skipped,
// relative paths taken against the current directory.
// Throws: InputError for a list that cannot be read, or a directory that holds no record file.
std::vector<std::string> expandRecordInputs(const std::vector<std::string>& records,
                                            const std::string& filesFrom);

// Adds --files-from, bound to `filesFrom`, to `cmd`.
void addFilesFromOption(CLI::App& cmd, std::string& filesFrom);

}  // namespace structnum::cli

#endif  // STRUCTNUM_CLI_RECORD_INPUTS_HPP
