// Pieces that every command of the structnum tool shares: the error that means bad input (exit
// code 2), number lists from option values and files, and output files that appear only when
// they are complete.
#ifndef STRUCTNUM_CLI_COMMON_HPP
#define STRUCTNUM_CLI_COMMON_HPP

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace structnum::cli {

// Bad input from the user: reported as "structnum: <message>" with exit code 2.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A whole token as a finite double, or nothing.
std::optional<double> parseNumber(std::string_view token);

// Values separated by commas or blanks ("0.02,0.05" or "0.02 0.05"); `option` names the option
// in messages: "--damping: 'x' is not a number".
std::vector<double> parseList(std::string_view text, std::string_view option);

// True when the text is a list of numbers rather than a file name.
bool looksLikeList(std::string_view text);

// The first column of a text file of numbers ('#' comments and one header line allowed);
// `what` names the values in messages ("FILE:3: 'x' is not a period").
std::vector<double> readFirstColumn(const std::filesystem::path& path, std::string_view what);

// Files written under temporary names and renamed into place together once all are complete, so
// that a failure leaves no partial output behind.
class OutputFiles {
 public:
  OutputFiles() = default;
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;
  ~OutputFiles();  // removes whatever was not committed

  void add(const std::filesystem::path& path, const std::string& contents);
  void commit();  // renames every file into place

 private:
  struct Pending {
    std::filesystem::path target, temporary;
  };
  std::vector<Pending> pending_;
};

// Writes the text to `path`, or to standard output when path is empty or "-".
void writeOutput(const std::string& path, const std::string& text);

// A progress line on standard error, shown only when it is a terminal.
bool stderrIsTerminal();

}  // namespace structnum::cli

#endif  // STRUCTNUM_CLI_COMMON_HPP
