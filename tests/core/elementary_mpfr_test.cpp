// The correctly rounded elementary functions against MPFR's round-to-nearest: random arguments
// over each function's whole range and densely over the ranges the library uses, the exact path
// on its own on a share of them, and the stored tables of elementary_test (hard cases and
// boundaries) recomputed. STRUCTNUM_ELEMENTARY_SAMPLES sets the arguments per range (default
// 20000: a few seconds in all; 3.4 10^7 per range gives the long run of more than 10^8 arguments
// a function), STRUCTNUM_ELEMENTARY_EXACT_EVERY how often the exact path is also checked (every
// 8th argument by default), STRUCTNUM_ELEMENTARY_SEED another sample.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/elementary.hpp"
#include "core/elementary_cases.hpp"

namespace {

namespace cr = structnum::detail::cr;

using Case = structnum::testing::ElementaryCase;
using structnum::testing::evaluateElementary;
using structnum::testing::sameBits;
constexpr double kInf = std::numeric_limits<double>::infinity();
const Case kTables[] = {
#include "core/elementary_boundaries.inc"
#include "core/elementary_hard_cases.inc"
};

long fromEnvironment(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::strtol(v, nullptr, 10) : fallback;
}

// MPFR with the exponent range and subnormals of binary64.
class Reference {
 public:
  Reference() {
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
    mpfr_inits2(53, x_, y_, r_, static_cast<mpfr_ptr>(nullptr));
  }
  ~Reference() { mpfr_clears(x_, y_, r_, static_cast<mpfr_ptr>(nullptr)); }
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;

  double operator()(const std::string& f, double x, double y = 0.0) {
    mpfr_set_d(x_, x, MPFR_RNDN);
    mpfr_set_d(y_, y, MPFR_RNDN);
    int t = 0;
    if (f == "exp") t = mpfr_exp(r_, x_, MPFR_RNDN);
    if (f == "exp10") t = mpfr_exp10(r_, x_, MPFR_RNDN);
    if (f == "log") t = mpfr_log(r_, x_, MPFR_RNDN);
    if (f == "log10") t = mpfr_log10(r_, x_, MPFR_RNDN);
    if (f == "sin") t = mpfr_sin(r_, x_, MPFR_RNDN);
    if (f == "cos") t = mpfr_cos(r_, x_, MPFR_RNDN);
    if (f == "atan") t = mpfr_atan(r_, x_, MPFR_RNDN);
    if (f == "asin") t = mpfr_asin(r_, x_, MPFR_RNDN);
    if (f == "atan2") t = mpfr_atan2(r_, x_, y_, MPFR_RNDN);
    t = mpfr_subnormalize(r_, t, MPFR_RNDN);
    return mpfr_get_d(r_, MPFR_RNDN);
  }

