// Response histories in lanes (advanceHistories): slots of vectors in flight, each following its
// own stream of sub-steps through a window of record steps and writing every point, refilled from
// the list of vectors as they finish; and for the rotated spectra the points of a pair of
// histories outside the sectors' disks, the peaks of the directions over points and the sectors'
// radii. Each path's functions sit in the lane kernels' one table of paths (lane_dispatch.cpp),
// and run on the path the lane kernels run.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>

#include "spectra/history_kernels.hpp"
#include "spectra/lanes.hpp"
#include "spectra/oscillator.hpp"
#include "spectra/spectrum_kernels.hpp"

#if STRUCTNUM_X86_LANES
#include <immintrin.h>  // declares the builtins of lanesNotBelow
#endif

namespace structnum::detail {
namespace {

using lanes::BlockCoefficients;
using lanes::HeldStates;
using lanes::kHeldSubSteps;

constexpr int kMaxSlots = lanes::kMaxVectors;
static_assert(historyGroundSize(1, 1, true) == 4 * (1 + kHeldSubSteps),
              "a ground stream is padded for a whole stretch");

// Where each slot is: its vector (-1: idle) and the index of its next point (sub-step) in the
// window.
struct Slot {
  std::int32_t vector;
  std::int32_t point;
};

// The window and the list of vectors still to start (from `next` on).
struct Window {
  HistoryVector* vectors;
  std::int32_t count;
  std::int32_t next;
  std::int32_t firstStep;
  std::int32_t endStep;
};

// Slot k takes the next vector of the list at the window's start, or falls idle.
void fillSlot(Window& w, Slot* slots, int k) noexcept {
  slots[k] = Slot{w.next < w.count ? w.next++ : -1, 0};
}

// The ground an idle slot reads: zeros for a whole stretch of a paired slot.
constexpr double kIdleGround[4 * kHeldSubSteps] = {};

// The ground of sub-step t of a paired slot's stream (see HistoryVector::ground): the changes
// da and the start values aj of the two records, each to its own lanes (even lanes the first
// record's, odd the second's). x - 0 is x to the bit (a -0 too), so the scalars go to every lane
// unchanged; the select then compiles to a broadcast and a masked one.
template <class V, int W>
STRUCTNUM_INLINE inline void pairedGround(const double* ground, int t, V& da, V& aj) noexcept {
  using Bits = decltype(V{} < V{});
  Bits odd{};
  for (int l = 1; l < W; l += 2) odd[l] = -1;
  const V zero{};
  const V da0 = ground[4 * t] - zero, da1 = ground[4 * t + 1] - zero;
  const V aj0 = ground[4 * t + 2] - zero, aj1 = ground[4 * t + 3] - zero;
  da = odd != 0 ? da1 : da0;
  aj = odd != 0 ? aj1 : aj0;
}

// |value| lane by lane: the sign bit cleared, as fabs clears it.
template <class V>
STRUCTNUM_INLINE inline void magnitudeOf(const V& value, V& magnitude) noexcept {
  if constexpr (std::is_same_v<V, double>) {
    magnitude = std::fabs(value);
  } else {
    using Bits = decltype(value < value);
    magnitude = (V)((Bits)value & (Bits{} + INT64_MAX));
  }
}

// Whether every lane of mask m is set.
template <int W, class Bits>
STRUCTNUM_INLINE inline bool allLanes(const Bits& m) noexcept {
  auto bits = m[0];
  for (int l = 1; l < W; ++l) bits &= m[l];
  return bits != 0;
}

// The lanes l of vectors of W > 1 lanes where !(q[l] < limit[l]) (a NaN among them), as the bits
// 1 << l: the comparison's mask of AVX-512, the sign bits of AVX2's and SSE2's. Their builtins,
// inlined into the paths' functions, take those functions' instruction sets.
template <class V, int W>
STRUCTNUM_INLINE inline unsigned lanesNotBelow(const V& q, const V& limit) noexcept {
  constexpr unsigned all = (1u << W) - 1;
#if defined(__clang__) || !STRUCTNUM_X86_LANES
  // The lanes one by one, which compilers turn into the target's mask instructions (Clang checks
  // a builtin's instruction set in the function that spells it, before inlining, and other
  // targets have builtins of their own).
  const auto below = q < limit;
  unsigned bits = 0;
  for (int l = 0; l < W; ++l) {
    if (below[l] == 0) bits |= 1u << l;
  }
  return bits & all;
#else
#if STRUCTNUM_AVX512_LANES
  if constexpr (W == 8) {
    constexpr int kNotLessUnordered = 5;  // _CMP_NLT_UQ
    return __builtin_ia32_cmppd512_mask(q, limit, kNotLessUnordered, all, 4);
  }
#endif
#if STRUCTNUM_X86_LANES
  if constexpr (W == 4)
    return ~static_cast<unsigned>(__builtin_ia32_movmskpd256((V)(q < limit))) & all;
  if constexpr (W == 2)
    return ~static_cast<unsigned>(__builtin_ia32_movmskpd((V)(q < limit))) & all;
#endif
  return 0;
#endif
}

// Two points p0, p1 of a paired history (see HistoryVector): x = their lanes under the first
// record side by side, y = those under the second.
template <class V, int W>
STRUCTNUM_INLINE inline void pairedPoints(const V& p0, const V& p1, V& x, V& y) noexcept {
  if constexpr (W == 8) {
    x = __builtin_shufflevector(p0, p1, 0, 2, 4, 6, 8, 10, 12, 14);
    y = __builtin_shufflevector(p0, p1, 1, 3, 5, 7, 9, 11, 13, 15);
  } else if constexpr (W == 4) {
    x = __builtin_shufflevector(p0, p1, 0, 2, 4, 6);
    y = __builtin_shufflevector(p0, p1, 1, 3, 5, 7);
  } else {
    static_assert(W == 2);
    x = __builtin_shufflevector(p0, p1, 0, 2);
    y = __builtin_shufflevector(p0, p1, 1, 3);
  }
}

// The sector test of W lanes against their thresholds ([s W + l], see pointsOutsideSectors):
// `keep` gives, as the bits 1 << l, the lanes of points (x, y) whose squared length is not below
// their lane's threshold for the point's sector, other than (0, 0), among `lanes`.
template <class V, int W>
struct SectorTest {
  V bound[kHistorySectors];
  V least;
  explicit SectorTest(const double* thresholds) noexcept {
    for (int s = 0; s < kHistorySectors; ++s) {
      std::memcpy(&bound[s], thresholds + s * W, sizeof(V));
    }
    // The least of each lane's thresholds: a point within it is within its own sector's.
    least = bound[0];
    for (int s = 1; s < kHistorySectors; ++s) least = bound[s] < least ? bound[s] : least;
  }
  STRUCTNUM_INLINE static unsigned notBelow(const V& q, const V& limit) noexcept {
    if constexpr (W == 1) {
      return q < limit ? 0u : 1u;
    } else {
      return lanesNotBelow<V, W>(q, limit);
    }
  }
  STRUCTNUM_INLINE unsigned keep(const V& x, const V& y, unsigned lanes) const noexcept {
    const double tangent = 0.41421356237309503;  // tan 22.5 degrees
    const V q = x * x + y * y;
    if ((notBelow(q, least) & lanes) == 0) return 0;
    V a, b;
    magnitudeOf(x, a);
    magnitudeOf(y, b);
    const auto below = b < a * tangent, under = b < a, over = b * tangent < a;
    const auto rising = (x >= 0.0) == (y >= 0.0);  // the line rises: sectors 0 to 3
    const V rise = below ? bound[0] : (under ? bound[1] : (over ? bound[2] : bound[3]));
    const V fall = below ? bound[7] : (under ? bound[6] : (over ? bound[5] : bound[4]));
    const V threshold = rising ? rise : fall;
    // a + b, of two magnitudes, is not above 0 for (0, 0) alone: its limit is infinite.
    const V limit = a + b <= 0.0 ? V{} + __builtin_inf() : threshold;
    return notBelow(q, limit) & lanes;
  }
};

// The sector test run on slot k's n held points of a paired vector h (see
// HistoryVector::sectorThresholds), two points a test.
template <class V, int W, int K>
STRUCTNUM_INLINE inline void keepOutside(HistoryVector& h,
                                         const HeldStates<V, K>& heldX,
                                         int k,
                                         int n) noexcept {
  constexpr int kLanes = W / 2;
  const SectorTest<V, W> test(h.sectorThresholds);
  for (int t = 0; t < n; t += 2) {
    const bool both = t + 1 < n;
    V x, y;
    pairedPoints<V, W>(heldX[t + 1][k], both ? heldX[t + 2][k] : heldX[t + 1][k], x, y);
    const unsigned lanes = both ? (1u << W) - 1 : (1u << kLanes) - 1;
    for (unsigned keep = test.keep(x, y, lanes); keep != 0; keep &= keep - 1) {
      const int bit = __builtin_ctz(keep);
      const int l = bit % kLanes;
      const std::size_t at =
          static_cast<std::size_t>(l) * h.keptStride + static_cast<std::size_t>(h.keptCount[l]++);
      h.keptFirst[at] = x[bit];
      h.keptSecond[at] = y[bit];
    }
  }
}

// Vector h's ground stream over record steps [firstStep, endStep) (see HistoryVector::ground),
// padded with zeros for a stretch.
template <bool kPaired>
void formGround(const HistoryVector& h, std::int32_t firstStep, std::int32_t endStep) noexcept {
  const std::int32_t m = h.subSteps;
  const double perSubStep = h.length.perSubStep;
  double* out = h.ground;
  for (std::int32_t i = firstStep; i < endStep; ++i) {
    if constexpr (kPaired) {
      // Both records side by side.
      using Pair = double __attribute__((vector_size(16)));
      const Pair start = {h.record[i], h.pairRecord[i]};
      const Pair end = {h.record[i + 1], h.pairRecord[i + 1]};
      const Pair change = groundChangeOf(start, end, perSubStep);
      for (std::int32_t j = 0; j < m; ++j, out += 4) {
        const Pair value = groundAtOf(start, j, change);
        std::memcpy(out, &change, sizeof(Pair));
        std::memcpy(out + 2, &value, sizeof(Pair));
      }
    } else {
      const double da = groundChange(h.record, i, perSubStep);
      for (std::int32_t j = 0; j < m; ++j, out += 2) {
        out[0] = da;
        out[1] = groundAt(h.record, i, j, da);
      }
    }
  }
  std::fill(out, out + (kPaired ? 4 : 2) * kHeldSubSteps, 0.0);
}

// Runs K slots of W lanes, refilling them from the window's list, until every slot is idle, or
// (with K > 1) the list is through and at most K / 2 slots are busy: then the caller gathers the
// busy slots at the front and goes on with fewer. In two passes over each stretch of
// kHeldSubSteps ticks (one sub-step of every slot): the first advances the states and keeps
// them, the second writes the kept points to the outputs. Each slot reads its vector's ground
// stream, formed for the window beforehand.
template <class V, int W, int K, bool kPaired>
STRUCTNUM_INLINE inline void advanceSlots(Window& w, Slot* slots) noexcept {
  BlockCoefficients<V, K> coefficients;
  HeldStates<V, K> heldX;
  HeldStates<V, K> heldV;
  V perH[K];
  const std::int32_t steps = w.endStep - w.firstStep;
  // Slot k's coefficients and state from its vector; zeros for an idle slot, so that its
  // arithmetic stays on zeros.
  const auto take = [&](int k) STRUCTNUM_INLINE {
    if (slots[k].vector < 0) {
      forEachCoefficient(coefficients, coefficients,
                         [k](V(&to)[K], V(&)[K]) STRUCTNUM_INLINE { to[k] = V{}; });
      heldX[0][k] = V{};
      heldV[0][k] = V{};
      perH[k] = V{};
      return;
    }
    const HistoryVector& h = w.vectors[slots[k].vector];
    forEachCoefficient(coefficients, h.k,
                       [k](V(&to)[K], const double(&from)[kMaxHistoryWidth])
                           STRUCTNUM_INLINE { std::memcpy(&to[k], from, sizeof(V)); });
    std::memcpy(&heldX[0][k], h.x, sizeof(V));
    std::memcpy(&heldV[0][k], h.v, sizeof(V));
    perH[k] = V{} + h.length.perH;
  };
  const auto keep = [&](int k) STRUCTNUM_INLINE {
    if (slots[k].vector < 0) return;
    HistoryVector& h = w.vectors[slots[k].vector];
    std::memcpy(h.x, &heldX[0][k], sizeof(V));
    std::memcpy(h.v, &heldV[0][k], sizeof(V));
  };
  for (int k = 0; k < K; ++k) take(k);

  const double* ground[K];
  int valid[K];
  for (;;) {
    // Each slot's stream over the stretch: from its next point on (past its end, the padding's
    // zeros).
    for (int k = 0; k < K; ++k) {
      const Slot& s = slots[k];
      if (s.vector >= 0) {
        const HistoryVector& h = w.vectors[s.vector];
        const std::int32_t left = steps * h.subSteps - s.point;
        valid[k] = left < kHeldSubSteps ? static_cast<int>(left) : kHeldSubSteps;
        ground[k] = h.ground + static_cast<std::size_t>(s.point) * (kPaired ? 4 : 2);
      } else {
        valid[k] = 0;
        ground[k] = kIdleGround;
      }
    }
    // First pass: the sub-step, with the step constants formed from each tick's da.
    for (int t = 0; t < kHeldSubSteps; ++t) {
      STRUCTNUM_UNROLL
      for (int k = 0; k < K; ++k) {
        StepCoefficients<V> c;
        lanes::coefficientsOf(coefficients, k, c);
        StepLoad<V> q;
        if constexpr (kPaired) {
          V da, aj;
          pairedGround<V, W>(ground[k], t, da, aj);
          formLoad(da, perH[k], c, q);
          subStep(c, q, aj, heldX[t][k], heldV[t][k], heldX[t + 1][k], heldV[t + 1][k]);
        } else {
          // Scalars, which the vector operations broadcast unchanged.
          formLoad(ground[k][2 * t], perH[k], c, q);
          subStep(c, q, ground[k][2 * t + 1], heldX[t][k], heldV[t][k], heldX[t + 1][k],
                  heldV[t + 1][k]);
        }
      }
    }
    // Second pass: each slot's points of the stretch to its outputs, the last state kept.
    for (int k = 0; k < K; ++k) {
      const int n = valid[k];
      if (n > 0) {
        const HistoryVector& h = w.vectors[slots[k].vector];
        const std::size_t at = static_cast<std::size_t>(slots[k].point) * W;
        if (h.displacement != nullptr) {
          double* out = h.displacement + at;
          for (int t = 0; t < n; ++t) std::memcpy(out + t * W, &heldX[t + 1][k], sizeof(V));
        }
        if (h.velocity != nullptr) {
          double* out = h.velocity + at;
          for (int t = 0; t < n; ++t) std::memcpy(out + t * W, &heldV[t + 1][k], sizeof(V));
        }
        if (h.acceleration != nullptr) {
          // The acceleration as raisePeaks forms it.
          double* out = h.acceleration + at;
          const V c5 = coefficients.c5[k], omega2 = coefficients.omega2[k];
          for (int t = 0; t < n; ++t) {
            const V a = (0.0 - c5 * heldV[t + 1][k]) - omega2 * heldX[t + 1][k];
            std::memcpy(out + t * W, &a, sizeof(V));
          }
        }
        if constexpr (kPaired) {
          if (h.sectorThresholds != nullptr)
            keepOutside<V, W>(w.vectors[slots[k].vector], heldX, k, n);
        }
        slots[k].point += n;
      }
      heldX[0][k] = heldX[n][k];
      heldV[0][k] = heldV[n][k];
    }
    // Slots through the window keep their vector's state and take the next vector.
    int busy = 0;
    for (int k = 0; k < K; ++k) {
      if (slots[k].vector >= 0 && slots[k].point >= steps * w.vectors[slots[k].vector].subSteps) {
        keep(k);
        fillSlot(w, slots, k);
        take(k);
      }
      if (slots[k].vector >= 0) ++busy;
    }
    if (busy == 0 || (K > 1 && w.next >= w.count && busy <= K / 2)) break;
  }
  for (int k = 0; k < K; ++k) keep(k);
}

// The points of a pair outside the lanes' sectors (see pointsOutsideSectors), a point of every
// lane a test.
template <class V, int W>
STRUCTNUM_INLINE inline void outsideSectors(const double* first,
                                            const double* second,
                                            std::int32_t firstPoint,
                                            std::int32_t endPoint,
                                            const double* thresholds,
                                            std::int32_t* kept,
                                            std::int32_t stride,
                                            std::int32_t* counts) noexcept {
  const SectorTest<V, W> test(thresholds);
  std::int32_t n[W];
  for (int l = 0; l < W; ++l) n[l] = counts[l];
  for (std::int32_t t = firstPoint; t < endPoint; ++t) {
    V x, y;
    std::memcpy(&x, first + static_cast<std::size_t>(t) * W, sizeof(V));
    std::memcpy(&y, second + static_cast<std::size_t>(t) * W, sizeof(V));
    for (unsigned keep = test.keep(x, y, (1u << W) - 1); keep != 0; keep &= keep - 1) {
      const int l = __builtin_ctz(keep);
      kept[l * stride + n[l]++] = t;
    }
  }
  for (int l = 0; l < W; ++l) counts[l] = n[l];
}

// The peaks of the directions raised over the points in order, as orbitPeaks raises them: W
// directions a vector, blocks of D vectors (8, then 4, then 1) over all the points, each point's
// coordinates broadcast; the directions past the last whole vector one by one.
template <class V, int W>
STRUCTNUM_INLINE inline void raisePeaksByDirections(const double* first,
                                                    const double* second,
                                                    std::int32_t n,
                                                    const double* cosines,
                                                    const double* sines,
                                                    std::int32_t nDirections,
                                                    double* peaks) noexcept {
  std::int32_t k = 0;
  const auto block = [&]<int D>() STRUCTNUM_INLINE {
    V c[D], s[D], peak[D];
    for (int d = 0; d < D; ++d) {
      std::memcpy(&c[d], cosines + k + d * W, sizeof(V));
      std::memcpy(&s[d], sines + k + d * W, sizeof(V));
      std::memcpy(&peak[d], peaks + k + d * W, sizeof(V));
    }
    for (std::int32_t i = 0; i < n; ++i) {
      const double x = first[i], y = second[i];
      STRUCTNUM_UNROLL
      for (int d = 0; d < D; ++d) raisePeak(peak[d], x * c[d] + y * s[d]);
    }
    for (int d = 0; d < D; ++d) std::memcpy(peaks + k + d * W, &peak[d], sizeof(V));
    k += D * W;
  };
  while (k + 8 * W <= nDirections) block.template operator()<8>();
  while (k + 4 * W <= nDirections) block.template operator()<4>();
  while (k + W <= nDirections) block.template operator()<1>();
  for (; k < nDirections; ++k) {
    const double c = cosines[k], s = sines[k];
    double peak = peaks[k];
    for (std::int32_t i = 0; i < n; ++i) raisePeak(peak, first[i] * c + second[i] * s);
    peaks[k] = peak;
  }
}

// The lowest lane of v (no NaN among them); v is left changed.
template <class V, int W>
STRUCTNUM_INLINE inline double lowestLane(V& v) noexcept {
  if constexpr (W == 1) {
    return v;
  } else if constexpr (W == 2) {
    return v[1] < v[0] ? v[1] : v[0];
  } else if constexpr (W == 4) {
    const V pair = __builtin_shufflevector(v, v, 2, 3, 0, 1);
    v = pair < v ? pair : v;
    return v[1] < v[0] ? v[1] : v[0];
  } else {
    static_assert(W == 8);
    const V half = __builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3);
    v = half < v ? half : v;
    const V pair = __builtin_shufflevector(v, v, 2, 3, 0, 1, 6, 7, 4, 5);
    v = pair < v ? pair : v;
    return v[1] < v[0] ? v[1] : v[0];
  }
}

// The peaks of the directions raised over the points (raisePeaksByDirections), then the least
// peak of each block of W directions to least[] (see raiseBlockPeaks).
template <class V, int W>
STRUCTNUM_INLINE inline void raiseByBlocks(const double* first,
                                           const double* second,
                                           std::int32_t n,
                                           const double* cosines,
                                           const double* sines,
                                           std::int32_t nBlocks,
                                           double* peaks,
                                           double* least) noexcept {
  raisePeaksByDirections<V, W>(first, second, n, cosines, sines, nBlocks * W, peaks);
  for (std::int32_t b = 0; b < nBlocks; ++b) {
    V p;
    std::memcpy(&p, peaks + static_cast<std::size_t>(b) * W, sizeof(V));
    least[b] = lowestLane<V, W>(p);
  }
}

// For each of W lanes, the first of its points farthest along each axis and diagonal (see
// farthestPoints), the points of every lane a vector.
template <class V, int W>
STRUCTNUM_INLINE inline void farthestByLanes(const double* first,
                                             const double* second,
                                             std::int32_t n,
                                             std::int32_t* at) noexcept {
  using Index = std::conditional_t<W == 1, std::int64_t, decltype(V{} < V{})>;
  V reach[kFarthestDirections] = {};
  Index where[kFarthestDirections] = {};
  for (std::int32_t t = 0; t < n; ++t) {
    V x, y;
    std::memcpy(&x, first + static_cast<std::size_t>(t) * W, sizeof(V));
    std::memcpy(&y, second + static_cast<std::size_t>(t) * W, sizeof(V));
    V along[kFarthestDirections];
    magnitudeOf(x, along[0]);
    magnitudeOf(y, along[1]);
    magnitudeOf(x + y, along[2]);
    magnitudeOf(x - y, along[3]);
    for (int d = 0; d < kFarthestDirections; ++d) {
      const auto further = reach[d] < along[d];
      reach[d] = further ? along[d] : reach[d];
      where[d] = further ? (Index{} + t) : where[d];
    }
  }
  for (int d = 0; d < kFarthestDirections; ++d) {
    for (int l = 0; l < W; ++l) {
      if constexpr (W == 1) {
        at[d] = static_cast<std::int32_t>(where[d]);
      } else {
        at[d * W + l] = static_cast<std::int32_t>(where[d][l]);
      }
    }
  }
}

// The least of the products of the peaks by each sector's factors and the least peak (see
// sectorRadii): the sectors in lanes, four running minima for the latency of the selects.
template <class V, int W>
STRUCTNUM_INLINE inline double radiiBySectors(const double* peaks,
                                              std::int32_t nDirections,
                                              const double* factors,
                                              double* radii) noexcept {
  constexpr int S = kHistorySectors / W;  // vectors of sectors
  constexpr int R = 4;                    // running minima
  const double infinity = __builtin_inf();
  V least[R][S];
  for (int r = 0; r < R; ++r) {
    for (int j = 0; j < S; ++j) least[r][j] = V{} + infinity;
  }
  std::int32_t k = 0;
  for (; k + R <= nDirections; k += R) {
    STRUCTNUM_UNROLL
    for (int r = 0; r < R; ++r) {
      const double p = peaks[k + r];
      for (int j = 0; j < S; ++j) {
        V f;
        std::memcpy(&f, factors + static_cast<std::size_t>(k + r) * kHistorySectors + j * W,
                    sizeof(V));
        const V bound = p * f;
        least[r][j] = bound < least[r][j] ? bound : least[r][j];
      }
    }
  }
  for (; k < nDirections; ++k) {
    for (int j = 0; j < S; ++j) {
      V f;
      std::memcpy(&f, factors + static_cast<std::size_t>(k) * kHistorySectors + j * W, sizeof(V));
      const V bound = peaks[k] * f;
      least[0][j] = bound < least[0][j] ? bound : least[0][j];
    }
  }
  for (int j = 0; j < S; ++j) {
    V m = least[0][j];
    for (int r = 1; r < R; ++r) m = least[r][j] < m ? least[r][j] : m;
    std::memcpy(radii + j * W, &m, sizeof(V));
  }
  V low = V{} + infinity;
  std::int32_t i = 0;
  for (; i + W <= nDirections; i += W) {
    V p;
    std::memcpy(&p, peaks + i, sizeof(V));
    low = p < low ? p : low;
  }
  double lowest = infinity;
  for (int l = 0; l < W; ++l) {
    double v;
    std::memcpy(&v,
                reinterpret_cast<const char*>(&low) + static_cast<std::size_t>(l) * sizeof(double),
                sizeof(double));
    lowest = v < lowest ? v : lowest;
  }
  for (; i < nDirections; ++i) lowest = peaks[i] < lowest ? peaks[i] : lowest;
  return lowest;
}

// Each path's slots of K vectors, its sector test, peaks and radii, the stepping inlined; the
// AVX2 and AVX-512 functions compiled for those alone, not for FMA.
#define STRUCTNUM_HISTORY_FUNCTIONS(TARGET)                                                        \
  template <int K, bool kPaired>                                                                   \
  TARGET static void run(Window& w, Slot* slots) noexcept {                                        \
    advanceSlots<Vector, kWidth, K, kPaired && (kWidth > 1)>(w, slots);                            \
  }                                                                                                \
  TARGET static void outside(const double* first, const double* second, std::int32_t begin,        \
                             std::int32_t end, const double* thresholds, std::int32_t* kept,       \
                             std::int32_t stride, std::int32_t* counts) noexcept {                 \
    outsideSectors<Vector, kWidth>(first, second, begin, end, thresholds, kept, stride, counts);   \
  }                                                                                                \
  TARGET static double radii(const double* peaks, std::int32_t nDirections, const double* factors, \
                             double* radii) noexcept {                                             \
    return radiiBySectors<Vector, kWidth>(peaks, nDirections, factors, radii);                     \
  }                                                                                                \
  TARGET static void farthest(const double* first, const double* second, std::int32_t n,           \
                              std::int32_t* at) noexcept {                                         \
    farthestByLanes<Vector, kWidth>(first, second, n, at);                                         \
  }                                                                                                \
  TARGET static void blockPeaks(const double* first, const double* second, std::int32_t n,         \
                                const double* cosines, const double* sines, std::int32_t nBlocks,  \
                                double* peaks, double* least) noexcept {                           \
    raiseByBlocks<Vector, kWidth>(first, second, n, cosines, sines, nBlocks, peaks, least);        \
  }
#define STRUCTNUM_NO_TARGET

struct PortableHistories : lanes::PortableLanes {
  STRUCTNUM_HISTORY_FUNCTIONS(STRUCTNUM_NO_TARGET)
};
#if STRUCTNUM_VECTOR_LANES
struct TwoLaneHistories : lanes::TwoLanes {
  STRUCTNUM_HISTORY_FUNCTIONS(STRUCTNUM_NO_TARGET)
};
#endif
#if STRUCTNUM_X86_LANES
struct Avx2Histories : lanes::Avx2Lanes {
  STRUCTNUM_HISTORY_FUNCTIONS(__attribute__((target("avx2"))))
};
#endif
#if STRUCTNUM_AVX512_LANES
// Four slots in flight rather than the blocks' eight: the history slots also read their ground
// and write every point, and on a Zen 5 core four ran the histories of 111 periods 5-10 % faster
// than eight (six and five between, three and two slower).
struct Avx512Histories : lanes::Avx512Lanes {
  static constexpr int kVectors = 4;
  STRUCTNUM_HISTORY_FUNCTIONS(__attribute__((target("avx512f,avx512dq"))))
};
#endif
#undef STRUCTNUM_HISTORY_FUNCTIONS
#undef STRUCTNUM_NO_TARGET

}  // namespace

