// The checked modal combination.
#include "structnum/combine.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/check.hpp"
#include "combine/combine_kernels.hpp"

namespace structnum {

using internal::fail;
using internal::show;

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

namespace {

// The counts of the modal responses, before any value is read.
void checkModalShape(std::size_t size, std::size_t nItems, std::size_t nModes) {
  if (nItems == 0) fail("no response items are given");
  if (nModes == 0) fail("no modes are given");
  if (nItems > internal::kMaxCount || nModes > internal::kMaxCount ||
      nItems > internal::kMaxCount / nModes) {
    fail("the modal responses are more than the routines take");
  }
  if (size != nItems * nModes) {
    fail("the modal responses have " + std::to_string(size) + " values for " +
         std::to_string(nItems) + " items in " + std::to_string(nModes) + " modes");
  }
}

}  // namespace

std::optional<std::size_t> coefficientCount(std::size_t nModes,
                                            std::size_t blocks,
                                            CoefficientStorage storage) noexcept {
  if (blocks == 0 || nModes > kMaxCoefficients / blocks) return std::nullopt;
  const std::size_t perMode = storage == CoefficientStorage::full ? nModes : 1;
  if (perMode != 0 && nModes * blocks > kMaxCoefficients / perMode) return std::nullopt;
  return nModes * perMode * blocks;
}

std::vector<double> combine(std::span<const double> modal,
                            std::size_t nItems,
                            std::size_t nModes,
                            ModalRule rule,
                            std::span<const double> coefficients,
                            std::array<bool, 3> directions,
                            double percentageFactor) {
  checkModalShape(modal.size(), nItems, nModes);
  if (coefficients.size() / 3 / nModes != nModes || coefficients.size() % (3 * nModes) != 0) {
    fail("the coefficients have " + std::to_string(coefficients.size()) + " values; " +
         std::to_string(nModes) + " modes need " + std::to_string(nModes) + " x " +
         std::to_string(nModes) + " x 3");
  }
  return combine(modal, nItems, nModes, rule, ModeCoefficients{coefficients, 3}, directions,
                 percentageFactor);
}

std::vector<double> combine(std::span<const double> modal,
                            std::size_t nItems,
                            std::size_t nModes,
                            ModalRule rule,
                            const ModeCoefficients& coefficients,
                            std::array<bool, 3> directions,
                            double percentageFactor) {
  checkModalShape(modal.size(), nItems, nModes);
  const std::size_t blocks = coefficients.blocks;
  const bool full = coefficients.storage == CoefficientStorage::full;
  if (blocks != 1 && blocks != 3) {
    fail("the coefficients come in " + std::to_string(blocks) +
         " blocks; 1 (for every direction) or 3 (X, Y and Z) are possible");
  }
  if (!full && rule == ModalRule::cqc) {
    fail("cqc reads every pair of modes; the diagonal of the coefficients alone is not enough");
  }
  const std::optional<std::size_t> count = coefficientCount(nModes, blocks, coefficients.storage);
  const std::string shape = (full ? std::to_string(nModes) + " x " : std::string()) +
                            std::to_string(nModes) +
                            (blocks == 3 ? std::string(" x 3") : std::string());
  if (!count) {
    fail(std::to_string(nModes) + " modes need " + shape + " coefficients, more than the " +
         std::to_string(kMaxCoefficients) + " a combination takes");
  }
  if (coefficients.values.size() != *count) {
    fail("the coefficients have " + std::to_string(coefficients.values.size()) + " values; " +
         std::to_string(nModes) + " modes need " + shape);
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
  const std::span<const double> values = coefficients.values;
  const std::size_t perBlock = full ? nModes * nModes : nModes;
  for (std::size_t k = 0; k < values.size(); ++k) {
    const std::size_t j = k % nModes, m = full ? (k / nModes) % nModes : j, b = k / perBlock;
    if (j >= m && !std::isfinite(values[k])) {
      fail("coefficient " + show(values[k]) + " of modes " + std::to_string(j + 1) + ", " +
           std::to_string(m + 1) + " in " +
           (blocks == 3 ? "direction " + std::to_string(b + 1) : std::string("every direction")) +
           " is not finite");
    }
  }
  const std::array<double, 3> on = {directions[0] ? 1.0 : 0.0, directions[1] ? 1.0 : 0.0,
                                    directions[2] ? 1.0 : 0.0};
  const auto modeStride = static_cast<std::ptrdiff_t>(full ? nModes : 0);
  const auto directionStride = static_cast<std::ptrdiff_t>(blocks == 3 ? perBlock : 0);
  std::vector<double> results(nItems);
  detail::CQCStrided(
      results.data(), detail::ConstMatrixView{modal.data(), static_cast<std::int32_t>(nItems)},
      static_cast<std::int32_t>(rule), percentageFactor, on.data(), values.data(), modeStride,
      directionStride, static_cast<std::int32_t>(nItems), static_cast<std::int32_t>(nModes));
  // Finite inputs can still overflow in the squares and sums; such a value is no design value.
  for (std::size_t i = 0; i < nItems; ++i) {
    if (!std::isfinite(results[i])) {
      fail("the combined value of item " + std::to_string(i + 1) +
           " overflows: its modal responses and coefficients are too large for the sums of " +
           (rule == ModalRule::absoluteSum && percentageFactor == 0.0 ? "magnitudes and squares"
            : rule == ModalRule::absoluteSum                          ? "magnitudes"
                                                                      : "squares") +
           " to be finite");
    }
  }
  return results;
}

std::vector<double> cqcCoefficients(std::span<const double> frequencies,
                                    std::span<const double> dampings) {
  const std::size_t n = frequencies.size();
  if (n == 0) fail("no modal frequencies are given");
  if (!coefficientCount(n, 1, CoefficientStorage::full)) {
    fail(std::to_string(n) + " modes need " + std::to_string(n) + " x " + std::to_string(n) +
         " coefficients, more than the " + std::to_string(kMaxCoefficients) +
         " a combination takes");
  }
  if (dampings.size() != 1 && dampings.size() != n) {
    fail("the dampings are " + std::to_string(dampings.size()) + " values for " +
         std::to_string(n) + " modes; give one for all or one per mode");
  }
  for (std::size_t k = 0; k < n; ++k) {
    if (!(frequencies[k] > 0.0 && std::isfinite(frequencies[k]))) {
      fail("frequency " + show(frequencies[k]) + " of mode " + std::to_string(k + 1) +
           " is not positive and finite");
    }
  }
  for (std::size_t k = 0; k < dampings.size(); ++k) {
    if (!(dampings[k] >= 0.0 && dampings[k] < 1.0)) {
      fail("damping " + show(dampings[k]) +
           (dampings.size() > 1 ? " of mode " + std::to_string(k + 1) : std::string()) +
           " is outside [0, 1)");
    }
  }
  const std::vector<double> z = dampings.size() == n
                                    ? std::vector<double>(dampings.begin(), dampings.end())
                                    : std::vector<double>(n, dampings.front());
  std::vector<double> rho(n * n);
  detail::cqcCoefficients(rho.data(), frequencies.data(), z.data(), n);
  return rho;
}

}  // namespace structnum