 private:
  mpfr_t x_, y_, r_;
};

using Draw = std::function<double(std::mt19937_64&)>;

Draw anyDouble() {  // every finite double equally likely (by bit pattern)
  return [](std::mt19937_64& g) {
    for (;;) {
      const double x = std::bit_cast<double>(g());
      if (std::isfinite(x)) return x;
    }
  };
}
Draw positive(Draw d) {
  return [d](std::mt19937_64& g) { return std::fabs(d(g)); };
}
Draw uniform(double a, double b) {
  return [a, b](std::mt19937_64& g) {
    return a + (b - a) * (static_cast<double>(g() >> 11) * 0x1p-53);
  };
}
// |x| = 2^u with u uniform in [lo, hi), of either sign when signed.
Draw logUniform(int lo, int hi, bool signedToo) {
  return [lo, hi, signedToo](std::mt19937_64& g) {
    const double m = 1.0 + static_cast<double>(g() >> 12) * 0x1p-52;
    const int e = lo + static_cast<int>(g() % static_cast<std::uint64_t>(hi - lo));
    const double x = std::ldexp(m, e);
    return signedToo && (g() & 1U) != 0 ? -x : x;
  };
}

struct Range {
  const char* name;
  Draw x;
  Draw y;  // atan2 only
};

// Whether the exact path alone applies: finite, in the domain, not one of the arguments answered
// without evaluation.
bool exactApplies(const std::string& f, double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  if (f == "exp") return std::fabs(x) >= 0x1p-60 && x < 709.79 && x > -746.0;
  if (f == "exp10")
    return std::fabs(x) >= 0x1p-60 && x < 308.3 && x > -324.0 &&
           !(x >= 0.0 && x <= 23.0 && std::nearbyint(x) == x);
  if (f == "log" || f == "log10") return x > 0.0 && x != 1.0;
  if (f == "sin" || f == "asin")
    return std::fabs(x) >= 0x1p-26 && std::fabs(x) <= (f == "asin" ? 1.0 : 1e308) &&
           std::fabs(x) != 1.0;
  if (f == "cos" || f == "atan")
    return std::fabs(x) >= 0x1p-27 && (f == "cos" || std::fabs(x) <= 0x1p54);
  if (x == 0.0 || y == 0.0) return false;
  int ey = 0, ex = 0;
  std::frexp(x, &ey);
  std::frexp(y, &ex);
  return std::abs(ey - ex) < 60;
}

void compare(const std::string& f, const std::vector<Range>& ranges) {
  const long samples = fromEnvironment("STRUCTNUM_ELEMENTARY_SAMPLES", 20000);
  const auto seed = static_cast<std::uint64_t>(fromEnvironment("STRUCTNUM_ELEMENTARY_SEED", 20));
  const long exactEvery = fromEnvironment("STRUCTNUM_ELEMENTARY_EXACT_EVERY", 8);
  Reference mpfr;
  long total = 0, exactChecked = 0;
  for (const Range& r : ranges) {
    std::mt19937_64 g(seed ^ std::hash<std::string>{}(f + r.name));
    long wrong = 0;
    for (long i = 0; i < samples; ++i) {
      const double x = r.x(g);
      const double y = r.y ? r.y(g) : 0.0;
      const double want = mpfr(f, x, y);
      const double got = evaluateElementary(f, x, y, false);
      if (!sameBits(got, want) && ++wrong <= 5)
        ADD_FAILURE() << f << "(" << std::hexfloat << x << (r.y ? ", " : "") << (r.y ? y : 0.0)
                      << ") = " << got << ", correctly rounded " << want << " [" << r.name << "]";
      if (i % exactEvery == 0 && exactApplies(f, x, y)) {
        ++exactChecked;
        const double e = evaluateElementary(f, x, y, true);
        if (!sameBits(e, want) && ++wrong <= 5)
          ADD_FAILURE() << "exact " << f << "(" << std::hexfloat << x << ", " << y << ") = " << e
                        << ", correctly rounded " << want << " [" << r.name << "]";
      }
    }
    total += samples;
    EXPECT_EQ(wrong, 0) << f << " over " << r.name;
  }
  std::printf(
      "%s: %ld arguments, %ld of them also by the exact path alone, all correctly rounded\n",
      f.c_str(), total, exactChecked);
}

TEST(ElementaryMpfrTest, Exp) {
  compare("exp", {{"every double", anyDouble(), nullptr},
                  {"[-746, 710]", uniform(-746.0, 710.0), nullptr},
                  {"oscillator decay [-2, 0]", uniform(-2.0, 0.0), nullptr},
                  {"[-50, 50]", uniform(-50.0, 50.0), nullptr},
                  {"|x| in [2^-60, 2^3)", logUniform(-60, 3, true), nullptr}});
}

Draw twentieths() {  // i / 20 for the integers |i| <= 6400, the smoothing frequencies' exponents
  return [](std::mt19937_64& g) {
    return static_cast<double>(static_cast<int>(g() % 12801) - 6400) / 20.0;
  };
}
Draw integers(int lo, int hi) {  // the axis decades
  return [lo, hi](std::mt19937_64& g) {
    return static_cast<double>(lo +
                               static_cast<int>(g() % static_cast<std::uint64_t>(hi - lo + 1)));
  };
}

TEST(ElementaryMpfrTest, Exp10) {
  compare("exp10", {{"every double", anyDouble(), nullptr},
                    {"[-324, 309]", uniform(-324.0, 309.0), nullptr},
                    {"i/20", twentieths(), nullptr},
                    {"integers [-330, 310]", integers(-330, 310), nullptr},
                    {"|x| in [2^-60, 2^3)", logUniform(-60, 3, true), nullptr}});
}

TEST(ElementaryMpfrTest, Log10) {
  compare("log10",
          {{"every positive double", positive(anyDouble()), nullptr},
           {"frequencies [1e-3, 1e3]", uniform(1e-3, 1e3), nullptr},
           {"axis values 2^[-40, 40)", logUniform(-40, 40, false), nullptr},
           {"near 1 [0.9, 1.1]", uniform(0.9, 1.1), nullptr},
           {"every double by value 2^[-1074, 1024)", logUniform(-1074, 1024, false), nullptr}});
}

TEST(ElementaryMpfrTest, Log) {
  compare("log", {{"every positive double", positive(anyDouble()), nullptr},
                  {"[1e-3, 1e3]", uniform(1e-3, 1e3), nullptr},
                  {"near 1 [0.5, 2]", uniform(0.5, 2.0), nullptr}});
}

TEST(ElementaryMpfrTest, Sin) {
  compare("sin", {{"every double", anyDouble(), nullptr},
                  {"angles [-2pi, 2pi]", uniform(-6.3, 6.3), nullptr},
                  {"oscillator steps [0, 4]", uniform(0.0, 4.0), nullptr},
                  {"|x| in 2^[-30, 19)", logUniform(-30, 19, true), nullptr},
                  {"|x| in 2^[19, 40)", logUniform(19, 40, true), nullptr}});
}

TEST(ElementaryMpfrTest, Cos) {
  compare("cos", {{"every double", anyDouble(), nullptr},
                  {"angles [-2pi, 2pi]", uniform(-6.3, 6.3), nullptr},
                  {"oscillator steps [0, 4]", uniform(0.0, 4.0), nullptr},
                  {"|x| in 2^[-30, 19)", logUniform(-30, 19, true), nullptr},
                  {"|x| in 2^[19, 40)", logUniform(19, 40, true), nullptr}});
}

TEST(ElementaryMpfrTest, Atan) {
  compare("atan", {{"every double", anyDouble(), nullptr},
                   {"[-2, 2]", uniform(-2.0, 2.0), nullptr},
                   {"|x| in 2^[-30, 60)", logUniform(-30, 60, true), nullptr}});
}

TEST(ElementaryMpfrTest, Asin) {
  compare("asin", {{"[-1, 1]", uniform(-1.0, 1.0), nullptr},
                   {"near 1 [0.99, 1]", uniform(0.99, 1.0), nullptr},
                   {"|x| in 2^[-30, 0)", logUniform(-30, 0, true), nullptr}});
}

TEST(ElementaryMpfrTest, Atan2) {
  compare("atan2",
          {{"every pair of doubles", anyDouble(), anyDouble()},
           {"direction cosines [-1, 1]^2", uniform(-1.0, 1.0), uniform(-1.0, 1.0)},
           {"either magnitude 2^[-80, 80)", logUniform(-80, 80, true), logUniform(-80, 80, true)},
           {"subnormal and huge 2^[-1074, 1024)", logUniform(-1074, 1024, true),
            logUniform(-1074, 1024, true)}});
}

// sinCos: the bits of sin and cos, on the ranges of both.
TEST(ElementaryMpfrTest, SinCosGivesTheBitsOfSinAndCos) {
  const long samples = fromEnvironment("STRUCTNUM_ELEMENTARY_SAMPLES", 20000);
  std::mt19937_64 g(5);
  const Draw draws[] = {anyDouble(), uniform(-6.3, 6.3), logUniform(-30, 40, true)};
  long wrong = 0;
  for (const Draw& draw : draws) {
    for (long i = 0; i < samples; ++i) {
      const double x = draw(g);
      const cr::SinCos sc = cr::sinCos(x);
      if ((!sameBits(sc.sin, cr::sin(x)) || !sameBits(sc.cos, cr::cos(x))) && ++wrong <= 5)
        ADD_FAILURE() << "sinCos(" << std::hexfloat << x << ") = {" << sc.sin << ", " << sc.cos
                      << "}, sin " << cr::sin(x) << ", cos " << cr::cos(x);
    }
  }
  EXPECT_EQ(wrong, 0);
}

// The stored tables of elementary_test, recomputed.
TEST(ElementaryMpfrTest, StoredTablesAreCorrectlyRounded) {
  Reference mpfr;
  for (const Case& c : kTables) {
    EXPECT_TRUE(sameBits(mpfr(c.function, c.x, c.y), c.expected))
        << c.function << "(" << std::hexfloat << c.x << ", " << c.y << ")";
  }
}

}  // namespace
