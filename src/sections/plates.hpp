// Constants and small helpers shared by the shape routines. Integer powers are formed by repeated
// squaring (x^3 = x^2 x, x^4 = x^2 x^2, x^8 = x^4 x^4); quotients as a product with the
// reciprocal of the divisor.
#ifndef STRUCTNUM_SECTIONS_PLATES_HPP
#define STRUCTNUM_SECTIONS_PLATES_HPP

namespace structnum::detail::plates {

constexpr double kTwelfth = 1.0 / 12.0;
constexpr double kThird = 1.0 / 3.0;
constexpr double kSixth = 1.0 / 6.0;
static_assert(kTwelfth == 0.08333333333333333);
static_assert(kThird == 0.3333333333333333);
static_assert(kSixth == 0.16666666666666666);

// End corrections and junction terms of the thin-plate torsion sums, and the shear factors of the
// circular section: decimal constants held in single precision.
constexpr double kEnd = static_cast<double>(0.21f);             // end of a plate
constexpr double kTwoEnds = static_cast<double>(0.42f);         // the two flanges of a channel
constexpr double kStemEnd = static_cast<double>(0.105f);        // stem of a tee, leg of an angle
constexpr double kTeeJunction = static_cast<double>(0.15f);     // flange-stem junction of a tee
constexpr double kAngleJunction = static_cast<double>(0.07f);   // heel of an angle
constexpr double kRectangleEnd = static_cast<double>(0.0175f);  // 0.21 / 12, solid rectangle
constexpr double kSolidShear = static_cast<double>(0.9f);       // shear factor, solid circle
constexpr double kHoleShear = static_cast<double>(0.4f);        // its reduction with the hole
static_assert(kEnd == 0.20999999344348907);
static_assert(kTwoEnds == 0.41999998688697815);
static_assert(kStemEnd == 0.10499999672174454);
static_assert(kTeeJunction == 0.15000000596046448);
static_assert(kAngleJunction == 0.07000000029802322);
static_assert(kRectangleEnd == 0.017500000074505806);
static_assert(kSolidShear == 0.8999999761581421);
static_assert(kHoleShear == 0.4000000059604645);

constexpr double recip(double x) noexcept { return 1.0 / x; }
constexpr double sq(double x) noexcept { return x * x; }
constexpr double cube(double x) noexcept { return sq(x) * x; }
constexpr double pow4(double x) noexcept { return sq(sq(x)); }
constexpr double pow8(double x) noexcept { return sq(pow4(x)); }

}  // namespace structnum::detail::plates

#endif  // STRUCTNUM_SECTIONS_PLATES_HPP
