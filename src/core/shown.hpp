// The ground room (src/core), including nothing of ours. This file: numbers as the messages of
// the checks print them (the shortest text that reads back to the same double), and the largest
// count the routines take.
#ifndef STRUCTNUM_CORE_SHOWN_HPP
#define STRUCTNUM_CORE_SHOWN_HPP

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace structnum::core {

// The largest count the routines take (their counts are 32-bit).
inline constexpr std::size_t kMaxCount =
    static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

// Shortest decimal text that reads back as v ("0.05", "10", "nan", "-inf").
std::string show(double v);

// Two values that differ, each with as few significant digits (at least 6) as tell them apart:
// "9.98" and "10" rather than "9.979999999999801" and "9.999999999999831".
void showApart(double a, double b, std::string& textA, std::string& textB);

}  // namespace structnum::core

#endif  // STRUCTNUM_CORE_SHOWN_HPP
