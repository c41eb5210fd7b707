// The WebAssembly build's own to_chars and from_chars of doubles (web/compat/std_compat.hpp),
// compiled natively and compared with the standard library's: the same text for every form the
// tree writes (shortest, fixed, scientific; with a precision, fixed and general) and the same
// double, end and error for what it reads, over special values, powers of two and ten, numbers
// of a few decimals and random bit patterns of every exponent.
#include "../../web/compat/std_compat.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

namespace compat = structnum::web_compat;

std::vector<double> values() {
  std::vector<double> v = {0.0,
                           -0.0,
                           1.0,
                           -1.0,
                           0.1,
                           0.005,
                           0.05,
                           1e-7,
                           123456.0,
                           1e21,
                           1e22,
                           1e23,
                           5e-324,
                           2.2250738585072014e-308,
                           1.7976931348623157e308,
                           0.3,
                           2.0 / 3.0,
                           9.80665,
                           980.665,
                           123456789012.0,
                           1e15,
                           1e16,
                           1e17,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  for (int e = -1074; e <= 1023; e += 7) v.push_back(std::ldexp(1.0, e));
  for (int e = -320; e <= 308; e += 3) v.push_back(std::pow(10.0, e));
  for (int k = 0; k < 2000; ++k) v.push_back(k / 1000.0);
  std::mt19937_64 gen(20270104);
  for (int k = 0; k < 100000; ++k) {
    const double x = std::bit_cast<double>(gen());
    if (std::isfinite(x)) v.push_back(x);
  }
  return v;
}

std::string standard(double x, int form) {
  char buffer[400];
  const std::to_chars_result r = form == 0 ? std::to_chars(buffer, buffer + sizeof buffer, x)
                                           : std::to_chars(buffer, buffer + sizeof buffer, x,
                                                           static_cast<std::chars_format>(form));
  return std::string(buffer, r.ptr);
}

std::string ours(double x, int form) {
  char buffer[400];
  const std::to_chars_result r = compat::shortestChars(buffer, buffer + sizeof buffer, x, form);
  return std::string(buffer, r.ptr);
}

TEST(StdCompat, ShortestTextIsTheStandardLibrarys) {
  for (const double x : values()) {
    ASSERT_EQ(ours(x, 0), standard(x, 0)) << std::hexfloat << x;
    ASSERT_EQ(ours(x, static_cast<int>(std::chars_format::scientific)),
              standard(x, static_cast<int>(std::chars_format::scientific)))
        << std::hexfloat << x;
  }
}

TEST(StdCompat, ShortestFixedTextIsTheStandardLibrarys) {
  for (const double x : values()) {
    ASSERT_EQ(ours(x, static_cast<int>(std::chars_format::fixed)),
              standard(x, static_cast<int>(std::chars_format::fixed)))
        << std::hexfloat << x;
  }
}

TEST(StdCompat, TextWithAPrecisionIsTheStandardLibrarys) {
  const std::vector<double> all = values();
  for (std::size_t k = 0; k < all.size(); k += 37) {
    for (const std::chars_format f : {std::chars_format::fixed, std::chars_format::general}) {
      for (int digits : {0, 1, 3, 6, 10, 17}) {
        if (f == std::chars_format::fixed && std::fabs(all[k]) > 1e30) continue;
        char a[400], b[400];
        const auto ra = compat::precisionChars(a, a + sizeof a, all[k], f, digits);
        const auto rb = std::to_chars(b, b + sizeof b, all[k], f, digits);
        ASSERT_EQ(std::string(a, ra.ptr), std::string(b, rb.ptr)) << std::hexfloat << all[k];
      }
    }
  }
}

TEST(StdCompat, ReadingIsTheStandardLibrarys) {
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "1",
                                    "1.",
                                    ".5",
                                    "-.5e3",
                                    "1e",
                                    "1e+",
                                    "1e+5x",
                                    "+1",
                                    " 1",
                                    "inf",
                                    "-Infinity",
                                    "nan",
                                    "NaN(123)",
                                    "nan(",
                                    "0x1p3",
                                    "1e400",
                                    "1e-400",
                                    "4.9e-324",
                                    "2.4703282292062328e-324",
                                    "9007199254740993",
                                    "0.1000000000000000055511151231257827",
                                    "",
                                    "-",
                                    "e5",
                                    "12abc",
                                    "1.5E-3;"};
  for (const double x : values()) texts.push_back(standard(x, 0));
  for (const std::string& t : texts) {
    double a = -7.0, b = -7.0;
    const std::from_chars_result ra = compat::fromChars(t.data(), t.data() + t.size(), a);
    const std::from_chars_result rb = std::from_chars(t.data(), t.data() + t.size(), b);
    ASSERT_EQ(ra.ptr - t.data(), rb.ptr - t.data()) << t;
    ASSERT_EQ(static_cast<int>(ra.ec), static_cast<int>(rb.ec)) << t;
    if (!std::isnan(b)) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(a), std::bit_cast<std::uint64_t>(b)) << t;
    } else {
      ASSERT_TRUE(std::isnan(a)) << t;
    }
  }
}

}  // namespace
