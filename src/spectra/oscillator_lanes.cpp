// Many oscillators over one record at once. One oscillator is latency-bound: each sub-step
// waits about 30 cycles on the last through x and v. Independent oscillators (other
// frequencies, other dampings) fill SIMD lanes, and several vectors of lanes are in flight
// together so that the core overlaps their recurrences. Every lane does SDOFRS's operations in
// SDOFRS's order, with no fused multiply-add and no reassociation, so its peaks are SDOFRS's to
// the bit. The widest lanes are chosen at run time: AVX2 where the processor has it (functions
// compiled for it by attribute only, so the rest of the library runs on any x86), else SSE2,
// else plain double arithmetic.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "spectra/spectrum_kernels.hpp"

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
constexpr int kAvx2Width = 4;  // lanes of an AVX2 vector
constexpr int kAvx2Vectors = 8;
constexpr int kSse2Vectors = 6;
constexpr int kPortableVectors = 8;
constexpr int kMaxVectors = 8;  // the most vectors of any path
constexpr int kBlockLanes = kAvx2Width * kAvx2Vectors;
static_assert(kAvx2Vectors <= kMaxVectors && kSse2Vectors <= kMaxVectors &&
              kPortableVectors <= kMaxVectors);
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
// block: they are formed once, as scalars with SDOFRS's operations, and broadcast. Without
// kAllPeaks the second pass raises the displacement peak alone (the velocity and acceleration
// peaks stay zero), for callers that need no other.
template <class V, int W, int K, bool kOneSubStep, bool kAllPeaks>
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
        raisePeak(peakD, xNew);
        if constexpr (kAllPeaks) {
          const V vNew = heldV[t + 1][k];
          const V aNew = (0.0 - c5k * vNew) - omega2k * xNew;
          raisePeak(peakV, vNew);
          raisePeak(peakA, aNew);
        }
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
  const auto subStep = [&](int k, double aj, const V& q1, const V& q2, const V& q3, const V& q4)
                           STRUCTNUM_INLINE {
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

// Oscillators of different sub-step counts in one block. Each vector of the block (a slot)
// carries lanes of one count m and follows its own stream of sub-steps: record step i, sub-step
// j, with SDOFRS's change of ground acceleration da = (a[i+1] - a[i]) / m and start value
// j da + a[i] formed as scalars for that slot. The slots advance together a tick (one sub-step
// of every slot) at a time, in the same two passes per stretch as advanceBlock; a slot whose
// oscillators have run through the record hands its peaks out at the end of the stretch and
// takes the next vector of lanes from the queue, so that long oscillators (many sub-steps) and
// short ones share the block instead of each waiting on its own latency.

// The vectors still to run, longest first: taken from the end of `order`, whose equal counts are
// together and ascend, a vector's worth of one count at a time.
struct LaneQueue {
  const std::int32_t* order;
  const std::int32_t* subSteps;
  std::int32_t end;  // order[0..end-1] are still to run
};

// What the slots of a mixed block hold, slot k owning lanes k W .. k W + W - 1 of `block`.
struct SlotState {
  LaneBlock block;
  double x[kBlockLanes];
  double v[kBlockLanes];
  std::int32_t lane[kBlockLanes];       // oscillator of each lane; a padded lane repeats the last
  std::int32_t realLanes[kMaxVectors];  // lanes of the slot that hand out peaks; 0: idle
  std::int32_t subSteps[kMaxVectors];
  std::int32_t step[kMaxVectors];     // record step i of the next sub-step
  std::int32_t subStep[kMaxVectors];  // sub-step j within it
  double perSubStep[kMaxVectors];     // 1 / m
  double perH[kMaxVectors];           // 1 / h
  int slots;                          // slots in use, from 0
};

struct MixedStepping {
  const double* record;
  std::int32_t nIntervals;
  double timeStep;
  const Oscillator* oscillators;
  Peaks* peaks;
};

// Every per-lane value of the slots, for the operations that treat them all alike.
std::array<double*, 15> laneArrays(SlotState& st) noexcept {
  return {st.block.c1,
          st.block.c2,
          st.block.c3,
          st.block.c4,
          st.block.c5,
          st.block.es,
          st.block.ec,
          st.block.p1,
          st.block.p2,
          st.block.omega2,
          st.x,
          st.v,
          st.block.maxDisplacement,
          st.block.maxVelocity,
          st.block.maxAcceleration};
}

// Slot k takes the next vector of W lanes from the queue (padding it with its last lane), or
// falls idle with zero coefficients, so that its idle arithmetic stays on zeros.
void loadSlot(const MixedStepping& s, LaneQueue& queue, SlotState& st, int k, int width) noexcept {
  const int base = k * width;
  // Oscillators without sub-steps take none: their peaks are zero.
  while (queue.end > 0 && queue.subSteps[queue.order[queue.end - 1]] < 1) {
    s.peaks[queue.order[queue.end - 1]] = Peaks{};
    --queue.end;
  }
  if (queue.end <= 0) {
    st.realLanes[k] = 0;
    st.subSteps[k] = 1;
    st.step[k] = s.nIntervals;
    st.subStep[k] = 0;
    st.perSubStep[k] = 0.0;
    st.perH[k] = 0.0;
    const auto arrays = laneArrays(st);
    for (double* a : arrays) {
      for (int lane = 0; lane < width; ++lane) a[base + lane] = 0.0;
    }
    return;
  }
  const std::int32_t m = queue.subSteps[queue.order[queue.end - 1]];
  int count = 0;
  while (count < width && queue.end - count > 0 &&
         queue.subSteps[queue.order[queue.end - 1 - count]] == m) {
    ++count;
  }
  const double perSubStep = 1.0 / static_cast<double>(m);
  const double h = perSubStep * s.timeStep;
  for (int lane = 0; lane < width; ++lane) {
    const std::int32_t index = queue.order[queue.end - 1 - (lane < count ? lane : count - 1)];
    st.lane[base + lane] = index;
    setUpLane(s.oscillators[index], h, st.block, base + lane);
    st.x[base + lane] = 0.0;
    st.v[base + lane] = 0.0;
    st.block.maxDisplacement[base + lane] = 0.0;
    st.block.maxVelocity[base + lane] = 0.0;
    st.block.maxAcceleration[base + lane] = 0.0;
  }
  queue.end -= count;
  st.realLanes[k] = count;
  st.subSteps[k] = m;
  st.step[k] = 0;
  st.subStep[k] = 0;
  st.perSubStep[k] = perSubStep;
  st.perH[k] = 1.0 / h;
}

void handOutPeaks(const MixedStepping& s, const SlotState& st, int k, int width) noexcept {
  for (int lane = 0; lane < st.realLanes[k]; ++lane) {
    const int l = k * width + lane;
    Peaks& p = s.peaks[st.lane[l]];
    p.maxDisplacement = st.block.maxDisplacement[l];
    p.maxVelocity = st.block.maxVelocity[l];
    p.maxAcceleration = st.block.maxAcceleration[l];
  }
}

// Runs K slots of W lanes, refilling them from the queue, until every slot is idle, or (with
// K > 1) the queue is empty and at most K / 2 slots are busy: then the caller gathers the busy
// slots at the front and goes on with fewer.
template <class V, int W, int K>
STRUCTNUM_INLINE inline void advanceSlots(const MixedStepping& s,
                                          LaneQueue& queue,
                                          SlotState& st) noexcept {
  V c1[K], c2[K], c3[K], c4[K], c5[K], es[K], ec[K], p1[K], p2[K], omega2[K], perH[K];
  V maxD[K], maxV[K], maxA[K];
  V heldX[kHeldSubSteps + 1][K];
  V heldV[kHeldSubSteps + 1][K];
  const auto take = [&](int k) STRUCTNUM_INLINE {
    std::memcpy(&c1[k], st.block.c1 + k * W, sizeof(V));
    std::memcpy(&c2[k], st.block.c2 + k * W, sizeof(V));
    std::memcpy(&c3[k], st.block.c3 + k * W, sizeof(V));
    std::memcpy(&c4[k], st.block.c4 + k * W, sizeof(V));
    std::memcpy(&c5[k], st.block.c5 + k * W, sizeof(V));
    std::memcpy(&es[k], st.block.es + k * W, sizeof(V));
    std::memcpy(&ec[k], st.block.ec + k * W, sizeof(V));
    std::memcpy(&p1[k], st.block.p1 + k * W, sizeof(V));
    std::memcpy(&p2[k], st.block.p2 + k * W, sizeof(V));
    std::memcpy(&omega2[k], st.block.omega2 + k * W, sizeof(V));
    std::memcpy(&maxD[k], st.block.maxDisplacement + k * W, sizeof(V));
    std::memcpy(&maxV[k], st.block.maxVelocity + k * W, sizeof(V));
    std::memcpy(&maxA[k], st.block.maxAcceleration + k * W, sizeof(V));
    std::memcpy(&heldX[0][k], st.x + k * W, sizeof(V));
    std::memcpy(&heldV[0][k], st.v + k * W, sizeof(V));
    perH[k] = V{} + st.perH[k];
  };
  const auto keep = [&](int k) STRUCTNUM_INLINE {
    std::memcpy(st.block.maxDisplacement + k * W, &maxD[k], sizeof(V));
    std::memcpy(st.block.maxVelocity + k * W, &maxV[k], sizeof(V));
    std::memcpy(st.block.maxAcceleration + k * W, &maxA[k], sizeof(V));
    std::memcpy(st.x + k * W, &heldX[0][k], sizeof(V));
    std::memcpy(st.v + k * W, &heldV[0][k], sizeof(V));
  };
  for (int k = 0; k < K; ++k) take(k);

  const double* record = s.record;
  double das[K][kHeldSubSteps], ajs[K][kHeldSubSteps];
  int valid[K];
  for (;;) {
    // Each slot's stream of sub-steps over the stretch; past its end, zeros.
    for (int k = 0; k < K; ++k) {
      std::int32_t i = st.step[k], j = st.subStep[k];
      const std::int32_t m = st.subSteps[k];
      const double perSubStep = st.perSubStep[k];
      int t = 0;
      if (m == 1) {
        const std::int32_t left = s.nIntervals - i;
        const int n = left < kHeldSubSteps ? static_cast<int>(left) : kHeldSubSteps;
        for (; t < n; ++t) {
          const double da = (record[i + t + 1] - record[i + t]) * perSubStep;
          das[k][t] = da;
          ajs[k][t] = static_cast<double>(0) * da + record[i + t];
        }
        i += n;
      } else {
        while (t < kHeldSubSteps && i < s.nIntervals) {
          const double da = (record[i + 1] - record[i]) * perSubStep;
          for (; j < m && t < kHeldSubSteps; ++j, ++t) {
            das[k][t] = da;
            ajs[k][t] = static_cast<double>(j) * da + record[i];
          }
          if (j == m) {
            j = 0;
            ++i;
          }
        }
      }
      valid[k] = st.realLanes[k] > 0 ? t : 0;
      for (; t < kHeldSubSteps; ++t) {
        das[k][t] = 0.0;
        ajs[k][t] = 0.0;
      }
      st.step[k] = i;
      st.subStep[k] = j;
    }
    // First pass: SDOFRS's sub-step, with the step constants formed from each tick's da.
    for (int t = 0; t < kHeldSubSteps; ++t) {
      STRUCTNUM_UNROLL
      for (int k = 0; k < K; ++k) {
        const double da = das[k][t];
        const double aj = ajs[k][t];
        const V q1 = da * c1[k];
        const V q2 = da * c2[k];
        const V q3 = perH[k] * q1;
        const V q4 = c4[k] * q3;
        const V l = aj * c1[k];
        const V b = (heldX[t][k] + l) - q2;
        const V d = (c3[k] * b + heldV[t][k] * c4[k]) + q4;
        heldX[t + 1][k] = ((es[k] * d + ec[k] * b) + q2 - l) - q1;
        heldV[t + 1][k] = (p1[k] * d - p2[k] * b) - q3;
      }
    }
    // Second pass: the peaks over each slot's own sub-steps, in order.
    for (int k = 0; k < K; ++k) {
      V peakD = maxD[k], peakV = maxV[k], peakA = maxA[k];
      const V c5k = c5[k], omega2k = omega2[k];
      for (int t = 0; t < valid[k]; ++t) {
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
      heldX[0][k] = heldX[kHeldSubSteps][k];
      heldV[0][k] = heldV[kHeldSubSteps][k];
    }
    // Slots through the record hand out their peaks and take the next lanes.
    int busy = 0;
    for (int k = 0; k < K; ++k) {
      if (st.realLanes[k] > 0 && st.step[k] >= s.nIntervals) {
        keep(k);
        handOutPeaks(s, st, k, W);
        loadSlot(s, queue, st, k, W);
        take(k);
      }
      if (st.realLanes[k] > 0) ++busy;
    }
    if (busy == 0 || (K > 1 && queue.end <= 0 && busy <= K / 2)) break;
  }
  for (int k = 0; k < K; ++k) keep(k);
}

using SlotFunction = void (*)(const MixedStepping&, LaneQueue&, SlotState&) noexcept;

template <int K>
void slotsPortable(const MixedStepping& s, LaneQueue& q, SlotState& st) noexcept {
  advanceSlots<double, 1, K>(s, q, st);
}
#if STRUCTNUM_X86_LANES
template <int K>
void slotsSse2(const MixedStepping& s, LaneQueue& q, SlotState& st) noexcept {
  advanceSlots<Double2, 2, K>(s, q, st);
}
template <int K>
__attribute__((target("avx2"))) void slotsAvx2(const MixedStepping& s,
                                               LaneQueue& q,
                                               SlotState& st) noexcept {
  advanceSlots<Double4, 4, K>(s, q, st);
}
#endif

// Moves slot `from` to slot `to` (every per-lane and per-slot value).
void moveSlot(SlotState& st, int from, int to, int width) noexcept {
  const auto arrays = laneArrays(st);
  for (double* a : arrays) {
    for (int lane = 0; lane < width; ++lane) a[to * width + lane] = a[from * width + lane];
  }
  for (int lane = 0; lane < width; ++lane) {
    st.lane[to * width + lane] = st.lane[from * width + lane];
  }
  st.realLanes[to] = st.realLanes[from];
  st.subSteps[to] = st.subSteps[from];
  st.step[to] = st.step[from];
  st.subStep[to] = st.subStep[from];
  st.perSubStep[to] = st.perSubStep[from];
  st.perH[to] = st.perH[from];
}

using AdvanceFunction = void (*)(const Stepping&, LaneBlock&) noexcept;

template <int K, bool kOneSubStep, bool kAllPeaks>
void advancePortable(const Stepping& s, LaneBlock& block) noexcept {
  advanceBlock<double, 1, K, kOneSubStep, kAllPeaks>(s, block);
}

#if STRUCTNUM_X86_LANES
template <int K, bool kOneSubStep, bool kAllPeaks>
void advanceSse2(const Stepping& s, LaneBlock& block) noexcept {
  advanceBlock<Double2, 2, K, kOneSubStep, kAllPeaks>(s, block);
}

// Compiled for AVX2 alone, not for FMA: nothing can be fused, and -ffp-contract=off holds here
// as in the rest of the file.
template <int K, bool kOneSubStep, bool kAllPeaks>
__attribute__((target("avx2"))) void advanceAvx2(const Stepping& s, LaneBlock& block) noexcept {
  advanceBlock<Double4, 4, K, kOneSubStep, kAllPeaks>(s, block);
}
#endif

// The block function of one path for `vectors` = 1..kMax vectors.
template <int K, bool kOne, bool kAll>
struct PortableFunction {
  static constexpr AdvanceFunction value = &advancePortable<K, kOne, kAll>;
};
#if STRUCTNUM_X86_LANES
template <int K, bool kOne, bool kAll>
struct Sse2Function {
  static constexpr AdvanceFunction value = &advanceSse2<K, kOne, kAll>;
};
template <int K, bool kOne, bool kAll>
struct Avx2Function {
  static constexpr AdvanceFunction value = &advanceAvx2<K, kOne, kAll>;
};
#endif

// Only a block of one sub-step per record step may track the displacement peak alone (the
// exported spectrum routine's case); blocks of several sub-steps track all three.
template <template <int, bool, bool> class Function, int kMax>
AdvanceFunction pick(int vectors, bool oneSubStep, bool allPeaks) noexcept {
  if constexpr (kMax == 1) {
    if (!oneSubStep) return Function<1, false, true>::value;
    return allPeaks ? Function<1, true, true>::value : Function<1, true, false>::value;
  } else {
    if (vectors == kMax) {
      if (!oneSubStep) return Function<kMax, false, true>::value;
      return allPeaks ? Function<kMax, true, true>::value : Function<kMax, true, false>::value;
    }
    return pick<Function, kMax - 1>(vectors, oneSubStep, allPeaks);
  }
}

template <template <int> class Function, int kMax>
SlotFunction pickSlots(int vectors) noexcept {
  if constexpr (kMax == 1) {
    return Function<1>::value;
  } else {
    if (vectors == kMax) return Function<kMax>::value;
    return pickSlots<Function, kMax - 1>(vectors);
  }
}

template <int K>
struct PortableSlots {
  static constexpr SlotFunction value = &slotsPortable<K>;
};
#if STRUCTNUM_X86_LANES
template <int K>
struct Sse2Slots {
  static constexpr SlotFunction value = &slotsSse2<K>;
};
template <int K>
struct Avx2Slots {
  static constexpr SlotFunction value = &slotsAvx2<K>;
};
#endif

// The vector at which block b starts when `vectors` vectors go in `blocks` blocks of nearly
// equal size, the first vectors % blocks of them one vector longer.
std::int64_t blockStart(std::int64_t vectors, std::int64_t blocks, std::int64_t b) noexcept {
  return b * (vectors / blocks) + std::min(b, vectors % blocks);
}

// AVX2 vectors that `count` lanes fill, the last perhaps partly.
std::int32_t avx2Vectors(std::int32_t count) noexcept {
  return count / kAvx2Width + (count % kAvx2Width != 0 ? 1 : 0);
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
    case LanePath::kAvx2:
      return {kAvx2Width, kAvx2Vectors};
    case LanePath::kSse2:
      return {2, kSse2Vectors};
    default:
      return {1, kPortableVectors};
  }
}

AdvanceFunction advanceFunction(LanePath path,
                                int vectors,
                                bool oneSubStep,
                                bool allPeaks) noexcept {
  switch (path) {
#if STRUCTNUM_X86_LANES
    case LanePath::kAvx2:
      return pick<Avx2Function, kAvx2Vectors>(vectors, oneSubStep, allPeaks);
    case LanePath::kSse2:
      return pick<Sse2Function, kSse2Vectors>(vectors, oneSubStep, allPeaks);
#endif
    default:
      return pick<PortableFunction, kPortableVectors>(vectors, oneSubStep, allPeaks);
  }
}

SlotFunction slotFunction(LanePath path, int vectors) noexcept {
  switch (path) {
#if STRUCTNUM_X86_LANES
    case LanePath::kAvx2:
      return pickSlots<Avx2Slots, kAvx2Vectors>(vectors);
    case LanePath::kSse2:
      return pickSlots<Sse2Slots, kSse2Vectors>(vectors);
#endif
    default:
      return pickSlots<PortableSlots, kPortableVectors>(vectors);
  }
}

}  // namespace

