// Combination of response-spectrum results: the design value of each response item from its
// modal responses, combined mode by mode for each direction of excitation and then over the
// directions. The numbers are those of the C routine CQC.
#ifndef STRUCTNUM_COMBINE_HPP
#define STRUCTNUM_COMBINE_HPP

#include <array>
#include <cstddef>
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

// Modal responses of nItems items in nModes modes: modal[i + m * nItems] is item i in mode m
// (column-major, one column per mode). coefficients[j + m * nModes + d * nModes * nModes] is the
// coefficient of modes (j, m) for direction d; only the diagonal and the part below it (j >= m)
// are read. The directions marked true take part. With percentageFactor > 0 the directions are
// combined by the percentage rule (each in full plus the factor times each other one, the largest
// of the three sums: the 100-30 rule for 0.3); with 0 by the square root of the sum of squares.
// Throws: std::invalid_argument when the sizes disagree, there is no item, mode or direction, a
// value is not finite, or the factor is negative or not finite.
std::vector<double> combine(std::span<const double> modal,
                            std::size_t nItems,
                            std::size_t nModes,
                            ModalRule rule,
                            std::span<const double> coefficients,
                            std::array<bool, 3> directions,
                            double percentageFactor = 0.0);

}  // namespace structnum

#endif  // STRUCTNUM_COMBINE_HPP
