// The library's own elementary functions in double precision, correctly rounded to nearest for
// every argument, with the same bits on every platform whatever floating-point settings the host
// leaves: the ones the spectra, the axis layouts and the direction angles use, for programs on
// top of the library (the tool's plots among them) that want the library's bits rather than the
// platform's. Special values as IEEE 754's recommended correctly rounded functions define them.
#ifndef STRUCTNUM_ELEMENTARY_HPP
#define STRUCTNUM_ELEMENTARY_HPP

namespace structnum::elementary {

double exp(double x) noexcept;
double exp10(double y) noexcept;  // 10^y
double log(double x) noexcept;    // natural logarithm
double log10(double x) noexcept;
double sin(double x) noexcept;
double cos(double x) noexcept;
double atan(double x) noexcept;
double atan2(double y, double x) noexcept;
double asin(double x) noexcept;

}  // namespace structnum::elementary

#endif  // STRUCTNUM_ELEMENTARY_HPP
