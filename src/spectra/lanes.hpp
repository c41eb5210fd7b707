// What the lane kernels share: the vector types, the shape of each lane path, the lanes of a
// block and the peaks over the sub-steps kept in a stretch, and the one table of lane paths with
// their functions. Many oscillators go over one record at once. One oscillator is latency-bound:
// each sub-step waits about 30 cycles on the last through x and v. Independent oscillators (other
// frequencies, other dampings) fill SIMD lanes, and several vectors of lanes are in flight
// together so that the core overlaps their recurrences. Every lane runs the step of
// oscillator.hpp, the scalar reference's, with no fused multiply-add and no reassociation, so its
// peaks are the scalar reference's to the bit. Private to the lane kernels (lane_blocks.cpp,
// lane_slots.cpp, lane_cohorts.cpp, history_lanes.cpp, lane_dispatch.cpp).
#ifndef STRUCTNUM_SPECTRA_LANES_HPP
#define STRUCTNUM_SPECTRA_LANES_HPP

#include <cstdint>
#include <cstring>

#include "spectra/oscillator.hpp"
#include "spectra/spectrum_kernels.hpp"

// The vector extension of GCC and Clang: the two-lane path, on any target. Where the target has
// 128-bit vectors of doubles (SSE2, NEON, WebAssembly's simd128) a vector is one register; where
// it has none the compiler splits it, with the same operations on each lane. Without the
// extension (another compiler), the plain path alone.
#if defined(__GNUC__) || defined(__clang__)
#define STRUCTNUM_VECTOR_LANES 1
#else
#define STRUCTNUM_VECTOR_LANES 0
#endif

// The AVX2 path on x86 (compiled for AVX2 by attribute, chosen where the processor has it), unless
// the build asks for the generic paths alone (STRUCTNUM_GENERIC_LANES, to build and test on x86
// what other targets build).
#if STRUCTNUM_VECTOR_LANES && !defined(STRUCTNUM_GENERIC_LANES) && \
    (defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__)))
#define STRUCTNUM_X86_LANES 1
#else
#define STRUCTNUM_X86_LANES 0
#endif

// The AVX-512 path only on 64-bit x86 outside Windows. Its vectors are 64 bytes: a 32-bit build
// has 8 vector registers, too few for a block, and on Windows the compiler cannot be relied on to
// align the stack for 64-byte vectors (it does not realign frames there), so those builds run the
// AVX2 path at best.
#if STRUCTNUM_X86_LANES && defined(__x86_64__) && !defined(_WIN32)
#define STRUCTNUM_AVX512_LANES 1
#else
#define STRUCTNUM_AVX512_LANES 0
#endif

// The loops over the vectors of a block are unrolled so that the vectors stay apart in
// registers.
#if defined(__GNUC__) || defined(__clang__)
#define STRUCTNUM_UNROLL _Pragma("GCC unroll 8")
#else
#define STRUCTNUM_UNROLL
#endif

