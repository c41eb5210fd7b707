// The API room (src/api). This file: the checks and the CSV reading the targets, the scaling and
// the suite checks share.
#ifndef STRUCTNUM_API_TARGET_CHECKS_HPP
#define STRUCTNUM_API_TARGET_CHECKS_HPP

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "structnum/targets.hpp"

namespace structnum::internal {

// Periods positive, finite and strictly increasing, at least one; `what` names them.
void checkTargetPeriods(std::span<const double> periods, const char* what);
// Every value positive and finite.
void checkPositiveValues(std::span<const double> values, const char* what);
// lower <= upper, both positive, within the target's periods.
void checkRangeInTarget(const TargetSpectrum& target, double lower, double upper);

// The non-blank lines of a text file with their numbers (from 1), line ends and a leading
// byte-order mark removed. Throws naming `what` when the file cannot be read.
std::vector<std::pair<std::size_t, std::string>> csvLines(const std::filesystem::path& path,
                                                          const char* what);
// The fields of a CSV line, trimmed, double quotes honoured.
std::vector<std::string> csvFields(std::string_view line);
// A whole number's text, or nothing.
std::optional<double> csvNumber(std::string_view text);

}  // namespace structnum::internal

#endif  // STRUCTNUM_API_TARGET_CHECKS_HPP
