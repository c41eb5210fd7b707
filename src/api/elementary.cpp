// The public names of the library's correctly rounded elementary functions.
#include "structnum/elementary.hpp"

#include "core/elementary.hpp"

namespace structnum::elementary {

double exp(double x) noexcept { return detail::cr::exp(x); }
double exp10(double y) noexcept { return detail::cr::exp10(y); }
double log(double x) noexcept { return detail::cr::log(x); }
double log10(double x) noexcept { return detail::cr::log10(x); }
double sin(double x) noexcept { return detail::cr::sin(x); }
double cos(double x) noexcept { return detail::cr::cos(x); }
double atan(double x) noexcept { return detail::cr::atan(x); }
double atan2(double y, double x) noexcept { return detail::cr::atan2(y, x); }
double asin(double x) noexcept { return detail::cr::asin(x); }

}  // namespace structnum::elementary
