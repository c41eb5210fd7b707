#include "api/check.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace structnum::internal {

std::string show(double v) {
  if (std::isnan(v)) return "nan";
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}

namespace {

std::string withDigits(double v, int digits) {
  if (!std::isfinite(v)) return show(v);
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.*g", digits, v);
  return buffer;
}

}  // namespace

void showApart(double a, double b, std::string& textA, std::string& textB) {
  for (int digits = 6; digits <= 17; ++digits) {
    textA = withDigits(a, digits);
    textB = withDigits(b, digits);
    if (textA != textB) return;
  }
  textA = show(a);
  textB = show(b);
}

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
