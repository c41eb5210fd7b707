// What the WebAssembly build's C++ library (Emscripten's libc++ 13) lacks of C++20 and C++17 and
// the tree uses: std::bit_cast, and std::to_chars and std::from_chars of doubles. Included before
// every source of the WebAssembly build (-include); never part of a native build.
//
// The numbers read and written are those of the native libraries to the digit: from_chars rounds
// correctly (musl's strtod does, in the "C" locale the module always runs in), and to_chars
// writes the shortest digits that read back to the same double (found by printing with 1, 2, ...
// 17 significant digits, musl's printf rounding the exact binary value correctly, and trying the
// neighbours of those digits where the nearest do not read back), in fixed or
// scientific form by the standard's rule: the shorter, fixed on a tie.
#ifndef STRUCTNUM_WEB_STD_COMPAT_HPP
#define STRUCTNUM_WEB_STD_COMPAT_HPP

#ifdef __cplusplus

#include <bit>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

namespace structnum::web_compat {

// The length of the number text at [first, last) in from_chars' general grammar (an optional
// minus, digits with an optional point, an optional exponent; inf, infinity, nan, nan(...)),
// 0 where none begins there.
inline std::size_t numberLength(const char* first, const char* last) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  auto matches = [&](const char* word) {
    const std::size_t n = std::strlen(word);
    if (static_cast<std::size_t>(last - p) < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
      if ((p[i] | 0x20) != word[i]) return false;
    }
    return true;
  };
  if (matches("infinity")) return static_cast<std::size_t>(p + 8 - first);
  if (matches("inf")) return static_cast<std::size_t>(p + 3 - first);
  if (matches("nan")) {
    const char* q = p + 3;
    if (q != last && *q == '(') {
      const char* r = q + 1;
      while (r != last && (std::isalnum(static_cast<unsigned char>(*r)) || *r == '_')) ++r;
      if (r != last && *r == ')') q = r + 1;
    }
    return static_cast<std::size_t>(q - first);
  }
  std::size_t digits = 0;
  while (p != last && *p >= '0' && *p <= '9') ++p, ++digits;
  if (p != last && *p == '.') {
    ++p;
    while (p != last && *p >= '0' && *p <= '9') ++p, ++digits;
  }
  if (digits == 0) return 0;
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    if (q != last && *q >= '0' && *q <= '9') {
      while (q != last && *q >= '0' && *q <= '9') ++q;
      p = q;
    }
  }
  return static_cast<std::size_t>(p - first);
}

// Whether the digits d[0].d[1..] times 10^exponent read back to v.
inline bool readsBack(const std::string& digits, int exponent, double v) {
  std::string text = digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(exponent);
  return std::strtod(text.c_str(), nullptr) == v;
}

// The digits one unit in their last place above (+1) or below (-1), as many of them.
inline void stepDigits(std::string& digits, int& exponent, int step) {
  int k = static_cast<int>(digits.size()) - 1;
  if (step > 0) {
    while (k >= 0 && digits[static_cast<std::size_t>(k)] == '9')
      digits[static_cast<std::size_t>(k--)] = '0';
    if (k < 0) {
      digits = "1" + digits.substr(0, digits.size() - 1);
      ++exponent;
    } else {
      ++digits[static_cast<std::size_t>(k)];
    }
  } else {
    while (k >= 0 && digits[static_cast<std::size_t>(k)] == '0')
      digits[static_cast<std::size_t>(k--)] = '9';
    --digits[static_cast<std::size_t>(k)];
    if (digits[0] == '0') {
      digits = digits.substr(1) + "9";
      --exponent;
    }
  }
}

// The shortest significant digits of finite, positive v that read back to v, and its decimal
// exponent: v is digits[0].digits[1..] times 10^exponent. At each length the correctly rounded
// digits are tried, then (where v's interval of doubles is lopsided, at a power of two) their
// neighbours one unit in the last place away: at most one of those can read back when the
// nearest does not, the interval being one piece.
inline void shortestDigits(double v, std::string& digits, int& exponent) {
  char buffer[40];
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, v);
    const char* e = std::strchr(buffer, 'e');
    digits.clear();
    for (const char* p = buffer; p != e; ++p) {
      if (*p != '.') digits += *p;
    }
    exponent = std::atoi(e + 1);
    if (precision == 17 || readsBack(digits, exponent, v)) return;
    for (const int step : {1, -1}) {
      std::string near = digits;
      int nearExponent = exponent;
      stepDigits(near, nearExponent, step);
      if (readsBack(near, nearExponent, v)) {
        digits = near;
        exponent = nearExponent;
        return;
      }
    }
  }
}

inline std::string fixedText(const std::string& digits, int exponent) {
  const int n = static_cast<int>(digits.size());
  if (exponent < 0)
    return "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  if (n - 1 <= exponent)
    return digits + std::string(static_cast<std::size_t>(exponent - (n - 1)), '0');
  return digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
         digits.substr(static_cast<std::size_t>(exponent + 1));
}

