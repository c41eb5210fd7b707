// A kernel room (src/combine): plain functions of typed arguments, including only the ground
// room (src/core) and their own. Response combination: the design value of each response item from
// its modal responses, combined mode by mode for each of three directions of excitation and then
// over the directions. Arrays are the caller's, 1-based in the descriptions below; nothing is
// checked (the exported routine documents the limits).
#ifndef STRUCTNUM_COMBINE_COMBINE_KERNELS_HPP
#define STRUCTNUM_COMBINE_COMBINE_KERNELS_HPP

#include <cstddef>
#include <cstdint>

#include "core/matrix_view.hpp"

namespace structnum::detail {

// results(i), i = 1..nItems, from the modal responses modal(i, m), m = 1..nModes. For each
// direction d with directions(d) != 0 the modes are combined by `method`: 0 and 3 the complete
// quadratic combination with the mode-pair coefficients coefficients(k, m, d) (nModes x nModes x 3,
// diagonal and lower triangle only: sum over m of (2 sum_{k>m} R_k C(k,m,d) + R_m C(m,m,d)) R_m;
// Wilson, Der Kiureghian and Bayo, 1981), 1 the square root of the sum of squares weighted by
// C(m,m,d), 2 the absolute sum weighted by C(m,m,d). The directions are then combined by the
// percentage rule (each direction in full plus `factor` times each other one, the largest of the
// three sums: the 100-30 rule for factor 0.3) when factor > 0, otherwise by the square root of
// the sum of squares. An item whose modal responses are all zero, or nModes < 1, gives 0.0; a
// method other than 0..3 gives a quiet NaN for every item.
void CQC(double* results,
         ConstMatrixView modal,
         std::int32_t method,
         double factor,
         const double* directions,
         const double* coefficients,
         std::int32_t nItems,
         std::int32_t nModes) noexcept;

// CQC with the coefficients laid out by the caller: C(k, m, d) is
// coefficients[(k-1) + (m-1) * modeStride + (d-1) * directionStride]. Strides nModes and
// nModes * nModes are CQC's array; directionStride 0 lets one block serve every direction; for
// methods 1 and 2, which read only C(m, m, d), modeStride 0 lets the coefficients be the
// diagonals alone (nModes values per direction, or nModes for all with directionStride 0).
// The arithmetic, and so every bit of the results, is CQC's.
void CQCStrided(double* results,
                ConstMatrixView modal,
                std::int32_t method,
                double factor,
                const double* directions,
                const double* coefficients,
                std::ptrdiff_t modeStride,
                std::ptrdiff_t directionStride,
                std::int32_t nItems,
                std::int32_t nModes) noexcept;

// The modal correlation coefficients of the complete quadratic combination for white-noise
// excitation (Der Kiureghian, 1981): rho(i, j) = 8 sqrt(zi zj) (zi + r zj) r^1.5 /
// ((1 - r^2)^2 + 4 zi zj r (1 + r^2) + 4 (zi^2 + zj^2) r^2) with r = fj / fi, for the modes'
// frequencies f (any one unit: a ratio is all that is used) and damping ratios z.
// rho[i + j * nModes] is that of modes i and j: 1 on the diagonal and wherever r = 1 with equal
// dampings (undamped modes of one frequency), and rho(j, i) = rho(i, j) bit for bit.
void cqcCoefficients(double* rho,
                     const double* frequencies,
                     const double* dampings,
                     std::size_t nModes) noexcept;

}  // namespace structnum::detail

#endif  // STRUCTNUM_COMBINE_COMBINE_KERNELS_HPP