bool lanePathAvailable(LanePath path) noexcept {
  switch (path) {
    case LanePath::kAvx2:
      return avx2Supported();
    case LanePath::kSse2:
      return STRUCTNUM_X86_LANES != 0;
    default:
      return true;
  }
}

void oscillatorPeaks(const double* record,
                     std::int32_t nIntervals,
                     double timeStep,
                     std::int32_t subSteps,
                     const Oscillator* oscillators,
                     const std::int32_t* lanes,
                     std::int32_t nLanes,
                     Peaks* peaks,
                     LanePath path,
                     PeakSet tracked) noexcept {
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

  // The vectors go in blocks of nearly equal size, at most maxVectors each. A last vector that
  // the lanes do not fill is padded with copies of its last lane, whose peaks are dropped: a
  // lane costs far less in a block than alone through SDOFRS's latency.
  const std::int32_t nVectors = (nLanes + shape.width - 1) / shape.width;
  const std::int32_t nBlocks = (nVectors + shape.maxVectors - 1) / shape.maxVectors;
  std::int32_t next = 0;
  LaneBlock block;
  for (std::int32_t b = 0; b < nBlocks; ++b) {
    const auto vectors =
        static_cast<int>(blockStart(nVectors, nBlocks, b + 1) - blockStart(nVectors, nBlocks, b));
    const int count = vectors * shape.width;
    const int real = std::min(count, static_cast<int>(nLanes - next));
    for (int lane = 0; lane < count; ++lane) {
      setUpLane(oscillators[index(next + std::min(lane, real - 1))], h, block, lane);
    }
    advanceFunction(resolved, vectors, subSteps == 1, tracked == PeakSet::kAll)(stepping, block);
    for (int lane = 0; lane < real; ++lane) {
      Peaks& p = peaks[index(next + lane)];
      p.maxDisplacement = block.maxDisplacement[lane];
      p.maxVelocity = block.maxVelocity[lane];
      p.maxAcceleration = block.maxAcceleration[lane];
    }
    next += real;
  }
}