inline std::string scientificText(const std::string& digits, int exponent) {
  std::string text = digits.substr(0, 1);
  if (digits.size() > 1) text += "." + digits.substr(1);
  char tail[16];
  std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+',
                exponent < 0 ? -exponent : exponent);
  return text + tail;
}

inline std::to_chars_result copied(char* first, char* last, const std::string& text) {
  if (static_cast<std::size_t>(last - first) < text.size()) {
    return {last, std::errc::value_too_large};
  }
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc{}};
}

// 0: shortest of both forms, else the form asked for.
inline std::to_chars_result shortestChars(char* first, char* last, double v, int form) {
  const std::string sign = std::signbit(v) ? "-" : "";
  if (std::isnan(v)) return copied(first, last, sign + "nan");
  if (std::isinf(v)) return copied(first, last, sign + "inf");
  if (v == 0.0) {
    return copied(first, last,
                  sign + (form == static_cast<int>(std::chars_format::scientific) ? "0e+00" : "0"));
  }
  std::string digits;
  int exponent = 0;
  shortestDigits(std::fabs(v), digits, exponent);
  // Fixed text of a whole number beyond 2^53, where the shortest digits end before the point, is
  // the exact value, as the standard libraries write it.
  std::string fixed = fixedText(digits, exponent);
  if (std::fabs(v) >= 0x1p53 && exponent >= static_cast<int>(digits.size()) - 1) {
    char exact[320];
    std::snprintf(exact, sizeof exact, "%.0f", std::fabs(v));
    fixed = exact;
  }
  const std::string scientific = scientificText(digits, exponent);
  std::string text;
  if (form == static_cast<int>(std::chars_format::fixed)) {
    text = fixed;
  } else if (form == static_cast<int>(std::chars_format::scientific)) {
    text = scientific;
  } else {
    text = fixed.size() <= scientific.size() ? fixed : scientific;
  }
  return copied(first, last, sign + text);
}

// from_chars of a double in the general grammar.
inline std::from_chars_result fromChars(const char* first, const char* last, double& value) {
  const std::size_t n = numberLength(first, last);
  if (n == 0) return {first, std::errc::invalid_argument};
  const std::string text(first, n);
  errno = 0;
  const double v = std::strtod(text.c_str(), nullptr);
  if (errno == ERANGE && (std::isinf(v) || v == 0.0)) {
    return {first + n, std::errc::result_out_of_range};
  }
  value = v;
  return {first + n, std::errc{}};
}

// to_chars of a double with a precision: printf's %.*f, %.*e or %.*g.
inline std::to_chars_result precisionChars(
    char* first, char* last, double value, std::chars_format format, int precision) {
  const char* pattern = format == std::chars_format::fixed        ? "%.*f"
                        : format == std::chars_format::scientific ? "%.*e"
                                                                  : "%.*g";
  const int n = std::snprintf(nullptr, 0, pattern, precision, value);
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), pattern, precision, value);
  text.resize(static_cast<std::size_t>(n));
  return copied(first, last, text);
}

}  // namespace structnum::web_compat

namespace std {

#if !defined(__cpp_lib_bit_cast)
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
#endif

#if !defined(__cpp_lib_ranges)
// The three range algorithms the tree calls, over anything with begin and end.
namespace ranges {
template <class Range, class Predicate>
constexpr bool all_of(const Range& range, Predicate predicate) {
  for (const auto& e : range) {
    if (!predicate(e)) return false;
  }
  return true;
}
template <class Range, class Predicate>
constexpr bool any_of(const Range& range, Predicate predicate) {
  for (const auto& e : range) {
    if (predicate(e)) return true;
  }
  return false;
}
template <class Range, class Value, class Projection>
constexpr std::ptrdiff_t count(const Range& range, const Value& value, Projection projection) {
  std::ptrdiff_t n = 0;
  for (const auto& e : range) {
    if (e.*projection == value) ++n;
  }
  return n;
}
}  // namespace ranges
#endif

#if !defined(__cpp_lib_to_chars)

inline from_chars_result from_chars(const char* first,
                                    const char* last,
                                    double& value,
                                    chars_format = chars_format::general) {
  return structnum::web_compat::fromChars(first, last, value);
}

inline to_chars_result to_chars(char* first, char* last, double value) {
  return structnum::web_compat::shortestChars(first, last, value, 0);
}

inline to_chars_result to_chars(char* first, char* last, double value, chars_format format) {
  return structnum::web_compat::shortestChars(first, last, value, static_cast<int>(format));
}

inline to_chars_result to_chars(
    char* first, char* last, double value, chars_format format, int precision) {
  return structnum::web_compat::precisionChars(first, last, value, format, precision);
}

#endif  // !__cpp_lib_to_chars

}  // namespace std

#endif  // __cplusplus

#endif  // STRUCTNUM_WEB_STD_COMPAT_HPP
