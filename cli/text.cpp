// How the tool writes numbers and text fields.
#include "text.hpp"

#include <charconv>
#include <cstdio>

namespace structnum::cli {

std::string number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.10g", v);
  return buffer;
}

std::string shortest(double v) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}

std::string readable(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", v);
  return buffer;
}

std::string periodsText(const std::vector<double>& periods) {
  if (periods.size() == 1) return "1 period, " + readable(periods.front()) + " s, is";
  return std::to_string(periods.size()) + " periods from " + readable(periods.front()) + " s to " +
         readable(periods.back()) + " s are";
}

std::string csvField(const std::string& s) {
  if (s.find_first_of(",\"\n") == std::string::npos) return s;
  std::string q = "\"";
  for (const char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

}  // namespace structnum::cli
