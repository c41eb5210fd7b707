// A kernel room (src/targets): plain functions of typed arguments over the caller's arrays,
// including only the ground room (src/core) and their own. The design spectra's formulas, the
// log-log interpolation of a tabulated spectrum, and the arithmetic of scaling a spectrum to a
// target and of the mean of a scaled suite. Logarithms and exponentials are the ground room's
// correctly rounded ones.
#ifndef STRUCTNUM_TARGETS_TARGET_KERNELS_HPP
#define STRUCTNUM_TARGETS_TARGET_KERNELS_HPP

#include <cstddef>

namespace structnum::detail {

// The two-period design spectrum of ASCE/SEI 7-22 §11.4.5.2 at period t >= 0 [s]:
// t0 = 0.2 sd1 / sds, ts = sd1 / sds; sds (0.4 + 0.6 t / t0) below t0, sds up to ts, sd1 / t up
// to tl, sd1 tl / t^2 beyond. Requires sds, sd1, tl > 0.
double asce7DesignValue(double sds, double sd1, double tl, double t) noexcept;

// The shape of EN 1998-1 eqs. 3.2 to 3.5 (horizontal, plateau 2.5) and 3.8 to 3.11 (vertical,
// plateau 3.0) at period t >= 0 [s]: base (1 + t / tb (plateau eta - 1)) up to tb, base eta
// plateau up to tc, times tc / t up to td, times tc td / t^2 beyond; base is ag S (horizontal) or
// avg (vertical). Requires tb, tc, td, eta > 0.
double ec8Value(
    double base, double plateau, double eta, double tb, double tc, double td, double t) noexcept;

// The value at x of the straight line through (ln x0, ln y0) and (ln x1, ln y1), as
// exp(ln y0 + (ln x - ln x0) / (ln x1 - ln x0) (ln y1 - ln y0)); y0 at x = x0 and y1 at x = x1
// exactly. Requires positive arguments and x0 < x1.
double logLogBetween(double x0, double y0, double x1, double y1, double x) noexcept;

// The log-log interpolation of (xs[i], ys[i]), i < n (n >= 2, xs strictly increasing and
// positive, ys positive), at x in [xs[0], xs[n-1]]: ys[i] where x equals xs[i].
double logLogAt(const double* xs, const double* ys, std::size_t n, double x) noexcept;

// ln f = sum w[i] (ln target[i] - ln spectrum[i]) / sum w[i] over i < n, summed in order: the
// factor minimising sum w[i] (ln(f spectrum[i]) - ln target[i])^2. w null: every weight 1.
// Requires positive values and a positive sum of weights.
double lnLeastSquaresFactor(const double* target,
                            const double* spectrum,
                            const double* w,
                            std::size_t n) noexcept;

// The misfit of f spectrum against target over i < n: the weighted root mean square of
// ln(f spectrum[i]) - ln target[i] (w null: every weight 1), and the largest
// |f spectrum[i] / target[i] - 1| with its index (the first of equal ones).
struct ScaleMisfit {
  double rmsLn = 0.0;
  double maxRatioDifference = 0.0;
  std::size_t maxRatioIndex = 0;
};
ScaleMisfit scaleMisfit(const double* target,
                        const double* spectrum,
                        const double* w,
                        std::size_t n,
                        double f) noexcept;

}  // namespace structnum::detail

#endif  // STRUCTNUM_TARGETS_TARGET_KERNELS_HPP
