// The ground room (src/core), including nothing of ours. This file: the library's own elementary
// functions in double precision, correctly rounded to nearest for every argument and written with
// IEEE double operations (+, -, *, /, sqrt) and integer arithmetic only, so that every platform
// and every floating-point setting the host leaves gives the same bits. Each function first
// evaluates a double-double approximation with a proved error bound; when that bound does not
// decide the rounding, an exact evaluation in multi-precision integers (elementary.cpp, with the
// algorithms and their error bounds) does. Special values follow IEEE 754's recommended correctly
// rounded functions (exp, exp10, log, log10, sin, cos, atan, atan2, asin).
#ifndef STRUCTNUM_CORE_ELEMENTARY_HPP
#define STRUCTNUM_CORE_ELEMENTARY_HPP

namespace structnum::detail::cr {

double exp(double x) noexcept;
double exp10(double y) noexcept;  // 10^y
double log(double x) noexcept;    // natural logarithm
double log10(double x) noexcept;
double sin(double x) noexcept;
double cos(double x) noexcept;
// sin(x) and cos(x), the same bits as the two calls, from one argument reduction.
struct SinCos {
  double sin, cos;
};
SinCos sinCos(double x) noexcept;
double atan(double x) noexcept;
double atan2(double y, double x) noexcept;
double asin(double x) noexcept;

// The exact (multi-precision) evaluations alone, for finite arguments in each function's domain
// other than those answered without evaluation: zero and the tiny arguments whose result is the
// argument (exp, exp10 and atan of |x| < 2^-60 and 2^-27, sin, cos and asin near 0), and for
// atan2 a y or x of zero. The edges of the domains are theirs too: asin(+-1), exp10 of the
// integers 0 to 23 (10^23 a midpoint), atan2 of any ratio of magnitudes however small. The
// tests compare them with MPFR on their own, since the fast paths leave them rarely taken.
namespace exact {
double exp(double x) noexcept;
double exp10(double y) noexcept;
double log(double x) noexcept;
double log10(double x) noexcept;
double sin(double x) noexcept;
double cos(double x) noexcept;
double atan(double x) noexcept;
double atan2(double y, double x) noexcept;
double asin(double x) noexcept;
}  // namespace exact

}  // namespace structnum::detail::cr

#endif  // STRUCTNUM_CORE_ELEMENTARY_HPP
