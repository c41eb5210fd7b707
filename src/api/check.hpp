// The API room (src/api): the checked C++ API of include/structnum/*.hpp, over the kernel rooms
// and the ground room (src/core), never the exported adapters (src/exports). This file: helpers
// of the C++ API's argument checks: values printed as they were given (the shortest text
// that reads back to the same double) and the exception the checks throw.
#ifndef STRUCTNUM_API_CHECK_HPP
#define STRUCTNUM_API_CHECK_HPP

#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace structnum::internal {

// The largest count the routines take (their counts are 32-bit).
inline constexpr std::size_t kMaxCount =
    static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

// Shortest decimal text that reads back as v ("0.05", "10", "nan", "-inf").
std::string show(double v);

// Two values that differ, each with as few significant digits (at least 6) as tell them apart:
// "9.98" and "10" rather than "9.979999999999801" and "9.999999999999831".
void showApart(double a, double b, std::string& textA, std::string& textB);

[[noreturn]] inline void fail(const std::string& message) { throw std::invalid_argument(message); }

// "<what> <v> at position <position> must be positive" (or "... must be finite").
void requirePositive(const char* what, double v, std::size_t position);

}  // namespace structnum::internal

#endif  // STRUCTNUM_API_CHECK_HPP
