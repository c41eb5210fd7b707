#include "api/check.hpp"

#include <cmath>

namespace structnum::internal {

void requirePositive(const char* what, double v, std::size_t position) {
  if (!(v > 0.0)) {
    fail(std::string(what) + " " + show(v) + " at position " + std::to_string(position) +
         " must be positive");
  }
  if (!std::isfinite(v)) {
    fail(std::string(what) + " " + show(v) + " at position " + std::to_string(position) +
         " must be finite");
  }
}

}  // namespace structnum::internal
