// The checked modal combination.
#include "structnum/combine.hpp"

#include <cmath>
#include <cstdint>
#include <string>

#include "api/check.hpp"
#include "combine/combine_kernels.hpp"

namespace structnum {

using api::fail;
using api::show;

std::string_view name(ModalRule rule) noexcept {
  switch (rule) {
    case ModalRule::cqc:
      return "cqc";
    case ModalRule::srss:
      return "srss";
    case ModalRule::absoluteSum:
      return "abs";
  }
  return "?";
}

std::vector<double> combine(std::span<const double> modal,
                            std::size_t nItems,
                            std::size_t nModes,
                            ModalRule rule,
                            std::span<const double> coefficients,
                            std::array<bool, 3> directions,
                            double percentageFactor) {
  if (nItems == 0) fail("no response items are given");
  if (nModes == 0) fail("no modes are given");
  if (nItems > api::kMaxCount || nModes > api::kMaxCount || nItems > api::kMaxCount / nModes) {
    fail("the modal responses are more than the routines take");
  }
  if (modal.size() != nItems * nModes) {
    fail("the modal responses have " + std::to_string(modal.size()) + " values for " +
         std::to_string(nItems) + " items in " + std::to_string(nModes) + " modes");
  }
  if (coefficients.size() / 3 / nModes != nModes || coefficients.size() % (3 * nModes) != 0) {
    fail("the coefficients have " + std::to_string(coefficients.size()) + " values; " +
         std::to_string(nModes) + " modes need " + std::to_string(nModes) + " x " +
         std::to_string(nModes) + " x 3");
  }
  if (!directions[0] && !directions[1] && !directions[2]) fail("no direction is selected");
  if (!std::isfinite(percentageFactor)) {
    fail("percentage factor " + show(percentageFactor) + " must be finite");
  }
  if (percentageFactor < 0.0) {
    fail("percentage factor " + show(percentageFactor) +
         " must not be negative (0 combines the directions by the square root of the sum of "
         "squares)");
  }
  for (std::size_t k = 0; k < modal.size(); ++k) {
    if (!std::isfinite(modal[k])) {
      fail("modal response " + show(modal[k]) + " of item " + std::to_string(k % nItems + 1) +
           " in mode " + std::to_string(k / nItems + 1) + " is not finite");
    }
  }
  for (std::size_t k = 0; k < coefficients.size(); ++k) {
    const std::size_t j = k % nModes, m = (k / nModes) % nModes, d = k / (nModes * nModes);
    if (j >= m && !std::isfinite(coefficients[k])) {
      fail("coefficient " + show(coefficients[k]) + " of modes " + std::to_string(j + 1) + ", " +
           std::to_string(m + 1) + " in direction " + std::to_string(d + 1) + " is not finite");
    }
  }
  const std::array<double, 3> on = {directions[0] ? 1.0 : 0.0, directions[1] ? 1.0 : 0.0,
                                    directions[2] ? 1.0 : 0.0};
  std::vector<double> results(nItems);
  detail::CQC(results.data(),
              detail::ConstMatrixView{modal.data(), static_cast<std::int32_t>(nItems)},
              static_cast<std::int32_t>(rule), percentageFactor, on.data(), coefficients.data(),
              static_cast<std::int32_t>(nItems), static_cast<std::int32_t>(nModes));
  return results;
}

}  // namespace structnum
