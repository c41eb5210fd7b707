// Combination of response-spectrum results: the design value of each response item from its
// modal responses, combined mode by mode for each direction of excitation and then over the
// directions. The numbers are those of the C routine CQC.
#ifndef STRUCTNUM_COMBINE_HPP
#define STRUCTNUM_COMBINE_HPP

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace structnum {

// How the modes of one direction are combined.
enum class ModalRule {
  cqc = 0,          // complete quadratic combination with the mode-pair coefficients
  srss = 1,         // square root of the sum of squares, each mode weighted by C(m, m)
  absoluteSum = 2,  // sum of magnitudes, each mode weighted by C(m, m)
};
std::string_view name(ModalRule rule) noexcept;  // "cqc", "srss", "abs"

// How mode-pair coefficients are stored: every pair (nModes x nModes per block), or the diagonal
// C(m, m) alone (nModes per block), which is all that srss and abs read.
enum class CoefficientStorage { full, diagonal };

// Mode-pair coefficients in the storage a rule reads. With 3 blocks, block d belongs to direction
// d (X, Y, Z); with 1 block, it serves every direction. Full: values[j + m * nModes + b * nModes *
// nModes] is the coefficient of modes (j, m) in block b, of which only j >= m is read; diagonal:
// values[m + b * nModes] is C(m, m) of block b.
struct ModeCoefficients {
  std::span<const double> values;
  std::size_t blocks = 3;
  CoefficientStorage storage = CoefficientStorage::full;
};

// The most coefficient values a combination takes (2^31 - 1: 16 GiB of doubles).
inline constexpr std::size_t kMaxCoefficients = 2147483647;

// The number of values `blocks` blocks of coefficients for nModes modes hold in `storage`, or
// nothing when that exceeds kMaxCoefficients (a full block of more than 46340 modes).
std::optional<std::size_t> coefficientCount(std::size_t nModes,
                                            std::size_t blocks,
                                            CoefficientStorage storage) noexcept;

// Modal responses of nItems items in nModes modes: modal[i + m * nItems] is item i in mode m
// (column-major, one column per mode). coefficients[j + m * nModes + d * nModes * nModes] is the
// coefficient of modes (j, m) for direction d; only the diagonal and the part below it (j >= m)
// are read. The directions marked true take part. With percentageFactor > 0 the directions are
// combined by the percentage rule (each in full plus the factor times each other one, the largest
// of the three sums: the 100-30 rule for 0.3); with 0 by the square root of the sum of squares.
// Throws: std::invalid_argument when the sizes disagree, there is no item, mode or direction, a
// value is not finite, the factor is negative or not finite, or a combined value overflows (is
// not finite: the modal responses or coefficients are too large for their squares and sums).
std::vector<double> combine(std::span<const double> modal,
                            std::size_t nItems,
                            std::size_t nModes,
                            ModalRule rule,
                            std::span<const double> coefficients,
                            std::array<bool, 3> directions,
                            double percentageFactor = 0.0);

// The same with the coefficients in the storage the rule reads: diagonal storage (for srss and
// abs only) needs nModes values per block instead of nModes x nModes, and one block serves all
// directions. The results are those of the full three-block form with the same coefficients.
// Throws: std::invalid_argument as above, and when blocks is not 1 or 3, diagonal storage is
// given for cqc, or the storage would exceed kMaxCoefficients.
std::vector<double> combine(std::span<const double> modal,
                            std::size_t nItems,
                            std::size_t nModes,
                            ModalRule rule,
                            const ModeCoefficients& coefficients,
                            std::array<bool, 3> directions,
                            double percentageFactor = 0.0);

// The modal correlation coefficients of the complete quadratic combination for modes of these
// natural frequencies (any one unit, or angular; a ratio is all that is used) and damping ratios
// (one for every mode, or one per mode), Der Kiureghian (1981): rho(i, j) = 8 sqrt(zi zj)
// (zi + r zj) r^1.5 / ((1 - r^2)^2 + 4 zi zj r (1 + r^2) + 4 (zi^2 + zj^2) r^2), r = fj / fi.
// The nModes x nModes matrix, rho[i + j * nModes] that of modes i and j: symmetric, 1 on the
// diagonal; one block of coefficients for combine() (ModeCoefficients{rho, 1}) that serves every
// direction. For modal periods give their reciprocals.
// Throws: std::invalid_argument when no frequency is given, a frequency is not positive and
// finite, the dampings are neither one nor one per mode, or a damping is outside [0, 1).
std::vector<double> cqcCoefficients(std::span<const double> frequencies,
                                    std::span<const double> dampings);

}  // namespace structnum

#endif  // STRUCTNUM_COMBINE_HPP
