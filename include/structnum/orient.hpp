// Direction angles of a local axis system from its direction cosines. On a matrix that passes the
// checks the numbers are those of the C routine TANGTA, bit for bit.
#ifndef STRUCTNUM_ORIENT_HPP
#define STRUCTNUM_ORIENT_HPP

#include <span>

namespace structnum {

// Rotations in degrees that bring the global axes onto the local ones: alpha about global Z,
// then beta about the once-rotated Y, then gamma about local axis 1 (C = Rz Ry Rx).
struct DirectionAngles {
  double alpha = 0.0;  // (-180, 180]
  double beta = 0.0;   // [-90, 90]
  double gamma = 0.0;  // (-180, 180]
};

// How far, by default, each local axis may be from unit length and from a right angle with each
// other axis. Rounding the cosines to four decimals moves an axis by at most 0.5e-4 sqrt(3), under
// 0.9e-4, so cosines typed to four decimals always pass.
inline constexpr double kOrthonormalTolerance = 1.0e-4;

// From the 3 x 3 direction cosines given column by column: local axis 1 (its X, Y, Z
// components), then local axis 2, then local axis 3. With local axis 1 vertical the turn about
// the vertical is given to alpha and gamma is 0.
//
// The matrix must be a rotation within `tolerance`: the length of each axis may differ from 1 by
// at most `tolerance`, and each axis of a pair may lean off the right angle between them by at
// most `tolerance` (radians), so the dot product of two axes may reach 2 x tolerance. The axes
// must be right-handed (axis 3 along axis 1 x axis 2): the angles are read from axes 1 and 2 and
// the Z component of axis 3 only, so a left-handed matrix would silently get the angles of some
// other, right-handed system.
// Throws: std::invalid_argument when a cosine is not finite or the tolerance is not positive and
// finite; std::domain_error naming the largest deviation ("local axes 1 and 2 are not
// orthogonal: dot product 0.031 ...") when the matrix is not orthonormal within the tolerance,
// or when its axes are left-handed.
DirectionAngles directionAngles(std::span<const double, 9> cosines,
                                double tolerance = kOrthonormalTolerance);

}  // namespace structnum

#endif  // STRUCTNUM_ORIENT_HPP
