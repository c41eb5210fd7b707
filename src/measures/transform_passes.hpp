// The passes of the transform, templates on the lane type V (double, or a vector of the compiler's
// vector extension): the defining sum of each radix, one level across the lanes or along k, and
// radix-2 levels up to three in one pass. Each value of each level is formed by the defining sum
// of length p exactly as written in the recursive form, products and sums in the same order with
// the same rounding, also where a root is 1 or -1 (x 1 + y 0 is not always x: the sign of a
// zero), so every path has the plain path's bits. The one shortcut: the two outputs q and p - q
// of an odd radix share their four products per term, since root p - q is the conjugate of root
// q in the table, and x (-s) = -(x s) exactly. Private to transform_lanes.cpp, which instantiates
// them in its functions compiled for each path.
#ifndef STRUCTNUM_MEASURES_TRANSFORM_PASSES_HPP
#define STRUCTNUM_MEASURES_TRANSFORM_PASSES_HPP

#include <cstddef>
#include <cstdint>
#include <vector>

#include "measures/measure_lanes.hpp"
#include "measures/transform_plan.hpp"

namespace structnum::detail::passes {

using lanes::kLanes;
using lanes::load;
using lanes::splat;
using lanes::store;

template <class V>
struct Cv {
  V re, im;
};

// z exp(-i theta) for (c, s) = (cos theta, sin theta), as the recursive form writes it.
template <class V>
STRUCTNUM_MEASURE_INLINE Cv<V> timesConj(const Cv<V>& z, const V& c, const V& s) noexcept {
  return {z.re * c + z.im * s, z.im * c - z.re * s};
}

// The same with the root 1 (c = 1, s = 0) and -1 (c = -1, s = 0), the products kept.
template <class V>
STRUCTNUM_MEASURE_INLINE Cv<V> timesOne(const Cv<V>& z) noexcept {
  return {z.re * 1.0 + z.im * 0.0, z.im * 1.0 - z.re * 0.0};
}
template <class V>
STRUCTNUM_MEASURE_INLINE Cv<V> timesMinusOne(const Cv<V>& z) noexcept {
  return {z.re * -1.0 + z.im * 0.0, z.im * -1.0 - z.re * 0.0};
}

// o_q = t_0 + sum_{r=1}^{p-1} t_r exp(-2 pi i r q / p), the terms added in the order of r. P is
// the radix where it is fixed at compile time, 0 where it is p.
template <class V, std::size_t P>
STRUCTNUM_MEASURE_INLINE void definingSum(
    const Cv<V>* t, std::size_t radix, const V* rootRe, const V* rootIm, Cv<V>* o) noexcept {
  if constexpr (P == 2) {
    const Cv<V> a = timesOne(t[1]), b = timesMinusOne(t[1]);
    o[0] = {t[0].re + a.re, t[0].im + a.im};
    o[1] = {t[0].re + b.re, t[0].im + b.im};
  } else {
    const std::size_t p = P != 0 ? P : radix;
    Cv<V> acc = t[0];
    for (std::size_t r = 1; r < p; ++r) {
      const Cv<V> term = timesOne(t[r]);
      acc.re += term.re;
      acc.im += term.im;
    }
    o[0] = acc;
    for (std::size_t q = 1; 2 * q < p; ++q) {
      Cv<V> a = t[0], b = t[0];  // outputs q and p - q
      std::size_t j = 0;         // r q mod p
      for (std::size_t r = 1; r < p; ++r) {
        j += q;
        if (j >= p) j -= p;
        const V c = rootRe[j], s = rootIm[j];
        const V p1 = t[r].re * c, p2 = t[r].im * s, p3 = t[r].im * c, p4 = t[r].re * s;
        a.re += p1 + p2;
        a.im += p3 - p4;
        b.re += p1 - p2;
        b.im += p3 + p4;
      }
      o[q] = a;
      o[p - q] = b;
    }
  }
}

constexpr std::size_t kMostTerms = kLargestRadix;

// The level's roots in every lane, for definingSum.
template <class V, std::size_t P>
struct Roots {
  V re[P != 0 ? P : kMostTerms], im[P != 0 ? P : kMostTerms];
  explicit Roots(const TransformLevel& level) noexcept {
    for (std::size_t j = 0; j < level.p; ++j) {
      re[j] = splat<V>(level.rootRe[j]).v;
      im[j] = splat<V>(level.rootIm[j]).v;
    }
  }
};

// One level across the lanes: value j of every lane is the vector at j W of the interleaved arrays.
template <class V, std::size_t P>
STRUCTNUM_MEASURE_INLINE void acrossLevel(const TransformLevel& level,
                                          double* re,
                                          double* im,
                                          std::size_t begin,
                                          std::size_t end) noexcept {
  constexpr std::size_t kW = kLanes<V>;
  const std::size_t p = P != 0 ? P : level.p, m = level.m, n = level.n;
  Cv<V> t[P != 0 ? P : kMostTerms], o[P != 0 ? P : kMostTerms];
  const Roots<V, P> roots(level);
  for (std::size_t base = begin; base < end; base += n) {
    for (std::size_t k = 0; k < m; ++k) {
      t[0] = {load<V>(re + (base + k) * kW).v, load<V>(im + (base + k) * kW).v};
      for (std::size_t r = 1; r < p; ++r) {
        const std::size_t at = (base + r * m + k) * kW, w = (r - 1) * m + k;
        t[r] = timesConj(Cv<V>{load<V>(re + at).v, load<V>(im + at).v},
                         splat<V>(level.twiddleRe[w]).v, splat<V>(level.twiddleIm[w]).v);
      }
      definingSum<V, P>(t, p, roots.re, roots.im, o);
      for (std::size_t q = 0; q < p; ++q) {
        store(re + (base + k + q * m) * kW, o[q].re);
        store(im + (base + k + q * m) * kW, o[q].im);
      }
    }
  }
}

// The first level across the lanes (m = 1, every twiddle 1) from the input by the leaf order;
// inIm null for real samples (imaginary parts 0).
template <class V, std::size_t P>
STRUCTNUM_MEASURE_INLINE void acrossLeaves(const TransformLevel& level,
                                           const std::uint32_t* leaf,
                                           bool consecutive,
                                           const double* inRe,
                                           const double* inIm,
                                           double* re,
                                           double* im,
                                           std::size_t begin,
                                           std::size_t end) noexcept {
  constexpr std::size_t kW = kLanes<V>;
  const std::size_t p = P != 0 ? P : level.p;
  Cv<V> t[P != 0 ? P : kMostTerms], o[P != 0 ? P : kMostTerms];
  const Roots<V, P> roots(level);
  for (std::size_t base = begin; base < end; base += p) {
    for (std::size_t r = 0; r < p; ++r) {
      const std::uint32_t* from = leaf + (base + r) * kW;
      Cv<V> z;
      if (consecutive) {
        z = {load<V>(inRe + from[0]).v,
             inIm != nullptr ? load<V>(inIm + from[0]).v : splat<V>(0.0).v};
      } else {
        double xr[kW], xi[kW];
        for (std::size_t l = 0; l < kW; ++l) {
          xr[l] = inRe[from[l]];
          xi[l] = inIm != nullptr ? inIm[from[l]] : 0.0;
        }
        z = {load<V>(xr).v, load<V>(xi).v};
      }
      t[r] = r == 0 ? z : timesOne(z);
    }
    definingSum<V, P>(t, p, roots.re, roots.im, o);
    for (std::size_t q = 0; q < p; ++q) {
      store(re + (base + q) * kW, o[q].re);
      store(im + (base + q) * kW, o[q].im);
    }
  }
}

// The combination of sub-transform index k (a vector of consecutive k) of the block at base.
template <class V, std::size_t P>
STRUCTNUM_MEASURE_INLINE void alongAt(const TransformLevel& level,
                                      double* re,
                                      double* im,
                                      const Roots<V, P>& roots,
                                      std::size_t base,
                                      std::size_t k) noexcept {
  const std::size_t p = P != 0 ? P : level.p, m = level.m;
  Cv<V> t[P != 0 ? P : kMostTerms], o[P != 0 ? P : kMostTerms];
  t[0] = {load<V>(re + base + k).v, load<V>(im + base + k).v};
  for (std::size_t r = 1; r < p; ++r) {
    const std::size_t at = base + r * m + k, w = (r - 1) * m + k;
    t[r] = timesConj(Cv<V>{load<V>(re + at).v, load<V>(im + at).v},
                     load<V>(level.twiddleRe.data() + w).v, load<V>(level.twiddleIm.data() + w).v);
  }
  definingSum<V, P>(t, p, roots.re, roots.im, o);
  for (std::size_t q = 0; q < p; ++q) {
    store(re + base + k + q * m, o[q].re);
    store(im + base + k + q * m, o[q].im);
  }
}

template <class V, std::size_t P>
STRUCTNUM_MEASURE_INLINE void alongLevel(const TransformLevel& level,
                                         double* re,
                                         double* im,
                                         std::size_t total) noexcept {
  constexpr std::size_t kW = kLanes<V>;
  const std::size_t m = level.m;
  const Roots<V, P> roots(level);
  const Roots<double, P> plainRoots(level);
  for (std::size_t base = 0; base < total; base += level.n) {
    std::size_t k = 0;
    for (; k + kW <= m; k += kW) alongAt<V, P>(level, re, im, roots, base, k);
    for (; k < m; ++k) alongAt<double, P>(level, re, im, plainRoots, base, k);
  }
}

// Two levels of radix 2 in one pass (a radix-4 butterfly): level lo combines the quarters
// (Q0, Q1) and (Q2, Q3) of a block of 4m into halves, level hi the halves, each value formed as
// the two passes form it. Across the lanes (values at j W, one twiddle for every lane) or along k
// (a vector of consecutive k).
template <class V, bool kAcross>
STRUCTNUM_MEASURE_INLINE lanes::Lanes<V> twiddleAt(const std::vector<double>& table,
                                                   std::size_t i) noexcept {
  if constexpr (kAcross) {
    return splat<V>(table[i]);
  } else {
    return load<V>(table.data() + i);
  }
}

template <class V>
STRUCTNUM_MEASURE_INLINE Cv<V> valueAt(const double* re, const double* im, std::size_t i) noexcept {
  return {load<V>(re + i).v, load<V>(im + i).v};
}

template <class V>
STRUCTNUM_MEASURE_INLINE void putAt(double* re,
                                    double* im,
                                    std::size_t i,
                                    const Cv<V>& z) noexcept {
  store(re + i, z.re);
  store(im + i, z.im);
}

// The two outputs of radix 2 from a and the twiddled t (definingSum's with P = 2); a and t by
// value, as the outputs may be their places.
template <class V>
STRUCTNUM_MEASURE_INLINE void butterfly(const Cv<V> a,
                                        const Cv<V> t,
                                        Cv<V>& sum,
                                        Cv<V>& difference) noexcept {
  const Cv<V> u = timesOne(t), v = timesMinusOne(t);
  sum = {a.re + u.re, a.im + u.im};
  difference = {a.re + v.re, a.im + v.im};
}

// kD levels of radix 2 in one pass (a radix-4 or radix-8 butterfly): the 2^kD values at
// positions r m + k of a block of 2^kD m, where m is the lowest level's sub-transform length; at
// the level whose blocks are 2h m long, value g + s (s < h) of each block start g combines with
// g + h + s under that level's twiddle of index s m + k, each value formed as the passes one
// level at a time form it. Across the lanes (values at j W, one twiddle for every lane) or along
// k (a vector of consecutive k).
template <class V, bool kAcross, std::size_t kD>
STRUCTNUM_MEASURE_INLINE void radixTwoRunAt(const TransformLevel* levels,
                                            double* re,
                                            double* im,
                                            std::size_t base,
                                            std::size_t k) noexcept {
  constexpr std::size_t kS = kAcross ? kLanes<V> : 1, kValues = std::size_t{1} << kD;
  const std::size_t m = levels[0].m;
  double* const r = re + base * kS;
  double* const i = im + base * kS;
  Cv<V> v[kValues];
  STRUCTNUM_UNROLL_ALL
  for (std::size_t q = 0; q < kValues; ++q) v[q] = valueAt<V>(r, i, (q * m + k) * kS);
  STRUCTNUM_UNROLL_ALL
  for (std::size_t d = 0, h = 1; d < kD; ++d, h *= 2) {
    const TransformLevel& level = levels[d];
    STRUCTNUM_UNROLL_ALL
    for (std::size_t s = 0; s < h; ++s) {
      const V wr = twiddleAt<V, kAcross>(level.twiddleRe, s * m + k).v;
      const V wi = twiddleAt<V, kAcross>(level.twiddleIm, s * m + k).v;
      STRUCTNUM_UNROLL_ALL
      for (std::size_t g = 0; g < kValues; g += 2 * h) {
        butterfly(v[g + s], timesConj(v[g + h + s], wr, wi), v[g + s], v[g + h + s]);
      }
    }
  }
  STRUCTNUM_UNROLL_ALL
  for (std::size_t q = 0; q < kValues; ++q) putAt(r, i, (q * m + k) * kS, v[q]);
}

template <class V, std::size_t kD>
STRUCTNUM_MEASURE_INLINE void acrossRun(const TransformLevel* levels,
                                        double* re,
                                        double* im,
                                        std::size_t begin,
                                        std::size_t end) noexcept {
  for (std::size_t base = begin; base < end; base += levels[kD - 1].n) {
    for (std::size_t k = 0; k < levels[0].m; ++k) {
      radixTwoRunAt<V, true, kD>(levels, re, im, base, k);
    }
  }
}

template <class V, std::size_t kD>
STRUCTNUM_MEASURE_INLINE void alongRun(const TransformLevel* levels,
                                       double* re,
                                       double* im,
                                       std::size_t total) noexcept {
  constexpr std::size_t kW = kLanes<V>;
  const std::size_t m = levels[0].m;
  for (std::size_t base = 0; base < total; base += levels[kD - 1].n) {
    std::size_t k = 0;
    for (; k + kW <= m; k += kW) radixTwoRunAt<V, false, kD>(levels, re, im, base, k);
    for (; k < m; ++k) radixTwoRunAt<double, false, kD>(levels, re, im, base, k);
  }
}

// How many levels from i (below `end`, at most 3) are of radix 2.
inline std::size_t radixTwoRun(const TransformPlan& plan, std::size_t i, std::size_t end) noexcept {
  std::size_t run = 0;
  while (run < 3 && i + run < end && plan.levels[i + run].p == 2) ++run;
  return run;
}

// The radices with passes of their own; the rest share one with the radix a variable.
#define STRUCTNUM_MEASURE_BY_RADIX(call, p) \
  switch (p) {                              \
    case 2:                                 \
      call(2);                              \
      break;                                \
    case 3:                                 \
      call(3);                              \
      break;                                \
    case 5:                                 \
      call(5);                              \
      break;                                \
    case 7:                                 \
      call(7);                              \
      break;                                \
    default:                                \
      call(0);                              \
  }

// Levels from..to-1 across the lanes over the blocks of [begin, end) of each lane's chunk, radix-2
// levels up to three at a time.
template <class V>
STRUCTNUM_MEASURE_INLINE void acrossLevels(const TransformPlan& plan,
                                           std::size_t from,
                                           std::size_t to,
                                           double* yRe,
                                           double* yIm,
                                           std::size_t begin,
                                           std::size_t end) noexcept {
  for (std::size_t i = from; i < to; ++i) {
    const std::size_t run = radixTwoRun(plan, i, to);
    if (run == 3) {
      acrossRun<V, 3>(&plan.levels[i], yRe, yIm, begin, end);
      i += 2;
      continue;
    }
    if (run == 2) {
      acrossRun<V, 2>(&plan.levels[i], yRe, yIm, begin, end);
      ++i;
      continue;
    }
    const TransformLevel& level = plan.levels[i];
#define STRUCTNUM_MEASURE_ACROSS(P) acrossLevel<V, P>(level, yRe, yIm, begin, end)
    STRUCTNUM_MEASURE_BY_RADIX(STRUCTNUM_MEASURE_ACROSS, level.p)
#undef STRUCTNUM_MEASURE_ACROSS
  }
}

// How many of the lowest levels have blocks of kTileValues values or fewer per lane (a tile of
// 8 lanes 128 KiB at most, 16 bytes a value), at least the first: those run a tile at a time.
inline std::size_t tiledLevels(const TransformPlan& plan) noexcept {
  constexpr std::size_t kTileValues = 1024;
  std::size_t tiled = 1;
  while (tiled < plan.across && plan.levels[tiled].n <= kTileValues) ++tiled;
  return tiled;
}

}  // namespace structnum::detail::passes

#endif  // STRUCTNUM_MEASURES_TRANSFORM_PASSES_HPP
