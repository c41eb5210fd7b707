// Pieces that every command of the structnum tool shares: the error that means bad input (exit
// code 2), number lists from option values and files, and (in output.hpp) the outputs that appear
// only when all of them are complete.
#ifndef STRUCTNUM_CLI_COMMON_HPP
#define STRUCTNUM_CLI_COMMON_HPP

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "output.hpp"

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

// A progress line on standard error, shown only when it is a terminal.
bool stderrIsTerminal();

}  // namespace structnum::cli

#endif  // STRUCTNUM_CLI_COMMON_HPP
