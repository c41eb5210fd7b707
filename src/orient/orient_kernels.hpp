// A kernel room (src/orient): plain functions of typed arguments, including only the ground room
// (src/core) and their own. Axis orientation: the three rotation angles of a local axis system from
// its direction cosines.
#ifndef STRUCTNUM_ORIENT_ORIENT_KERNELS_HPP
#define STRUCTNUM_ORIENT_ORIENT_KERNELS_HPP

namespace structnum::detail {

// Direction angle in radians of the plane vector (x, y), measured from the x axis, in (-pi, pi].
// x == 0 (either sign) gives 0 for y == 0 (either sign) and asin(+1) or asin(-1) by the sign of
// y, so no arctangent is taken of two zeros; a zero y of either sign gives 0 for x > 0 and +pi
// for x < 0.
double directionAngle(double x, double y) noexcept;

// angles[0..2] in degrees from the 3 x 3 direction cosines cosines[0..8] (column j holds local
// axis j in global X, Y, Z): C = Rz(alpha) Ry(beta) Rx(gamma) with beta = asin(-C(3,1)), the sine
// clamped to [-1, 1]. When local axis 1 is vertical (sine +-1) the turn about the vertical goes to
// alpha, taken from local axis 2, and gamma = 0. cosines[6] and cosines[7] (local axis 3 in X and
// Y) are never read. angles[1] is written before the remaining cosines are read.
void TANGTA(const double* cosines, double* angles) noexcept;

}  // namespace structnum::detail

#endif  // STRUCTNUM_ORIENT_ORIENT_KERNELS_HPP
