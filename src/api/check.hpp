// The API room (src/api): the checked C++ API of include/structnum/*.hpp, over the kernel rooms
// and the ground room (src/core), never the exported adapters (src/exports). This file: helpers
// of the C++ API's argument checks: values printed as they were given (core/shown.hpp) and the
// exception the checks throw.
#ifndef STRUCTNUM_API_CHECK_HPP
#define STRUCTNUM_API_CHECK_HPP

#include <cstddef>
#include <stdexcept>
#include <string>

#include "core/shown.hpp"

namespace structnum::internal {

using core::kMaxCount;
using core::show;
using core::showApart;

[[noreturn]] inline void fail(const std::string& message) { throw std::invalid_argument(message); }

// "<what> <v> at position <position> must be positive" (or "... must be finite").
void requirePositive(const char* what, double v, std::size_t position);

}  // namespace structnum::internal

#endif  // STRUCTNUM_API_CHECK_HPP