using SlotsFunction = void (*)(Window&, Slot*) noexcept;
using OutsideFunction = void (*)(const double*,
                                 const double*,
                                 std::int32_t,
                                 std::int32_t,
                                 const double*,
                                 std::int32_t*,
                                 std::int32_t,
                                 std::int32_t*) noexcept;
using RadiiFunction = double (*)(const double*, std::int32_t, const double*, double*) noexcept;
using FarthestFunction = void (*)(const double*,
                                  const double*,
                                  std::int32_t,
                                  std::int32_t*) noexcept;
using BlockPeaksFunction = void (*)(const double*,
                                    const double*,
                                    std::int32_t,
                                    const double*,
                                    const double*,
                                    std::int32_t,
                                    double*,
                                    double*) noexcept;

// One path's history functions: lanes per vector, slots in flight, the slot functions by pairing
// and slots ([paired][slots - 1], null past the path's own), the sector test, the sectors'
// radii, the peaks over blocks of directions and the farthest points of the lanes.
struct lanes::HistoryFunctions {
  int width;
  int slots;
  SlotsFunction bySlots[2][kMaxSlots];
  OutsideFunction outside;
  RadiiFunction radii;
  BlockPeaksFunction blockPeaks;
  FarthestFunction farthest;
};

namespace {

using lanes::HistoryFunctions;

template <class P, std::size_t... k>
constexpr HistoryFunctions historyFunctions(std::index_sequence<k...>) noexcept {
  return {P::kWidth,
          P::kVectors,
          {{&P::template run<k + 1, false>...}, {&P::template run<k + 1, true>...}},
          &P::outside,
          &P::radii,
          &P::blockPeaks,
          &P::farthest};
}

template <class P>
constexpr HistoryFunctions historyFunctions() noexcept {
  return historyFunctions<P>(std::make_index_sequence<P::kVectors>{});
}

// The history functions of the path the lane kernels run.
const HistoryFunctions& active() noexcept { return *lanes::activeLanePath().histories; }

}  // namespace

