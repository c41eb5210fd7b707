// Oscillators of one sub-step count in uniform blocks (oscillatorPeaks): K vectors of lanes
// through the whole record together, and the share-out of a pass's blocks into slices.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "spectra/lanes.hpp"
#include "spectra/oscillator.hpp"
#include "spectra/spectrum_kernels.hpp"

namespace structnum::detail {
namespace lanes {

// What the lanes of a block share: the record, the sub-step count and the sub-step length.
struct Stepping {
  const double* record;
  std::int32_t nIntervals;
  std::int32_t subSteps;
  SubStepLength length;
};

namespace {

// K vectors of W lanes through the whole record, in two passes over each stretch of
// kHeldSubSteps sub-steps. The first advances the state by the sub-step and keeps x and v after
// every sub-step; with nothing else in it, the K recurrences overlap in the core. The second
// raises the peaks from the kept states (raiseHeldPeaks). The change of ground acceleration and
// its value at the start of a sub-step are the same for every lane of the block: they are formed
// once, as scalars, and broadcast. Without kAllPeaks the second pass raises the displacement peak
// alone (the velocity and acceleration peaks stay zero), for callers that need no other.
template <class V, int W, int K, bool kOneSubStep, bool kAllPeaks>
STRUCTNUM_INLINE inline void advanceBlock(const Stepping& s, LaneBlock& block) noexcept {
  BlockCoefficients<V, K> coefficients;
  V maxD[K], maxV[K], maxA[K];
  for (int k = 0; k < K; ++k) {
    loadCoefficients<W>(block, k, coefficients);
    maxD[k] = V{};
    maxV[k] = V{};
    maxA[k] = V{};
  }
  // The state lives only here, so that each sub-step stores it once.
  HeldStates<V, K> heldX;
  HeldStates<V, K> heldV;
  for (int k = 0; k < K; ++k) {
    heldX[0][k] = V{};
    heldV[0][k] = V{};
  }
  int held = 0;

  // Second pass over the `held` kept sub-steps; the last state starts the next stretch.
  const auto raisePeaksOfStretch = [&]() STRUCTNUM_INLINE {
    for (int k = 0; k < K; ++k) {
      raiseHeldPeaks<kAllPeaks>(coefficients, heldX, heldV, k, held, maxD[k], maxV[k], maxA[k]);
      heldX[0][k] = heldX[held][k];
      heldV[0][k] = heldV[held][k];
    }
    held = 0;
  };
  // First pass: one sub-step of vector k from ground acceleration aj.
  const auto advance = [&](int k, double aj, const StepLoad<V>& q) STRUCTNUM_INLINE {
    StepCoefficients<V> c;
    coefficientsOf(coefficients, k, c);
    subStep(c, q, aj, heldX[held][k], heldV[held][k], heldX[held + 1][k], heldV[held + 1][k]);
  };

  const double* record = s.record;
  const double perSubStep = s.length.perSubStep;
  const double perH = s.length.perH;
  if constexpr (kOneSubStep) {
    for (std::int32_t start = 0; start < s.nIntervals; start += kHeldSubSteps) {
      const std::int32_t end =
          s.nIntervals - start < kHeldSubSteps ? s.nIntervals : start + kHeldSubSteps;
      // The stretch's changes of ground acceleration and start values first, so that the
      // stepping loop only broadcasts them.
      double das[kHeldSubSteps], ajs[kHeldSubSteps];
      for (std::int32_t i = start; i < end; ++i) {
        const double da = groundChange(record, i, perSubStep);
        das[i - start] = da;
        ajs[i - start] = groundAt(record, i, 0, da);
      }
      for (std::int32_t i = start; i < end; ++i) {
        const double da = das[i - start];
        const double aj = ajs[i - start];
        STRUCTNUM_UNROLL
        for (int k = 0; k < K; ++k) {
          StepCoefficients<V> c;
          coefficientsOf(coefficients, k, c);
          StepLoad<V> q;
          formLoad(da, perH, c, q);
          advance(k, aj, q);
        }
        ++held;
      }
      raisePeaksOfStretch();
    }
  } else {
    for (std::int32_t i = 0; i < s.nIntervals; ++i) {
      const double da = groundChange(record, i, perSubStep);
      StepLoad<V> q[K];
      STRUCTNUM_UNROLL
      for (int k = 0; k < K; ++k) {
        StepCoefficients<V> c;
        coefficientsOf(coefficients, k, c);
        formLoad(da, perH, c, q[k]);
      }
      for (std::int32_t j = 0; j < s.subSteps; ++j) {
        const double aj = groundAt(record, i, j, da);
        STRUCTNUM_UNROLL
        for (int k = 0; k < K; ++k) advance(k, aj, q[k]);
        if (++held == kHeldSubSteps) raisePeaksOfStretch();
      }
    }
    raisePeaksOfStretch();
  }
  for (int k = 0; k < K; ++k) {
    std::memcpy(block.maxDisplacement + k * W, &maxD[k], sizeof(V));
    std::memcpy(block.maxVelocity + k * W, &maxV[k], sizeof(V));
    std::memcpy(block.maxAcceleration + k * W, &maxA[k], sizeof(V));
  }
}

// Each path's block of K vectors, the stepping inlined. The AVX2 function is compiled for AVX2
// alone, not for FMA: nothing can be fused, and -ffp-contract=off holds here as everywhere.
struct PortableBlocks : PortableLanes {
  template <int K, bool kOneSubStep, bool kAllPeaks>
  static void run(const Stepping& s, LaneBlock& block) noexcept {
    advanceBlock<Vector, kWidth, K, kOneSubStep, kAllPeaks>(s, block);
  }
};
#if STRUCTNUM_VECTOR_LANES
struct TwoLaneBlocks : TwoLanes {
  template <int K, bool kOneSubStep, bool kAllPeaks>
  static void run(const Stepping& s, LaneBlock& block) noexcept {
    advanceBlock<Vector, kWidth, K, kOneSubStep, kAllPeaks>(s, block);
  }
};
#endif
#if STRUCTNUM_X86_LANES
struct Avx2Blocks : Avx2Lanes {
  template <int K, bool kOneSubStep, bool kAllPeaks>
  __attribute__((target("avx2"))) static void run(const Stepping& s, LaneBlock& block) noexcept {
    advanceBlock<Vector, kWidth, K, kOneSubStep, kAllPeaks>(s, block);
  }
};
#endif
#if STRUCTNUM_AVX512_LANES
struct Avx512Blocks : Avx512Lanes {
  template <int K, bool kOneSubStep, bool kAllPeaks>
  __attribute__((target("avx512f,avx512dq"))) static void run(const Stepping& s,
                                                              LaneBlock& block) noexcept {
    advanceBlock<Vector, kWidth, K, kOneSubStep, kAllPeaks>(s, block);
  }
};
#endif

// A path's block functions for 1..P::kVectors vectors. Only a block of one sub-step per record
// step may track the displacement peak alone (the exported spectrum routine's case); blocks of
// several sub-steps track all three.
template <class P, std::size_t... k>
constexpr BlockFunctions blockFunctions(std::index_sequence<k...>) noexcept {
  return {{{{&P::template run<k + 1, false, true>, &P::template run<k + 1, false, true>},
            {&P::template run<k + 1, true, false>, &P::template run<k + 1, true, true>}}...}};
}

template <class P>
constexpr BlockFunctions blockFunctions() noexcept {
  return blockFunctions<P>(std::make_index_sequence<P::kVectors>{});
}

// The vector at which block b starts when `vectors` vectors go in `blocks` blocks of nearly
// equal size, the first vectors % blocks of them one vector longer.
std::int64_t blockStart(std::int64_t vectors, std::int64_t blocks, std::int64_t b) noexcept {
  return b * (vectors / blocks) + std::min(b, vectors % blocks);
}

// The vectors of `width` lanes that `count` lanes fill, the last perhaps partly.
std::int32_t vectorsOf(std::int32_t count, int width) noexcept {
  return count / width + (count % width != 0 ? 1 : 0);
}

// The blocks of at most `vectors` vectors each that oscillatorPeaks makes of `count` vectors.
std::int32_t blocksOf(std::int32_t count, int vectors) noexcept {
  return (count + vectors - 1) / vectors;
}

}  // namespace

constexpr BlockFunctions kPortableBlocks = blockFunctions<PortableBlocks>();
#if STRUCTNUM_VECTOR_LANES
constexpr BlockFunctions kTwoLaneBlocks = blockFunctions<TwoLaneBlocks>();
#endif
#if STRUCTNUM_X86_LANES
constexpr BlockFunctions kAvx2Blocks = blockFunctions<Avx2Blocks>();
#endif
#if STRUCTNUM_AVX512_LANES
constexpr BlockFunctions kAvx512Blocks = blockFunctions<Avx512Blocks>();
#endif

}  // namespace lanes

void oscillatorPeaks(const double* record,
                     std::int32_t nIntervals,
                     double timeStep,
                     std::int32_t subSteps,
                     const Oscillator* oscillators,
                     const std::int32_t* lanes,
                     std::int32_t nLanes,
                     Peaks* peaks,
                     PeakSet tracked) noexcept {
  const auto index = [lanes](std::int32_t k) { return lanes != nullptr ? lanes[k] : k; };
  if (nIntervals < 1 || subSteps < 1) {
    // No sub-step is taken: the scalar reference's peaks are zero, and the record is not read.
    for (std::int32_t k = 0; k < nLanes; ++k) peaks[index(k)] = Peaks{};
    return;
  }
  const lanes::LanePathEntry& p = lanes::activeLanePath();
  // The sub-step length, the same for every lane.
  const lanes::Stepping stepping{record, nIntervals, subSteps, subStepLength(subSteps, timeStep)};

  // The vectors go in blocks of nearly equal size, at most p.vectors each. A last vector that
  // the lanes do not fill is padded with copies of its last lane, whose peaks are dropped: a
  // lane costs far less in a block than alone through the scalar reference's latency.
  const std::int32_t nVectors = lanes::vectorsOf(nLanes, p.width);
  const std::int32_t nBlocks = lanes::blocksOf(nVectors, p.vectors);
  std::int32_t next = 0;
  lanes::LaneBlock block;
  for (std::int32_t b = 0; b < nBlocks; ++b) {
    const auto vectors = static_cast<int>(lanes::blockStart(nVectors, nBlocks, b + 1) -
                                          lanes::blockStart(nVectors, nBlocks, b));
    const int count = vectors * p.width;
    const int real = std::min(count, static_cast<int>(nLanes - next));
    for (int lane = 0; lane < count; ++lane) {
      lanes::setUpLane(oscillators[index(next + std::min(lane, real - 1))], stepping.length.h,
                       block, lane);
    }
    p.blocks->byVectors[vectors - 1][subSteps == 1][tracked == PeakSet::kAll](stepping, block);
    for (int lane = 0; lane < real; ++lane) {
      Peaks& out = peaks[index(next + lane)];
      out.maxDisplacement = block.maxDisplacement[lane];
      out.maxVelocity = block.maxVelocity[lane];
      out.maxAcceleration = block.maxAcceleration[lane];
    }
    next += real;
  }
}

std::int32_t laneBlockCount(std::int32_t count) noexcept {
  const lanes::LanePathEntry& p = lanes::activeLanePath();
  return std::max<std::int32_t>(1, lanes::blocksOf(lanes::vectorsOf(count, p.width), p.vectors));
}

std::int32_t laneSliceStart(std::int32_t count, std::int32_t slices, std::int32_t s) noexcept {
  if (s >= slices) return count;
  // Slice s starts at block s B / slices of the B blocks that oscillatorPeaks makes of the
  // pass's vectors (the last perhaps partly filled).
  const lanes::LanePathEntry& p = lanes::activeLanePath();
  const std::int64_t vectors = lanes::vectorsOf(count, p.width), blocks = laneBlockCount(count);
  const std::int64_t b = static_cast<std::int64_t>(s) * blocks / slices;
  return static_cast<std::int32_t>(p.width * lanes::blockStart(vectors, blocks, b));
}

}  // namespace structnum::detail
