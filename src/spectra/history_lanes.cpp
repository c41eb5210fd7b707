// Response histories in lanes (advanceHistories): slots of vectors in flight, each following its
// own stream of sub-steps through a window of record steps and writing every point, refilled from
// the list of vectors as they finish; and the points of a pair of histories outside given disks
// (pointsOutsideDisks). The path (AVX2, SSE2, plain doubles) is chosen at run time with the
// processor probe of the lane kernels.
#include <cstdint>
#include <cstring>
#include <utility>

#include "spectra/history_kernels.hpp"
#include "spectra/lanes.hpp"
#include "spectra/oscillator.hpp"
#include "spectra/spectrum_kernels.hpp"

namespace structnum::detail {
namespace {

using lanes::BlockCoefficients;
using lanes::HeldStates;
using lanes::kHeldSubSteps;

constexpr int kMaxSlots = lanes::kMaxVectors;

// Where each slot is: its vector (-1: idle), the record step and sub-step of its next sub-step,
// and the index of its next point in the window.
struct Slot {
  std::int32_t vector;
  std::int32_t step;
  std::int32_t subStep;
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
  if (w.next < w.count) {
    slots[k] = Slot{w.next++, w.firstStep, 0, 0};
  } else {
    slots[k] = Slot{-1, w.endStep, 0, 0};
  }
}

// Runs K slots of W lanes, refilling them from the window's list, until every slot is idle, or
// (with K > 1) the list is through and at most K / 2 slots are busy: then the caller gathers the
// busy slots at the front and goes on with fewer. In two passes over each stretch of
// kHeldSubSteps ticks (one sub-step of every slot): the first advances the states and keeps
// them, the second writes the kept points to the outputs.
template <class V, int W, int K>
STRUCTNUM_INLINE inline void advanceSlots(Window& w, Slot* slots) noexcept {
  BlockCoefficients<V, K> coefficients;
  HeldStates<V, K> heldX;
  HeldStates<V, K> heldV;
  V perH[K];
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

  double das[K][kHeldSubSteps], ajs[K][kHeldSubSteps];
  int valid[K];
  for (;;) {
    // Each slot's stream of sub-steps over the stretch; past its end, zeros.
    for (int k = 0; k < K; ++k) {
      Slot& s = slots[k];
      int t = 0;
      if (s.vector >= 0) {
        const HistoryVector& h = w.vectors[s.vector];
        const double* record = h.record;
        const std::int32_t m = h.subSteps;
        const double perSubStep = h.length.perSubStep;
        std::int32_t i = s.step, j = s.subStep;
        if (m == 1) {
          const std::int32_t left = w.endStep - i;
          const int n = left < kHeldSubSteps ? static_cast<int>(left) : kHeldSubSteps;
          for (; t < n; ++t) {
            const double da = groundChange(record, i + t, perSubStep);
            das[k][t] = da;
            ajs[k][t] = groundAt(record, i + t, 0, da);
          }
          i += n;
        } else {
          while (t < kHeldSubSteps && i < w.endStep) {
            const double da = groundChange(record, i, perSubStep);
            for (; j < m && t < kHeldSubSteps; ++j, ++t) {
              das[k][t] = da;
              ajs[k][t] = groundAt(record, i, j, da);
            }
            if (j == m) {
              j = 0;
              ++i;
            }
          }
        }
        s.step = i;
        s.subStep = j;
      }
      valid[k] = t;
      for (; t < kHeldSubSteps; ++t) {
        das[k][t] = 0.0;
        ajs[k][t] = 0.0;
      }
    }
    // First pass: the sub-step, with the step constants formed from each tick's da.
    for (int t = 0; t < kHeldSubSteps; ++t) {
      STRUCTNUM_UNROLL
      for (int k = 0; k < K; ++k) {
        StepCoefficients<V> c;
        lanes::coefficientsOf(coefficients, k, c);
        StepLoad<V> q;
        formLoad(das[k][t], perH[k], c, q);
        subStep(c, q, ajs[k][t], heldX[t][k], heldV[t][k], heldX[t + 1][k], heldV[t + 1][k]);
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
        slots[k].point += n;
      }
      heldX[0][k] = heldX[n][k];
      heldV[0][k] = heldV[n][k];
    }
    // Slots through the window keep their vector's state and take the next vector.
    int busy = 0;
    for (int k = 0; k < K; ++k) {
      if (slots[k].vector >= 0 && slots[k].step >= w.endStep) {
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

// Whether any lane of mask m is set.
template <int W, class Bits>
STRUCTNUM_INLINE inline bool anyLane(const Bits& m) noexcept {
  auto bits = m[0];
  for (int l = 1; l < W; ++l) bits |= m[l];
  return bits != 0;
}

// The points of a pair outside the lanes' disks (see pointsOutsideDisks).
template <class V, int W>
STRUCTNUM_INLINE inline std::int32_t outsideDisks(const double* first,
                                                  const double* second,
                                                  std::int32_t nPoints,
                                                  const double* threshold,
                                                  std::int32_t* kept) noexcept {
  using Bits = decltype(V{} < V{});
  V limit;
  std::memcpy(&limit, threshold, sizeof(V));
  std::int32_t count = 0;
  for (std::int32_t t = 0; t < nPoints; ++t) {
    V a, b;
    std::memcpy(&a, first + static_cast<std::size_t>(t) * W, sizeof(V));
    std::memcpy(&b, second + static_cast<std::size_t>(t) * W, sizeof(V));
    const V q = a * a + b * b;
    const Bits outside = (q < limit) == Bits{};
    const Bits zero = (a == V{}) & (b == V{});
    const Bits keep = outside & ~zero;
    if (anyLane<W>(keep)) {
      for (int l = 0; l < W; ++l) {
        if (keep[l] != 0) kept[count++] = t * W + l;
      }
    }
  }
  return count;
}

// orbitPeaks with W directions a vector, D vectors at a time: every direction's peak raised
// over the points in order, as orbitPeaks raises it.
template <class V, int W>
STRUCTNUM_INLINE inline void peaksByDirections(const double* first,
                                               const double* second,
                                               std::int32_t n,
                                               const Direction* directions,
                                               std::int32_t nDirections,
                                               double* peaks) noexcept {
  constexpr int D = 4;
  std::int32_t k = 0;
  for (; k + D * W <= nDirections; k += D * W) {
    V c[D], s[D], peak[D];
    for (int d = 0; d < D; ++d) {
      double cosines[W], sines[W];
      for (int l = 0; l < W; ++l) {
        cosines[l] = directions[k + d * W + l].cosine;
        sines[l] = directions[k + d * W + l].sine;
      }
      std::memcpy(&c[d], cosines, sizeof(V));
      std::memcpy(&s[d], sines, sizeof(V));
      peak[d] = V{};
    }
    for (std::int32_t i = 0; i < n; ++i) {
      const double x = first[i], y = second[i];
      STRUCTNUM_UNROLL
      for (int d = 0; d < D; ++d) raisePeak(peak[d], x * c[d] + y * s[d]);
    }
    for (int d = 0; d < D; ++d) std::memcpy(peaks + k + d * W, &peak[d], sizeof(V));
  }
  if (k < nDirections) orbitPeaks(first, second, n, directions + k, nDirections - k, peaks + k);
}

// Each path's slots of K vectors and its disk test, the stepping inlined; the AVX2 functions
// compiled for AVX2 alone, not for FMA.
struct PortableHistories : lanes::PortableLanes {
  template <int K>
  static void run(Window& w, Slot* slots) noexcept {
    advanceSlots<Vector, kWidth, K>(w, slots);
  }
  static std::int32_t outside(const double* first,
                              const double* second,
                              std::int32_t n,
                              const double* threshold,
                              std::int32_t* kept) noexcept {
    const double limit = threshold[0];
    std::int32_t count = 0;
    for (std::int32_t t = 0; t < n; ++t) {
      const double a = first[t], b = second[t];
      if (!(a * a + b * b < limit) && !(a == 0.0 && b == 0.0)) kept[count++] = t;
    }
    return count;
  }
  static void peaks(const double* first,
                    const double* second,
                    std::int32_t n,
                    const Direction* directions,
                    std::int32_t nDirections,
                    double* peaks) noexcept {
    orbitPeaks(first, second, n, directions, nDirections, peaks);
  }
};
#if STRUCTNUM_X86_LANES
struct Sse2Histories : lanes::Sse2Lanes {
  template <int K>
  static void run(Window& w, Slot* slots) noexcept {
    advanceSlots<Vector, kWidth, K>(w, slots);
  }
  static std::int32_t outside(const double* first,
                              const double* second,
                              std::int32_t n,
                              const double* threshold,
                              std::int32_t* kept) noexcept {
    return outsideDisks<Vector, kWidth>(first, second, n, threshold, kept);
  }
  static void peaks(const double* first,
                    const double* second,
                    std::int32_t n,
                    const Direction* directions,
                    std::int32_t nDirections,
                    double* peaks) noexcept {
    peaksByDirections<Vector, kWidth>(first, second, n, directions, nDirections, peaks);
  }
};
struct Avx2Histories : lanes::Avx2Lanes {
  template <int K>
  __attribute__((target("avx2"))) static void run(Window& w, Slot* slots) noexcept {
    advanceSlots<Vector, kWidth, K>(w, slots);
  }
  __attribute__((target("avx2"))) static std::int32_t outside(const double* first,
                                                              const double* second,
                                                              std::int32_t n,
                                                              const double* threshold,
                                                              std::int32_t* kept) noexcept {
    return outsideDisks<Vector, kWidth>(first, second, n, threshold, kept);
  }
  __attribute__((target("avx2"))) static void peaks(const double* first,
                                                    const double* second,
                                                    std::int32_t n,
                                                    const Direction* directions,
                                                    std::int32_t nDirections,
                                                    double* peaks) noexcept {
    peaksByDirections<Vector, kWidth>(first, second, n, directions, nDirections, peaks);
  }
};
#endif

using SlotsFunction = void (*)(Window&, Slot*) noexcept;
using OutsideFunction = std::int32_t (*)(
    const double*, const double*, std::int32_t, const double*, std::int32_t*) noexcept;
using PeaksFunction = void (*)(
    const double*, const double*, std::int32_t, const Direction*, std::int32_t, double*) noexcept;

// One history path: lanes per vector, slots in flight, the slot functions by slots
// ([slots - 1], null past the path's own) and the disk test.
struct HistoryPath {
  int width;
  int slots;
  SlotsFunction bySlots[kMaxSlots];
  OutsideFunction outside;
  PeaksFunction peaks;
};

template <class P, std::size_t... k>
constexpr HistoryPath historyPath(std::index_sequence<k...>) noexcept {
  return {P::kWidth, P::kVectors, {&P::template run<k + 1>...}, &P::outside, &P::peaks};
}

template <class P>
constexpr HistoryPath historyPath() noexcept {
  return historyPath<P>(std::make_index_sequence<P::kVectors>{});
}

constexpr HistoryPath kPortablePath = historyPath<PortableHistories>();
#if STRUCTNUM_X86_LANES
constexpr HistoryPath kSse2Path = historyPath<Sse2Histories>();
constexpr HistoryPath kAvx2Path = historyPath<Avx2Histories>();
#endif

// The path for `path`: the forced one where the lane kernels run it here, else the widest of
// those they run (their processor probe answers for AVX2).
const HistoryPath& pathFor(LanePath path) noexcept {
#if STRUCTNUM_X86_LANES
  if (path == LanePath::kSse2) return kSse2Path;
  if (path != LanePath::kPortable && lanePathAvailable(LanePath::kAvx2)) return kAvx2Path;
  if (path != LanePath::kPortable) return kSse2Path;
#else
  (void)path;
#endif
  return kPortablePath;
}

}  // namespace

int historyWidth(LanePath path) noexcept { return pathFor(path).width; }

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
                      std::int32_t endStep,
                      LanePath path) noexcept {
  if (count < 1 || endStep <= firstStep) return;
  const HistoryPath& p = pathFor(path);
  Window w{vectors, count, 0, firstStep, endStep};
  Slot slots[kMaxSlots];
  int n = p.slots < count ? p.slots : static_cast<int>(count);
  for (int k = 0; k < n; ++k) fillSlot(w, slots, k);
  for (;;) {
    p.bySlots[n - 1](w, slots);
    // Busy slots to the front; the rest goes on with as many slots as they fill.
    int busy = 0;
    for (int k = 0; k < n; ++k) {
      if (slots[k].vector >= 0) slots[busy++] = slots[k];
    }
    if (busy == 0) return;
    n = busy;
  }
}

std::int32_t pointsOutsideDisks(const double* first,
                                const double* second,
                                std::int32_t nPoints,
                                const double* threshold,
                                std::int32_t* kept,
                                LanePath path) noexcept {
  return pathFor(path).outside(first, second, nPoints, threshold, kept);
}

void orbitPeaksInLanes(const double* first,
                       const double* second,
                       std::int32_t n,
                       const Direction* directions,
                       std::int32_t nDirections,
                       double* peaks,
                       LanePath path) noexcept {
  pathFor(path).peaks(first, second, n, directions, nDirections, peaks);
}

}  // namespace structnum::detail
