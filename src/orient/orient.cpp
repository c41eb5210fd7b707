#include <cmath>

#include "core/elementary.hpp"
#include "orient/orient_kernels.hpp"

namespace structnum::detail {

double directionAngle(double x, double y) noexcept {
  if (x == 0.0) {
    if (y == 0.0) return 0.0;
    if (y > 0.0) return cr::asin(1.0);
    if (y < 0.0) return cr::asin(-1.0);
    return y;  // NaN stays NaN
  }
  // A zero y of either sign lies on the positive side: +pi, never -pi, along the negative x axis.
  return cr::atan2(y == 0.0 ? 0.0 : y, x);
}

void TANGTA(const double* cosines, double* angles) noexcept {
  // C(i, j) is cosines[(i - 1) + 3 (j - 1)].
  double s = 0.0 - cosines[2];
  // Rounding in the caller's cosines may carry |C(3,1)| just past 1.
  if (std::fabs(s) > 1.0) s = s > 0.0 ? 1.0 : -1.0;
  angles[1] = cr::asin(s);

  double alpha = 0.0;
  double gamma = 0.0;
  if (s == 1.0 || s == -1.0) {
    // Local axis 1 is vertical: rotations about Z and about axis 1 coincide, so the whole turn is
    // read from local axis 2, which lies horizontal at alpha + 90 degrees from X.
    alpha = directionAngle(cosines[4], 0.0 - cosines[3]);
  } else {
    alpha = directionAngle(cosines[0], cosines[1]);
    gamma = directionAngle(cosines[8], cosines[5]);
  }
  angles[0] = alpha;
  angles[2] = gamma;

  // Radians to degrees by the library's arctangent on every call, as the angles themselves are
  // (correctly rounded, so the same bits on every platform).
  volatile double one = 1.0;
  const double degrees = 45.0 / cr::atan(one);
  angles[0] = angles[0] * degrees;
  angles[1] = angles[1] * degrees;
  angles[2] = angles[2] * degrees;
}

}  // namespace structnum::detail
