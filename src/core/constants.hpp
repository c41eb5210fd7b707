// The ground room (src/core), including nothing of ours. This file: the library's two numerical
// constants.
#ifndef STRUCTNUM_CORE_CONSTANTS_HPP
#define STRUCTNUM_CORE_CONSTANTS_HPP

#include "core/elementary.hpp"

namespace structnum::detail {

// 1.0e-5 held in single precision: values closer than this (absolute) count as equal.
constexpr double kTolerance = static_cast<double>(1.0e-5f);
static_assert(kTolerance == 9.999999747378752e-06);

// pi as the library has always formed it, atan(1) * 4, by the library's correctly rounded
// arctangent: the double nearest pi, the same on every platform.
inline double pi() noexcept {
  static const double value = cr::atan(1.0) * 4.0;
  return value;
}

}  // namespace structnum::detail

#endif  // STRUCTNUM_CORE_CONSTANTS_HPP