namespace structnum::detail::lanes {

// Vectors of the compiler's vector extension. Inside a function compiled for AVX-512 the 8-lane
// type is one zmm register, inside one compiled for AVX2 the 4-lane type one ymm register; the
// 2-lane type is a 128-bit register wherever the target has them.
#if STRUCTNUM_VECTOR_LANES
typedef double Double2 __attribute__((vector_size(16)));
#endif
#if STRUCTNUM_X86_LANES
typedef double Double4 __attribute__((vector_size(32)));
#endif
#if STRUCTNUM_AVX512_LANES
typedef double Double8 __attribute__((vector_size(64)));
#endif

// The lane paths: the lane type, its lanes, and the vectors in flight per block, enough
// independent recurrences to cover the latency of a sub-step and keep the arithmetic units busy
// (AVX-512's measured on a Zen 5 core, where 8 vectors beat 4, 5 and 6 by 2-10 %; the others on a
// Zen 3 core).
struct PortableLanes {
  using Vector = double;
  static constexpr int kWidth = 1;
  static constexpr int kVectors = 8;
};
#if STRUCTNUM_VECTOR_LANES
struct TwoLanes {
  using Vector = Double2;
  static constexpr int kWidth = 2;
  static constexpr int kVectors = 6;
};
#endif
#if STRUCTNUM_X86_LANES
struct Avx2Lanes {
  using Vector = Double4;
  static constexpr int kWidth = 4;
  static constexpr int kVectors = 8;
};
#endif
#if STRUCTNUM_AVX512_LANES
struct Avx512Lanes {
  using Vector = Double8;
  static constexpr int kWidth = 8;
  static constexpr int kVectors = 8;
};
#endif

constexpr int kMaxVectors = 8;  // the most vectors of any path's block
// The most lanes of any path's block (the size of a LaneBlock's arrays): AVX-512's 8 vectors of
// 8 where it is built, else 32.
#if STRUCTNUM_AVX512_LANES
constexpr int kBlockLanes = 64;
#else
constexpr int kBlockLanes = 32;
#endif
#if STRUCTNUM_VECTOR_LANES
static_assert(TwoLanes::kVectors <= kMaxVectors && 2 * TwoLanes::kVectors <= kBlockLanes);
#endif
#if STRUCTNUM_X86_LANES
static_assert(Avx2Lanes::kVectors <= kMaxVectors &&
              Avx2Lanes::kWidth * Avx2Lanes::kVectors <= kBlockLanes);
#endif
#if STRUCTNUM_AVX512_LANES
static_assert(Avx512Lanes::kVectors <= kMaxVectors &&
              Avx512Lanes::kWidth * Avx512Lanes::kVectors <= kBlockLanes);
#endif
static_assert(PortableLanes::kVectors <= kMaxVectors && PortableLanes::kVectors <= kBlockLanes);

// Sub-steps kept between the two passes over a stretch: x and v of every vector after each of
// them, 2 x 33 x 8 AVX2 vectors = 17 KiB (AVX-512 vectors: 33 KiB), within the first-level cache.
constexpr int kHeldSubSteps = 32;

// One slot's stream over a stretch: the ground changes and values of its next sub-steps, from
// sub-step j of record step i up to record step `end` or kHeldSubSteps of them, (i, j) moved past
// them and the rest of the stretch zeros. Returns how many sub-steps it holds.
STRUCTNUM_INLINE inline int heldGround(const double* record,
                                       std::int32_t m,
                                       double perSubStep,
                                       std::int32_t end,
                                       std::int32_t& i,
                                       std::int32_t& j,
                                       double (&das)[kHeldSubSteps],
                                       double (&ajs)[kHeldSubSteps]) noexcept {
  int t = 0;
  if (m == 1) {
    const std::int32_t left = end - i;
    const int n = left < kHeldSubSteps ? static_cast<int>(left) : kHeldSubSteps;
    for (; t < n; ++t) {
      const double da = groundChange(record, i + t, perSubStep);
      das[t] = da;
      ajs[t] = groundAt(record, i + t, 0, da);
    }
    i += n;
  } else {
    while (t < kHeldSubSteps && i < end) {
      // The rest of record step i's sub-steps that the stretch holds, in one run.
      const double da = groundChange(record, i, perSubStep);
      const int run = m - j < kHeldSubSteps - t ? static_cast<int>(m - j) : kHeldSubSteps - t;
      for (int r = 0; r < run; ++r) {
        das[t + r] = da;
        ajs[t + r] = groundAt(record, i, j + r, da);
      }
      t += run;
      j += run;
      if (j == m) {
        j = 0;
        ++i;
      }
    }
  }
  const int held = t;
  for (; t < kHeldSubSteps; ++t) {
    das[t] = 0.0;
    ajs[t] = 0.0;
  }
  return held;
}

// Coefficients and peaks of the lanes of one block, lane by lane.
struct LaneBlock {
  StepCoefficients<double[kBlockLanes]> k;
  double maxDisplacement[kBlockLanes];
  double maxVelocity[kBlockLanes];
  double maxAcceleration[kBlockLanes];
};

// The sub-step coefficients of oscillator o into lane `lane`, as scalarPeaks forms them.
inline void setUpLane(const Oscillator& o, double h, LaneBlock& block, int lane) noexcept {
  const StepCoefficients<double> k = stepCoefficients(o, h);
  forEachCoefficient(block.k, k,
                     [lane](double(&to)[kBlockLanes], const double& from) { to[lane] = from; });
}

// The coefficients of a block's K vectors, each coefficient's vectors side by side as in the
// block (the compiler may then pair neighbouring vectors of the portable path in SSE2 registers).
template <class V, int K>
using BlockCoefficients = StepCoefficients<V[K]>;

// The coefficients of vector `vector` (lanes vector W .. vector W + W - 1) of a block.
template <int W, class V, int K>
STRUCTNUM_INLINE inline void loadCoefficients(const LaneBlock& block,
                                              int vector,
                                              BlockCoefficients<V, K>& k) noexcept {
  forEachCoefficient(k, block.k,
                     [vector](V(&to)[K], const double(&from)[kBlockLanes]) STRUCTNUM_INLINE {
                       std::memcpy(&to[vector], from + vector * W, sizeof(V));
                     });
}

// The coefficients of vector `vector` alone, for the step.
template <class V, int K>
STRUCTNUM_INLINE inline void coefficientsOf(const BlockCoefficients<V, K>& all,
                                            int vector,
                                            StepCoefficients<V>& k) noexcept {
  forEachCoefficient(k, all,
                     [vector](V& to, const V(&from)[K]) STRUCTNUM_INLINE { to = from[vector]; });
}

// The states kept over a stretch, row 0 before its first sub-step and row t + 1 after sub-step
// t, one column per vector.
template <class V, int K>
using HeldStates = V[kHeldSubSteps + 1][K];

// The second pass over a stretch: vector k's peaks raised over its kept sub-steps 1..n in order,
// so that every peak sees the values the scalar reference's sees in the order the scalar
// reference's does.
template <bool kAllPeaks, class V, int K>
STRUCTNUM_INLINE inline void raiseHeldPeaks(const BlockCoefficients<V, K>& k,
                                            const HeldStates<V, K>& heldX,
                                            const HeldStates<V, K>& heldV,
                                            int vector,
                                            int n,
                                            V& maxD,
                                            V& maxV,
                                            V& maxA) noexcept {
  V peakD = maxD, peakV = maxV, peakA = maxA;
  const V c5 = k.c5[vector], omega2 = k.omega2[vector];
  for (int t = 0; t < n; ++t) {
    raisePeaks<kAllPeaks>(c5, omega2, heldX[t + 1][vector], heldV[t + 1][vector], peakD, peakV,
                          peakA);
  }
  maxD = peakD;
  maxV = peakV;
  maxA = peakA;
}

// What a block function takes (lane_blocks.cpp) and what a slot function takes
// (lane_slots.cpp).
struct Stepping;
struct MixedStepping;
struct LaneQueue;
struct SlotState;
using BlockFunction = void (*)(const Stepping&, LaneBlock&) noexcept;
using SlotFunction = void (*)(const MixedStepping&, LaneQueue&, SlotState&) noexcept;

// The functions of one path by the vectors of a block, [vectors - 1] for 1..kMaxVectors (null
// past the path's own vectors); a block function further by [one sub-step per record step][all
// three peaks].
struct BlockFunctions {
  BlockFunction byVectors[kMaxVectors][2][2];
};
struct SlotFunctions {
  SlotFunction byVectors[kMaxVectors];
};
// What a function of lanes that each follow their own sub-step count takes (lane_cohorts.cpp).
struct CohortStepping;
struct CohortQueue;
struct CohortState;
using CohortFunction = void (*)(const CohortStepping&, CohortQueue&, CohortState&) noexcept;
struct CohortFunctions {
  CohortFunction byVectors[kMaxVectors];
};
// The response-history functions of one path (history_lanes.cpp).
struct HistoryFunctions;

// Each path's functions, defined beside the code they run.
extern const BlockFunctions kPortableBlocks;
extern const SlotFunctions kPortableSlots;
extern const CohortFunctions kPortableCohorts;
extern const HistoryFunctions kPortableHistories;
#if STRUCTNUM_VECTOR_LANES
extern const BlockFunctions kTwoLaneBlocks;
extern const SlotFunctions kTwoLaneSlots;
extern const CohortFunctions kTwoLaneCohorts;
extern const HistoryFunctions kTwoLaneHistories;
#endif
#if STRUCTNUM_X86_LANES
extern const BlockFunctions kAvx2Blocks;
extern const SlotFunctions kAvx2Slots;
extern const CohortFunctions kAvx2Cohorts;
extern const HistoryFunctions kAvx2Histories;
#endif
#if STRUCTNUM_AVX512_LANES
extern const BlockFunctions kAvx512Blocks;
extern const SlotFunctions kAvx512Slots;
extern const CohortFunctions kAvx512Cohorts;
extern const HistoryFunctions kAvx512Histories;
#endif

// One lane path of the table: lanes per vector, vectors per block, and its functions.
struct LanePathEntry {
  LanePath path;
  int width;
  int vectors;
  const BlockFunctions* blocks;
  const SlotFunctions* slots;
  const CohortFunctions* cohorts;
  const HistoryFunctions* histories;
};

// The path the lane kernels run (lane_dispatch.cpp): the widest this processor has, chosen on
// first use, or the one a ScopedLanePath has put in its place.
const LanePathEntry& activeLanePath() noexcept;

// The entry of `path` where this processor has it, else the widest it has (and for kBest).
const LanePathEntry& lanePathEntry(LanePath path) noexcept;

// The plain path's entry, which every build has.
const LanePathEntry& portableLanePath() noexcept;

// oscillatorPeaksBySubSteps with every lane following its own oscillator's sub-step count
// (lane_cohorts.cpp), for several counts and at least one record step: no vector is padded,
// whatever the counts.
void oscillatorPeaksByLanes(const double* record,
                            std::int32_t nIntervals,
                            double timeStep,
                            const std::int32_t* subSteps,
                            const Oscillator* oscillators,
                            const std::int32_t* order,
                            std::int32_t count,
                            Peaks* peaks) noexcept;

}  // namespace structnum::detail::lanes

#endif  // STRUCTNUM_SPECTRA_LANES_HPP