constexpr HistoryFunctions lanes::kPortableHistories = historyFunctions<PortableHistories>();
#if STRUCTNUM_VECTOR_LANES
constexpr HistoryFunctions lanes::kTwoLaneHistories = historyFunctions<TwoLaneHistories>();
#endif
#if STRUCTNUM_X86_LANES
constexpr HistoryFunctions lanes::kAvx2Histories = historyFunctions<Avx2Histories>();
#endif
#if STRUCTNUM_AVX512_LANES
constexpr HistoryFunctions lanes::kAvx512Histories = historyFunctions<Avx512Histories>();
#endif

int historyWidth() noexcept { return active().width; }

void setUpHistoryLane(HistoryVector& vector,
                      const double* record,
                      std::int32_t m,
                      double timeStep,
                      const Oscillator& o,
                      int lane) noexcept {
  vector.record = record;
  vector.subSteps = m;
  vector.length = subStepLength(m, timeStep);
  const StepCoefficients<double> k = stepCoefficients(o, vector.length.h);
  forEachCoefficient(
      vector.k, k, [lane](double(&to)[kMaxHistoryWidth], const double& from) { to[lane] = from; });
  vector.x[lane] = 0.0;
  vector.v[lane] = 0.0;
}

void advanceHistories(HistoryVector* vectors,
                      std::int32_t count,
                      std::int32_t firstStep,
                      std::int32_t endStep) noexcept {
  if (count < 1 || endStep <= firstStep) return;
  const HistoryFunctions& p = active();
  // The ground streams of the window, each formed once for the vectors that share it.
  for (std::int32_t k = 0; k < count; ++k) {
    const HistoryVector& h = vectors[k];
    if (!h.formsGround) continue;
    if (h.pairRecord != nullptr) {
      formGround<true>(h, firstStep, endStep);
    } else {
      formGround<false>(h, firstStep, endStep);
    }
  }
  Window w{vectors, count, 0, firstStep, endStep};
  Slot slots[kMaxSlots];
  int n = p.slots < count ? p.slots : static_cast<int>(count);
  for (int k = 0; k < n; ++k) fillSlot(w, slots, k);
  const int paired = vectors[0].pairRecord != nullptr && p.width > 1 ? 1 : 0;
  for (;;) {
    p.bySlots[paired][n - 1](w, slots);
    // Busy slots to the front; the rest goes on with as many slots as they fill.
    int busy = 0;
    for (int k = 0; k < n; ++k) {
      if (slots[k].vector >= 0) slots[busy++] = slots[k];
    }
    if (busy == 0) return;
    n = busy;
  }
}

void pointsOutsideSectors(const double* first,
                          const double* second,
                          int width,
                          std::int32_t firstPoint,
                          std::int32_t endPoint,
                          const double* thresholds,
                          std::int32_t* kept,
                          std::int32_t stride,
                          std::int32_t* counts) noexcept {
  const HistoryFunctions& p = width == 1 ? *lanes::portableLanePath().histories : active();
  assert(p.width == width);
  p.outside(first, second, firstPoint, endPoint, thresholds, kept, stride, counts);
}

void raiseBlockPeaks(const double* first,
                     const double* second,
                     std::int32_t n,
                     const double* cosines,
                     const double* sines,
                     std::int32_t nBlocks,
                     double* peaks,
                     double* least) noexcept {
  active().blockPeaks(first, second, n, cosines, sines, nBlocks, peaks, least);
}

void farthestPoints(const double* first,
                    const double* second,
                    std::int32_t n,
                    std::int32_t* at) noexcept {
  active().farthest(first, second, n, at);
}

double sectorRadii(const double* peaks,
                   std::int32_t nDirections,
                   const double* factors,
                   double* radii) noexcept {
  return active().radii(peaks, nDirections, factors, radii);
}

}  // namespace structnum::detail
