// Many oscillators over one record at once. One oscillator is latency-bound: each sub-step
// waits about 30 cycles on the last through x and v. Independent oscillators (other
// frequencies, other dampings) fill SIMD lanes, and several vectors of lanes are in flight
// together so that the core overlaps their recurrences. Every lane does SDOFRS's operations in
// SDOFRS's order, with no fused multiply-add and no reassociation, so its peaks are SDOFRS's to
// the bit. The widest lanes are chosen at run time: AVX2 where the processor has it (functions
// compiled for it by attribute only, so the rest of the library runs on any x86), else SSE2,
// else plain double arithmetic.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "spectra/spectra.hpp"

#if (defined(__GNUC__) || defined(__clang__)) && \
    (defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__)))
#define STRUCTNUM_X86_LANES 1
#else
#define STRUCTNUM_X86_LANES 0
#endif

// The stepping code is written once for every lane type and must be inlined into each path's
// function, the AVX2 one included; the loops over the vectors of a block are unrolled so that
// the vectors stay apart in registers.
#if defined(__GNUC__) || defined(__clang__)
#define STRUCTNUM_INLINE __attribute__((always_inline))
#define STRUCTNUM_UNROLL _Pragma("GCC unroll 8")
#else
#define STRUCTNUM_INLINE
#define STRUCTNUM_UNROLL
#endif

