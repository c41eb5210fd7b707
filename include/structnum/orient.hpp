// Direction angles of a local axis system from its direction cosines. The numbers are those of
// the C routine TANGTA.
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

// From the 3 x 3 direction cosines given column by column: local axis 1 (its X, Y, Z
// components), then local axis 2, then local axis 3. With local axis 1 vertical the turn about
// the vertical is given to alpha and gamma is 0.
// Throws: std::invalid_argument when a cosine is not finite or lies outside [-1, 1] by more than
// rounding (1e-6).
DirectionAngles directionAngles(std::span<const double, 9> cosines);

}  // namespace structnum

#endif  // STRUCTNUM_ORIENT_HPP