std::int32_t laneBlockCount(std::int32_t count) noexcept {
  const std::int32_t vectors = avx2Vectors(count);
  return std::max<std::int32_t>(1, (vectors + kAvx2Vectors - 1) / kAvx2Vectors);
}

std::int32_t laneSliceStart(std::int32_t count, std::int32_t slices, std::int32_t s) noexcept {
  if (s >= slices) return count;
  // Slice s starts at block s B / slices of the B blocks that oscillatorPeaks makes of the
  // pass's vectors (the last perhaps partly filled).
  const std::int64_t vectors = avx2Vectors(count), blocks = laneBlockCount(count);
  const std::int64_t b = static_cast<std::int64_t>(s) * blocks / slices;
  return static_cast<std::int32_t>(kAvx2Width * blockStart(vectors, blocks, b));
}

void groupBySubSteps(const std::int32_t* subSteps,
                     std::int32_t count,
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

void oscillatorPeaksBySubSteps(const double* record,
                               std::int32_t nIntervals,
                               double timeStep,
                               const std::int32_t* subSteps,
                               const Oscillator* oscillators,
                               const std::int32_t* order,
                               std::int32_t count,
                               Peaks* peaks,
                               LanePath path) noexcept {
  if (count < 1) return;
  const std::int32_t first = subSteps[order[0]];
  std::int32_t k = 1;
  while (k < count && subSteps[order[k]] == first) ++k;
  if (k == count || nIntervals < 1) {
    // One sub-step count for all (or no record step at all): the plain blocks.
    oscillatorPeaks(record, nIntervals, timeStep, first, oscillators, order, count, peaks, path);
    return;
  }
  const LanePath resolved = resolve(path);
  const PathShape shape = shapeOf(resolved);
  const MixedStepping stepping{record, nIntervals, timeStep, oscillators, peaks};
  LaneQueue queue{order, subSteps, count};
  SlotState state;
  int vectors = shape.maxVectors;
  for (int slot = 0; slot < vectors; ++slot) loadSlot(stepping, queue, state, slot, shape.width);
  for (;;) {
    slotFunction(resolved, vectors)(stepping, queue, state);
    // Busy slots to the front; the block goes on with as many vectors as they fill.
    int busy = 0;
    for (int slot = 0; slot < vectors; ++slot) {
      if (state.realLanes[slot] > 0) {
        if (slot != busy) moveSlot(state, slot, busy, shape.width);
        ++busy;
      }
    }
    if (busy == 0) return;
    vectors = busy;
  }
}

}  // namespace structnum::detail