namespace structnum::detail {
namespace {

#if STRUCTNUM_X86_LANES
// Vectors of the compiler's vector extension: +, -, * act lane by lane as the IEEE double
// operations, and a scalar operand is broadcast unchanged. Inside a function compiled for AVX2
// the 4-lane type is one ymm register; the 2-lane type is an xmm register on any x86 with SSE2.
typedef double Double4 __attribute__((vector_size(32)));
typedef std::int64_t Bits4 __attribute__((vector_size(32)));
typedef double Double2 __attribute__((vector_size(16)));
typedef std::int64_t Bits2 __attribute__((vector_size(16)));
#endif

// Vectors in flight per block on each path: enough independent recurrences to cover the
// latency of a sub-step and keep the arithmetic units busy (measured on a Zen 3 core).
constexpr int kAvx2Vectors = 8;
constexpr int kSse2Vectors = 6;
constexpr int kPortableVectors = 8;
constexpr int kBlockLanes = 4 * kAvx2Vectors;
static_assert(2 * kSse2Vectors <= kBlockLanes && kPortableVectors <= kBlockLanes);

// Sub-steps kept between the two passes of a block (see advanceBlock): x and v of every vector
// after each of them, 2 x 33 x 8 AVX2 vectors = 17 KiB, within the first-level cache.
constexpr int kHeldSubSteps = 32;

// Coefficients and peaks of the lanes of one block, lane by lane.
struct LaneBlock {
  double c1[kBlockLanes];
  double c2[kBlockLanes];
  double c3[kBlockLanes];
  double c4[kBlockLanes];
  double c5[kBlockLanes];
  double es[kBlockLanes];
  double ec[kBlockLanes];
  double p1[kBlockLanes];
  double p2[kBlockLanes];
  double omega2[kBlockLanes];
  double maxDisplacement[kBlockLanes];
  double maxVelocity[kBlockLanes];
  double maxAcceleration[kBlockLanes];
};

// What the lanes of a block share: the record, the sub-step count and the sub-step length.
struct Stepping {
  const double* record;
  std::int32_t nIntervals;
  std::int32_t subSteps;
  double perSubStep;  // 1 / m
  double perH;        // 1 / h
};

// The sub-step coefficients of one oscillator into lane `lane`, formed exactly as SDOFRS forms
// them: the same library calls, the same products in the same order.
void setUpLane(const Oscillator& o, double h, LaneBlock& block, int lane) noexcept {
  const double xiOmega = o.damping * o.omega;
  const double e = std::exp(0.0 - h * xiOmega);
  const double s = std::sin(o.omegaD * h);
  const double c = std::cos(o.omegaD * h);
  const double es = e * s;
  const double ec = e * c;
  block.c1[lane] = 1.0 / o.omega2;
  block.c2[lane] = (o.damping * 2.0) * (1.0 / (o.omega3 * h));
  block.c3[lane] = xiOmega * (1.0 / o.omegaD);
  block.c4[lane] = 1.0 / o.omegaD;
  block.c5[lane] = 2.0 * xiOmega;
  block.es[lane] = es;
  block.ec[lane] = ec;
  block.p1[lane] = o.omegaD * ec - xiOmega * es;
  block.p2[lane] = ec * xiOmega + o.omegaD * es;
  block.omega2[lane] = o.omega2;
}

// SDOFRS's peak update, `if (peak < |value|) peak = |value|`, lane by lane: a NaN or an equal
// magnitude leaves the peak. |value| clears the sign bit, as fabs does. The select compiles to
// (v)maxpd with the magnitude first, which returns its second operand, the peak, whenever the
// comparison fails. (Vectors go by reference: a 32-byte vector by value would change the
// calling convention outside AVX code.)
template <class V>
STRUCTNUM_INLINE inline void raisePeak(V& peak, const V& value) noexcept {
  if constexpr (sizeof(V) == sizeof(double)) {
    const double magnitude = std::fabs(value);
    peak = peak < magnitude ? magnitude : peak;
  }
#if STRUCTNUM_X86_LANES
  else if constexpr (sizeof(V) == sizeof(Double4)) {
    const V magnitude = (V)((Bits4)value & (Bits4{} + INT64_MAX));
    peak = peak < magnitude ? magnitude : peak;
  } else {
    const V magnitude = (V)((Bits2)value & (Bits2{} + INT64_MAX));
    peak = peak < magnitude ? magnitude : peak;
  }
#endif
}

// K vectors of W lanes through the whole record, in two passes over each stretch of
// kHeldSubSteps sub-steps. The first advances the state by SDOFRS's sub-step, term for term,
// and keeps x and v after every sub-step; with nothing else in it, the K recurrences overlap in
// the core. The second forms SDOFRS's absolute acceleration from the kept state, with the same
// operations on the same values, and raises the three peaks sub-step by sub-step, so every
// peak sees the values SDOFRS's sees in the order SDOFRS's does. The change of ground
// acceleration and its value at the start of a sub-step are the same for every lane of the
// block: they are formed once, as scalars with SDOFRS's operations, and broadcast.
template <class V, int W, int K, bool kOneSubStep>
STRUCTNUM_INLINE inline void advanceBlock(const Stepping& s, LaneBlock& block) noexcept {
  V c1[K], c2[K], c3[K], c4[K], c5[K], es[K], ec[K], p1[K], p2[K], omega2[K];
  V maxD[K], maxV[K], maxA[K];
  for (int k = 0; k < K; ++k) {
    std::memcpy(&c1[k], block.c1 + k * W, sizeof(V));
    std::memcpy(&c2[k], block.c2 + k * W, sizeof(V));
    std::memcpy(&c3[k], block.c3 + k * W, sizeof(V));
    std::memcpy(&c4[k], block.c4 + k * W, sizeof(V));
    std::memcpy(&c5[k], block.c5 + k * W, sizeof(V));
    std::memcpy(&es[k], block.es + k * W, sizeof(V));
    std::memcpy(&ec[k], block.ec + k * W, sizeof(V));
    std::memcpy(&p1[k], block.p1 + k * W, sizeof(V));
    std::memcpy(&p2[k], block.p2 + k * W, sizeof(V));
    std::memcpy(&omega2[k], block.omega2 + k * W, sizeof(V));
    maxD[k] = V{};
    maxV[k] = V{};
    maxA[k] = V{};
  }
  // Row 0: the state before the kept sub-steps; row t + 1: the state after kept sub-step t.
  // The state lives only here, so that each sub-step stores it once.
  V heldX[kHeldSubSteps + 1][K];
  V heldV[kHeldSubSteps + 1][K];
  for (int k = 0; k < K; ++k) {
    heldX[0][k] = V{};
    heldV[0][k] = V{};
  }
  int held = 0;

  // Second pass over the `held` kept sub-steps.
  const auto raisePeaks = [&]() STRUCTNUM_INLINE {
    for (int k = 0; k < K; ++k) {
      V peakD = maxD[k], peakV = maxV[k], peakA = maxA[k];
      const V c5k = c5[k], omega2k = omega2[k];
      for (int t = 0; t < held; ++t) {
        const V xNew = heldX[t + 1][k];
        const V vNew = heldV[t + 1][k];
        const V aNew = (0.0 - c5k * vNew) - omega2k * xNew;
        raisePeak(peakD, xNew);
        raisePeak(peakV, vNew);
        raisePeak(peakA, aNew);
      }
      maxD[k] = peakD;
      maxV[k] = peakV;
      maxA[k] = peakA;
      heldX[0][k] = heldX[held][k];
      heldV[0][k] = heldV[held][k];
    }
    held = 0;
  };
  // First pass: one sub-step of vector k from ground acceleration aj, with the step constants
  // q1..q4 of its record step.
  const auto subStep = [&](int k, double aj, const V& q1, const V& q2, const V& q3,
                           const V& q4) STRUCTNUM_INLINE {
    const V l = aj * c1[k];
    const V b = (heldX[held][k] + l) - q2;
    const V d = (c3[k] * b + heldV[held][k] * c4[k]) + q4;
    const V xNew = ((es[k] * d + ec[k] * b) + q2 - l) - q1;
    const V vNew = (p1[k] * d - p2[k] * b) - q3;
    heldX[held + 1][k] = xNew;
    heldV[held + 1][k] = vNew;
  };

  const double* record = s.record;
  const double perSubStep = s.perSubStep;
  const double perH = s.perH;
  if constexpr (kOneSubStep) {
    for (std::int32_t start = 0; start < s.nIntervals; start += kHeldSubSteps) {
      const std::int32_t end =
          s.nIntervals - start < kHeldSubSteps ? s.nIntervals : start + kHeldSubSteps;
      // The stretch's changes of ground acceleration and start values first, so that the
      // stepping loop only broadcasts them.
      double das[kHeldSubSteps], ajs[kHeldSubSteps];
      for (std::int32_t i = start; i < end; ++i) {
        const double da = (record[i + 1] - record[i]) * perSubStep;
        das[i - start] = da;
        ajs[i - start] = static_cast<double>(0) * da + record[i];
      }
      for (std::int32_t i = start; i < end; ++i) {
        const double da = das[i - start];
        const double aj = ajs[i - start];
        STRUCTNUM_UNROLL
        for (int k = 0; k < K; ++k) {
          const V q1 = da * c1[k];
          const V q2 = da * c2[k];
          const V q3 = perH * q1;
          const V q4 = c4[k] * q3;
          subStep(k, aj, q1, q2, q3, q4);
        }
        ++held;
      }
      raisePeaks();
    }
  } else {
    for (std::int32_t i = 0; i < s.nIntervals; ++i) {
      const double da = (record[i + 1] - record[i]) * perSubStep;
      V q1[K], q2[K], q3[K], q4[K];
      STRUCTNUM_UNROLL
      for (int k = 0; k < K; ++k) {
        q1[k] = da * c1[k];
        q2[k] = da * c2[k];
        q3[k] = perH * q1[k];
        q4[k] = c4[k] * q3[k];
      }
      for (std::int32_t j = 0; j < s.subSteps; ++j) {
        const double aj = static_cast<double>(j) * da + record[i];
        STRUCTNUM_UNROLL
        for (int k = 0; k < K; ++k) subStep(k, aj, q1[k], q2[k], q3[k], q4[k]);
        if (++held == kHeldSubSteps) raisePeaks();
      }
    }
    raisePeaks();
  }
  for (int k = 0; k < K; ++k) {
    std::memcpy(block.maxDisplacement + k * W, &maxD[k], sizeof(V));
    std::memcpy(block.maxVelocity + k * W, &maxV[k], sizeof(V));
    std::memcpy(block.maxAcceleration + k * W, &maxA[k], sizeof(V));
  }
}

using AdvanceFunction = void (*)(const Stepping&, LaneBlock&) noexcept;

template <int K, bool kOneSubStep>
void advancePortable(const Stepping& s, LaneBlock& block) noexcept {
  advanceBlock<double, 1, K, kOneSubStep>(s, block);
}

#if STRUCTNUM_X86_LANES
template <int K, bool kOneSubStep>
void advanceSse2(const Stepping& s, LaneBlock& block) noexcept {
  advanceBlock<Double2, 2, K, kOneSubStep>(s, block);
}

// Compiled for AVX2 alone, not for FMA: nothing can be fused, and -ffp-contract=off holds here
// as in the rest of the file.
template <int K, bool kOneSubStep>
__attribute__((target("avx2"))) void advanceAvx2(const Stepping& s, LaneBlock& block) noexcept {
  advanceBlock<Double4, 4, K, kOneSubStep>(s, block);
}
#endif

// The block function of one path for `vectors` = 1..kMax vectors.
template <int K, bool kOne>
struct PortableFunction {
  static constexpr AdvanceFunction value = &advancePortable<K, kOne>;
};
#if STRUCTNUM_X86_LANES
template <int K, bool kOne>
struct Sse2Function {
  static constexpr AdvanceFunction value = &advanceSse2<K, kOne>;
};
template <int K, bool kOne>
struct Avx2Function {
  static constexpr AdvanceFunction value = &advanceAvx2<K, kOne>;
};
#endif

template <template <int, bool> class Function, int kMax>
AdvanceFunction pick(int vectors, bool oneSubStep) noexcept {
  if constexpr (kMax == 1) {
    return oneSubStep ? Function<1, true>::value : Function<1, false>::value;
  } else {
    if (vectors == kMax) {
      return oneSubStep ? Function<kMax, true>::value : Function<kMax, false>::value;
    }
    return pick<Function, kMax - 1>(vectors, oneSubStep);
  }
}

struct PathShape {
  int width;       // lanes per vector
  int maxVectors;  // vectors per block
};

bool avx2Supported() noexcept {
#if STRUCTNUM_X86_LANES
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
#else
  return false;
#endif
}

LanePath resolve(LanePath path) noexcept {
  if (path == LanePath::kAvx2 && !avx2Supported()) path = LanePath::kBest;
  if (path == LanePath::kSse2 && !STRUCTNUM_X86_LANES) path = LanePath::kBest;
  if (path == LanePath::kBest) {
    if (avx2Supported()) return LanePath::kAvx2;
    return STRUCTNUM_X86_LANES ? LanePath::kSse2 : LanePath::kPortable;
  }
  return path;
}

PathShape shapeOf(LanePath path) noexcept {
  switch (path) {
    case LanePath::kAvx2: return {4, kAvx2Vectors};
    case LanePath::kSse2: return {2, kSse2Vectors};
    default: return {1, kPortableVectors};
  }
}

AdvanceFunction advanceFunction(LanePath path, int vectors, bool oneSubStep) noexcept {
  switch (path) {
#if STRUCTNUM_X86_LANES
    case LanePath::kAvx2: return pick<Avx2Function, kAvx2Vectors>(vectors, oneSubStep);
    case LanePath::kSse2: return pick<Sse2Function, kSse2Vectors>(vectors, oneSubStep);
#endif
    default: return pick<PortableFunction, kPortableVectors>(vectors, oneSubStep);
  }
}

}  // namespace

bool lanePathAvailable(LanePath path) noexcept {
  switch (path) {
    case LanePath::kAvx2: return avx2Supported();
    case LanePath::kSse2: return STRUCTNUM_X86_LANES != 0;
    default: return true;
  }
}

void oscillatorPeaks(const double* record, std::int32_t nIntervals, double timeStep,
                     std::int32_t subSteps, const Oscillator* oscillators,
                     const std::int32_t* lanes, std::int32_t nLanes, Peaks* peaks,
                     LanePath path) noexcept {
  const auto index = [lanes](std::int32_t k) { return lanes != nullptr ? lanes[k] : k; };
  if (nIntervals < 1 || subSteps < 1) {
    // No sub-step is taken: SDOFRS's peaks are zero, and the record is not read.
    for (std::int32_t k = 0; k < nLanes; ++k) peaks[index(k)] = Peaks{};
    return;
  }
  const LanePath resolved = resolve(path);
  const PathShape shape = shapeOf(resolved);
  // The sub-step length and its reciprocal, formed as SDOFRS forms them; the same for every
  // lane.
  const double perSubStep = 1.0 / static_cast<double>(subSteps);
  const double h = perSubStep * timeStep;
  const Stepping stepping{record, nIntervals, subSteps, perSubStep, 1.0 / h};

  // Whole vectors go in blocks of nearly equal size, at most maxVectors each; the lanes left
  // over from whole vectors run through SDOFRS.
  const std::int32_t nVectors = nLanes / shape.width;
  const std::int32_t nBlocks = (nVectors + shape.maxVectors - 1) / shape.maxVectors;
  std::int32_t next = 0;
  LaneBlock block;
  for (std::int32_t b = 0; b < nBlocks; ++b) {
    const int vectors = static_cast<int>(nVectors / nBlocks + (b < nVectors % nBlocks ? 1 : 0));
    const int count = vectors * shape.width;
    for (int lane = 0; lane < count; ++lane) {
      setUpLane(oscillators[index(next + lane)], h, block, lane);
    }
    advanceFunction(resolved, vectors, subSteps == 1)(stepping, block);
    for (int lane = 0; lane < count; ++lane) {
      Peaks& p = peaks[index(next + lane)];
      p.maxDisplacement = block.maxDisplacement[lane];
      p.maxVelocity = block.maxVelocity[lane];
      p.maxAcceleration = block.maxAcceleration[lane];
    }
    next += count;
  }
  for (; next < nLanes; ++next) {
    const Oscillator& o = oscillators[index(next)];
    peaks[index(next)] = SDOFRS(record, nIntervals, o.omega, o.omega2, o.omega3, o.omegaD,
                                o.damping, timeStep, subSteps);
  }
}

void groupBySubSteps(const std::int32_t* subSteps, std::int32_t count,
                     std::int32_t* order) noexcept {
  // Insertion sort: stable, in place, and linear when the counts already ascend, as they do
  // along an ascending frequency list.
  for (std::int32_t k = 0; k < count; ++k) {
    std::int32_t j = k;
    while (j > 0 && subSteps[order[j - 1]] > subSteps[k]) {
      order[j] = order[j - 1];
      --j;
    }
    order[j] = k;
  }
}

void oscillatorPeaksBySubSteps(const double* record, std::int32_t nIntervals, double timeStep,
                               const std::int32_t* subSteps, const Oscillator* oscillators,
                               const std::int32_t* order, std::int32_t count, Peaks* peaks,
                               LanePath path) noexcept {
  std::int32_t start = 0;
  while (start < count) {
    const std::int32_t m = subSteps[order[start]];
    std::int32_t end = start + 1;
    while (end < count && subSteps[order[end]] == m) ++end;
    oscillatorPeaks(record, nIntervals, timeStep, m, oscillators, order + start, end - start,
                    peaks, path);
    start = end;
  }
}

}  // namespace structnum::detail
